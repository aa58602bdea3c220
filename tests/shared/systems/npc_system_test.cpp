/*
 * Tests what a player can do with an NPC: trade, change vocation, use the bank, ask about topics
 * and follow quests, and also the purchase of training hours. Calls take the player and change it
 * in place, then return a Dictionary with success, a reason code and the new values. The tests
 * therefore compare the reply with the player's own fields, above all after a refusal, which must
 * leave gold, backpack and vocation as they were. Quest tests first fill a QuestDefinitions,
 * because an NPC holds only quest ids that are looked up there.
 */
#include "shared/systems/npc_system.hpp"

#include <gtest/gtest.h>

#include "shared/entities/player_entity.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {
namespace {

// Built anew on each call, so no test can alter another's shop. The price maps do not overlap: the
// potion is sold but not bought back, and the gel is the reverse.
NpcData merchant() {
  NpcData npc;
  npc.npc_name = "Trader";
  npc.type = NpcData::NpcType::TRADE;
  npc.shop_buy_prices = Dictionary{{"Small Health Potion", 10}, {"Spike Sword", 50}};
  npc.shop_sell_prices = Dictionary{{"Slime Gel", 10}};
  return npc;
}

std::string reason(const Dictionary& r) { return r.get("reason").to_string(); }

TEST(NpcSystem, BuyAndSellTable) {
  // One row covers both directions, chosen by whether buy is null. Capacity counts entries, so a
  // backpack of capacity 1 that already holds a potion refuses a second one instead of stacking
  // it.
  struct Case {
    const char* what;
    std::int64_t gold;
    std::int64_t capacity;
    Array backpack;
    const char* buy;         // item to buy, or nullptr to sell
    std::int64_t sell_index; // when selling
    const char* reason;
    std::int64_t gold_after;
    std::size_t items_after;
  };
  Dictionary gel{{"name", "Slime Gel"}, {"quantity", 1}};
  Dictionary potion{{"name", "Small Health Potion"}, {"quantity", 1}};
  const Case cases[] = {
      {"buy a potion", 100, 20, {}, "Small Health Potion", 0, "", 90, 1},
      {"too poor", 5, 20, {}, "Small Health Potion", 0, "insufficient_gold", 5, 0},
      {"not sold here", 100, 20, {}, "Crown", 0, "not_for_sale", 100, 0},
      {"full even for a stack it holds",
       100,
       1,
       {potion},
       "Small Health Potion",
       0,
       "inventory_full",
       100,
       1},
      {"sell the only entry", 0, 20, {gel}, nullptr, 0, "", 10, 0},
      {"only bought, never bought back", 0, 20, {potion}, nullptr, 0, "not_accepted", 0, 1},
      {"index outside the backpack", 0, 20, {}, nullptr, 5, "invalid_item", 0, 0},
      {"negative index", 0, 20, {gel}, nullptr, -1, "invalid_item", 0, 1},
  };
  for (const Case& c : cases) {
    PlayerEntity p;
    p.gold = c.gold;
    p.capacity = c.capacity;
    p.items = c.backpack;
    Dictionary r = c.buy ? NpcSystem::buy_item(p, merchant(), c.buy)
                         : NpcSystem::sell_item(p, merchant(), c.sell_index);
    // reason returns a std::string, so this compares text and not pointers.
    EXPECT_EQ(reason(r), c.reason) << c.what;
    EXPECT_EQ(r.get("success").as_bool(), std::string(c.reason).empty()) << c.what;
    EXPECT_EQ(p.gold, c.gold_after) << c.what;
    EXPECT_EQ(p.items.size(), c.items_after) << c.what;
  }
}

TEST(NpcSystem, BoughtEquipmentIsTheCatalogueEntry) {
  PlayerEntity p;
  p.gold = 100;
  Dictionary r = NpcSystem::buy_item(p, merchant(), "Spike Sword");
  ASSERT_TRUE(r.get("success").as_bool());
  // The slot key shows that the item was filled in from the catalogue; the shop itself knows only
  // a name and a price.
  EXPECT_TRUE(p.items[0].as_dictionary().has("slot"));
  // The reply carries the whole backpack after the purchase, not just the new item.
  EXPECT_EQ(r.get("items"), Variant(p.items));
}

TEST(NpcSystem, ShopReturnsBothMaps) {
  Dictionary r = NpcSystem::get_shop_catalog(merchant());
  EXPECT_EQ(r.get("buy_prices"), Variant(merchant().shop_buy_prices));
  EXPECT_EQ(r.get("sell_prices"), Variant(merchant().shop_sell_prices));
}

TEST(NpcSystem, TrainersGrantListedOrAnyVocation) {
  NpcData any;
  NpcData druids;
  druids.trainable_vocations = {2};
  PlayerEntity p;
  StatCalculator::recalculate(p);
  // An empty list means each vocation the game knows, not none: 3 is accepted, while 4 and -1 lie
  // outside the range.
  EXPECT_TRUE(NpcSystem::can_train_vocation(any, 3));
  EXPECT_FALSE(NpcSystem::can_train_vocation(any, 4));
  EXPECT_FALSE(NpcSystem::can_train_vocation(any, -1));
  // The refusal has to come before any change, so the vocation is still 0 afterwards.
  EXPECT_EQ(reason(NpcSystem::change_vocation(p, druids, 3)), "vocation_not_offered");
  EXPECT_EQ(p.vocation, 0);
  EXPECT_TRUE(NpcSystem::change_vocation(p, druids, 2).get("success").as_bool());
  EXPECT_EQ(p.vocation, 2);
}

TEST(NpcSystem, BankMovesGoldBothWaysAndRefusesBadAmounts) {
  PlayerEntity p;
  p.gold = 100;
  EXPECT_EQ(NpcSystem::deposit_gold(p, 60).get("bank_gold").as_int(), 60);
  EXPECT_EQ(p.gold, 40);
  // After the deposit the player has 40 in hand and 60 banked; taking back 20 gives 60 and 40. The
  // sum stays 100.
  Dictionary w = NpcSystem::withdraw_gold(p, 20);
  EXPECT_EQ(w.get("gold").as_int(), 60);
  EXPECT_EQ(w.get("bank_gold").as_int(), 40);
  // One more than is held is refused, 61 against 60 here and 41 against 40 below. Zero and
  // negative amounts share the same reasons; a withdrawal of -5 let through would move gold the
  // other way.
  EXPECT_EQ(reason(NpcSystem::deposit_gold(p, 61)), "insufficient_gold");
  EXPECT_EQ(reason(NpcSystem::deposit_gold(p, 0)), "insufficient_gold");
  EXPECT_EQ(reason(NpcSystem::withdraw_gold(p, 41)), "insufficient_funds");
  EXPECT_EQ(reason(NpcSystem::withdraw_gold(p, -5)), "insufficient_funds");
  EXPECT_EQ(p.gold, 60);
  EXPECT_EQ(p.bank_gold, 40);
}

TEST(NpcSystem, TopicsAreMatchedInLowerCase) {
  NpcData npc;
  npc.dialogue_topics = Dictionary{{"mission", Array{"Go below.", 7}}, {"empty", Array{}}};
  // The asked word is put into lower case before the lookup, so topic keys must be stored that
  // way. The 7 is dropped because only text counts as a line.
  EXPECT_EQ(NpcSystem::get_dialogue_topic(npc, "MISSION"), (Array{"Go below."}));
  EXPECT_TRUE(NpcSystem::get_dialogue_topic(npc, "nonsense").empty());
  // A topic without lines looks the same to the caller as an unknown one.
  EXPECT_TRUE(NpcSystem::get_dialogue_topic(npc, "empty").empty());
}

TEST(NpcSystem, MissionFollowsTheQuestState) {
  QuestDefinitions quests;
  for (QuestData& q : QuestData::starting_quests())
    quests.add(q);
  NpcData sage;
  // An NPC without quest ids has no mission, which is kept apart from an id that has no
  // definition.
  EXPECT_EQ(reason(NpcSystem::get_mission_status(sage, PlayerEntity(), quests)), "no_mission");
  sage.quest_ids = {"missing"};
  EXPECT_EQ(reason(NpcSystem::get_mission_status(sage, PlayerEntity(), quests)), "unknown_quest");
  EXPECT_TRUE(NpcSystem::quest_offers(sage, PlayerEntity(), quests).empty());
  // The mission status follows the first id, while quest_offers goes through the whole list.
  sage.quest_ids = {"stop_slime_infestation", "missing", "slay_slimes"};
  sage.dialogue_topics =
      Dictionary{{"mission_intro", Array{"Help us."}}, {"mission_in_progress", Array{"Hurry."}}};
  PlayerEntity p;
  Dictionary m = NpcSystem::get_mission_status(sage, p, quests);
  EXPECT_EQ(m.get("lines"), Variant(Array{"Help us."}));
  EXPECT_EQ(m.get("reward_xp").as_int(), 10000);
  // Starting the quest on the player is enough to switch the lines from the intro to the
  // in-progress topic; the NPC is unchanged.
  QuestSystem::start_quest(p, *quests.find("stop_slime_infestation"));
  m = NpcSystem::get_mission_status(sage, p, quests);
  EXPECT_EQ(m.get("mission_state").as_int(), QuestSystem::STARTED);
  EXPECT_EQ(m.get("lines"), Variant(Array{"Hurry."}));
  Array offers = NpcSystem::quest_offers(sage, p, quests);
  // ASSERT and not EXPECT, because the next lines index the array. With the undefined id skipped,
  // the third id lands at index 1.
  ASSERT_EQ(offers.size(), 2u); // the undefined one is skipped
  EXPECT_EQ(offers[1].as_dictionary().get("quest_id").as_string(), "slay_slimes");
  EXPECT_TRUE(offers[1].as_dictionary().get("progress").as_array().empty());
}

TEST(TrainingSystem, BuyHoursChecksRangeThenGold) {
  PlayerEntity p;
  p.gold = 250000;
  EXPECT_EQ(reason(TrainingSystem::buy_hours(p, 0)), "invalid_hours");
  // Hours run from 1 to 24. The player could not pay for 25 either, so this also shows that the
  // range is judged before the gold.
  EXPECT_EQ(reason(TrainingSystem::buy_hours(p, 25)), "invalid_hours");
  // An hour costs 100000: three would need 300000 of the 250000 held, while two leave 50000 and
  // give 2 * 3600 = 7200 seconds.
  EXPECT_EQ(reason(TrainingSystem::buy_hours(p, 3)), "insufficient_gold");
  Dictionary r = TrainingSystem::buy_hours(p, 2);
  EXPECT_EQ(r.get("gold").as_int(), 50000);
  EXPECT_EQ(r.get("training_seconds").as_int(), 7200);
  EXPECT_TRUE(TrainingSystem::has_training(p));
}

} // namespace
} // namespace kasdor
