// The client's item nodes: the backpack kept in the stats mirror's record, the routing of a used
// entry, the equipment bonuses with the weapon's attack speed, equip requests and their replies,
// the slot presses, and the gold wallet's session figures with its number format.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/managers/equipment_manager.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "platform/clock.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor {
namespace {

// A backpack entry without a slot key, which makes it a consumable when used unless the test adds
// one.
Dictionary item(const std::string& name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

// With a stats manager set, the items live in its entity record. The null entry still takes a
// place, which gives 4 entries, and the count skips over it. Two stacks share a name, and the
// count is 4, not 4 + 9 = 13.
TEST(InventoryManager, KeepsTheBackpackInTheMirrorsRecord) {
  StatsManager stats;
  InventoryManager inventory;
  inventory.set_stats_manager(&stats);
  inventory.set_items(Array{item("Small Health Potion", 4), item("Arrow", 30),
                            item("Small Health Potion", 9), Variant()});
  EXPECT_EQ(stats.entity.items.size(), 4u);
  EXPECT_EQ(inventory.get_item_count("Small Health Potion"), 4); // the first entry only
  EXPECT_EQ(inventory.get_item_count("Arrow"), 30);
  EXPECT_EQ(inventory.get_item_count("Gold Coin"), 0);

  // Without a stats manager the inventory still keeps and counts its items.
  InventoryManager alone;
  alone.set_items(Array{item("Arrow", 2)});
  EXPECT_EQ(alone.get_item_count("Arrow"), 2);
}

// The slot key alone decides the route. The click sound comes before either signal, and only the
// equipment signal carries the entry's index, which an equip request needs.
TEST(InventoryManager, AUsedEntryWithASlotIsEquipmentElseAConsumable) {
  InventoryManager inventory;
  std::vector<std::string> log;
  inventory.click_sound_requested.connect([&] { log.push_back("click"); });
  inventory.equipment_used.connect([&](const Dictionary& d, std::int64_t i) {
    log.push_back("equip " + d.get("name").as_string() + " " + std::to_string(i));
  });
  inventory.consumable_used.connect(
      [&](const Dictionary& d) { log.push_back("use " + d.get("name").as_string()); });
  Dictionary sword = item("Sword", 1);
  sword.set("slot", "weapon");
  inventory._on_inventory_item_used(sword, 3);
  inventory._on_inventory_item_used(item("Small Mana Potion", 2), 5);
  EXPECT_EQ(log,
            (std::vector<std::string>{"click", "equip Sword 3", "click", "use Small Mana Potion"}));
}

// Joins an EquipmentManager to a fake connection, so a test can read the requests it sent and emit
// the server's replies itself. Members are destroyed in reverse order, so stats and net outlive
// the equipment manager that was given them.
class EquipmentNode : public ::testing::Test {
protected:
  void SetUp() override {
    client = testing::connected_fake_link(net);
    equipment = std::make_shared<EquipmentManager>();
    equipment->set_stats_manager(&stats);
    equipment->set_client(client);
  }
  // Only the attack speed varies, so the speed read back tells which weapon was applied.
  static Dictionary weapon(double attack_speed) {
    return Dictionary{{"name", "Bow"},
                      {"slot", "weapon"},
                      {"weapon_type", "distance"},
                      {"attack", 6},
                      {"attack_speed", attack_speed}};
  }

  testing::FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  StatsManager stats;
  std::shared_ptr<EquipmentManager> equipment;
};

TEST_F(EquipmentNode, BonusesCarryTheWeaponsAttackSpeed) {
  double seen = 0;
  equipment->bonuses_recalculated.connect(
      [&](const EquipmentBonuses& b) { seen = b.attack_speed; });
  // With no weapon the speed is 1.0. The signal carries the same figures as the return value, so
  // listeners need no second call.
  EXPECT_EQ(equipment->_recalculate_bonuses().attack_speed, 1.0); // unarmed
  EXPECT_EQ(seen, 1.0);
  Dictionary slots = PlayerEntity::empty_equipment();
  slots.set("weapon", weapon(1.2));
  // The worn items go into the stats manager's record, as the next check reads them from there.
  equipment->set_equipment(slots);
  EXPECT_EQ(stats.entity.equipment.get("weapon").as_dictionary().get("name").as_string(), "Bow");
  EXPECT_DOUBLE_EQ(equipment->_recalculate_bonuses().attack_speed, 1.2);
  EXPECT_DOUBLE_EQ(seen, 1.2);
  slots.set("weapon", weapon(9.0));
  equipment->set_equipment(slots);
  // The weapon's 9.0 is cut to the upper limit of 2.0.
  EXPECT_DOUBLE_EQ(equipment->_recalculate_bonuses().attack_speed, 2.0); // clamped
}

TEST_F(EquipmentNode, EquipSendsTheIndexAndAppliesTheNextReply) {
  InventoryManager inventory;
  equipment->set_inventory_manager(&inventory);
  int redraws = 0;
  equipment->ui_update_requested.connect([&] { ++redraws; });
  // Nobody asked: the reply is dropped.
  Dictionary slots = PlayerEntity::empty_equipment();
  slots.set("weapon", weapon(0.9));
  // No request is waiting, so even a reply marked ok is not applied and asks for no redraw.
  client->equip_result_received.emit(Dictionary{{"ok", true}, {"equipment", slots}});
  EXPECT_EQ(redraws, 0);

  // The weapon asked for has speed 1.0 and the one in the reply 0.9, so the 0.9 read below can
  // only come from the reply.
  equipment->equip_item(weapon(1.0), 4);
  auto sent = net.last().sent_envelopes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("type").as_string(), NetworkProtocol::EQUIP_REQUEST);
  EXPECT_EQ(sent[0].get("payload").as_dictionary().get("item_index").as_int(), 4);
  EXPECT_EQ(equipment->waiting_replies(), 1);

  Array backpack{item("Small Mana Potion", 3)};
  // One reply replaces both the worn items and the backpack, and still asks for a single redraw.
  client->equip_result_received.emit(
      Dictionary{{"ok", true}, {"equipment", slots}, {"items", backpack}});
  EXPECT_DOUBLE_EQ(equipment->bonuses().attack_speed, 0.9);
  EXPECT_EQ(inventory.items(), backpack);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(equipment->waiting_replies(), 0);
}

// The refusal carries empty equipment and an empty backpack. Applying them would wipe the worn bow
// and the 20 arrows, so ok has to be checked before the rest is read.
TEST_F(EquipmentNode, ARefusedReplyChangesNothing) {
  InventoryManager inventory;
  Array backpack{item("Arrow", 20)};
  inventory.set_items(backpack);
  equipment->set_inventory_manager(&inventory);
  Dictionary slots = PlayerEntity::empty_equipment();
  slots.set("weapon", weapon(1.2));
  equipment->set_equipment(slots);
  // The request has to come first: a reply nobody waits for is dropped anyway, and the test would
  // then prove nothing about refusals.
  equipment->equip_item(weapon(1.0), 0);
  int redraws = 0;
  equipment->ui_update_requested.connect([&] { ++redraws; });
  client->equip_result_received.emit(Dictionary{{"ok", false},
                                                {"reason", "not_equippable"},
                                                {"equipment", PlayerEntity::empty_equipment()},
                                                {"items", Array{}}});
  EXPECT_EQ(equipment->equipment(), slots);
  EXPECT_EQ(inventory.items(), backpack);
  EXPECT_EQ(redraws, 0);
}

// The first reply brings the waiting count from 2 to 0, not to 1. The second reply then counts as
// one nobody asked for, so the speed stays at 0.8 and never becomes 1.5.
TEST_F(EquipmentNode, TwoClicksBeforeTheReplyEndWithTheFirstAndDropTheSecond) {
  equipment->equip_item(weapon(1.0), 1);
  equipment->equip_item(weapon(1.0), 2);
  EXPECT_EQ(equipment->waiting_replies(), 2);
  Dictionary first = PlayerEntity::empty_equipment();
  first.set("weapon", weapon(0.8));
  client->equip_result_received.emit(Dictionary{{"ok", true}, {"equipment", first}});
  EXPECT_EQ(equipment->waiting_replies(), 0);
  EXPECT_DOUBLE_EQ(equipment->bonuses().attack_speed, 0.8);
  Dictionary second = PlayerEntity::empty_equipment();
  second.set("weapon", weapon(1.5));
  client->equip_result_received.emit(Dictionary{{"ok", true}, {"equipment", second}});
  EXPECT_DOUBLE_EQ(equipment->bonuses().attack_speed, 0.8);
}

// Pressing an empty slot gives neither a request nor a click sound. Pressing a worn one sends the
// slot's name, not an index, and waits for a reply just as an equip does.
TEST_F(EquipmentNode, AnEmptySlotSendsNothingAWornOneAsksToTakeItOff) {
  int clicks = 0;
  equipment->click_sound_requested.connect([&] { ++clicks; });
  equipment->_on_slot_pressed("weapon");
  EXPECT_TRUE(net.last().sent_envelopes().empty());
  EXPECT_EQ(clicks, 0);
  Dictionary slots = PlayerEntity::empty_equipment();
  slots.set("weapon", weapon(1.0));
  equipment->set_equipment(slots);
  equipment->_on_slot_pressed("weapon");
  // Exactly one envelope also shows that set_equipment sends nothing by itself.
  auto sent = net.last().sent_envelopes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("type").as_string(), NetworkProtocol::UNEQUIP_REQUEST);
  EXPECT_EQ(sent[0].get("payload").as_dictionary().get("slot").as_string(), "weapon");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(equipment->waiting_replies(), 1);
}

TEST(GoldWallet, CountsTheSessionsGainsAndTheirHourlyFigures) {
  // Set before the wallet is made, so that the session's start is read from the fake clock.
  ScopedFakeClock clock(1000);
  GoldWallet wallet;
  int changes = 0;
  std::vector<std::int64_t> totals;
  wallet.figures_changed.connect([&] { ++changes; });
  wallet.gold_changed.connect([&](std::int64_t total) { totals.push_back(total); });
  wallet.gain_gold(120);
  wallet.gain_gold(380);
  // Zero, negative and not-a-number gains are ignored and raise no signal. The 3 changes are the
  // two gold gains and the 2400; gold_changed carries the running total, hence 120 and then 500.
  wallet.gain_xp_progress(0.0);
  wallet.gain_xp_progress(-4.0);
  wallet.gain_xp_progress(std::nan(""));
  wallet.gain_xp_progress(2400.0);
  EXPECT_EQ(wallet.session_gold(), 500);
  EXPECT_DOUBLE_EQ(wallet.session_xp(), 2400.0);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(totals, (std::vector<std::int64_t>{120, 500}));
  // After half an hour the hourly figures are double the session's: 500 gold gives 1000, written
  // 1k, and 2400 xp gives 4800, written 4.8k.
  Clock::advance_ms(30 * 60 * 1000);
  EXPECT_EQ(GoldWallet::format_k(wallet.gold_per_hour()), "1k");
  EXPECT_EQ(GoldWallet::format_k(wallet.xp_per_hour()), "4.8k");
}

// Half a second is counted as one second, so 100 gold gives 100 * 3600 = 360000 an hour. Dividing
// by the real half second would give 720k.
TEST(GoldWallet, TheFirstSecondCountsAsAWholeSecond) {
  ScopedFakeClock clock(5000);
  GoldWallet wallet;
  Clock::advance_ms(500);
  wallet.gain_gold(100);
  EXPECT_EQ(GoldWallet::format_k(wallet.gold_per_hour()), "360k");
  EXPECT_EQ(GoldWallet::format_k(wallet.xp_per_hour()), "0");
}

// One row of the format table. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits only.
struct FormatCase {
  const char* name;
  double value;
  const char* text;
};

class FormatK : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatK, WritesThousandsShort) {
  EXPECT_EQ(GoldWallet::format_k(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormatK,
    ::testing::Values(
        FormatCase{"Zero", 0, "0"}, FormatCase{"Plain", 999, "999"},
        FormatCase{"PlainRoundsDown", 999.4, "999"},
        FormatCase{"RoundsUpIntoThousands", 999.6, "1k"}, FormatCase{"OneThousand", 1000, "1k"},
        FormatCase{"OneDecimal", 1500, "1.5k"}, FormatCase{"TenthsRoundDown", 12345, "12.3k"},
        FormatCase{"TenthsHalfAwayFromZero", 1250, "1.3k"},
        FormatCase{"TenthsHalfAwayFromZeroNegative", -1250, "-1.3k"},
        FormatCase{"WholeHalfAwayFromZero", 2.5, "3"},
        FormatCase{"NegativeWholeHalfAwayFromZero", -2.5, "-3"},
        FormatCase{"TenthsCarryIntoTheNextThousand", 1960, "2k"},
        FormatCase{"NoLargerUnit", 1000000, "1000k"}, FormatCase{"Negative", -1500, "-1.5k"},
        FormatCase{"NegativePlain", -999, "-999"}, FormatCase{"NotANumber", std::nan(""), "0"},
        FormatCase{"BeyondSixtyFourBits", 1e30, "9223372036854775.8k"},
        FormatCase{"MostNegative", -1e30, "-9223372036854775.8k"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor
