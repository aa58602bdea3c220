/*
 * Builds the Hunt Helper page and keeps three things in step: the controls, the list of auto-loot
 * names and the configuration held by the server. Server states enter through apply_state, which
 * fills the controls from the payload with sending switched off. User changes run the other way: a
 * control's signal ends in send_config, which reads the whole page back through config() and hands
 * it to the network client. The loot search only works on local lists; its result and remove
 * buttons change _hh_auto_loot_item_names, and that vector, not the rows on screen, is what gets
 * sent.
 */
#include "client/ui/settings/hunt_helper_tab.hpp"

#include <algorithm>
#include <cstdio>

#include "client/network/network_client.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "platform/readers.hpp"
#include "shared/data/monster_registry.hpp"

namespace kasdor {

namespace {

constexpr float RESULTS_MIN_HEIGHT = 30;
constexpr float REMOVE_MIN_WIDTH = 12;
constexpr std::int64_t SECONDS_PER_DAY = 86400;

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// Collects the searchable loot names: those from the monster drop tables, plus three extras when
// the tables lack them. The sort compares bytes, so capitals come before small letters; search()
// keeps this order in its results.
std::vector<std::string> HuntHelperTab::known_item_names() {
  std::vector<std::string> names;
  Dictionary drops = MonsterRegistry::instance().get_all_drop_table_item_names();
  for (std::size_t i = 0; i < drops.size(); ++i)
    names.push_back(drops.key_at(i));
  for (const char* extra : {HH_POTION_ITEM_NAMES[0], HH_POTION_ITEM_NAMES[1], "Gold Coin"})
    if (!contains(names, extra))
      names.emplace_back(extra);
  std::sort(names.begin(), names.end());
  return names;
}

// Builds the controls top to bottom, then connects the signals. The raw pointers kept here refer
// to nodes owned by the page's tree, and the handlers capture `this`, so the tab must stay at one
// address while those controls live. No state is applied here: the target list stays empty until
// the first state or party update fills it.
HuntHelperTab::HuntHelperTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  _hh_known_item_names = known_item_names();
  page.set_separation(2);
  auto status_row = std::make_shared<HBox>("StatusRow");
  status_row->set_separation(4);
  auto status = SettingsControls::label("");
  status_line = status.get();
  auto expiry = SettingsControls::label("");
  expiry->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  expiry_line = expiry.get();
  status_row->add_child(status);
  status_row->add_child(expiry);
  page.add_child(status_row);
  auto buy = SettingsControls::_criar_botao("Buy -- 100 KC / 30d");
  buy_button = buy.get();
  page.add_child(buy);

  // From here on the settings go into this scrolling list, while the status row and the buy button
  // stay fixed above it.
  VBox& list = SettingsControls::scroll_list(page, 1);
  heal = add_threshold(list, "Heal (spell)", "Heal at HP <= %d%%");
  health_potion = add_threshold(list, "Health Potion", "HP <= %d%%");
  mana_potion = add_threshold(list, "Mana Potion", "Mana <= %d%%");
  list.add_child(SettingsControls::separator());
  // Put together by hand instead of through add_threshold because the target list has to sit
  // between the box and the slider.
  auto friend_box = SettingsControls::_criar_checkbox("Heal Friend");
  heal_friend.box = friend_box.get();
  list.add_child(friend_box);
  auto targets = std::make_shared<OptionList>("TargetList");
  targets->set_theme(SharedTheme::load());
  targets->set_font_size(SettingsControls::FONT_SIZE);
  target_list = targets.get();
  list.add_child(targets);
  heal_friend.slider = SettingsControls::_criar_slider(list, 0, 99, 1);
  heal_friend.format = "Heal at HP <= %d%%";
  list.add_child(SettingsControls::separator());

  auto loot = std::make_shared<VBox>("AutoLoot");
  loot->set_separation(1);
  auto loot_box = SettingsControls::_criar_checkbox("Auto Loot");
  auto_loot = loot_box.get();
  loot->add_child(loot_box);
  auto search = std::make_shared<TextField>("SearchItem");
  search->set_theme(SharedTheme::load());
  search->set_font_size(SettingsControls::FONT_SIZE);
  search->set_placeholder("Search item...");
  search_field = search.get();
  loot->add_child(search);
  // The results and the selected names each scroll in their own area inside the outer list, with a
  // minimum height so that neither collapses when empty.
  result_list = &SettingsControls::scroll_list(*loot, 1, RESULTS_MIN_HEIGHT);
  loot->add_child(SettingsControls::label("Selected:"));
  selected_list = &SettingsControls::scroll_list(*loot, 1, RESULTS_MIN_HEIGHT);
  list.add_child(loot);
  auto message = SettingsControls::wrapped_label("");
  message_line = message.get();
  list.add_child(message);

  // Wiring waits until all four members hold their final pointers, as the handlers keep a
  // reference to the Threshold passed in.
  for (Threshold* t : {&heal, &health_potion, &mana_potion, &heal_friend})
    wire_threshold(*t);
  // The list's lifetime token bounds these connections, the buy button's included, although that
  // button sits outside the list.
  LifetimeToken life = list.lifetime();
  auto_loot->toggled.connect(life, [this](bool) { send_config(); });
  target_list->item_selected.connect(life, [this](int) { send_config(); });
  search_field->text_changed.connect(life, [this](const std::string&) { rebuild_results(); });
  buy_button->pressed.connect(life, [this] {
    if (NetworkClient* c = _panel.client())
      c->send_hunt_helper_purchase_request();
  });
}

// Returns the Threshold by value, so it must not connect any signal itself: a handler capturing
// the local `t` would be left with a dangling reference. The constructor wires the stored member
// afterwards.
HuntHelperTab::Threshold HuntHelperTab::add_threshold(VBox& list, const char* box_text,
                                                      const char* format) {
  Threshold t;
  auto box = SettingsControls::_criar_checkbox(box_text);
  t.box = box.get();
  list.add_child(box);
  t.slider = SettingsControls::_criar_slider(list, 0, 99, 1);
  t.format = format;
  return t;
}

// `t` is captured by reference, so it has to be one of the tab's members and not a temporary.
void HuntHelperTab::wire_threshold(Threshold& t) {
  LifetimeToken life = t.box->lifetime();
  t.box->toggled.connect(life, [this](bool) { send_config(); });
  // The label follows every value; the config goes out once, when the pointer lets go.
  t.slider.slider->value_changed.connect(life, [this, &t](double) { write_label(t); });
  t.slider.slider->drag_ended.connect(life, [this, &t](bool) {
    write_label(t);
    send_config();
  });
}

// The format must hold exactly one %d, which is why the slider's double is cast to int. With "Mana
// <= %d%%" and a value of 30 the label reads "Mana <= 30%".
void HuntHelperTab::write_label(const Threshold& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, t.format, static_cast<int>(t.slider.slider->value()));
  t.slider.label->set_text(buf);
}

// Row 0 is the "(none)" entry and a negative index means no selection; both give an empty name, so
// the placeholder text never reaches the config.
std::string HuntHelperTab::chosen_target() const {
  int i = target_list->selected();
  return i > 0 ? target_list->item_text(i) : std::string{};
}

// The key names must match those apply_state reads, or a setting would fall back to its default
// when the server returns it. Note that mana_potion stores "mana_percent" where the other
// thresholds use "hp_percent".
Dictionary HuntHelperTab::config() const {
  auto percent = [](const Threshold& t) {
    return static_cast<std::int64_t>(t.slider.slider->value());
  };
  Array items;
  for (const std::string& n : _hh_auto_loot_item_names)
    items.emplace_back(n);
  return Dictionary{
      {"enabled", true},
      {"heal", Dictionary{{"enabled", heal.box->is_pressed()}, {"hp_percent", percent(heal)}}},
      {"health_potion", Dictionary{{"enabled", health_potion.box->is_pressed()},
                                   {"hp_percent", percent(health_potion)}}},
      {"mana_potion", Dictionary{{"enabled", mana_potion.box->is_pressed()},
                                 {"mana_percent", percent(mana_potion)}}},
      {"heal_friend", Dictionary{{"enabled", heal_friend.box->is_pressed()},
                                 {"target_name", chosen_target()},
                                 {"hp_percent", percent(heal_friend)}}},
      {"auto_loot", Dictionary{{"enabled", auto_loot->is_pressed()}, {"item_names", items}}},
  };
}

// Two flags hold a send back: _hh_suppress_send while apply_state is moving the controls, and
// _hh_state_known until a first state has been applied. Without a client the change stays in the
// controls only.
void HuntHelperTab::send_config() {
  if (_hh_suppress_send || !_hh_state_known)
    return;
  if (NetworkClient* c = _panel.client())
    c->send_hunt_helper_config(config());
}

// Each name is checked against the output so far, so a friend who is also in the party keeps the
// party position. Party [Ann, Me] and friends [Ann, Bob] with own name Me give [Ann, Bob].
std::vector<std::string> HuntHelperTab::target_names(const Array& party, const Array& friends,
                                                     const std::string& own_name) {
  std::vector<std::string> out;
  for (const Array* list : {&party, &friends}) {
    for (const Variant& entry : *list) {
      if (!entry.is_dictionary())
        continue;
      std::string name = readers::read_string(entry.as_dictionary(), "name");
      if (name.empty() || name == own_name || contains(out, name))
        continue;
      out.push_back(name);
    }
  }
  return out;
}

// Refills the list and reselects `keep` by name, since its row may have moved. If the name is no
// longer listed, the choice falls back to "(none)".
void HuntHelperTab::rebuild_targets(const std::string& keep) {
  target_list->clear_items();
  target_list->add_item(NONE_TARGET);
  std::vector<std::string> names =
      target_names(_hh_party_members, _panel.friends_tab()._friends, _panel.own_character_name());
  int chosen = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    target_list->add_item(names[i]);
    if (names[i] == keep)
      chosen = static_cast<int>(i) + 1;
  }
  target_list->select(chosen);
}

// Matches anywhere in the name, ignoring ASCII case: "  POTION " becomes "potion" and finds "Small
// Health Potion". The check against `selected` compares exact names.
std::vector<std::string> HuntHelperTab::search(const std::vector<std::string>& known,
                                               const std::vector<std::string>& selected,
                                               const std::string& text) {
  std::string wanted = SettingsControls::lower(SettingsControls::trimmed(text));
  std::vector<std::string> out;
  // An empty string is found inside every name, so without this return a blank field would list
  // the first MAX_RESULTS items.
  if (wanted.empty())
    return out;
  for (const std::string& name : known) {
    if (out.size() >= static_cast<std::size_t>(MAX_RESULTS))
      break;
    if (SettingsControls::lower(name).find(wanted) != std::string::npos &&
        !contains(selected, name))
      out.push_back(name);
  }
  return out;
}

// Runs at each edit of the search text and after an item is added. A result button's press leads
// back here through add_item and clears the list the button sits in, which works because clear()
// delays the freeing.
void HuntHelperTab::rebuild_results() {
  SettingsControls::clear(*result_list);
  for (const std::string& name :
       search(_hh_known_item_names, _hh_auto_loot_item_names, search_field->text())) {
    auto b = SettingsControls::_criar_botao(name);
    // The name is captured by copy because the vector returned by search() is gone once the loop
    // ends.
    b->pressed.connect(b->lifetime(), [this, name] { add_item(name); });
    result_list->add_child(b);
  }
}

// Redraws a row per chosen name. The label expands and clips, so a long name cannot push the "x"
// button out of the row.
void HuntHelperTab::rebuild_selected() {
  SettingsControls::clear(*selected_list);
  for (const std::string& name : _hh_auto_loot_item_names) {
    auto row = std::make_shared<HBox>("SelectedRow");
    row->set_separation(2);
    auto label = SettingsControls::label(name);
    label->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    label->set_clip_contents(true);
    label->set_v_align(VAlign::CENTER);
    auto remove = SettingsControls::_criar_botao("x");
    remove->set_custom_minimum_size({REMOVE_MIN_WIDTH, 0});
    remove->pressed.connect(remove->lifetime(), [this, name] { remove_item(name); });
    row->add_child(label);
    row->add_child(remove);
    selected_list->add_child(row);
  }
}

// The name goes into the vector first: rebuild_results leaves out selected names and send_config
// reads the same vector. A name already chosen changes nothing and sends nothing.
void HuntHelperTab::add_item(const std::string& name) {
  if (contains(_hh_auto_loot_item_names, name))
    return;
  _hh_auto_loot_item_names.push_back(name);
  rebuild_selected();
  rebuild_results();
  send_config();
}

// A name that is not in the list returns early, so a repeated press on a row already removed sends
// no second config.
void HuntHelperTab::remove_item(const std::string& name) {
  auto it = std::find(_hh_auto_loot_item_names.begin(), _hh_auto_loot_item_names.end(), name);
  if (it == _hh_auto_loot_item_names.end())
    return;
  _hh_auto_loot_item_names.erase(it);
  rebuild_selected();
  send_config();
}

void HuntHelperTab::on_hunt_helper_update(const Dictionary& state) { apply_state(state); }

// A successful reply is also read as a state, so the status, expiry and settings refresh without a
// separate update. A refusal changes only the message line.
void HuntHelperTab::on_purchase_result(const Dictionary& payload) {
  if (readers::read_bool(payload, "ok", false)) {
    message_line->set_font_color(GOLD);
    message_line->set_text("Purchased! Kasdor Coins: " +
                           std::to_string(readers::read_int(payload, "kasdor_coins", 0)));
    apply_state(payload);
  } else {
    message_line->set_font_color(RED);
    message_line->set_text("Purchase failed: " + readers::read_string(payload, "reason"));
  }
}

// The selected name is read before the members are replaced, because rebuild_targets clears the
// list it comes from.
void HuntHelperTab::on_party_update(const Dictionary& payload) {
  std::string keep = chosen_target();
  _hh_party_members = readers::read_array(payload, "members");
  rebuild_targets(keep);
}

// Shows a server state in full. A part missing from the payload takes the defaults given here:
// boxes off, 50 percent for both heals and 30 for both potions.
void HuntHelperTab::apply_state(const Dictionary& state) {
  bool active = readers::read_bool(state, "is_active", false);
  status_line->set_text(active ? "Status: ACTIVE" : "Status: EXPIRED");
  status_line->set_font_color(active ? GREEN : RED);
  // Whole days, rounded down: 176400 seconds show as "2 days" and anything under 86400 as "0
  // days". Negative values are clamped to 0.
  std::int64_t seconds = readers::read_int(state, "seconds_left", 0);
  expiry_line->set_text(
      active ? "Expires in: " +
                   std::to_string(std::max<std::int64_t>(0, seconds) / SECONDS_PER_DAY) + " days"
             : std::string{});
  buy_button->set_visible(!active);

  // Setting boxes and sliders can fire the same signals as the user's input. The flag stays up
  // until every control is filled, so a half-applied config is not sent back.
  _hh_suppress_send = true;
  const Dictionary& config = readers::read_dictionary(state, "config");
  auto take = [&config](Threshold& t, const char* part, const char* key, std::int64_t fallback) {
    const Dictionary& d = readers::read_dictionary(config, part);
    t.box->set_pressed(readers::read_bool(d, "enabled", false));
    t.slider.slider->set_value(static_cast<double>(readers::read_int(d, key, fallback)));
  };
  take(heal, "heal", "hp_percent", 50);
  take(health_potion, "health_potion", "hp_percent", 30);
  take(mana_potion, "mana_potion", "mana_percent", 30);
  take(heal_friend, "heal_friend", "hp_percent", 50);
  rebuild_targets(
      readers::read_string(readers::read_dictionary(config, "heal_friend"), "target_name"));
  const Dictionary& loot = readers::read_dictionary(config, "auto_loot");
  auto_loot->set_pressed(readers::read_bool(loot, "enabled", false));
  // The server's list replaces the local one. Entries that are not strings and repeated names are
  // dropped, which keeps the uniqueness add_item relies on.
  _hh_auto_loot_item_names.clear();
  for (const Variant& n : readers::read_array(loot, "item_names"))
    if (n.is_string() && !contains(_hh_auto_loot_item_names, n.as_string()))
      _hh_auto_loot_item_names.push_back(n.as_string());
  rebuild_selected();
  // Written directly, so the labels are right even for a slider whose value did not change.
  for (Threshold* t : {&heal, &health_potion, &mana_potion, &heal_friend})
    write_label(*t);
  _hh_suppress_send = false;
  // Set last: from now on the controls reflect a server state, and user changes may be sent.
  _hh_state_known = true;
}

} // namespace kasdor
