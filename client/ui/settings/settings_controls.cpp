/*
 * Creates the small themed controls the settings tabs are assembled from, along with a few text
 * and list helpers. The functions keep no state of their own. Factories that return a shared
 * pointer leave adding the control to the caller, while _criar_slider and scroll_list add theirs
 * to the given parent and return plain pointers or a reference.
 */
#include "client/ui/settings/settings_controls.hpp"

#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "platform/text.hpp"

namespace kasdor {

std::shared_ptr<CheckBox> SettingsControls::_criar_checkbox(const std::string& text) {
  auto box = std::make_shared<CheckBox>(text);
  box->set_theme(SharedTheme::load());
  box->set_font_size(FONT_SIZE);
  return box;
}

// The returned pointers do not own anything: they stay valid only while the nodes live, which
// `parent` sees to once they are added.
SettingsControls::LabeledSlider SettingsControls::_criar_slider(Node& parent, double min,
                                                                double max, double step) {
  auto label = SettingsControls::label("");
  auto slider = std::make_shared<Slider>();
  slider->set_theme(SharedTheme::load());
  slider->set_range(min, max, step);
  slider->set_custom_minimum_size({0, SLIDER_MIN_HEIGHT});
  LabeledSlider out{label.get(), slider.get()};
  parent.add_child(label);
  parent.add_child(slider);
  return out;
}

std::shared_ptr<Button> SettingsControls::_criar_botao(const std::string& text) {
  return ButtonThemeUtils::create_button(text, FONT_SIZE);
}

std::shared_ptr<Label> SettingsControls::label(const std::string& text, int font_size) {
  auto l = std::make_shared<Label>(text);
  l->set_theme(SharedTheme::load());
  l->set_font_size(font_size);
  return l;
}

std::shared_ptr<Label> SettingsControls::wrapped_label(const std::string& text, int font_size) {
  auto l = label(text, font_size);
  l->set_wrap(Label::Wrap::WORD_SMART);
  l->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  return l;
}

std::shared_ptr<Control> SettingsControls::separator() {
  auto line = std::make_shared<Panel>("Separator");
  line->set_style(StyleBox::filled({0.55f, 0.5f, 0.4f, 0.6f}, {0, 0, 0, 0}, 0, 0));
  line->set_custom_minimum_size({0, 1});
  // The line lets the pointer through, so it does not get in the way of what lies beneath.
  line->set_mouse_filter(Control::MouseFilter::IGNORE);
  return line;
}

// The reference stays valid after the local pointers go, because the parent holds the area and the
// area holds the list.
VBox& SettingsControls::scroll_list(Node& parent, float spacing, float min_height) {
  auto area = std::make_shared<ScrollArea>();
  area->set_theme(SharedTheme::load());
  area->set_horizontal_enabled(false);
  area->set_size_flags_vertical(Control::FILL | Control::EXPAND);
  area->set_custom_minimum_size({0, min_height});
  auto list = std::make_shared<VBox>("List");
  list->set_separation(spacing);
  VBox& out = *list;
  area->add_child(list);
  parent.add_child(area);
  return out;
}

void SettingsControls::clear(Node& list) {
  while (list.child_count() > 0) {
    // This shared pointer keeps the node alive between its removal from the list and queue_free.
    std::shared_ptr<Node> last = list.child(list.child_count() - 1)->shared();
    list.remove_child(*last);
    last->queue_free();
  }
}

// Bytes outside A to Z stay as they are, so UTF-8 sequences are not damaged, but accented capitals
// are not lowered either.
std::string SettingsControls::lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string SettingsControls::trimmed(std::string_view text) {
  return std::string(text::trim_whitespace(text));
}

// The alpha passed in is ignored: a tint of {1, 1, 0.55, 1} on a control with alpha 0.6 sets {1,
// 1, 0.55, 0.6}.
void SettingsControls::tint(Control& control, Color rgb) {
  rgb.a = control.modulate().a;
  control.set_modulate(rgb);
}

} // namespace kasdor
