/*
 * Holds the last received friend list and rebuilds the visible rows from it. Incoming payloads
 * change `_friends` or the status label, and draw_friends() then recreates the rows from scratch.
 * The Add and X buttons only send requests; neither touches `_friends`, so what the player sees
 * changes when the next update arrives.
 */
#include "client/ui/settings/friends_tab.hpp"

#include <algorithm>

#include "client/network/network_client.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"

namespace kasdor {

namespace {

constexpr float ADD_MIN_WIDTH = 28;
constexpr float CHAT_MIN_WIDTH = 28;
constexpr float REMOVE_MIN_WIDTH = 16;

std::string lower(const std::string& s) { return SettingsControls::lower(s); }
std::string trimmed(const std::string& s) { return SettingsControls::trimmed(s); }

} // namespace

FriendsTab::FriendsTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  page.set_separation(2);
  auto row = std::make_shared<HBox>("AddRow");
  row->set_separation(2);
  auto field = std::make_shared<TextField>("FriendName");
  field->set_theme(SharedTheme::load());
  field->set_font_size(SettingsControls::FONT_SIZE);
  field->set_placeholder("Character name");
  field->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  _friend_name_input = field.get();
  auto add = SettingsControls::_criar_botao("Add");
  add->set_custom_minimum_size({ADD_MIN_WIDTH, 0});
  row->add_child(field);
  row->add_child(add);
  page.add_child(row);
  auto status = SettingsControls::label("");
  status->set_clip_contents(true);
  _friend_status_label = status.get();
  page.add_child(status);
  _friends_list = &SettingsControls::scroll_list(page, 1);

  add->pressed.connect(add->lifetime(), [this] { add_friend(); });
  field->text_submitted.connect(field->lifetime(), [this](const std::string&) { add_friend(); });
}

// Shared by the Add button and by submitting the field. A name of nothing but blanks stops here
// and leaves the field as it is; otherwise the field is cleared even when there is no client to
// send through.
void FriendsTab::add_friend() {
  std::string name = trimmed(_friend_name_input->text());
  if (name.empty())
    return;
  _friend_name_input->set_text("");
  if (NetworkClient* c = _panel.client())
    c->send_friend_add_request(name);
}

// The new list replaces the old one whole, and any earlier error text goes with it.
void FriendsTab::on_friend_list_update(const Dictionary& payload) {
  _friends = readers::read_array(payload, "friends");
  _friend_status_label->set_text("");
  draw_friends();
}

// A payload without "ok" counts as a success and is ignored; only an explicit false shows the
// reason.
void FriendsTab::on_friend_error(const Dictionary& payload) {
  if (readers::read_bool(payload, "ok", true))
    return;
  _friend_status_label->set_text(readers::read_string(payload, "reason"));
}

// Finds the friend by name, ignoring case, and changes the stored entry in place through a
// reference. Only the first match is updated, and a name that isn't in the list adds nothing.
void FriendsTab::on_friend_status_update(const Dictionary& payload) {
  std::string wanted = lower(readers::read_string(payload, "character_name"));
  for (Variant& f : _friends) {
    if (!f.is_dictionary())
      continue;
    Dictionary& d = f.as_dictionary();
    if (lower(readers::read_string(d, "name")) == wanted) {
      d.set("online", readers::read_bool(payload, "online"));
      break;
    }
  }
  draw_friends();
}

// Sorts a copy, so `_friends` keeps the order it arrived in. Entries that aren't dictionaries are
// left out, and a list with no usable entry shows the NO_FRIENDS text.
void FriendsTab::draw_friends() {
  SettingsControls::clear(*_friends_list);
  std::vector<Dictionary> sorted;
  for (const Variant& f : _friends)
    if (f.is_dictionary())
      sorted.push_back(f.as_dictionary());
  // Lowercase keys put "alice" before "Bob"; names that differ only in case keep their arrival
  // order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Dictionary& a, const Dictionary& b) {
    return lower(readers::read_string(a, "name")) < lower(readers::read_string(b, "name"));
  });
  if (sorted.empty()) {
    _friends_list->add_child(SettingsControls::label(NO_FRIENDS));
    return;
  }
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Dictionary& f = sorted[i];
    std::string name = readers::read_string(f, "name");
    auto row = std::make_shared<HBox>("FriendRow" + std::to_string(i + 1));
    row->set_separation(2);
    auto label = SettingsControls::label(name);
    label->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    label->set_clip_contents(true);
    label->set_font_color(readers::read_bool(f, "online") ? ONLINE : OFFLINE);
    label->set_v_align(VAlign::CENTER);
    auto chat = SettingsControls::_criar_botao("Chat");
    chat->set_custom_minimum_size({CHAT_MIN_WIDTH, 0});
    auto remove = SettingsControls::_criar_botao("X");
    remove->set_custom_minimum_size({REMOVE_MIN_WIDTH, 0});
    // `name` is captured by value because the handler runs long after this loop pass has ended.
    // The panel closes first, even when there is no chat to open.
    chat->pressed.connect(chat->lifetime(), [this, name] {
      _panel.close();
      if (SettingsChatPort* c = _panel.chat())
        c->open_private_tab(name, true);
    });
    remove->pressed.connect(remove->lifetime(), [this, name] {
      if (NetworkClient* c = _panel.client())
        c->send_friend_remove_request(name);
    });
    row->add_child(label);
    row->add_child(chat);
    row->add_child(remove);
    _friends_list->add_child(row);
  }
}

} // namespace kasdor
