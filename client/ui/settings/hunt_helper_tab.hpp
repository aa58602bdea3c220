#pragma once

#include <string>
#include <vector>

#include "client/ui/settings/settings_controls.hpp"
#include "engine/option_list.hpp"
#include "engine/text_field.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class SettingsPanel;

// The Hunt Helper tab: buys the helper and edits its settings, sent whole as one
// HuntHelperConfig at every change. The server's state is shown as it comes, also while the
// panel is hidden. Nothing goes out before a first state has been applied, so a change made
// before the server's state is known never overwrites the stored settings.
class HuntHelperTab {
public:
  static constexpr Color GREEN{0.4f, 1.0f, 0.4f, 1};
  static constexpr Color RED{1.0f, 0.4f, 0.4f, 1};
  static constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};
  static constexpr const char* NONE_TARGET = "(none)";
  static constexpr int MAX_RESULTS = 8;
  static constexpr const char* HH_POTION_ITEM_NAMES[2] = {"Small Health Potion",
                                                          "Small Mana Potion"};

  struct Threshold {
    CheckBox* box = nullptr;
    SettingsControls::LabeledSlider slider;
    const char* format = "";
  };

  HuntHelperTab(SettingsPanel& panel, VBox& page);

  void on_hunt_helper_update(const Dictionary& state);
  void on_purchase_result(const Dictionary& payload);
  void on_party_update(const Dictionary& payload);
  void apply_state(const Dictionary& state);
  // The whole config as the controls stand, keys in order.
  Dictionary config() const;
  void send_config();

  // The names collected for the heal-friend list: party first, then friends, once each,
  // without empty names or the own one.
  static std::vector<std::string> target_names(const Array& party, const Array& friends,
                                               const std::string& own_name);
  void rebuild_targets(const std::string& keep);
  // Up to MAX_RESULTS known names containing the trimmed, lower-cased text, not selected.
  static std::vector<std::string> search(const std::vector<std::string>& known,
                                         const std::vector<std::string>& selected,
                                         const std::string& text);
  void rebuild_results();
  void rebuild_selected();
  void add_item(const std::string& name);
  void remove_item(const std::string& name);
  static std::vector<std::string> known_item_names();

  Label* status_line = nullptr;
  Label* expiry_line = nullptr;
  Button* buy_button = nullptr;
  Threshold heal, health_potion, mana_potion, heal_friend;
  OptionList* target_list = nullptr;
  CheckBox* auto_loot = nullptr;
  TextField* search_field = nullptr;
  VBox* result_list = nullptr;
  VBox* selected_list = nullptr;
  Label* message_line = nullptr;

  std::vector<std::string> _hh_known_item_names;
  std::vector<std::string> _hh_auto_loot_item_names;
  Array _hh_party_members;
  bool _hh_suppress_send = false;
  // A state from the server has been shown; until then nothing is sent.
  bool _hh_state_known = false;

private:
  Threshold add_threshold(VBox& list, const char* box_text, const char* format);
  void wire_threshold(Threshold& t);
  void write_label(const Threshold& t);
  std::string chosen_target() const;

  SettingsPanel& _panel;
};

} // namespace kasdor
