/*
 * Routes a click on an NPC to the matching panel, turns button presses into server requests and
 * spreads the replies over the panels and the host. build() has to create the panels before one is
 * opened, and connect_network() attaches the reply handlers. Opening a panel stores the NPC's id,
 * which its later requests carry. Gold, vocation and tracked quests are kept by the host, and the
 * panels' lines are written from there. Replies are not matched to a panel by an id: the handlers
 * go by the fields present and the panels in view.
 */
#include "client/ui/npc/npc_panels.hpp"

#include "client/entities/remote_npc.hpp"
#include "client/network/network_client.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/dialogue_panel.hpp"
#include "client/ui/npc/npc_reason_texts.hpp"
#include "client/ui/npc/quest_panel.hpp"
#include "client/ui/npc/quest_tracker.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "platform/readers.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/training_data.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/quest_system.hpp"

namespace kasdor {

using namespace readers;

namespace {

// CONFIRMATION and INFO repeat the values of NpcPanelView::GOLD and TEXT_COLOR; change them
// together, or the messages stop matching the rest of the panel.
constexpr Color REFUSAL{1.0f, 0.4f, 0.4f, 1};
constexpr Color CONFIRMATION{1.0f, 0.85f, 0.2f, 1};
constexpr Color INFO{0.92f, 0.9f, 0.86f, 1};

// Sets the colour along with the text because a label keeps its last one: an "OK." after a refusal
// would otherwise stay red.
void say(Label& label, const std::string& text, Color color) {
  label.set_text(text);
  label.set_font_color(color);
}

// False for a null pointer too, so reply handlers can ask about a panel without first testing that
// it was built.
bool showing(const Visual* v) { return v && v->visible(); }

// "error_result" also answers every chat line and the protocol errors, so arrival order alone
// does not tell which reply is the portal's. Only the portal's success carries an empty reason
// (a chat line's has none), and its refusals have reasons of their own.
bool is_portal_reply(const Dictionary& result) {
  const Variant* reason = result.find("reason");
  if (!reason || !reason->is_string())
    return false;
  const std::string& code = reason->as_string();
  // A missing "ok" counts as success. So {reason: ""} is a portal reply, {ok: false, reason:
  // "no_training_hours"} is one as well, while {ok: true, reason: "x"} and a result without a
  // reason are not.
  if (read_bool(result, "ok", true))
    return code.empty();
  return code == "no_training_hours" || code == "not_in_training_area" ||
         code == "floor_unavailable";
}

} // namespace

NpcPanels::NpcPanels(NpcPanelsHost& host) : Node("NpcPanels"), _host(host) {}

// Has to run before a panel is opened: the open methods use these pointers untested, while
// close_all() and showing() accept null. The panels become children of `hud`, not of this node.
void NpcPanels::build(Node& hud) {
  _bank = &hud.add<BankPanel>();
  _training = &hud.add<TrainingPanel>();
  _quest = &hud.add<QuestPanel>();
  _dialogue = &hud.add<DialoguePanel>();
  _vocation = &hud.add<VocationPanel>();

  // The handlers capture `this`, so each connection is tied to lifetime() and must not be made
  // without it.
  auto on = [this](Button* b, std::function<void()> fn) {
    b->pressed.connect(lifetime(), std::move(fn));
  };
  on(_bank->close_button, [this] { _bank->hide(); });
  on(_bank->deposit_button, [this] { on_bank_deposit_pressed(); });
  on(_bank->deposit_all_button, [this] { on_bank_deposit_all_pressed(); });
  on(_bank->withdraw_button, [this] { on_bank_withdraw_pressed(); });
  on(_bank->withdraw_all_button, [this] { on_bank_withdraw_all_pressed(); });
  on(_training->close_button, [this] { _training->hide(); });
  on(_training->buy_button, [this] { on_training_buy_pressed(); });
  on(_quest->close_button, [this] { _quest->hide(); });
  on(_quest->quest1_button, [this] { on_quest_button_pressed(0); });
  on(_quest->quest2_button, [this] { on_quest_button_pressed(1); });
  on(_dialogue->close_button, [this] { _dialogue->hide(); });
  on(_dialogue->mission_button, [this] { on_dialogue_mission_pressed(); });
  on(_dialogue->help_button, [this] { on_dialogue_topic_pressed("help"); });
  on(_dialogue->bye_button, [this] { on_dialogue_topic_pressed("bye"); });
  on(_dialogue->accept_button, [this] { on_dialogue_accept_pressed(); });
  on(_dialogue->reward_button, [this] { on_dialogue_reward_pressed(); });
  on(_vocation->close_button, [this] { _vocation->hide(); });
  on(_vocation->knight_button, [this] { on_vocation_pressed(VocationData::KNIGHT); });
  on(_vocation->paladin_button, [this] { on_vocation_pressed(VocationData::PALADIN); });
  on(_vocation->druid_button, [this] { on_vocation_pressed(VocationData::DRUID); });
  on(_vocation->sorcerer_button, [this] { on_vocation_pressed(VocationData::SORCERER); });
  // Submitting the text in a field does the same as pressing its main button: deposit for the
  // bank, buy for the training shop.
  _bank->amount_input->text_submitted.connect(
      lifetime(), [this](const std::string&) { on_bank_deposit_pressed(); });
  _training->hours_input->text_submitted.connect(
      lifetime(), [this](const std::string&) { on_training_buy_pressed(); });
}

void NpcPanels::connect_network(NetworkClient& client) {
  client.npc_interact_result_received.connect(
      lifetime(), [this](const Dictionary& r) { on_npc_interact_result(r); });
  client.quest_action_result_received.connect(
      lifetime(), [this](const Dictionary& r) { on_quest_action_result(r); });
  // Quest events come by this signal as well as inside an NPC reply; both ways end in
  // apply_quest_events().
  client.quest_events_received.connect(lifetime(), [this](const Dictionary& p) {
    apply_quest_events(read_array(p, "quest_events"));
  });
  client.error_received.connect(lifetime(), [this](const Dictionary& r) { on_error_result(r); });
}

void NpcPanels::close_all() {
  // The list's type is spelled out because the pointers are of different classes, from which no
  // common element type would be deduced.
  for (Visual* p : std::initializer_list<Visual*>{_bank, _vocation, _training, _quest, _dialogue}) {
    if (p)
      p->hide();
  }
}

// --- choice of panel --------------------------------------------------------------------------

void NpcPanels::on_npc_selected(Node* node) {
  auto* npc = dynamic_cast<RemoteNpc*>(node);
  if (!npc || npc->entity_id < 0)
    return;
  auto type = NpcData::type_from_int(npc->npc_type);
  if (!type)
    return;
  // Comes after the checks, so a click on something that is no NPC, or on one of unknown type,
  // leaves the open panels alone. It comes before the switch, or it would close the panel just
  // opened.
  _host.close_all_ui_panels();
  const std::int64_t id = npc->entity_id;
  switch (*type) {
  case NpcData::NpcType::BANK:
    open_bank(id);
    break;
  case NpcData::NpcType::TRADE:
    // Shop and depot are reached through callbacks that may be unset; then the click only closes
    // the other panels.
    if (merchant.open)
      merchant.open(id);
    break;
  case NpcData::NpcType::QUEST:
    open_quest_giver(id);
    break;
  case NpcData::NpcType::DIALOGUE:
    open_dialogue(id);
    break;
  case NpcData::NpcType::DEPOT:
    if (open_depot)
      open_depot(id);
    break;
  case NpcData::NpcType::TRAINER:
    open_vocation(id);
    break;
  case NpcData::NpcType::TRAINING_HOURS:
    open_training(id);
    break;
  case NpcData::NpcType::TRAVEL:
    break; // no panel of its own: the others are closed and nothing opens
  }
}

void NpcPanels::on_portal_selected(Node* node) {
  auto* portal = dynamic_cast<TrainingPortalArea*>(node);
  if (!portal)
    return;
  NetworkClient* net = _host.network();
  if (!net)
    return;
  net->send_training_portal_request(portal->is_entrance());
  // One entry per request sent, oldest first, because the reply does not say which way the player
  // went. Entering and then leaving queues true, false; the first portal reply takes the true.
  // Nothing is queued without a connection, as no reply would come to remove it.
  _pending_portals.push_back(portal->is_entrance());
}

void NpcPanels::on_error_result(const Dictionary& result) {
  if (_pending_portals.empty() || !is_portal_reply(result))
    return;
  const bool entrance = _pending_portals.front();
  // Removed for refusals as well, before the outcome is looked at; an entry left behind would be
  // paired with the reply to the next request.
  _pending_portals.pop_front();
  // The server moves the character into the room but names no floor: follow it there.
  if (!entrance || !read_bool(result, "ok", true))
    return;
  const std::string floor(TrainingData::FLOOR_ID);
  // A character already on the training floor needs no switch.
  if (_host.current_map_id() != floor)
    _host.switch_floor(floor, TrainingData::ROOM_ENTRY_POSITION);
}

// --- requests ---------------------------------------------------------------------------------

void NpcPanels::send_npc(std::int64_t npc_id, const std::string& action, const Dictionary& params) {
  NetworkClient* net = _host.network();
  if (!net)
    return;
  net->send_npc_interact_request(npc_id, action, params);
  // Kept for the confirmation in on_npc_interact_result(), which takes only the remaining seconds
  // from the reply. Without a connection the method has returned by now, and the former number
  // stays.
  if (action == "buy_training")
    _last_hours_sent = read_int(params, "hours");
}

void NpcPanels::send_quest(const std::string& quest_id, const std::string& action) {
  if (NetworkClient* net = _host.network())
    net->send_quest_action_request(quest_id, action);
}

// --- bank -------------------------------------------------------------------------------------

void NpcPanels::write_bank_lines() {
  // Both amounts are read from the host, so a reply's new balances have to be stored there before
  // this is called.
  _bank->gold_label->set_text("Gold in hand: " + std::to_string(_host.gold_in_hand()));
  _bank->bank_gold_label->set_text("Gold in bank: " + std::to_string(_host.gold_in_bank()));
}

void NpcPanels::open_bank(std::int64_t npc_id) {
  _bank_npc_id = npc_id;
  _bank->message_label->set_text("");
  _bank->amount_input->set_text("");
  write_bank_lines();
  _bank->show();
}

void NpcPanels::bank_send(const std::string& action, std::int64_t amount) {
  // Guards the typed amounts and the "all" buttons alike: "Deposit All" with 0 gold in hand shows
  // "Invalid amount." and sends nothing.
  if (amount <= 0) {
    say(*_bank->message_label, "Invalid amount.", REFUSAL);
    return;
  }
  send_npc(_bank_npc_id, action, Dictionary{{"amount", amount}});
}

void NpcPanels::on_bank_deposit_pressed() {
  bank_send("deposit", NpcReasonTexts::typed_int_or_zero(_bank->amount_input->text()));
}

void NpcPanels::on_bank_deposit_all_pressed() { bank_send("deposit", _host.gold_in_hand()); }

void NpcPanels::on_bank_withdraw_pressed() {
  bank_send("withdraw", NpcReasonTexts::typed_int_or_zero(_bank->amount_input->text()));
}

void NpcPanels::on_bank_withdraw_all_pressed() { bank_send("withdraw", _host.gold_in_bank()); }

// --- vocation master --------------------------------------------------------------------------

void NpcPanels::write_current_vocation() {
  _vocation->current_vocation_label->set_text(
      "Current vocation: " + std::string(VocationData::display_name(_host.current_vocation())));
}

void NpcPanels::open_vocation(std::int64_t npc_id) {
  _vocation_npc_id = npc_id;
  _vocation->message_label->set_text("");
  write_current_vocation();
  _vocation->show();
}

void NpcPanels::on_vocation_pressed(std::int64_t vocation) {
  send_npc(_vocation_npc_id, "train", Dictionary{{"vocation", vocation}});
}

void NpcPanels::on_vocation_changed() {
  // A hidden panel can be skipped, since open_vocation() writes the line afresh.
  if (showing(_vocation))
    write_current_vocation();
}

// --- training shop ----------------------------------------------------------------------------

void NpcPanels::open_training(std::int64_t npc_id) {
  _training_npc_id = npc_id;
  say(*_training->message_label, "1 hour = 100,000 gold. Buy 1-24 hours:", INFO);
  _training->hours_input->set_text("");
  _training->show();
}

void NpcPanels::on_training_buy_pressed() {
  std::int64_t hours = NpcReasonTexts::typed_int_or_zero(_training->hours_input->text());
  // Both limits are themselves allowed. The refusal text, like the greeting in open_training(),
  // spells the range out as 1 to 24, so a change to the TrainingData limits needs both texts
  // changed too.
  if (hours < TrainingData::MIN_HOURS || hours > TrainingData::MAX_HOURS) {
    say(*_training->message_label, "You can buy between 1 and 24 hours.", REFUSAL);
    return;
  }
  send_npc(_training_npc_id, "buy_training", Dictionary{{"hours", hours}});
}

// --- quest giver ------------------------------------------------------------------------------

void NpcPanels::open_quest_giver(std::int64_t npc_id) {
  _quest_giver_npc_id = npc_id;
  _quest->message_label->set_text("");
  // Only asks for the offers; the rows are filled by rebuild_quest_rows() once a reply with
  // "quests" arrives.
  send_npc(npc_id, "quest");
  _quest->show();
}

// Fills the panel's two fixed rows from the first two offers. Row i stands for entry i of
// _quest_panel_quests, which on_quest_button_pressed() relies on, so an entry that is no
// dictionary blanks its row instead of moving the next one up.
void NpcPanels::rebuild_quest_rows() {
  struct Row {
    Label* label;
    Button* button;
  };
  const Row rows[] = {{_quest->quest1_label, _quest->quest1_button},
                      {_quest->quest2_label, _quest->quest2_button}};
  for (std::size_t i = 0; i < 2; ++i) {
    const Row& row = rows[i];
    const bool has = i < _quest_panel_quests.size() && _quest_panel_quests[i].is_dictionary();
    if (!has) {
      row.label->set_text("");
      row.button->hide();
      continue;
    }
    const Dictionary& offer = _quest_panel_quests[i].as_dictionary();
    // With 3 of 10 done, the row reads as the quest's name followed by ": 3/10".
    row.label->set_text(read_string(offer, "quest_name") + ": " +
                        std::to_string(QuestTracker::first_progress(offer)) + "/" +
                        std::to_string(QuestTracker::first_required(offer)));
    // An offer without a state counts as not started, here and in on_quest_button_pressed(); the
    // two must agree for the caption to match what a press sends.
    switch (read_int(offer, "state", QuestSystem::NOT_STARTED)) {
    case QuestSystem::STARTED:
      row.button->set_text("In progress");
      row.button->set_disabled(true);
      break;
    case QuestSystem::COMPLETED:
      row.button->set_text("Collect Reward");
      row.button->set_disabled(false);
      break;
    case QuestSystem::REWARD_COLLECTED:
      row.button->set_text("Completed");
      row.button->set_disabled(true);
      break;
    default:
      row.button->set_text("Accept");
      row.button->set_disabled(false);
      break;
    }
    row.button->show();
  }
}

void NpcPanels::on_quest_button_pressed(std::size_t row) {
  // The offer is looked up at the press, not bound when the row was drawn, so the index is tested
  // against the list as it is now.
  if (row >= _quest_panel_quests.size() || !_quest_panel_quests[row].is_dictionary())
    return;
  const Dictionary& offer = _quest_panel_quests[row].as_dictionary();
  const std::string id = read_string(offer, "quest_id");
  switch (read_int(offer, "state", QuestSystem::NOT_STARTED)) {
  case QuestSystem::NOT_STARTED:
    send_quest(id, "accept");
    break;
  case QuestSystem::COMPLETED:
    send_quest(id, "collect_reward");
    break;
  default:
    break;
  }
}

// --- dialogue ---------------------------------------------------------------------------------

void NpcPanels::open_dialogue(std::int64_t npc_id) {
  _dialogue_npc_id = npc_id;
  _dialogue->set_text("");
  // A mission reply hides the topic buttons, so each opening has to bring them back. Accept and
  // reward stay hidden until apply_mission() knows the quest's state.
  for (Button* b : {_dialogue->mission_button, _dialogue->help_button, _dialogue->bye_button})
    b->show();
  _dialogue->accept_button->hide();
  _dialogue->reward_button->hide();
  send_npc(npc_id, "dialogue");
  _dialogue->show();
}

void NpcPanels::on_dialogue_topic_pressed(const std::string& topic) {
  send_npc(_dialogue_npc_id, "topic", Dictionary{{"topic", topic}});
}

void NpcPanels::on_dialogue_mission_pressed() { send_npc(_dialogue_npc_id, "mission"); }

// The id is there by the time the button can be pressed: apply_mission() stores it before it shows
// the button.
void NpcPanels::on_dialogue_accept_pressed() { send_quest(_dialogue_mission_quest_id, "accept"); }

void NpcPanels::on_dialogue_reward_pressed() {
  send_quest(_dialogue_mission_quest_id, "collect_reward");
}

// Switches the dialogue from topics to one mission. The name and rewards are stored because
// on_quest_action_result() prints them later. A quest that is started, or whose reward was
// collected, shows neither button.
void NpcPanels::apply_mission(const Dictionary& result) {
  _dialogue_mission_quest_id = read_string(result, "quest_id");
  _dialogue_mission_quest_name = read_string(result, "quest_name");
  _dialogue_mission_reward_gold = read_int(result, "reward_gold");
  _dialogue_mission_reward_xp = read_int(result, "reward_xp");
  for (Button* b : {_dialogue->mission_button, _dialogue->help_button, _dialogue->bye_button})
    b->hide();
  const std::int64_t state = read_int(result, "mission_state", QuestSystem::NOT_STARTED);
  _dialogue->accept_button->set_visible(state == QuestSystem::NOT_STARTED);
  _dialogue->reward_button->set_visible(state == QuestSystem::COMPLETED);
}

// --- replies ----------------------------------------------------------------------------------

void NpcPanels::show_refusal_everywhere(const std::string& text) {
  if (showing(_bank))
    say(*_bank->message_label, text, REFUSAL);
  if (merchant.visible && merchant.visible() && merchant.on_trade_result)
    merchant.on_trade_result(false, text);
  if (showing(_quest))
    say(*_quest->message_label, text, REFUSAL);
  // The dialogue has no message line, so the refusal takes the place of the NPC's text.
  if (showing(_dialogue))
    _dialogue->set_text(text);
  if (showing(_vocation))
    say(*_vocation->message_label, text, REFUSAL);
  if (showing(_training))
    say(*_training->message_label, text, REFUSAL);
}

// Takes every kind of successful NPC reply: each block acts only if its field is present or its
// panel is in view, so one reply can pass through several of them.
void NpcPanels::on_npc_interact_result(const Dictionary& result) {
  if (!read_bool(result, "success", false)) {
    show_refusal_everywhere(NpcReasonTexts::for_reason(read_string(result, "reason")));
    return;
  }
  // Balances are stored first because write_bank_lines() further down reads them back from the
  // host. A reply without these fields leaves the known amounts as they are.
  if (auto gold = opt_int(result, "gold"))
    _host.set_gold_in_hand(*gold);
  if (auto bank_gold = opt_int(result, "bank_gold"))
    _host.set_gold_in_bank(*bank_gold);
  if (const Variant* items = result.find("items"); items && items->is_array())
    _host.replace_backpack(items->as_array());
  if (const Variant* lines = result.find("lines"); lines && lines->is_array()) {
    std::string text;
    bool first = true;
    for (const Variant& line : lines->as_array()) {
      // A flag, not a test for empty text, so that an empty first line is still set apart from the
      // second. Two lines "A" and "B" become A, a blank line, B.
      if (!first)
        text += "\n\n";
      text += line.to_string();
      first = false;
    }
    _dialogue->set_text(text);
  }
  if (auto name = opt_string(result, "npc_name"))
    _dialogue->name_label->set_text(*name);
  if (result.has("mission_state"))
    apply_mission(result);
  if (const Variant* quests = result.find("quests"); quests && quests->is_array()) {
    _quest_panel_quests = quests->as_array();
    rebuild_quest_rows();
    // The host's quests are copied, changed and handed back; the label is updated last since it
    // reads them from the host.
    Dictionary tracked = _host.active_quests();
    QuestTracker::follow_offers(tracked, _quest_panel_quests);
    _host.set_active_quests(std::move(tracked));
    update_quest_tracker_label();
  }
  // Follows the offers, so the events are applied to a tracker that already includes them.
  if (const Variant* events = result.find("quest_events"); events && events->is_array())
    apply_quest_events(events->as_array());
  if (showing(_bank)) {
    _bank->amount_input->set_text("");
    say(*_bank->message_label, "OK.", CONFIRMATION);
    write_bank_lines();
  }
  if (auto seconds = opt_int(result, "training_seconds")) {
    const std::int64_t hours = _last_hours_sent;
    _host.set_training_seconds(*seconds);
    if (showing(_training)) {
      _training->hours_input->set_text("");
      // The division drops part hours: with two and a half hours left, the text says 2.
      say(*_training->message_label,
          "You purchased " + std::to_string(hours) +
              " training hours.\n\nRemaining training time:\n" +
              std::to_string(*seconds / TrainingData::SECONDS_PER_HOUR) + " hour(s).",
          CONFIRMATION);
    }
  }
  // Price lists mark a shop's catalogue. Another success while the shop is in view is reported to
  // it as a completed trade.
  if (result.has("buy_prices") || result.has("sell_prices")) {
    if (merchant.on_shop_catalog_received)
      merchant.on_shop_catalog_received(result);
  } else if (merchant.visible && merchant.visible() && merchant.on_trade_result) {
    merchant.on_trade_result(true, "");
  }
  if (showing(_vocation)) {
    say(*_vocation->message_label, "Vocation changed.", CONFIRMATION);
    write_current_vocation();
  }
}

void NpcPanels::on_quest_action_result(const Dictionary& result) {
  const bool ok = read_bool(result, "success", false);
  const std::string reason = read_string(result, "reason");
  // The result is not matched to a panel, so an open dialogue takes it and the quest panel gets it
  // otherwise.
  if (showing(_dialogue)) {
    if (!ok) {
      _dialogue->set_text("Failed: " + reason);
      return;
    }
    // "quest_points" tells a collected reward from an accepted quest. The gold and experience in
    // the text are those stored by apply_mission(), while the new balance comes from this result.
    if (result.has("quest_points")) {
      _dialogue->set_text("You received " + std::to_string(_dialogue_mission_reward_gold) +
                          " Gold and " + std::to_string(_dialogue_mission_reward_xp) +
                          " Experience.");
      if (auto gold = opt_int(result, "gold"))
        _host.set_gold_in_hand(*gold);
    } else {
      _dialogue->set_text("Quest accepted.\n\n" + _dialogue_mission_quest_name);
    }
    // Asks for the mission again, so that apply_mission() sets the accept and reward buttons to
    // the quest's new state.
    send_npc(_dialogue_npc_id, "mission");
    return;
  }
  if (!ok) {
    say(*_quest->message_label, "Failed: " + reason, REFUSAL);
    return;
  }
  say(*_quest->message_label, "OK.", CONFIRMATION);
  if (auto gold = opt_int(result, "gold"))
    _host.set_gold_in_hand(*gold);
  // Fetches the offers again, since the rows still show the state from before the action.
  if (_quest_giver_npc_id != NO_NPC)
    send_npc(_quest_giver_npc_id, "quest");
}

// --- tracker ----------------------------------------------------------------------------------

void NpcPanels::apply_quest_events(const Array& events) {
  // Without events nothing changes, so the host and the label are left untouched.
  if (events.empty())
    return;
  Dictionary tracked = _host.active_quests();
  QuestTracker::apply_events(tracked, events);
  _host.set_active_quests(std::move(tracked));
  update_quest_tracker_label();
}

void NpcPanels::update_quest_tracker_label() {
  // The host may have no tracker label; the quests are stored all the same.
  if (Label* label = _host.quest_tracker_label())
    label->set_text(QuestTracker::text(_host.active_quests()));
}

} // namespace kasdor
