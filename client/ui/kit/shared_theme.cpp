#include "client/ui/kit/shared_theme.hpp"

namespace kasdor {

std::shared_ptr<const Theme> SharedTheme::load() {
  static const std::shared_ptr<const Theme> theme = [] {
    // Start from the engine's look and give it the client's darker, gold-edged panels. Every
    // box is opaque: world text showing through a window reads as part of it. Whoever wants a
    // window faded uses the player's UI and button opacities.
    auto t = std::make_shared<Theme>(*Theme::default_theme());
    Color gold_edge{0.62f, 0.5f, 0.28f, 1};
    t->font_size = 7;
    t->set_box("panel", StyleBox::filled({0.07f, 0.06f, 0.06f, 1}, gold_edge, 1, 4));
    // A drop-down list opens over the buttons below it (the launcher's "Create" and "Exit").
    t->set_box("popup", StyleBox::filled({0.1f, 0.1f, 0.12f, 1}, gold_edge, 1, 2));
    t->set_box("button_normal", StyleBox::filled({0.2f, 0.16f, 0.12f, 1}, gold_edge, 1, 4));
    t->set_box("button_hover",
               StyleBox::filled({0.3f, 0.24f, 0.16f, 1}, {0.85f, 0.7f, 0.4f, 1}, 1, 4));
    t->set_box("button_pressed", StyleBox::filled({0.12f, 0.1f, 0.08f, 1}, gold_edge, 1, 4));
    t->set_box("button_disabled",
               StyleBox::filled({0.16f, 0.15f, 0.14f, 1}, {0.35f, 0.33f, 0.3f, 1}, 1, 4));
    return std::shared_ptr<const Theme>(t);
  }();
  return theme;
}

} // namespace kasdor
