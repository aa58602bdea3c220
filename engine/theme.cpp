/*
 * Looks up boxes by name and builds the default theme, which is filled once and then shared
 * through pointers to const.
 */
#include "engine/theme.hpp"

namespace kasdor {

// An unknown name gives a default StyleBox rather than an error; has_box tells the two apart. The
// key is copied to a std::string because the map's default comparison takes no string_view.
StyleBox Theme::box(std::string_view name) const {
  auto it = _boxes.find(std::string(name));
  return it == _boxes.end() ? StyleBox{} : it->second;
}

std::shared_ptr<const Theme> Theme::default_theme() {
  static const std::shared_ptr<const Theme> theme = [] {
    auto t = std::make_shared<Theme>();
    Color edge{0.55f, 0.47f, 0.3f, 1};
    t->set_box("button_normal", StyleBox::filled({0.22f, 0.2f, 0.18f, 0.95f}, edge, 1, 4));
    t->set_box("button_hover",
               StyleBox::filled({0.3f, 0.27f, 0.22f, 0.95f}, {0.75f, 0.64f, 0.4f, 1}, 1, 4));
    t->set_box("button_pressed", StyleBox::filled({0.13f, 0.12f, 0.11f, 0.95f}, edge, 1, 4));
    t->set_box("button_disabled",
               StyleBox::filled({0.18f, 0.18f, 0.18f, 0.8f}, {0.35f, 0.35f, 0.35f, 1}, 1, 4));
    t->set_box("panel", StyleBox::filled({0.08f, 0.08f, 0.1f, 0.92f}, edge, 1, 4));
    t->set_box("popup", StyleBox::filled({0.1f, 0.1f, 0.12f, 0.98f}, edge, 1, 2));
    t->set_box("tooltip", StyleBox::filled({0.05f, 0.05f, 0.06f, 1}, {0.8f, 0.8f, 0.8f, 1}, 1, 2));
    t->set_box("field", StyleBox::filled({0.04f, 0.04f, 0.05f, 1}, {0.4f, 0.4f, 0.45f, 1}, 1, 2));
    // Differs from field only in the second colour. TextField draws with this box when focused but
    // takes its margins for mouse hits from field, so the margins of the two need to agree.
    t->set_box("field_focus",
               StyleBox::filled({0.04f, 0.04f, 0.05f, 1}, {1.0f, 0.85f, 0.2f, 1}, 1, 2));
    t->set_box("slider_track",
               StyleBox::filled({0.15f, 0.15f, 0.17f, 1}, {0.4f, 0.4f, 0.45f, 1}, 1, 0));
    // Repeats the values of edge as literals, so a change to edge must be made here and in
    // scrollbar_grabber too if they are to keep matching.
    t->set_box("slider_fill", StyleBox::filled({0.55f, 0.47f, 0.3f, 1}, {0, 0, 0, 0}, 0, 0));
    t->set_box("slider_grabber",
               StyleBox::filled({0.9f, 0.85f, 0.7f, 1}, {0.3f, 0.25f, 0.15f, 1}, 1, 0));
    t->set_box("progress_bg",
               StyleBox::filled({0.1f, 0.1f, 0.1f, 0.9f}, {0.3f, 0.3f, 0.3f, 1}, 1, 0));
    t->set_box("progress_fill", StyleBox::filled({0.2f, 0.7f, 0.25f, 1}, {0, 0, 0, 0}, 0, 0));
    t->set_box("tab_selected", StyleBox::filled({0.22f, 0.2f, 0.18f, 1}, edge, 1, 3));
    t->set_box("tab_unselected",
               StyleBox::filled({0.1f, 0.1f, 0.1f, 0.9f}, {0.35f, 0.32f, 0.25f, 1}, 1, 3));
    t->set_box("scrollbar", StyleBox::filled({0.1f, 0.1f, 0.1f, 0.6f}, {0, 0, 0, 0}, 0, 0));
    t->set_box("scrollbar_grabber",
               StyleBox::filled({0.55f, 0.47f, 0.3f, 0.9f}, {0, 0, 0, 0}, 0, 0));
    t->set_box("check_box", StyleBox::filled({0.04f, 0.04f, 0.05f, 1}, edge, 1, 0));
    t->set_box("backdrop", StyleBox::filled({0, 0, 0, 0.5f}, {0, 0, 0, 0}, 0, 0));
    return std::shared_ptr<const Theme>(t);
  }();
  return theme;
}

} // namespace kasdor
