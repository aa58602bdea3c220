#pragma once

#include <string>

#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class SettingsPanel;

// The Friends tab: add by name, the list with online status, "Chat" and "X" per friend. The
// list is blank until the first friend list arrives.
class FriendsTab {
public:
  static constexpr Color ONLINE{0.4f, 1.0f, 0.4f, 1};
  static constexpr Color OFFLINE{0.6f, 0.6f, 0.6f, 1};
  static constexpr const char* NO_FRIENDS = "No friends added.";

  FriendsTab(SettingsPanel& panel, VBox& page);

  void on_friend_list_update(const Dictionary& payload);
  void on_friend_error(const Dictionary& payload);
  void on_friend_status_update(const Dictionary& payload);
  void add_friend();
  void draw_friends();

  // Each {"name", "online"}; the Hunt Helper tab reads it too.
  Array _friends;
  TextField* _friend_name_input = nullptr;
  Label* _friend_status_label = nullptr;
  VBox* _friends_list = nullptr;

private:
  SettingsPanel& _panel;
};

} // namespace kasdor
