/*
 * Checks how items move between a backpack and a depot, and in what order the depot holds them.
 * Small builders make item dictionaries, and a depot entry is the same dictionary with a uid
 * added. The main table runs one operation per row on copies of its starting lists and compares
 * the reason, both lists and the uid counter, so a refusal must leave everything as it was. The
 * later tests cover sort order, the entry limit and quantities at the edge of the integer range.
 */
#include "shared/systems/depot_system.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/readers.hpp"

namespace kasdor {
namespace {

// Leaves out the slot key, which is what makes an entry count as a plain stack: it may merge, and
// it sorts ahead of slotted entries of the same name.
Variant stack(const char* name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}
// Ammunition is built here too, with slot "ammo" and a quantity above one.
Variant piece(const char* name, const char* slot = "weapon", std::int64_t quantity = 1) {
  return Dictionary{{"name", name}, {"slot", slot}, {"quantity", quantity}};
}
// The entry as the depot holds it.
Variant held(Variant entry, std::int64_t uid) {
  // The entry was taken by value, so adding the uid leaves the caller's item untouched and sword
  // can serve in many rows.
  entry.as_dictionary().set(DepotSystem::UID_KEY, uid);
  return entry;
}

enum class Op { DEPOSIT, WITHDRAW, ADD_DIRECT };

// One operation with the full state before and after it. The arg field is read according to op and
// is ignored for ADD_DIRECT; capacity matters only to WITHDRAW.
struct MoveCase {
  const char* what;
  Array depot;
  std::int64_t next_uid;
  Array backpack;
  std::int64_t capacity;
  Op op;
  std::int64_t arg; // backpack index or depot uid
  // An empty reason stands for success.
  const char* reason;
  Array depot_after;
  std::int64_t next_uid_after;
  Array backpack_after;
};

TEST(DepotSystem, MovesBetweenBackpackAndDepot) {
  const Variant potion5 = stack("Small Health Potion", 5);
  const Variant sword = piece("Spike Sword");
  const Variant helmet = piece("Leather Helmet", "helmet");
  // Merging depends on the destination. In the depot, potions 10 + 5 become one entry of 15 that
  // keeps uid 4, but Arrow 200 and Arrow 300 stay two entries because they have a slot. In the
  // backpack, Arrow 10 + 50 does become 60. A merge needs no free place, so it succeeds at
  // capacity 1 with one entry held, where a sword is refused with "no_space".
  const MoveCase cases[] = {
      {"a deposit that merges keeps the depot entry's uid and the counter",
       {held(stack("Small Health Potion", 10), 4)},
       5,
       {potion5, sword},
       20,
       Op::DEPOSIT,
       0,
       "",
       {held(stack("Small Health Potion", 15), 4)},
       5,
       {sword}},
      {"a second Spike Sword gets the next uid and stands after the first",
       {held(sword, 1)},
       2,
       {sword},
       20,
       Op::DEPOSIT,
       0,
       "",
       {held(sword, 1), held(sword, 2)},
       3,
       {}},
      {"Arrow stacks stand apart",
       {held(piece("Arrow", "ammo", 200), 1)},
       2,
       {piece("Arrow", "ammo", 300)},
       20,
       Op::DEPOSIT,
       0,
       "",
       {held(piece("Arrow", "ammo", 200), 1), held(piece("Arrow", "ammo", 300), 2)},
       3,
       {}},
      {"Arrow without slot comes before Arrow with it",
       {held(piece("Arrow", "ammo", 200), 1)},
       2,
       {stack("Arrow", 5)},
       20,
       Op::DEPOSIT,
       0,
       "",
       {held(stack("Arrow", 5), 2), held(piece("Arrow", "ammo", 200), 1)},
       3,
       {}},
      {"an index past the backpack",
       {},
       1,
       {sword},
       20,
       Op::DEPOSIT,
       1,
       "item_not_found",
       {},
       1,
       {sword}},
      {"a negative index", {}, 1, {sword}, 20, Op::DEPOSIT, -1, "item_not_found", {}, 1, {sword}},
      {"a withdrawn entry loses its uid",
       {held(sword, 7)},
       8,
       {},
       20,
       Op::WITHDRAW,
       7,
       "",
       {},
       8,
       {sword}},
      {"a uid the depot lacks",
       {held(sword, 7)},
       8,
       {},
       20,
       Op::WITHDRAW,
       99,
       "item_not_found",
       {held(sword, 7)},
       8,
       {}},
      {"a piece into a full backpack",
       {held(sword, 7)},
       8,
       {helmet},
       1,
       Op::WITHDRAW,
       7,
       "no_space",
       {held(sword, 7)},
       8,
       {helmet}},
      {"a potion stack merges into a full backpack holding it",
       {held(stack("Small Health Potion", 1000), 3)},
       4,
       {stack("Small Health Potion", 2)},
       1,
       Op::WITHDRAW,
       3,
       "",
       {},
       4,
       {stack("Small Health Potion", 1002)}},
      {"ammunition merges into a full backpack holding it",
       {held(piece("Arrow", "ammo", 50), 3)},
       4,
       {piece("Arrow", "ammo", 10)},
       1,
       Op::WITHDRAW,
       3,
       "",
       {},
       4,
       {piece("Arrow", "ammo", 60)}},
      {"a market delivery merges like a deposit",
       {held(stack("Slime Jelly", 2), 1)},
       2,
       {},
       20,
       Op::ADD_DIRECT,
       0,
       "",
       {held(stack("Slime Jelly", 9), 1)},
       2,
       {}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The operations change depot and backpack in place, so each row works on copies of its
    // constant data.
    DepotState depot{c.depot, c.next_uid};
    Array backpack = c.backpack;
    std::string reason;
    switch (c.op) {
    case Op::DEPOSIT:
      reason = readers::read_string(DepotSystem::deposit_item(depot, backpack, c.arg), "reason");
      break;
    case Op::WITHDRAW:
      reason = readers::read_string(DepotSystem::withdraw_item(depot, backpack, c.capacity, c.arg),
                                    "reason");
      break;
    case Op::ADD_DIRECT:
      // The item is fixed here, not in the row: 7 units join the 2 already held and give the 9 the
      // row expects. No result is read, so reason stays empty.
      DepotSystem::add_item_direct(depot, stack("Slime Jelly", 7).as_dictionary());
      break;
    }
    // All four checks run for every row. The counter matters as much as the lists: it advances
    // only when a new entry is made, and a withdrawal does not turn it back, so uid 7 is not
    // handed out again.
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(depot.items, c.depot_after);
    EXPECT_EQ(depot.next_uid, c.next_uid_after);
    EXPECT_EQ(backpack, c.backpack_after);
  }
}

TEST(DepotSystem, SortsByNameThenStacksBeforeSlottedThenUid) {
  // The last entry has no uid on purpose. "apple" ends up last because lower-case a (97) is a
  // higher byte than W (87).
  Array items{held(piece("Wand"), 3),
              held(piece("Bow"), 2),
              held(piece("Bow"), 1),
              held(piece("Arrow", "ammo"), 4),
              held(stack("Arrow", 1), 5),
              held(stack("apple", 1), 6),
              stack("Bow", 1)};
  DepotSystem::sort_items(items);
  EXPECT_EQ(items, (Array{held(stack("Arrow", 1), 5), held(piece("Arrow", "ammo"), 4),
                          stack("Bow", 1), held(piece("Bow"), 1), held(piece("Bow"), 2),
                          held(piece("Wand"), 3), held(stack("apple", 1), 6)}))
      << "plain byte order puts capitals first; a missing uid counts as 0";
}

TEST(DepotSystem, AnUnsortedDepotComesOutSortedAfterAnAddition) {
  // The starting entries are deliberately out of order, Wand before Bow. Mace takes uid 3 and the
  // whole list is sorted, not just the new entry put in place.
  DepotState depot{{held(piece("Wand"), 2), held(piece("Bow"), 1)}, 3};
  Array backpack{piece("Mace")};
  ASSERT_TRUE(readers::read_bool(DepotSystem::deposit_item(depot, backpack, 0), "success"));
  EXPECT_EQ(depot.items,
            (Array{held(piece("Bow"), 1), held(piece("Mace"), 3), held(piece("Wand"), 2)}));
}

TEST(DepotSystem, AFullDepotRefusesEveryDepositButTakesMarketDeliveries) {
  DepotState depot;
  // Room for one entry beyond the limit, which the second delivery below will use.
  depot.items.reserve(DepotSystem::MAX_DEPOT_ITEMS + 1);
  depot.items.push_back(held(stack("Slime Jelly", 1), 1));
  // Starts at 2 because Slime Jelly already holds uid 1, so the depot ends with exactly
  // MAX_DEPOT_ITEMS entries, already in sorted order.
  for (std::int64_t uid = 2; uid <= DepotSystem::MAX_DEPOT_ITEMS; ++uid)
    depot.items.push_back(held(piece("Spike Sword"), uid));
  // Set by hand because the entries were pushed directly; it must stay above every uid in use, or
  // the delivered Wand would share one.
  depot.next_uid = DepotSystem::MAX_DEPOT_ITEMS + 1;
  Array backpack{stack("Slime Jelly", 4)};

  // The limit is tested before any merge is tried, so even an item that would need no new entry is
  // refused, and neither side changes.
  const Dictionary refused = DepotSystem::deposit_item(depot, backpack, 0);
  EXPECT_EQ(readers::read_string(refused, "reason"), "depot_full") << "even a merging stack";
  EXPECT_EQ(backpack, (Array{stack("Slime Jelly", 4)}));
  EXPECT_EQ(depot.items.front(), held(stack("Slime Jelly", 1), 1));

  // The direct path ignores the limit. The first delivery merges, 1 + 4 = 5, and adds no entry;
  // the second adds one and takes the size to MAX_DEPOT_ITEMS + 1.
  DepotSystem::add_item_direct(depot, stack("Slime Jelly", 4).as_dictionary());
  DepotSystem::add_item_direct(depot, piece("Wand").as_dictionary());
  EXPECT_EQ(depot.items.front(), held(stack("Slime Jelly", 5), 1));
  EXPECT_EQ(depot.items.size(), static_cast<std::size_t>(DepotSystem::MAX_DEPOT_ITEMS + 1));
  EXPECT_EQ(depot.items.back(), held(piece("Wand"), DepotSystem::MAX_DEPOT_ITEMS + 1));
}

TEST(DepotSystem, AStackThatWouldPassTheIntegerRangeStandsApartInsteadOfWrapping) {
  constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
  // The held stack is already at the largest 64-bit value, so adding even 1 would overflow. The
  // deposit still succeeds, but as a separate entry with uid 2, and no unit is lost.
  DepotState depot{{held(stack("Slime Jelly", MOST), 1)}, 2};
  Array backpack{stack("Slime Jelly", 1)};
  ASSERT_TRUE(readers::read_bool(DepotSystem::deposit_item(depot, backpack, 0), "success"));
  EXPECT_EQ(depot.items,
            (Array{held(stack("Slime Jelly", MOST), 1), held(stack("Slime Jelly", 1), 2)}));
}

} // namespace
} // namespace kasdor
