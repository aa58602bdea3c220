#include "client/ui/npc/npc_panel_view.hpp"

#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"

namespace kasdor {

NpcPanelView::NpcPanelView(std::string name) : PanelBox(std::move(name)) {
  set_theme(SharedTheme::load());
  // The shared panel look, opaque: the character standing behind would show through the text.
  StyleBox box = SharedTheme::load()->box("panel");
  box.bg.a = 1.0f;
  set_style(box);
  // Zero-sized at its anchor: the box grows right from the left edge and both ways vertically.
  set_anchors(0, 0.5f, 0, 0.5f);
  set_offsets(LEFT_MARGIN, CENTRE_BELOW_MIDDLE, LEFT_MARGIN, CENTRE_BELOW_MIDDLE);
  set_custom_minimum_size({WIDTH, 0});
  _box = &add<VBox>("VBox");
  _box->set_separation(3);
  hide();
}

Label& NpcPanelView::add_label(Node& parent, const std::string& name, const std::string& text) {
  auto& l = parent.add<Label>(text, name);
  l.set_font_size(TEXT_SIZE);
  l.set_font_color(TEXT_COLOR);
  return l;
}

Label& NpcPanelView::add_message(Node& parent, const std::string& name) {
  Label& l = add_label(parent, name);
  l.set_wrap(Label::Wrap::WORD_SMART);
  l.set_font_color(GOLD);
  return l;
}

Button& NpcPanelView::add_button(Node& parent, const std::string& name,
                                 const std::string& caption) {
  auto& b = parent.add<Button>(caption, name);
  ButtonThemeUtils::apply_to(b, TEXT_SIZE);
  return b;
}

TextField& NpcPanelView::add_field(Node& parent, const std::string& name,
                                   const std::string& placeholder) {
  auto& f = parent.add<TextField>(name);
  f.set_font_size(TEXT_SIZE);
  f.set_focus_mode(Control::FocusMode::CLICK);
  f.set_placeholder(placeholder);
  // Long enough for any amount of gold, short enough to stay inside the field.
  f.set_max_length(20);
  return f;
}

HBox& NpcPanelView::add_row(const std::string& name) {
  auto& row = _box->add<HBox>(name);
  row.set_separation(3);
  return row;
}

} // namespace kasdor
