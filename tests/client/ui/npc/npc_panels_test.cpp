// The NPC panels: which panel an NPC opens, what each button sends (and what it refuses to
// send), how every "npc_interact_result" and "quest_action_result" reaches the visible panel,
// the quest tracker and the training portals.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/entities/remote_npc.hpp"
#include "client/network/network_client.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/dialogue_panel.hpp"
#include "client/ui/npc/npc_panels.hpp"
#include "client/ui/npc/quest_panel.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/tilemap_grid_map.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/quest_system.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

// The player scene as the panels see it.
class FakeHost : public NpcPanelsHost {
public:
  // Borrowed from the fixture, which holds the shared pointer. It stays null until SetUp assigns
  // it.
  NetworkClient* client = nullptr;
  std::int64_t gold = 0;
  std::int64_t bank = 0;
  std::int64_t training = 0;
  Dictionary quests;
  std::int64_t vocation = 0;
  int close_all_calls = 0;
  // Each set is what the own character announces (to the status line, the training lines).
  int gold_in_hand_sets = 0;
  int training_sets = 0;
  // One entry for each replacement, so a test can tell a backpack that was never replaced from one
  // replaced by an empty list.
  std::vector<Array> backpacks;
  Label* tracker = nullptr;
  std::string map_id = "overworld";
  std::vector<std::pair<std::string, Vector2>> switches;
  // Set by the fixture to close the real panels. Without it a close request would be counted here
  // and nothing would be hidden.
  std::function<void()> on_close_all;

  NetworkClient* network() override { return client; }
  std::int64_t gold_in_hand() override { return gold; }
  // Counts the call even if the value stays the same, so a reply that sets the gold twice, or a
  // refusal that sets it at all, can be noticed.
  void set_gold_in_hand(std::int64_t v) override {
    gold = v;
    ++gold_in_hand_sets;
  }
  std::int64_t gold_in_bank() override { return bank; }
  void set_gold_in_bank(std::int64_t v) override { bank = v; }
  std::int64_t training_seconds() override { return training; }
  void set_training_seconds(std::int64_t v) override {
    training = v;
    ++training_sets;
  }
  Dictionary active_quests() override { return quests; }
  void set_active_quests(Dictionary q) override { quests = std::move(q); }
  std::int64_t current_vocation() override { return vocation; }
  // The call is counted first and then passed on, so the panels are closed in the middle of a
  // selection, just before the chosen one opens.
  void close_all_ui_panels() override {
    ++close_all_calls;
    if (on_close_all)
      on_close_all();
  }
  void replace_backpack(const Array& items) override { backpacks.push_back(items); }
  Label* quest_tracker_label() override { return tracker; }
  std::string current_map_id() override { return map_id; }
  // Records the request but leaves map_id alone. A test that needs the character on another floor
  // sets map_id itself.
  void switch_floor(const std::string& id, Vector2 at) override { switches.emplace_back(id, at); }
};

class NpcPanelsTest : public ScreenTest {
protected:
  // The order matters: the host has its client and tracker label before NpcPanels is made with a
  // reference to it, the panels are built before the network can deliver to them, and the close
  // hook is set last because it uses the panels pointer.
  void SetUp() override {
    ScreenTest::SetUp();
    client = testing::connected_fake_link(net, NetworkClient::LogHooks{});
    screen->root().add_child(client);
    host.client = client.get();
    host.tracker = &hud->add<Label>("", "QuestTrackerLabel");
    panels = &hud->add<NpcPanels>(host);
    panels->build(*hud);
    panels->connect_network(*client);
    host.on_close_all = [this] { panels->close_all(); };
    screen->step();
  }

  // The NPC requests sent since the last call, payloads only.
  std::vector<Dictionary> take_sent(std::string_view type = P::NPC_INTERACT_REQUEST) {
    // The fake network returns the whole history of this type, so the part already handed out has
    // to be skipped. With three payloads recorded and two seen, the third is returned and the mark
    // moves to 3.
    std::vector<Dictionary> out = net.last().sent_payloads(type);
    // The minimum keeps the start within the list, even if the mark were greater than the number
    // of recorded payloads.
    std::vector<Dictionary> fresh(
        out.begin() + static_cast<std::ptrdiff_t>(std::min(seen[std::string(type)], out.size())),
        out.end());
    // The mark is kept per message type, so taking the quest requests leaves the NPC requests
    // still to be taken.
    seen[std::string(type)] = out.size();
    return fresh;
  }
  // Queues the message and lets the client process it at once. When this returns, the panels have
  // already reacted and can be checked without stepping the screen.
  void deliver(std::string_view type, const Dictionary& payload) {
    net.last().push(type, payload);
    client->update(0.0);
  }
  // The panels get a plain pointer, so the NPC is also stored in npcs and lives as long as the
  // fixture. The reference stays valid when the vector grows, because the vector holds shared
  // pointers and not the NPCs themselves.
  RemoteNpc& npc(NpcData::NpcType type, std::int64_t id = 7) {
    auto n = std::make_shared<RemoteNpc>();
    n->setup({{"entity_id", id}, {"npc_type", static_cast<std::int64_t>(type)}});
    npcs.push_back(n);
    return *n;
  }
  // Quest givers and dialogue NPCs send a request as soon as they are selected. It is taken here,
  // so the next take_sent returns just what the test causes afterwards.
  void open(NpcData::NpcType type, std::int64_t id = 7) {
    panels->on_npc_selected(&npc(type, id));
    take_sent();
  }

  testing::FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  FakeHost host;
  NpcPanels* panels = nullptr;
  std::vector<std::shared_ptr<RemoteNpc>> npcs;
  std::map<std::string, std::size_t> seen;
};

// Builds one quest as a quest giver sends it. A negative required count leaves the objectives
// empty, which reads as "0/0" when there is no progress either, while progress 3 with 10 required
// reads as "3/10".
Dictionary offer(const std::string& id, std::int64_t state, Array progress = {},
                 std::int64_t required = -1) {
  Dictionary d{{"quest_id", id},
               {"quest_name", "Quest " + id},
               {"state", state},
               {"progress", std::move(progress)}};
  Array objectives;
  if (required >= 0)
    objectives.push_back(Dictionary{{"required_count", required}});
  d.set("objectives", objectives);
  return d;
}

// --- choice of panel --------------------------------------------------------------------------

TEST_F(NpcPanelsTest, EachNpcTypeOpensItsPanelAfterClosingTheOthers) {
  struct Row {
    const char* name;
    NpcData::NpcType type;
    std::function<Visual*()> panel; // null: no panel of ours
    const char* first_action;       // what opening sends, "" for nothing
  };
  // Only the quest giver and the dialogue NPC ask the server when they open. The travel row has no
  // panel, so after that click none of the five may be visible.
  const Row rows[] = {
      {"bank", NpcData::NpcType::BANK, [&] { return panels->bank_panel(); }, ""},
      {"quest giver", NpcData::NpcType::QUEST, [&] { return panels->quest_panel(); }, "quest"},
      {"dialogue", NpcData::NpcType::DIALOGUE, [&] { return panels->dialogue_panel(); },
       "dialogue"},
      {"vocation master", NpcData::NpcType::TRAINER, [&] { return panels->vocation_panel(); }, ""},
      {"training shop", NpcData::NpcType::TRAINING_HOURS, [&] { return panels->training_panel(); },
       ""},
      {"travel opens nothing", NpcData::NpcType::TRAVEL, nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    panels->open_bank(1); // something open before the click
    int closes = host.close_all_calls;
    panels->on_npc_selected(&npc(row.type, 42));
    // The others are closed exactly once for each click, also for the travel NPC that opens
    // nothing afterwards.
    EXPECT_EQ(host.close_all_calls, closes + 1);
    std::vector<Visual*> all{panels->bank_panel(), panels->quest_panel(), panels->dialogue_panel(),
                             panels->vocation_panel(), panels->training_panel()};
    Visual* expected = row.panel ? row.panel() : nullptr;
    // Checks the whole set and not just the expected panel, so the bank panel opened before the
    // click must be gone unless the row is the bank.
    for (Visual* p : all)
      EXPECT_EQ(p->visible(), p == expected) << p->name();
    auto sent = take_sent();
    if (std::string(row.first_action).empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], (Dictionary{{"npc_id", 42}, {"action", row.first_action}}));
    }
  }
}

TEST_F(NpcPanelsTest, MerchantAndDepotOpenThroughTheirHooksAndNothingBreaksWithoutThem) {
  // No hook is set yet, so these two selections just close the other panels. The hooks assigned
  // below then receive the id of the selected NPC.
  panels->on_npc_selected(&npc(NpcData::NpcType::TRADE, 5));
  panels->on_npc_selected(&npc(NpcData::NpcType::DEPOT, 6));
  EXPECT_EQ(host.close_all_calls, 2);

  std::vector<std::int64_t> merchants, depots;
  panels->merchant.open = [&](std::int64_t id) { merchants.push_back(id); };
  panels->open_depot = [&](std::int64_t id) { depots.push_back(id); };
  panels->on_npc_selected(&npc(NpcData::NpcType::TRADE, 5));
  panels->on_npc_selected(&npc(NpcData::NpcType::DEPOT, 6));
  EXPECT_EQ(merchants, std::vector<std::int64_t>{5});
  EXPECT_EQ(depots, std::vector<std::int64_t>{6});
}

// A node of another type and a null pointer are both ignored before anything is closed, so the
// bank panel stays on screen.
TEST_F(NpcPanelsTest, ANodeThatIsNoNpcOpensNothingAndClosesNothing) {
  panels->open_bank(1);
  Node stranger("Stranger");
  panels->on_npc_selected(&stranger);
  panels->on_npc_selected(nullptr);
  EXPECT_EQ(host.close_all_calls, 0);
  EXPECT_TRUE(panels->bank_panel()->visible());
}

// --- bank -------------------------------------------------------------------------------------

TEST_F(NpcPanelsTest, BankOpensWithBothGoldLinesAndSendsNothing) {
  host.gold = 120;
  host.bank = 30;
  // Leftover input and message are planted to prove that selecting the banker clears them.
  panels->bank_panel()->amount_input->set_text("99");
  panels->bank_panel()->message_label->set_text("old");
  panels->on_npc_selected(&npc(NpcData::NpcType::BANK, 9));
  BankPanel& bank = *panels->bank_panel();
  EXPECT_EQ(bank.gold_label->text(), "Gold in hand: 120");
  EXPECT_EQ(bank.bank_gold_label->text(), "Gold in bank: 30");
  EXPECT_EQ(bank.amount_input->text(), "");
  EXPECT_EQ(bank.message_label->text(), "");
  EXPECT_TRUE(take_sent().empty());
  EXPECT_EQ(panels->bank_npc_id(), 9);
}

TEST_F(NpcPanelsTest, BankSendsOnlyAmountsAboveZero) {
  struct Row {
    const char* name;
    const char* typed;
    std::function<void(NpcPanels&)> press;
    const char* action; // "" when nothing may be sent
    std::int64_t amount;
  };
  // The two "all" buttons ignore the field: "x" still deposits the 120 in hand, and an empty field
  // still withdraws the 30 in the bank. For the others the typed text must read as a number above
  // zero; "+7" does and is sent as 7.
  const Row rows[] = {
      {"deposit typed", "50", [](NpcPanels& p) { p.on_bank_deposit_pressed(); }, "deposit", 50},
      {"withdraw typed", "+7", [](NpcPanels& p) { p.on_bank_withdraw_pressed(); }, "withdraw", 7},
      {"deposit all takes the gold in hand", "x",
       [](NpcPanels& p) { p.on_bank_deposit_all_pressed(); }, "deposit", 120},
      {"withdraw all takes the bank balance", "",
       [](NpcPanels& p) { p.on_bank_withdraw_all_pressed(); }, "withdraw", 30},
      {"letters", "abc", [](NpcPanels& p) { p.on_bank_deposit_pressed(); }, "", 0},
      {"negative", "-5", [](NpcPanels& p) { p.on_bank_deposit_pressed(); }, "", 0},
      {"zero", "0", [](NpcPanels& p) { p.on_bank_withdraw_pressed(); }, "", 0},
      {"blank", "", [](NpcPanels& p) { p.on_bank_deposit_pressed(); }, "", 0},
      {"past 64 bits", "99999999999999999999", [](NpcPanels& p) { p.on_bank_deposit_pressed(); },
       "", 0},
  };
  host.gold = 120;
  host.bank = 30;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Opening again clears the message line, so "Invalid amount." cannot be left over from the row
    // before.
    open(NpcData::NpcType::BANK, 9);
    panels->bank_panel()->amount_input->set_text(row.typed);
    row.press(*panels);
    auto sent = take_sent();
    if (std::string(row.action).empty()) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(panels->bank_panel()->message_label->text(), "Invalid amount.");
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0],
                (Dictionary{{"npc_id", 9}, {"action", row.action}, {"amount", row.amount}}));
    }
  }
}

// The host's gold starts at 0, so "deposit all" comes to an amount of 0 and is refused by the same
// rule as a typed zero.
TEST_F(NpcPanelsTest, DepositAllWithNoGoldInHandIsRefusedOnTheClient) {
  open(NpcData::NpcType::BANK);
  panels->on_bank_deposit_all_pressed();
  EXPECT_TRUE(take_sent().empty());
  EXPECT_EQ(panels->bank_panel()->message_label->text(), "Invalid amount.");
}

TEST_F(NpcPanelsTest, ABankReplyUpdatesBothBalancesAndConfirms) {
  host.gold = 100;
  open(NpcData::NpcType::BANK);
  panels->bank_panel()->amount_input->set_text("50");
  panels->on_bank_deposit_pressed();
  // The reply carries both balances. They are written to the host and shown, the input is cleared,
  // and the gold in hand is announced once, not once per label.
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true}, {"reason", ""}, {"gold", 50}, {"bank_gold", 50}});
  BankPanel& bank = *panels->bank_panel();
  EXPECT_EQ(host.gold, 50);
  EXPECT_EQ(host.bank, 50);
  EXPECT_EQ(host.gold_in_hand_sets, 1);
  EXPECT_EQ(bank.message_label->text(), "OK.");
  EXPECT_EQ(bank.gold_label->text(), "Gold in hand: 50");
  EXPECT_EQ(bank.bank_gold_label->text(), "Gold in bank: 50");
  EXPECT_EQ(bank.amount_input->text(), "");
}

TEST_F(NpcPanelsTest, ARefusalGoesToEveryVisiblePanelInItsWords) {
  struct Row {
    const char* reason;
    const char* text;
  };
  // Known reasons have a sentence. A reason without one is shown after "Failed: ", so an empty
  // reason leaves that prefix with nothing behind it.
  const Row rows[] = {
      {"insufficient_gold", "Not enough gold in hand."},
      {"insufficient_funds", "Not enough gold in bank."},
      {"not_for_sale", "The merchant doesn't sell that item."},
      {"not_accepted", "The merchant doesn't buy that item."},
      {"inventory_full", "Backpack full."},
      {"vocation_not_offered", "This NPC doesn't teach that vocation."},
      {"invalid_hours", "You can buy between 1 and 24 hours."},
      {"no_mission", "I have no mission for you."},
      {"npc_not_found", "Failed: npc_not_found"},
      {"unknown_topic", "Failed: unknown_topic"},
      {"", "Failed: "},
  };
  std::vector<std::pair<bool, std::string>> merchant_results;
  bool merchant_open = true;
  // The merchant window is reached through hooks. Because it reports itself visible, it receives
  // each refusal in addition to the open bank panel.
  panels->merchant.visible = [&] { return merchant_open; };
  panels->merchant.on_trade_result = [&](bool ok, const std::string& t) {
    merchant_results.emplace_back(ok, t);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    open(NpcData::NpcType::BANK);
    // Opening the bank has hidden the training panel, so its text must survive a reply that goes
    // to visible panels.
    panels->training_panel()->message_label->set_text("untouched");
    deliver(P::NPC_INTERACT_RESULT, {{"success", false}, {"reason", row.reason}});
    EXPECT_EQ(panels->bank_panel()->message_label->text(), row.text);
    EXPECT_EQ(panels->training_panel()->message_label->text(), "untouched"); // hidden
    ASSERT_FALSE(merchant_results.empty());
    EXPECT_EQ(merchant_results.back(), std::make_pair(false, std::string(row.text)));
  }
  // A refusal changes no balance.
  EXPECT_EQ(host.gold_in_hand_sets, 0);
}

TEST_F(NpcPanelsTest, AReplyForAClosedPanelStillUpdatesGoldAndTheBackpack) {
  open(NpcData::NpcType::BANK);
  // Hiding the panel after the request stands for a player who closes it while the answer is on
  // its way. The gold and the items belong to the character, so they are still taken over, while
  // the hidden panel gets no message.
  panels->bank_panel()->hide();
  Array items{Dictionary{{"name", "Small Health Potion"}, {"quantity", 3}}};
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 5}, {"items", items}});
  EXPECT_EQ(host.gold, 5);
  ASSERT_EQ(host.backpacks.size(), 1u);
  EXPECT_EQ(host.backpacks[0], items);
  EXPECT_EQ(panels->bank_panel()->message_label->text(), "");
}

TEST_F(NpcPanelsTest, MerchantRepliesGoToTheMerchantHooks) {
  std::vector<Dictionary> catalogs;
  std::vector<std::pair<bool, std::string>> trades;
  panels->merchant.visible = [] { return true; };
  panels->merchant.on_shop_catalog_received = [&](const Dictionary& d) { catalogs.push_back(d); };
  panels->merchant.on_trade_result = [&](bool ok, const std::string& t) {
    trades.emplace_back(ok, t);
  };
  // This reply has buy prices and must reach the catalogue hook alone. The next one, with gold and
  // items, must reach the trade hook alone, so each list ends with one entry. A successful trade
  // passes an empty text.
  Dictionary catalog{{"success", true}, {"buy_prices", Dictionary{{"Sword", 100}}}};
  deliver(P::NPC_INTERACT_RESULT, catalog);
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"gold", 1}, {"items", Array{}}});
  ASSERT_EQ(catalogs.size(), 1u);
  EXPECT_EQ(catalogs[0], catalog);
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0], std::make_pair(true, std::string()));
}

// --- vocation master --------------------------------------------------------------------------

TEST_F(NpcPanelsTest, VocationMasterTrainsAndFollowsTheVocationChange) {
  host.vocation = 0;
  open(NpcData::NpcType::TRAINER, 11);
  VocationPanel& v = *panels->vocation_panel();
  EXPECT_EQ(v.current_vocation_label->text(), "Current vocation: Knight");
  // The button named after the paladin sends vocation 1, which the panel's label calls "Archer".
  v.paladin_button->pressed.emit();
  auto sent = take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Dictionary{{"npc_id", 11}, {"action", "train"}, {"vocation", 1}}));

  // The answer only confirms the change. The label reads the vocation from the host, which still
  // has 0, and follows when on_vocation_changed is called after the host has the new value.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"reason", ""}});
  EXPECT_EQ(v.message_label->text(), "Vocation changed.");
  EXPECT_EQ(v.current_vocation_label->text(), "Current vocation: Knight"); // push not yet here
  host.vocation = 1;
  panels->on_vocation_changed();
  EXPECT_EQ(v.current_vocation_label->text(), "Current vocation: Archer");
}

TEST_F(NpcPanelsTest, EveryVocationButtonSendsItsVocation) {
  open(NpcData::NpcType::TRAINER, 3);
  VocationPanel& v = *panels->vocation_panel();
  // The buttons are pressed in the order of their vocation numbers, so request i must carry
  // vocation i, from 0 to 3.
  for (Button* b : {v.knight_button, v.paladin_button, v.druid_button, v.sorcerer_button})
    b->pressed.emit();
  auto sent = take_sent();
  ASSERT_EQ(sent.size(), 4u);
  // The fallback of -1 tells a missing vocation from the first button's 0.
  for (std::int64_t i = 0; i < 4; ++i)
    EXPECT_EQ(sent[static_cast<std::size_t>(i)].get("vocation").to_int(-1), i);
}

// --- training shop ----------------------------------------------------------------------------

TEST_F(NpcPanelsTest, TrainingShopSendsOnlyOneToTwentyFourHours) {
  struct Row {
    const char* typed;
    std::int64_t sent; // 0: nothing sent
  };
  // Both ends of the range are tried from either side: 0 and 25 are refused, 1 and 24 are sent.
  // Text that is no number is refused with the same sentence.
  const Row rows[] = {{"0", 0}, {"25", 0}, {"-1", 0}, {"two", 0}, {"", 0}, {"1", 1}, {"24", 24}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    // Each row opens the shop again, which puts the price line back, so the refusal read below
    // comes from this row's press.
    open(NpcData::NpcType::TRAINING_HOURS, 4);
    EXPECT_EQ(panels->training_panel()->message_label->text(),
              "1 hour = 100,000 gold. Buy 1-24 hours:");
    panels->training_panel()->hours_input->set_text(row.typed);
    panels->on_training_buy_pressed();
    auto sent = take_sent();
    if (row.sent == 0) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(panels->training_panel()->message_label->text(),
                "You can buy between 1 and 24 hours.");
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0],
                (Dictionary{{"npc_id", 4}, {"action", "buy_training"}, {"hours", row.sent}}));
    }
  }
}

// The hours are remembered when the request goes out: the line names the 5 that were sent, not the
// 12 now in the field. The remaining time is cut to whole hours, so 29000 seconds, a little over 8
// hours, read as 8.
TEST_F(NpcPanelsTest, ThePurchaseLineNamesTheHoursSentNotWhatTheFieldHoldsAtTheReply) {
  open(NpcData::NpcType::TRAINING_HOURS, 4);
  panels->training_panel()->hours_input->set_text("5");
  panels->on_training_buy_pressed();
  panels->training_panel()->hours_input->set_text("12"); // typed while the answer travels
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true}, {"reason", ""}, {"gold", 0}, {"training_seconds", 29000}});
  EXPECT_EQ(host.training, 29000);
  EXPECT_EQ(host.training_sets, 1);
  EXPECT_EQ(panels->training_panel()->message_label->text(),
            "You purchased 5 training hours.\n\nRemaining training time:\n8 hour(s).");
  EXPECT_EQ(panels->training_panel()->hours_input->text(), "");
}

// --- quest giver ------------------------------------------------------------------------------

TEST_F(NpcPanelsTest, QuestGiverShowsTheFirstTwoOffersWithTheirButtons) {
  open(NpcData::NpcType::QUEST, 8);
  // Three quests arrive for two rows, and the third is not shown.
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true},
           {"quests", Array{offer("a", QuestSystem::STARTED, Array{3}, 10),
                            offer("b", QuestSystem::NOT_STARTED), offer("c", 0)}}});
  QuestPanel& q = *panels->quest_panel();
  EXPECT_EQ(q.quest1_label->text(), "Quest a: 3/10");
  EXPECT_EQ(q.quest1_button->text(), "In progress");
  EXPECT_TRUE(q.quest1_button->disabled());
  EXPECT_EQ(q.quest2_label->text(), "Quest b: 0/0"); // no objectives, no progress
  EXPECT_EQ(q.quest2_button->text(), "Accept");
  EXPECT_FALSE(q.quest2_button->disabled());

  // A new list replaces the old one completely: with a single quest left, the second row loses its
  // text and its button is hidden.
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true}, {"quests", Array{offer("a", QuestSystem::COMPLETED)}}});
  EXPECT_EQ(q.quest1_button->text(), "Collect Reward");
  EXPECT_TRUE(q.quest1_button->visible());
  EXPECT_EQ(q.quest2_label->text(), "");
  EXPECT_FALSE(q.quest2_button->visible());
}

TEST_F(NpcPanelsTest, ARowButtonActsByTheOffersState) {
  struct Row {
    const char* name;
    std::int64_t state;
    const char* caption;
    bool enabled;
    const char* action; // "" for nothing
  };
  // The captions run one step apart from the state names: the completed state still has a reward
  // to collect, and "Completed" appears once the reward has been collected.
  const Row rows[] = {
      {"not started", QuestSystem::NOT_STARTED, "Accept", true, "accept"},
      {"started", QuestSystem::STARTED, "In progress", false, ""},
      {"completed", QuestSystem::COMPLETED, "Collect Reward", true, "collect_reward"},
      {"reward collected", QuestSystem::REWARD_COLLECTED, "Completed", false, ""},
  };
  open(NpcData::NpcType::QUEST, 8);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"quests", Array{offer("q1", row.state)}}});
    EXPECT_EQ(panels->quest_panel()->quest1_button->text(), row.caption);
    EXPECT_EQ(panels->quest_panel()->quest1_button->disabled(), !row.enabled);
    // Calls the handler directly, which a disabled button would not stop. The handler therefore
    // has to check the state itself and send nothing for a started or finished quest.
    panels->on_quest_button_pressed(0);
    panels->on_quest_button_pressed(1); // no offer in that row
    auto sent = take_sent(P::QUEST_ACTION_REQUEST);
    if (std::string(row.action).empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], (Dictionary{{"quest_id", "q1"}, {"action", row.action}}));
    }
  }
}

TEST_F(NpcPanelsTest, AQuestActionAnswerConfirmsAndAsksTheQuestGiverAgain) {
  open(NpcData::NpcType::QUEST, 8);
  // A success changes the state of a quest, so the panel asks the same quest giver for its list
  // again. The refusal below shows its reason and sends nothing.
  deliver(P::QUEST_ACTION_RESULT,
          {{"success", true}, {"reason", ""}, {"quest_points", 1}, {"gold", 77}});
  EXPECT_EQ(panels->quest_panel()->message_label->text(), "OK.");
  EXPECT_EQ(host.gold, 77);
  auto sent = take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Dictionary{{"npc_id", 8}, {"action", "quest"}}));

  deliver(P::QUEST_ACTION_RESULT, {{"success", false}, {"reason", "not_ready"}});
  EXPECT_EQ(panels->quest_panel()->message_label->text(), "Failed: not_ready");
  EXPECT_TRUE(take_sent().empty());
}

// No quest giver has been selected, so there is no NPC to ask for a fresh list, and a successful
// answer must not send a request.
TEST_F(NpcPanelsTest, AQuestActionBeforeAnyQuestGiverAsksNobody) {
  deliver(P::QUEST_ACTION_RESULT, {{"success", true}, {"quests", Array{}}});
  EXPECT_TRUE(take_sent().empty());
}

TEST_F(NpcPanelsTest, OffersBringTheTrackerInLine) {
  // The host starts with two tracked quests, one of which the quest giver will report as finished.
  host.quests.set(
      "old", Dictionary{{"quest_name", "Old"}, {"progress", Array{}}, {"objectives", Array{}}});
  host.quests.set("done", Dictionary{{"quest_name", "Done"}});
  open(NpcData::NpcType::QUEST, 8);
  // The quest whose reward was collected leaves the tracker, the started one joins it and the one
  // not started stays out. "old" is not in the reply at all and is kept, since a giver's list says
  // nothing about quests it does not mention.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true},
                                   {"quests", Array{offer("done", QuestSystem::REWARD_COLLECTED),
                                                    offer("new", QuestSystem::STARTED, Array{1}, 5),
                                                    offer("fresh", QuestSystem::NOT_STARTED)}}});
  EXPECT_EQ(host.quests.keys(), (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(host.tracker->text(), "Old 0/0\nQuest new 1/5");
}

// --- dialogue ---------------------------------------------------------------------------------

TEST_F(NpcPanelsTest, DialogueShowsTheNpcsLinesAsTheyWereSent) {
  open(NpcData::NpcType::DIALOGUE, 12);
  DialoguePanel& d = *panels->dialogue_panel();
  // Until a mission is shown, the topic buttons are offered and the two mission actions stay
  // hidden.
  EXPECT_TRUE(d.mission_button->visible());
  EXPECT_FALSE(d.accept_button->visible());
  EXPECT_FALSE(d.reward_button->visible());
  // The lines are joined with a blank line between them. Their square brackets must stay visible
  // as plain characters, because text from the server is not read as markup; the spans checked
  // below have no bold one among them.
  deliver(P::NPC_INTERACT_RESULT,
          {{"success", true},
           {"lines", Array{"Hello, [b]traveller[/b].", "Mind the [color=red]rats[/color]."}},
           {"npc_name", "Captain"}});
  EXPECT_EQ(d.name_label->text(), "Captain");
  EXPECT_EQ(d.text(), "Hello, [b]traveller[/b].\n\nMind the [color=red]rats[/color].");
  for (const auto& span : d.text_label->spans())
    EXPECT_FALSE(span.bold);
}

TEST_F(NpcPanelsTest, TopicButtonsAskForTheirTopics) {
  open(NpcData::NpcType::DIALOGUE, 12);
  DialoguePanel& d = *panels->dialogue_panel();
  d.help_button->pressed.emit();
  d.bye_button->pressed.emit();
  d.mission_button->pressed.emit();
  auto sent = take_sent();
  ASSERT_EQ(sent.size(), 3u);
  // Help and bye are topics and name theirs in a "topic" key. The mission is an action of its own
  // and has no such key, which comparing the whole dictionary confirms.
  EXPECT_EQ(sent[0], (Dictionary{{"npc_id", 12}, {"action", "topic"}, {"topic", "help"}}));
  EXPECT_EQ(sent[1], (Dictionary{{"npc_id", 12}, {"action", "topic"}, {"topic", "bye"}}));
  EXPECT_EQ(sent[2], (Dictionary{{"npc_id", 12}, {"action", "mission"}}));
}

TEST_F(NpcPanelsTest, AMissionShowsTheButtonOfItsStateAndTheTopicsComeBackOnReopening) {
  struct Row {
    const char* name;
    Dictionary extra;
    bool accept;
    bool reward;
  };
  // Only the mission state differs between the rows. A value that is not a number counts as not
  // started and so offers the accept button.
  const Row rows[] = {
      {"not started", {{"mission_state", QuestSystem::NOT_STARTED}}, true, false},
      {"started", {{"mission_state", QuestSystem::STARTED}}, false, false},
      {"completed", {{"mission_state", QuestSystem::COMPLETED}}, false, true},
      {"state not a number counts as not started", {{"mission_state", "x"}}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row opens the dialogue anew, which brings the topic buttons back, so their absence
    // below is the effect of this row's reply.
    open(NpcData::NpcType::DIALOGUE, 12);
    Dictionary reply{{"success", true},   {"quest_id", "rats"}, {"quest_name", "Rats"},
                     {"reward_gold", 40}, {"reward_xp", 90},    {"lines", Array{"Kill rats."}}};
    for (std::size_t i = 0; i < row.extra.size(); ++i)
      reply.set(row.extra.key_at(i), row.extra.value_at(i));
    deliver(P::NPC_INTERACT_RESULT, reply);
    DialoguePanel& d = *panels->dialogue_panel();
    EXPECT_FALSE(d.mission_button->visible());
    EXPECT_FALSE(d.help_button->visible());
    EXPECT_FALSE(d.bye_button->visible());
    EXPECT_EQ(d.accept_button->visible(), row.accept);
    EXPECT_EQ(d.reward_button->visible(), row.reward);
    // The quest id is kept from the reply, because the accept and reward buttons have to name the
    // quest in their own requests.
    EXPECT_EQ(panels->mission_quest_id(), "rats");
  }
  // Without a mission reply the dialogue is back at its first set of buttons.
  open(NpcData::NpcType::DIALOGUE, 12);
  EXPECT_TRUE(panels->dialogue_panel()->mission_button->visible());
  EXPECT_FALSE(panels->dialogue_panel()->accept_button->visible());
}

TEST_F(NpcPanelsTest, AcceptingAndCollectingAMissionThroughTheDialogue) {
  open(NpcData::NpcType::DIALOGUE, 12);
  // This one reply supplies what the rest of the test depends on: the quest id for the two
  // requests and the name and rewards for the two texts.
  deliver(P::NPC_INTERACT_RESULT, {{"success", true},
                                   {"mission_state", 0},
                                   {"quest_id", "rats"},
                                   {"quest_name", "Rats"},
                                   {"reward_gold", 40},
                                   {"reward_xp", 90}});
  DialoguePanel& d = *panels->dialogue_panel();
  d.accept_button->pressed.emit();
  auto quest_sent = take_sent(P::QUEST_ACTION_REQUEST);
  ASSERT_EQ(quest_sent.size(), 1u);
  EXPECT_EQ(quest_sent[0], (Dictionary{{"quest_id", "rats"}, {"action", "accept"}}));

  // The answer names neither the quest nor the action. The text comes from the remembered mission
  // and the button pressed last, and the mission is then requested again to learn its new state.
  deliver(P::QUEST_ACTION_RESULT, {{"success", true}, {"reason", ""}});
  EXPECT_EQ(d.text(), "Quest accepted.\n\nRats");
  auto again = take_sent();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], (Dictionary{{"npc_id", 12}, {"action", "mission"}}));

  // The signal is emitted directly, so the button works here although no reply has yet reported
  // the mission as completed.
  d.reward_button->pressed.emit();
  quest_sent = take_sent(P::QUEST_ACTION_REQUEST);
  ASSERT_EQ(quest_sent.size(), 1u);
  EXPECT_EQ(quest_sent[0], (Dictionary{{"quest_id", "rats"}, {"action", "collect_reward"}}));
  // The rewards in the text are the 40 and 90 from the mission reply. The 140 in this answer is
  // the new balance, which goes to the host once.
  deliver(P::QUEST_ACTION_RESULT, {{"success", true}, {"quest_points", 2}, {"gold", 140}});
  EXPECT_EQ(d.text(), "You received 40 Gold and 90 Experience.");
  EXPECT_EQ(host.gold, 140);
  EXPECT_EQ(host.gold_in_hand_sets, 1);

  deliver(P::QUEST_ACTION_RESULT, {{"success", false}, {"reason", "not_ready"}});
  EXPECT_EQ(d.text(), "Failed: not_ready");
}

// --- tracker ----------------------------------------------------------------------------------

TEST_F(NpcPanelsTest, QuestEventsTrackInFirstSeenOrderAndAnEmptyListChangesNothing) {
  auto event = [](const char* id, std::int64_t done, std::int64_t of) {
    return Dictionary{{"quest_id", id},
                      {"quest_name", std::string("Q") + id},
                      {"progress", Array{done}},
                      {"objectives", Array{Dictionary{{"required_count", of}}}}};
  };
  panels->apply_quest_events(Array{event("1", 1, 5), event("2", 0, 3)});
  // A quest seen before is updated in its place: the first one goes from 1/5 to 5/5 and stays on
  // the first line, complete or not.
  panels->apply_quest_events(Array{event("1", 5, 5)}); // completed stays, in its place
  EXPECT_EQ(host.tracker->text(), "Q1 5/5\nQ2 0/3");
  // Plants a text that a redraw would overwrite, so finding it unchanged shows that an empty event
  // list does not touch the label.
  host.tracker->set_text("marker");
  panels->apply_quest_events(Array{});
  EXPECT_EQ(host.tracker->text(), "marker");
  // Events reach the tracker by their own push and also inside the answer to an NPC request. The
  // push adds a third line, and the answer updates the second without moving it.
  deliver(P::QUEST_EVENTS_PUSH, {{"quest_events", Array{event("3", 2, 4)}}});
  EXPECT_EQ(host.tracker->text(), "Q1 5/5\nQ2 0/3\nQ3 2/4");
  deliver(P::NPC_INTERACT_RESULT, {{"success", true}, {"quest_events", Array{event("2", 1, 3)}}});
  EXPECT_EQ(host.tracker->text(), "Q1 5/5\nQ2 1/3\nQ3 2/4");
}

// --- training portals -------------------------------------------------------------------------

TEST_F(NpcPanelsTest, ThePortalEntranceFromAnotherFloorFollowsTheCharacterIntoTheRoom) {
  TrainingPortal in_data;
  in_data.is_entrance = true;
  TrainingPortal out_data;
  out_data.is_entrance = false;
  auto entrance = std::make_shared<TrainingPortalArea>(in_data);
  auto exit = std::make_shared<TrainingPortalArea>(out_data);
  // Three clicks go out before any answer. The answers do not say which click they belong to, so
  // the panels must remember the clicks in order and whether each was an entrance.
  panels->on_portal_selected(entrance.get());
  panels->on_portal_selected(exit.get());
  panels->on_portal_selected(entrance.get());
  auto sent = take_sent(P::TRAINING_PORTAL_REQUEST);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (Dictionary{{"is_entrance", true}}));
  EXPECT_EQ(sent[1], (Dictionary{{"is_entrance", false}}));

  // Answers in request order: the refused entrance, the exit, then the entrance that worked.
  deliver(P::ERROR_RESULT, {{"ok", false}, {"reason", "no_training_hours"}});
  deliver(P::ERROR_RESULT, {{"ok", true}, {"reason", ""}});
  // The second answer is a success, but it belongs to the exit, which moves nobody to the training
  // floor. A match by success alone would switch here.
  EXPECT_TRUE(host.switches.empty());
  deliver(P::ERROR_RESULT, {{"ok", true}, {"reason", ""}});
  ASSERT_EQ(host.switches.size(), 1u);
  EXPECT_EQ(host.switches[0].first, "training_area");
  EXPECT_EQ(host.switches[0].second, (Vector2{-560.0f, 80.0f}));

  // Already on the training floor: the move stays on it; an unasked error result is nobody's.
  host.map_id = "training_area";
  // The host already reports the training floor, so a successful entrance asks for no switch. The
  // answer after it has no click waiting and is ignored.
  panels->on_portal_selected(entrance.get());
  deliver(P::ERROR_RESULT, {{"ok", true}, {"reason", ""}});
  deliver(P::ERROR_RESULT, {{"ok", true}, {"reason", ""}});
  EXPECT_EQ(host.switches.size(), 1u);

  Node stranger("Stranger");
  panels->on_portal_selected(&stranger);
  // The one request is the entrance click made on the training floor; the unrelated node added
  // none.
  EXPECT_TRUE(take_sent(P::TRAINING_PORTAL_REQUEST).size() == 1u);
}

// A chat line sent just before the portal click is answered first, under the same type.
struct PortalRow {
  const char* name;
  // Delivered first. It has the same message type as the portal's answer, so the type alone cannot
  // tell the two apart.
  Dictionary chat_reply;
  Dictionary portal_reply;
  // Whether the portal's own answer moves the character, whatever became of the chat line.
  bool switched;
};

// Adds the row parameter to the panel fixture. Each row runs as a test of its own with a freshly
// built client, host and panels, so no waiting click carries over from one row to the next.
class PortalBesideChatTest : public NpcPanelsTest,
                             public ::testing::WithParamInterface<PortalRow> {};

TEST_P(PortalBesideChatTest, ThePortalsReplyIsTheOneThatMovesTheCharacter) {
  const PortalRow& row = GetParam();
  TrainingPortal data;
  data.is_entrance = true;
  auto entrance = std::make_shared<TrainingPortalArea>(data);
  // The chat line has to leave before the click, because the server's answers are delivered in
  // that order below.
  client->send_chat_message_request("brb, training");
  panels->on_portal_selected(entrance.get());
  ASSERT_EQ(take_sent(P::CHAT_MESSAGE_REQUEST).size(), 1u);
  ASSERT_EQ(take_sent(P::TRAINING_PORTAL_REQUEST).size(), 1u);

  deliver(P::ERROR_RESULT, row.chat_reply);
  EXPECT_TRUE(host.switches.empty()) << "moved by the chat line's reply";
  deliver(P::ERROR_RESULT, row.portal_reply);
  EXPECT_EQ(host.switches.size(), row.switched ? 1u : 0u);

  // Nothing is left waiting: the next click is answered by its own reply.
  const std::size_t before = host.switches.size();
  deliver(P::ERROR_RESULT, {{"ok", false}, {"reason", "unknown_request_type"}});
  panels->on_portal_selected(entrance.get());
  // A success without a "reason" key, the form an accepted chat line has in these rows, does not
  // count as the portal's answer. The click goes on waiting, and the next success, which has an
  // empty reason, moves the character.
  deliver(P::ERROR_RESULT, {{"ok", true}});
  EXPECT_EQ(host.switches.size(), before);
  deliver(P::ERROR_RESULT, {{"ok", true}, {"reason", ""}});
  EXPECT_EQ(host.switches.size(), before + 1);
}

// The four rows pair an accepted or refused chat line with an accepted or refused portal. Their
// names become part of the test names, where gtest allows only letters, digits and underscores,
// hence no blanks as in the other tables.
INSTANTIATE_TEST_SUITE_P(
    Rows, PortalBesideChatTest,
    ::testing::Values(PortalRow{"chat_accepted_portal_refused",
                                {{"ok", true}},
                                {{"ok", false}, {"reason", "no_training_hours"}},
                                false},
                      PortalRow{"chat_refused_portal_accepted",
                                {{"ok", false}, {"reason", "rate_limited"}},
                                {{"ok", true}, {"reason", ""}},
                                true},
                      PortalRow{"chat_accepted_portal_accepted",
                                {{"ok", true}},
                                {{"ok", true}, {"reason", ""}},
                                true},
                      PortalRow{"chat_refused_portal_refused",
                                {{"ok", false}, {"reason", "message_too_long"}},
                                {{"ok", false}, {"reason", "floor_unavailable"}},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor

namespace kasdor {
namespace {

// An NPC whose setup lacks the type is treated like a node that is no NPC: nothing is closed and
// the bank stays open. This differs from the travel type, which is known and closes the other
// panels although it opens none.
TEST_F(NpcPanelsTest, AnNpcWithoutAKnownTypeChangesNothing) {
  panels->open_bank(1);
  auto odd = std::make_shared<RemoteNpc>();
  odd->setup({{"entity_id", 3}}); // no npc_type
  panels->on_npc_selected(odd.get());
  EXPECT_EQ(host.close_all_calls, 0);
  EXPECT_TRUE(panels->bank_panel()->visible());
}

} // namespace
} // namespace kasdor
