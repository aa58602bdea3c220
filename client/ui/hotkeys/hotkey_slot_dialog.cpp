/*
 * Builds two modal layers for setting up a hotkey slot: a list of choices and a prompt for a name.
 * Both constructors use the same helpers, which lay a backdrop over the canvas, centre a themed
 * panel and add a title. The dialog turns its entries into labels and buttons and gives each
 * button its entry's callback. The prompt routes both its button and the field's submit signal
 * through confirm(). Neither layer closes itself here; what follows a choice is up to the
 * callbacks.
 */
#include "client/ui/hotkeys/hotkey_slot_dialog.hpp"

#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scroll_area.hpp"
#include "engine/text_field.hpp"

namespace kasdor {

namespace {

constexpr int OPTION_FONT = 7;
constexpr float OPTION_MIN_HEIGHT = 14;
constexpr Vector2 OPTION_ICON{12, 12};

// Covers the whole screen and takes every press aimed at the game below.
void add_backdrop(Layer& layer, Vector2 canvas) {
  auto& backdrop = layer.add<Panel>("Backdrop");
  backdrop.set_style(StyleBox::filled(HotkeySlotDialog::BACKDROP, {0, 0, 0, 0}, 0, 0));
  backdrop.set_rect({0, 0, canvas.x, canvas.y});
  backdrop.set_mouse_filter(Control::MouseFilter::STOP);
}

// Splits the free space evenly: a 170x165 panel on a 320x180 canvas lands at x 75, y 7.5.
Panel& add_centred_panel(Layer& layer, Vector2 canvas, Vector2 size) {
  auto& panel = layer.add<Panel>("Panel");
  panel.set_theme(SharedTheme::load());
  panel.set_rect({(canvas.x - size.x) / 2, (canvas.y - size.y) / 2, size.x, size.y});
  return panel;
}

// The left margin is repeated on the right: at x 6 in a 170 wide panel the title is 158 wide.
Label& add_title(Panel& panel, const std::string& text, int font_size, Vector2 at) {
  auto& title = panel.add<Label>(text, "Title");
  title.set_font_size(font_size);
  title.set_position(at);
  title.set_size({panel.size().x - at.x * 2, static_cast<float>(font_size + 3)});
  return title;
}

} // namespace

HotkeySlotDialog::HotkeySlotDialog(Vector2 canvas, const std::string& title,
                                   std::vector<Entry> entries)
    : Layer(LAYER, "HotkeySlotDialog") {
  add_backdrop(*this, canvas);
  _panel = &add_centred_panel(*this, canvas, PANEL_SIZE);
  _title = &add_title(*_panel, title, 9, {6, 2});

  auto& scroll = _panel->add<ScrollArea>("Scroll");
  scroll.set_rect({4, 16, 162, 145});
  auto& list = scroll.add<VBox>("Options");
  list.set_separation(2);
  list.set_custom_minimum_size({152, 0});

  for (Entry& e : entries) {
    if (e.title) {
      auto& label = list.add<Label>(e.text, "Section");
      label.set_font_size(OPTION_FONT);
      continue;
    }
    std::shared_ptr<Button> b = ButtonThemeUtils::create_button(e.text, OPTION_FONT);
    b->set_custom_minimum_size({0, OPTION_MIN_HEIGHT});
    if (!e.icon.empty()) {
      b->set_icon(e.icon);
      b->set_icon_size(OPTION_ICON);
    }
    // Only the colour comes from the entry; the button keeps the alpha it already had.
    if (e.tint) {
      Color m = b->modulate();
      b->set_modulate({e.tint->r, e.tint->g, e.tint->b, m.a});
    }
    if (e.on_choose)
      b->pressed.connect(b->lifetime(), std::move(e.on_choose));
    // The local shared_ptr ends with this iteration, so it is add_child that keeps the button
    // alive behind the plain pointer in _options.
    _options.push_back(b.get());
    list.add_child(b);
  }
}

// Section titles are not searched, and of two options with the same text the first wins.
Button* HotkeySlotDialog::option(std::string_view text) const {
  for (Button* b : _options)
    if (b->text() == text)
      return b;
  return nullptr;
}

HotkeyAllyPrompt::HotkeyAllyPrompt(Vector2 canvas, const std::string& spell_name,
                                   const std::string& current_name,
                                   std::function<void(const std::string&)> on_confirm)
    : Layer(LAYER, "HotkeyAllyPrompt"), _on_confirm(std::move(on_confirm)) {
  add_backdrop(*this, canvas);
  _panel = &add_centred_panel(*this, canvas, PANEL_SIZE);
  _title = &add_title(*_panel, "Heal who? (" + spell_name + ")", 8, {6, 4});

  _field = &_panel->add<TextField>("NameField");
  _field->set_rect({6, 22, 158, 20});
  _field->set_placeholder("Exact character name");
  _field->set_text(current_name);
  _field->set_focus_mode(Control::FocusMode::CLICK);
  _field->text_submitted.connect(_field->lifetime(), [this](const std::string&) { confirm(); });

  std::shared_ptr<Button> b = ButtonThemeUtils::create_button("Confirm", OPTION_FONT);
  b->set_rect({6, 46, 158, 18});
  b->pressed.connect(b->lifetime(), [this] { confirm(); });
  _confirm = b.get();
  _panel->add_child(b);
}

// The constructor is too early for this, as the layer cannot be in a tree before it exists.
void HotkeyAllyPrompt::on_ready() { _field->grab_focus(); }

// Inner blanks stay: "  Ana Maria \n" has its first letter at 2 and its last at 10, giving the
// nine characters "Ana Maria". Text of blanks alone returns early with an empty string.
std::string HotkeyAllyPrompt::trimmed(std::string_view text) {
  constexpr std::string_view BLANKS = " \t\r\n\v\f";
  const std::size_t from = text.find_first_not_of(BLANKS);
  if (from == std::string_view::npos)
    return {};
  const std::size_t to = text.find_last_not_of(BLANKS);
  return std::string(text.substr(from, to - from + 1));
}

void HotkeyAllyPrompt::confirm() {
  std::string name = trimmed(_field->text());
  if (name.empty() || !_on_confirm)
    return;
  _on_confirm(name);
}

} // namespace kasdor
