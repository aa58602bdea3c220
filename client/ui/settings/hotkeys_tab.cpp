/*
 * Lists the hotkey bar's slots, each with an Edit button that closes the panel and opens that
 * slot's configuration. The rows are a snapshot, so _refresh_hotkeys_tab() must run again after
 * the slots change.
 */
#include "client/ui/settings/hotkeys_tab.hpp"

#include <cstdio>

#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel.hpp"

namespace kasdor {

namespace {
constexpr float EDIT_MIN_WIDTH = 28;
}

HotkeysTab::HotkeysTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  list = &SettingsControls::scroll_list(page, 1);
}

// Numbers count from one: index 2 named "Heal" with key "F3" gives "3. Heal (F3)", and an unnamed
// slot 0 with keycode 0 gives "1. Empty".
std::string HotkeysTab::row_text(int index, const SettingsHotkeyRow& slot,
                                 const std::string& key_name) {
  std::string key = slot.keycode != 0 ? " (" + key_name + ")" : std::string{};
  char number[16];
  std::snprintf(number, sizeof number, "%d. ", index + 1);
  return number + (slot.name.empty() ? std::string("Empty") : slot.name) + key;
}

// Clearing comes first, so a missing bar leaves an empty list rather than old rows.
void HotkeysTab::_refresh_hotkeys_tab() {
  SettingsControls::clear(*list);
  SettingsHotkeyBarPort* bar = _panel.hotkey_bar();
  if (!bar)
    return;
  std::vector<SettingsHotkeyRow> slots = bar->slots();
  for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
    const SettingsHotkeyRow& slot = slots[static_cast<std::size_t>(i)];
    auto row = std::make_shared<HBox>("Row");
    row->set_separation(2);
    std::string key = slot.keycode != 0 ? bar->key_display_name(slot.keycode) : std::string{};
    auto label = SettingsControls::label(row_text(i, slot, key));
    label->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    label->set_clip_contents(true);
    label->set_v_align(VAlign::CENTER);
    auto edit = SettingsControls::_criar_botao("Edit");
    edit->set_custom_minimum_size({EDIT_MIN_WIDTH, 0});
    // `i` is copied and stays zero-based, unlike the number shown.
    edit->pressed.connect(edit->lifetime(), [this, i] {
      _panel.close();
      if (SettingsHotkeyBarPort* b = _panel.hotkey_bar())
        b->abrir_configuracao_slot(i);
    });
    row->add_child(label);
    row->add_child(edit);
    list->add_child(row);
  }
}

} // namespace kasdor
