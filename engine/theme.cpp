#include "engine/theme.hpp"

namespace kasdor {

StyleBox Theme::box(std::string_view name) const {
  auto it = _boxes.find(std::string(name));
  return it == _boxes.end() ? StyleBox{} : it->second;
}

namespace {
StyleBox make(Color bg, Color border, float border_w, float margin) {
  StyleBox b;
  b.bg = bg;
  b.border = border;
  b.set_border_width_all(border_w);
  b.set_margin_all(margin);
  return b;
}
} // namespace

std::shared_ptr<const Theme> Theme::default_theme() {
  static const std::shared_ptr<const Theme> theme = [] {
    auto t = std::make_shared<Theme>();
    Color edge{0.55f, 0.47f, 0.3f, 1};
    t->set_box("button_normal", make({0.22f, 0.2f, 0.18f, 0.95f}, edge, 1, 4));
    t->set_box("button_hover", make({0.3f, 0.27f, 0.22f, 0.95f}, {0.75f, 0.64f, 0.4f, 1}, 1, 4));
    t->set_box("button_pressed", make({0.13f, 0.12f, 0.11f, 0.95f}, edge, 1, 4));
    t->set_box("button_disabled",
               make({0.18f, 0.18f, 0.18f, 0.8f}, {0.35f, 0.35f, 0.35f, 1}, 1, 4));
    t->set_box("panel", make({0.08f, 0.08f, 0.1f, 0.92f}, edge, 1, 4));
    t->set_box("popup", make({0.1f, 0.1f, 0.12f, 0.98f}, edge, 1, 2));
    t->set_box("tooltip", make({0.05f, 0.05f, 0.06f, 0.95f}, {0.8f, 0.8f, 0.8f, 1}, 1, 2));
    t->set_box("field", make({0.04f, 0.04f, 0.05f, 1}, {0.4f, 0.4f, 0.45f, 1}, 1, 2));
    t->set_box("field_focus", make({0.04f, 0.04f, 0.05f, 1}, {1.0f, 0.85f, 0.2f, 1}, 1, 2));
    t->set_box("slider_track", make({0.15f, 0.15f, 0.17f, 1}, {0.4f, 0.4f, 0.45f, 1}, 1, 0));
    t->set_box("slider_fill", make({0.55f, 0.47f, 0.3f, 1}, {0, 0, 0, 0}, 0, 0));
    t->set_box("slider_grabber", make({0.9f, 0.85f, 0.7f, 1}, {0.3f, 0.25f, 0.15f, 1}, 1, 0));
    t->set_box("progress_bg", make({0.1f, 0.1f, 0.1f, 0.9f}, {0.3f, 0.3f, 0.3f, 1}, 1, 0));
    t->set_box("progress_fill", make({0.2f, 0.7f, 0.25f, 1}, {0, 0, 0, 0}, 0, 0));
    t->set_box("tab_selected", make({0.22f, 0.2f, 0.18f, 1}, edge, 1, 3));
    t->set_box("tab_unselected", make({0.1f, 0.1f, 0.1f, 0.9f}, {0.35f, 0.32f, 0.25f, 1}, 1, 3));
    t->set_box("scrollbar", make({0.1f, 0.1f, 0.1f, 0.6f}, {0, 0, 0, 0}, 0, 0));
    t->set_box("scrollbar_grabber", make({0.55f, 0.47f, 0.3f, 0.9f}, {0, 0, 0, 0}, 0, 0));
    t->set_box("check_box", make({0.04f, 0.04f, 0.05f, 1}, edge, 1, 0));
    t->set_box("backdrop", make({0, 0, 0, 0.5f}, {0, 0, 0, 0}, 0, 0));
    return std::shared_ptr<const Theme>(t);
  }();
  return theme;
}

} // namespace kasdor
