/*
 * Styles buttons from the one shared theme and fades them through a single process-wide alpha.
 * Creation goes through apply_to, which stamps the alpha held at that moment, so a button made
 * later matches the present setting. Buttons that already exist change only when
 * apply_opacity_to_tree walks a tree that holds them.
 */
#include "client/ui/kit/button_theme_utils.hpp"

#include "client/ui/kit/shared_theme.hpp"

namespace kasdor {

namespace {
float g_opacity = 1.0f;

void set_alpha(Button& b, float alpha) {
  // Only the alpha is replaced, so a colour tint already set on the button stays.
  Color m = b.modulate();
  m.a = alpha;
  b.set_modulate(m);
}

void apply_tree(Node& n, float alpha) {
  if (auto* b = dynamic_cast<Button*>(&n))
    set_alpha(*b, alpha);
  for (const auto& c : n.children())
    apply_tree(*c, alpha);
}
} // namespace

float ButtonThemeUtils::global_opacity() { return g_opacity; }

void ButtonThemeUtils::set_global_opacity(float alpha) { g_opacity = alpha; }

void ButtonThemeUtils::apply_to(Button& button, int font_size) {
  std::shared_ptr<const Theme> theme = SharedTheme::load();
  button.set_theme(theme);
  button.set_font_size(font_size);
  const std::pair<Button::State, const char*> states[] = {
      {Button::State::NORMAL, "button_normal"},
      {Button::State::HOVER, "button_hover"},
      {Button::State::PRESSED, "button_pressed"},
  };
  for (const auto& [state, name] : states) {
    StyleBox b = theme->box(name); // a copy of its own for this button
    b.margin_left = b.margin_right = 3;
    b.margin_top = b.margin_bottom = 1;
    button.set_style(state, b);
  }
  set_alpha(button, g_opacity);
}

std::shared_ptr<Button> ButtonThemeUtils::create_button(const std::string& text, int font_size) {
  auto b = std::make_shared<Button>(text);
  apply_to(*b, font_size);
  return b;
}

Button& ButtonThemeUtils::add_button(Node& parent, const std::string& text, std::string name,
                                     int font_size) {
  auto b = create_button(text, font_size);
  b->set_name(std::move(name));
  Button& ref = *b;
  parent.add_child(std::move(b));
  return ref;
}

void ButtonThemeUtils::apply_opacity_to_tree(Node* root, float opacity) {
  set_global_opacity(opacity);
  // A null root still leaves the new value stored, so buttons styled afterwards get it.
  if (root)
    apply_tree(*root, g_opacity);
}

} // namespace kasdor
