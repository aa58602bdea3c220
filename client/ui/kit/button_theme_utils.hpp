#pragma once

#include <memory>
#include <string>

#include "engine/button.hpp"

namespace kasdor {

// Gives buttons the shared look in a compact style, and keeps the one button opacity that the
// settings panel controls.
class ButtonThemeUtils {
public:
  static constexpr const char* THEME_PATH = "client/ui/shared_theme";
  static constexpr int DEFAULT_FONT_SIZE = 7;

  static float global_opacity();
  static void set_global_opacity(float alpha);

  // The shared theme, the font size, a compact copy of the theme's normal, hover and pressed
  // boxes (inner margins 3 left and right, 1 top and bottom), and the alpha global_opacity.
  static void apply_to(Button& button, int font_size = DEFAULT_FONT_SIZE);
  static std::shared_ptr<Button> create_button(const std::string& text,
                                               int font_size = DEFAULT_FONT_SIZE);
  // A button of create_button's named `name`, added as the last child of `parent`.
  static Button& add_button(Node& parent, const std::string& text, std::string name,
                            int font_size = DEFAULT_FONT_SIZE);
  // Stores `opacity` as the global opacity and sets it on every button under `root` (the root
  // included), check boxes, option lists and colour buttons too.
  static void apply_opacity_to_tree(Node* root, float opacity);
};

} // namespace kasdor
