#pragma once

#include <cstdint>
#include <string>

#include "engine/button.hpp"
#include "engine/color_picker.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class SettingsPanel;

// The Guild tab: the form that founds a guild, or the own guild with the actions the own rank
// allows (the server applies every rule). Exactly one of the two views shows.
class GuildTab {
public:
  static constexpr Color ONLINE{0.4f, 1.0f, 0.4f, 1};
  static constexpr Color OFFLINE{0.6f, 0.6f, 0.6f, 1};
  static constexpr Color STATUS_RED{1.0f, 0.4f, 0.4f, 1};
  static constexpr Color LEADER_GOLD{1.0f, 0.85f, 0.2f, 1};
  static constexpr Color DEFAULT_SHIELD{0.3f, 0.55f, 1.0f, 1};
  static constexpr const char* REQUIRED = "Name and abbreviation are required.";

  GuildTab(SettingsPanel& panel, VBox& page);

  void on_guild_state(const Dictionary& payload);
  void on_create_guild_result(const Dictionary& payload);
  void on_guild_error(const Dictionary& payload);
  void create_guild();
  void invite();
  void disband();
  void draw_guild();
  static std::string rank_name(std::int64_t rank);
  static std::string member_line(const Dictionary& member);

  Dictionary _guild_info;
  // Creation view.
  VBox* create_view = nullptr;
  TextField* name_input = nullptr;
  TextField* abbreviation_input = nullptr;
  ColorPickerButton* shield_color = nullptr;
  Button* create_button = nullptr;
  Label* create_status = nullptr;
  // Member view.
  VBox* member_view = nullptr;
  Label* header = nullptr;
  Label* leader_line = nullptr;
  Label* members_line = nullptr;
  HBox* invite_row = nullptr;
  TextField* invite_input = nullptr;
  VBox* member_list = nullptr;
  Button* leave_button = nullptr;
  HBox* disband_row = nullptr;
  TextField* disband_input = nullptr;
  Label* member_status = nullptr;

private:
  SettingsPanel& _panel;
};

} // namespace kasdor
