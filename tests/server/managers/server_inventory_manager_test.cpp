/*
 * Tests equipping, unequipping and drinking potions by sending requests to ServerInventoryManager
 * for one connected player. Table-driven tests dress the player, send one request and compare the
 * reply, the backpack, the worn slots and the capacity with what the row expects. A randomized
 * test then sends long runs of requests and checks after each that no item unit was lost or made.
 * The fixture's helpers are public because the randomized driver, a class outside the fixture,
 * calls them as well. State lives in the player's entity and session, so each table row has to set
 * up again what the row before it changed.
 */
#include "server/managers/server_inventory_manager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "server/services/persistence_service.hpp"
#include "shared/config/capacity_formula.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

// The largest quantity a stack can hold; adding even one unit to it would overflow, which the
// merge cases rely on.
constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();

// A catalogue entry (or a plain stack for names the catalogue lacks) of that quantity.
Variant item(const char* name, std::int64_t quantity = 1) {
  Dictionary d = WeaponData::get_equipment_template(name);
  if (d.empty())
    d = Dictionary{{"name", name}};
  // Set last, so it applies both to a copy of a catalogue entry and to a plain stack.
  d.set("quantity", quantity);
  return d;
}

Variant bolt(std::int64_t quantity) {
  // A second kind of ammunition, written out by hand. It shares the ammo slot with Arrow but has
  // another name, so the two can swap places but never merge.
  return Dictionary{{"name", "Bolt"}, {"slot", "ammo"}, {"quantity", quantity}};
}

// `first`, `n` helmets, then `last`: a backpack of pieces that no merge can shrink.
Array with_helmets(Array first, int n, const Array& last = {}) {
  // Each helmet is an entry of its own, so the number of entries is exact: two entries in front
  // and 18 helmets fill the 20 places of a player without a backpack.
  for (int i = 0; i < n; ++i)
    first.push_back(item("Leather Helmet"));
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

class ServerInventoryManagerTest : public ::testing::Test {
public:
  void SetUp() override { player = fx.connect("Ann", tile_centre(0, 0)); }
  PlayerEntity& entity() { return *player->session->entity; }
  // Wears the pieces and sets the stats (capacity included) that follow from them.
  void dress(Array backpack, const Dictionary& worn) {
    entity().items = std::move(backpack);
    // Starts from the full set of empty slots, so slots worn in an earlier row are cleared and
    // each slot key exists even when nothing is in it.
    entity().equipment = PlayerEntity::empty_equipment();
    for (std::size_t i = 0; i < worn.size(); ++i)
      entity().equipment.set(worn.key_at(i), worn.value_at(i));
    StatCalculator::recalculate(entity());
    // Drops whatever is queued so far, so that events found later come from the request under
    // test.
    fx.clear_queues();
  }
  Dictionary equip(Variant index) {
    Dictionary payload;
    // A nil index leaves the key out of the payload altogether instead of sending a nil value;
    // unequip treats its slot the same way.
    if (!index.is_nil())
      payload.set("item_index", std::move(index));
    return ServerInventoryManager::handle_equip(fx.world, *player, payload);
  }
  Dictionary unequip(Variant slot) {
    Dictionary payload;
    if (!slot.is_nil())
      payload.set("slot", std::move(slot));
    return ServerInventoryManager::handle_unequip(fx.world, *player, payload);
  }
  Dictionary use(Variant name) {
    return ServerInventoryManager::handle_use_item(fx.world, *player,
                                                   Dictionary{{"item_name", std::move(name)}});
  }
  // A success carries the whole equipment and backpack and is followed by the new stats; a
  // refusal carries its reason alone and changed nothing.
  void expect_equip_result(const Dictionary& r, const char* reason, const Dictionary& worn_before,
                           const Array& backpack_before) {
    const std::vector<OutboundEvent> stats = fx.queued_to(player->peer_id, "stats_update");
    // An empty reason stands for success. The refusal branch compares with copies taken before the
    // request, so the caller must take them after dress and before sending.
    if (*reason) {
      // Whole dictionaries are compared, so an extra key in a refusal fails the test as well.
      EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", reason}}));
      EXPECT_EQ(entity().equipment, worn_before);
      EXPECT_EQ(entity().items, backpack_before);
      EXPECT_TRUE(stats.empty());
      return;
    }
    // Compares the reply with the entity as it is now; the caller checks separately that this
    // state is the expected one.
    EXPECT_EQ(r, (Dictionary{
                     {"ok", true}, {"equipment", entity().equipment}, {"items", entity().items}}));
    // Exactly one update is allowed, and its values must be those of the entity after the change.
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].payload().get("attack"), Variant(entity().attack_damage));
    EXPECT_EQ(stats[0].payload().get("defense"), Variant(entity().defense));
  }

  WorldFixture fx;
  std::shared_ptr<ClientConnection> player;
};

TEST_F(ServerInventoryManagerTest, EquipMovesTheEntryAndGivesBackWhatTheSlotHeld) {
  struct Case {
    const char* what;
    Array backpack;
    Dictionary worn;
    std::int64_t index;
    const char* reason; // "" for success
    // Compared on success only. A refused row leaves this and worn_after empty, because the copies
    // taken before the request are the expectation there.
    Array backpack_after;
    Dictionary worn_after; // the slots the request changed
    // Checked for refused rows too: 20 is the capacity without a backpack, 25 with the Soldier
    // Backpack, 45 with the Adventures Backpack.
    std::int64_t capacity_after;
  };
  // The ammo slot holds 500, so Arrow 800 splits into 500 worn and 300 kept, and Arrow 100 added
  // to 450 moves 50. Room is what the swaps turn on. With Arrow 800 and 19 helmets the 300 left
  // over still fill their place, so the Bolt coming off would be entry 21 of 20. In the backpack
  // swap, 1 + 44 entries fill the old capacity of 45; one leaves and one returns, so it is
  // accepted although 45 entries then exceed the new capacity of 25.
  const Case cases[] = {
      {"index 99 on an empty backpack", {}, {}, 99, "invalid_item", {}, {}, 20},
      {"a negative index", {item("Mace")}, {}, -1, "invalid_item", {}, {}, 20},
      {"the only entry, a Wooden Shield",
       {item("Wooden Shield")},
       {},
       0,
       "",
       {},
       {{"shield", item("Wooden Shield")}},
       20},
      {"Spike Sword over Mace appends Mace",
       {item("Small Health Potion", 2), item("Spike Sword"), item("Leather Helmet")},
       {{"weapon", item("Mace")}},
       1,
       "",
       {item("Small Health Potion", 2), item("Leather Helmet"), item("Mace")},
       {{"weapon", item("Spike Sword")}},
       20},
      {"Arrow 800 leaves 300 in the backpack",
       {item("Arrow", 800)},
       {},
       0,
       "",
       {item("Arrow", 300)},
       {{"ammo", item("Arrow", 500)}},
       20},
      {"Arrow 100 into Arrow 450 moves 50",
       {item("Arrow", 100)},
       {{"ammo", item("Arrow", 450)}},
       0,
       "",
       {item("Arrow", 50)},
       {{"ammo", item("Arrow", 500)}},
       20},
      {"the first of two Arrow stacks leaves the second",
       {item("Arrow", 300), item("Small Mana Potion"), item("Arrow", 200)},
       {},
       0,
       "",
       {item("Small Mana Potion"), item("Arrow", 200)},
       {{"ammo", item("Arrow", 300)}},
       20},
      {"Arrow into a full Arrow slot",
       {item("Arrow", 10)},
       {{"ammo", item("Arrow", 500)}},
       0,
       "ammo_slot_full",
       {},
       {},
       20},
      {"a potion", {item("Small Health Potion")}, {}, 0, "not_equippable", {}, {}, 20},
      {"a slot that no unequip could name",
       {Dictionary{{"name", "Ring"}, {"slot", "ring"}, {"quantity", 1}}},
       {},
       0,
       "not_equippable",
       {},
       {},
       20},
      {"an entry that is no dictionary", {Variant(7)}, {}, 0, "not_equippable", {}, {}, 20},
      {"Bolt swaps out Arrow, which merges in a full backpack",
       with_helmets({bolt(100), item("Arrow", 5)}, 18),
       {{"ammo", item("Arrow", 50)}},
       0,
       "",
       with_helmets({item("Arrow", 55)}, 18),
       {{"ammo", bolt(100)}},
       20},
      {"Bolt coming off finds no room beside the Arrow that stays",
       with_helmets({item("Arrow", 800)}, 19),
       {{"ammo", bolt(100)}},
       0,
       "inventory_full",
       {},
       {},
       20},
      {"a smaller backpack over a larger one in a full backpack",
       with_helmets({item("Soldier Backpack")}, 44),
       {{"backpack", item("Adventures Backpack")}},
       0,
       "",
       with_helmets({}, 44, {item("Adventures Backpack")}),
       {{"backpack", item("Soldier Backpack")}},
       25},
      {"other ammunition whose merge would overflow",
       {item("Arrow", 5), bolt(MOST)},
       {{"ammo", bolt(10)}},
       0,
       "inventory_full",
       {},
       {},
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dress(c.backpack, c.worn);
    // Copies, not references, because the request changes the entity in place.
    const Dictionary worn_before = entity().equipment;
    const Array backpack_before = entity().items;
    const Dictionary r = equip(c.index);
    expect_equip_result(r, c.reason, worn_before, backpack_before);
    if (!*c.reason) {
      EXPECT_EQ(entity().items, c.backpack_after);
      // Looks only at the slots the row names, so a row need not spell out the empty ones.
      for (std::size_t i = 0; i < c.worn_after.size(); ++i)
        EXPECT_EQ(entity().equipment.get(c.worn_after.key_at(i)), c.worn_after.value_at(i));
    }
    // Unequipped slots stay as keys with an empty value, so the count is eight whether the request
    // succeeds or not.
    EXPECT_EQ(entity().equipment.size(), 8u);
    EXPECT_EQ(entity().capacity, c.capacity_after);
  }
  EXPECT_FALSE(PersistenceService::load_player("Ann").found()) << "memory only until a save";
}

TEST_F(ServerInventoryManagerTest, SpikeSwordOverMaceRaisesTheAttack) {
  dress({item("Spike Sword")}, {{"weapon", item("Mace")}});
  ASSERT_EQ(entity().attack_damage, 11);
  ASSERT_TRUE(equip(0).get("ok").as_bool());
  std::vector<SentMessage> stats = fx.drain_for(player->peer_id, "stats_update");
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].payload.get("attack"), Variant(10));
}

TEST_F(ServerInventoryManagerTest, UnequipPutsTheEntryBackOnlyWhenItFits) {
  struct Case {
    const char* what;
    Array backpack;
    Dictionary worn;
    Variant slot;
    const char* reason;
    // Used for successful rows only; a refusal is compared with the backpack as it was.
    Array backpack_after;
    std::int64_t capacity_after;
  };
  // Room is judged with the capacity from before the piece comes off. With 40 entries the
  // Adventures Backpack still gives 45 places, so it goes in as entry 41 even though the capacity
  // then falls to 20; with 45 entries there is no place left and it stays on. Ammunition needs no
  // free place when a stack of the same name is held: 30 + 120 = 150 in a backpack of 20 entries.
  // A merge that would pass the largest quantity is refused as inventory_full.
  const Case cases[] = {
      {"the shield",
       {},
       {{"shield", item("Wooden Shield")}},
       "shield",
       "",
       {item("Wooden Shield")},
       20},
      {"an empty slot", {}, {}, "weapon", "slot_empty", {}, 20},
      {"a name that is no slot", {}, {{"weapon", item("Mace")}}, "ring", "slot_empty", {}, 20},
      {"a weapon into a backpack full of pieces",
       with_helmets({}, 20),
       {{"weapon", item("Mace")}},
       "weapon",
       "inventory_full",
       {},
       20},
      {"ammunition merges into a held stack of a full backpack",
       with_helmets({item("Arrow", 30)}, 19),
       {{"ammo", item("Arrow", 120)}},
       "ammo",
       "",
       with_helmets({item("Arrow", 150)}, 19),
       20},
      {"Adventures Backpack with 40 entries",
       with_helmets({}, 40),
       {{"backpack", item("Adventures Backpack")}},
       "backpack",
       "",
       with_helmets({}, 40, {item("Adventures Backpack")}),
       20},
      {"Adventures Backpack with 45 entries",
       with_helmets({}, 45),
       {{"backpack", item("Adventures Backpack")}},
       "backpack",
       "inventory_full",
       {},
       45},
      {"ammunition whose merge would overflow",
       {item("Arrow", MOST)},
       {{"ammo", item("Arrow", 1)}},
       "ammo",
       "inventory_full",
       {},
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dress(c.backpack, c.worn);
    const Dictionary worn_before = entity().equipment;
    const Array backpack_before = entity().items;
    const Dictionary r = unequip(c.slot);
    expect_equip_result(r, c.reason, worn_before, backpack_before);
    if (!*c.reason) {
      EXPECT_EQ(entity().items, c.backpack_after);
      // The slot must read as empty, while the size check below makes sure its key is still there.
      EXPECT_TRUE(entity().equipment.get(c.slot.as_string()).is_nil());
    }
    EXPECT_EQ(entity().equipment.size(), 8u);
    EXPECT_EQ(entity().capacity, c.capacity_after);
  }
}

TEST_F(ServerInventoryManagerTest, APotionIsDrunkOnlyWhenItHelps) {
  struct Case {
    const char* what;
    Array backpack;
    double hp, max_hp, mana, max_mana;
    const char* name;
    const char* reason;
    // Read on success only; refused rows put 0 here, and their health and mana are compared with
    // the starting values.
    double hp_after, mana_after;
    Array backpack_after;
  };
  // A refusal names the first obstacle that applies. The dead character has health 0, so the
  // potion would otherwise have an effect, yet the answer is player_dead. Of the successes, one
  // stops at the maximum of 100 and takes one potion from a stack of three; the other uses up the
  // last potion, whose entry must then disappear and leave only the Mace.
  const Case cases[] = {
      {"Spike Sword",
       {item("Spike Sword")},
       50,
       100,
       0,
       100,
       "Spike Sword",
       "not_consumable",
       0,
       0,
       {}},
      {"a name no potion has", {}, 50, 100, 0, 100, "Great Potion", "not_consumable", 0, 0, {}},
      {"a potion not carried",
       {item("Small Mana Potion")},
       50,
       100,
       0,
       100,
       "Small Health Potion",
       "item_not_found",
       0,
       0,
       {}},
      {"mana potion at full mana",
       {item("Small Mana Potion")},
       50,
       100,
       100,
       100,
       "Small Mana Potion",
       "mana_full",
       0,
       0,
       {}},
      {"health potion at full health",
       {item("Small Health Potion")},
       100,
       100,
       0,
       100,
       "Small Health Potion",
       "hp_full",
       0,
       0,
       {}},
      {"a dead character",
       {item("Small Health Potion")},
       0,
       100,
       0,
       100,
       "Small Health Potion",
       "player_dead",
       0,
       0,
       {}},
      {"health 80 of 100 stops at 100",
       {item("Small Health Potion", 3)},
       80,
       100,
       0,
       100,
       "Small Health Potion",
       "",
       100,
       0,
       {item("Small Health Potion", 2)}},
      {"mana 0 of 100 rises by 30",
       {item("Small Mana Potion"), item("Mace")},
       50,
       100,
       0,
       100,
       "Small Mana Potion",
       "",
       50,
       30,
       {item("Mace")}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dress(c.backpack, {});
    // Health and mana are set after dress, so the row's values are the ones in force when the
    // potion is drunk.
    entity().hp = c.hp;
    entity().max_hp = c.max_hp;
    entity().mana = c.mana;
    entity().max_mana = c.max_mana;
    // The session is shared by all rows. Without this reset, the success with the health potion
    // would leave its cooldown running and the mana row after it would be refused.
    player->session->next_potion_ready_ms = 0;
    const Dictionary r = use(c.name);
    if (*c.reason) {
      EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", c.reason}}));
      EXPECT_EQ(entity().items, c.backpack);
      EXPECT_EQ(entity().hp, c.hp);
      EXPECT_EQ(entity().mana, c.mana);
      EXPECT_EQ(player->session->next_potion_ready_ms, 0) << "no cooldown starts";
    } else {
      EXPECT_EQ(r, (Dictionary{{"ok", true},
                               {"item_name", c.name},
                               {"hp", c.hp_after},
                               {"mana", c.mana_after},
                               {"items", c.backpack_after}}));
      EXPECT_EQ(entity().items, c.backpack_after);
      // An exact match, which holds only because the test clock stands still between the drink and
      // this check.
      EXPECT_EQ(player->session->next_potion_ready_ms, Clock::now_ms() + 1000);
    }
    // dress emptied the queue, so any event found here would come from the drink itself.
    EXPECT_TRUE(fx.world.outbound_events.empty()) << "drinking queues nothing";
  }
  EXPECT_FALSE(PersistenceService::load_player("Ann").found()) << "nor saves anything";
}

TEST_F(ServerInventoryManagerTest, BothPotionsShareOneCooldown) {
  dress({item("Small Mana Potion", 2), item("Small Health Potion", 2)}, {});
  entity().max_mana = 100;
  entity().mana = 0;
  entity().max_hp = 100;
  entity().hp = 50;
  EXPECT_EQ(use("Small Mana Potion").get("mana"), Variant(30.0));
  // No time has passed since the mana potion, so the health potion is refused although it is
  // another item and health is only 50.
  const Dictionary early = use("Small Health Potion");
  EXPECT_EQ(early, (Dictionary{{"ok", false}, {"reason", "item_on_cooldown"}}));
  const std::int64_t deadline = player->session->next_potion_ready_ms;
  EXPECT_EQ(entity().hp, 50.0);
  // 999 ms is still too early and the next millisecond, 1000 in all, is enough: the deadline
  // itself counts as ready. The refused attempts in between must not push it back.
  Clock::advance_ms(999);
  EXPECT_EQ(use("Small Health Potion").get("reason"), Variant("item_on_cooldown"));
  EXPECT_EQ(player->session->next_potion_ready_ms, deadline) << "a refusal keeps the deadline";
  Clock::advance_ms(1);
  const Dictionary on_time = use("Small Health Potion");
  EXPECT_EQ(on_time.get("ok"), Variant(true));
  EXPECT_EQ(on_time.get("hp"), Variant(100.0));
}

// Every unit of every name, in the backpack and worn.
std::map<std::string, std::int64_t> units_of(const PlayerEntity& p) {
  std::map<std::string, std::int64_t> units;
  auto count = [&](const Variant& v) {
    // Empty slots hold no dictionary and are passed over.
    if (v.is_dictionary()) {
      const Dictionary& d = v.as_dictionary();
      // An entry without a quantity counts as one unit. Pieces taken straight from the catalogue
      // are not given a quantity here, unlike those made by item.
      units[d.get("name").to_string()] += d.get("quantity").to_int(1);
    }
  };
  for (const Variant& v : p.items)
    count(v);
  for (const Variant& v : p.equipment.values())
    count(v);
  return units;
}

// Random backpacks and gear, then random equips, unequips and potions: no unit appears or
// vanishes except the one a successful potion drinks, and a refusal changes nothing.
class ItemConservation {
public:
  ItemConservation(ServerInventoryManagerTest& test, PlayerEntity& entity, PlayerSession& session,
                   std::uint64_t seed)
      : _t(test), _p(entity), _s(session), _gen(seed) {}

  void run(int steps) {
    // Filled once per run; after that, each request works on what the one before it left behind.
    fill();
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      // About one step in four draws new health and mana. One in ten of these draws gives health
      // 0, so refusals for a dead character come up as well.
      if (_gen.int_in(0, 3) == 0) {
        _p.hp = _gen.int_in(0, 9) == 0 ? 0.0 : static_cast<double>(_gen.int_in(1, 100));
        _p.mana = static_cast<double>(_gen.int_in(0, 30));
      }
      // Moves the clock on in about a third of the steps, by up to 1500 ms, so potions meet both a
      // running and an expired cooldown of 1000 ms.
      if (_gen.int_in(0, 2) == 0)
        Clock::advance_ms(_gen.int_in(0, 1500));
      one_request();
      // Stops at the first failure, since later steps would start from a broken state and bury the
      // cause under more messages.
      if (::testing::Test::HasFailure())
        return;
    }
  }

private:
  Variant random_piece() {
    // Both bounds of int_in are included, so size - 2 is the last row before the ammunition: with
    // ten rows the index runs from 0 to 8.
    const auto& catalog = WeaponData::equipment_catalog();
    // The last row is the ammunition.
    return catalog[static_cast<std::size_t>(
        _gen.int_in(0, static_cast<std::int64_t>(catalog.size()) - 2))];
  }
  Variant random_entry() {
    // 0 gives a stack, 1 gives ammunition, and 2 and 3 both give a piece, so about half of the
    // entries are pieces.
    switch (_gen.int_in(0, 3)) {
    case 0: {
      static const char* const stacks[] = {"Small Health Potion", "Small Mana Potion",
                                           "Slime Jelly"};
      return item(stacks[_gen.int_in(0, 2)], _gen.int_in(1, 5));
    }
    case 1:
      // Up to 800, above the 500 the slot takes, so that equips which move only part of a stack
      // happen too.
      return _gen.int_in(0, 1) ? item("Arrow", _gen.int_in(1, 800)) : bolt(_gen.int_in(1, 800));
    default:
      return random_piece();
    }
  }
  void fill() {
    _p.items.clear();
    // Up to 30 entries, so the backpack can start out above its capacity of 20; the requests have
    // to cope with that as well.
    for (std::int64_t n = _gen.int_in(0, 30); n > 0; --n)
      _p.items.push_back(random_entry());
    _p.equipment = PlayerEntity::empty_equipment();
    // Twelve pieces are drawn and about half are put on. A later piece for the same slot replaces
    // the earlier one, which is harmless because units are first counted after filling.
    for (int i = 0; i < 12; ++i) {
      Dictionary e = random_piece().as_dictionary();
      if (_gen.int_in(0, 1))
        _p.equipment.set(e.get("slot").as_string(), e);
    }
    // At most 500, so the limit on the ammo slot already holds before the first request.
    if (_gen.int_in(0, 1))
      _p.equipment.set("ammo", _gen.int_in(0, 1) ? item("Arrow", _gen.int_in(1, 500))
                                                 : bolt(_gen.int_in(1, 500)));
    // Brings the capacity in line with the backpack worn, or the capacity check in one_request
    // could fail after a mere refusal.
    StatCalculator::recalculate(_p);
    _s.next_potion_ready_ms = 0;
  }
  void one_request() {
    // The last two names, "ring" and the empty one, are no slots and must be refused without harm.
    static const char* const slots[] = {"helmet", "armor",    "legs", "boots", "weapon",
                                        "shield", "backpack", "ammo", "ring",  ""};
    static const char* const uses[] = {"Small Health Potion", "Small Mana Potion", "Spike Sword"};
    // Everything a refusal must leave alone is copied here, before the request goes out.
    const auto before_units = units_of(_p);
    const Array before_items = _p.items;
    const Dictionary before_worn = _p.equipment;
    const double before_hp = _p.hp, before_mana = _p.mana;
    const std::int64_t before_deadline = _s.next_potion_ready_ms;
    std::string drunk;
    Dictionary r;
    switch (_gen.int_in(0, 2)) {
    case 0: {
      // Goes one past the valid range on both sides: with three entries it draws -1 to 3, of which
      // 0 to 2 exist.
      const std::int64_t index = _gen.int_in(-1, static_cast<std::int64_t>(_p.items.size()));
      SCOPED_TRACE("equip " + std::to_string(index));
      r = _t.equip(index);
      break;
    }
    case 1:
      r = _t.unequip(slots[_gen.int_in(0, 9)]);
      break;
    default:
      r = _t.use(uses[_gen.int_in(0, 2)]);
      // Remembers the potion only after a success, because a refused drink must not cost a unit.
      if (r.get("ok").to_bool())
        drunk = r.get("item_name").as_string();
    }
    auto expected = before_units;
    // When the last unit is drunk, the name must go from the map as well, since units_of has no
    // key for a name nobody holds. With one potion left, the count falls to 0 and the key is
    // erased, so the maps can be equal.
    if (!drunk.empty() && --expected[drunk] == 0)
      expected.erase(drunk);
    EXPECT_EQ(units_of(_p), expected) << "request " << r.get("reason").to_string();
    if (!r.get("ok").to_bool()) {
      EXPECT_EQ(_p.items, before_items);
      EXPECT_EQ(_p.equipment, before_worn);
      EXPECT_EQ(_p.hp, before_hp);
      EXPECT_EQ(_p.mana, before_mana);
      EXPECT_EQ(_s.next_potion_ready_ms, before_deadline);
    } else {
      EXPECT_EQ(r.get("items"), Variant(_p.items));
    }
    // Keys and their order must match a fresh set of slots, which shows that no request adds a
    // slot such as "ring".
    EXPECT_EQ(_p.equipment.keys(), PlayerEntity::empty_equipment().keys());
    const Variant& pack = _p.equipment.get("backpack");
    const std::int64_t bonus =
        pack.is_dictionary() ? pack.as_dictionary().get("capacity_bonus").to_int() : 0;
    // Holds after refusals as well as successes: the capacity always follows from the backpack
    // worn at that moment.
    EXPECT_EQ(_p.capacity, CapacityFormula::BASE_SLOTS + bonus);
    // An entry that reaches zero units must be removed rather than kept as an empty stack.
    for (const Variant& v : _p.items)
      EXPECT_GE(v.as_dictionary().get("quantity").to_int(1), 1);
    const Variant& ammo = _p.equipment.get("ammo");
    if (ammo.is_dictionary()) {
      EXPECT_LE(ammo.as_dictionary().get("quantity").to_int(1), WeaponData::AMMO_SLOT_MAX_STACK);
    }
  }

  // References to the fixture and its player, which must outlive this object; the test creates it
  // as a temporary for a single run.
  ServerInventoryManagerTest& _t;
  PlayerEntity& _p;
  PlayerSession& _s;
  SeededRngSource _gen;
};

TEST_F(ServerInventoryManagerTest, RandomSequencesKeepEveryUnit) {
  // A few fixed seeds every run, and one fresh one; KASDOR_TEST_SEED replays a single seed.
  std::vector<std::uint64_t> seeds{1, 2, 3, 4, 5, 6, 7, 8};
  if (const char* given = std::getenv("KASDOR_TEST_SEED")) {
    // Replaces the whole list, so only the given seed runs. Text that is no decimal number becomes
    // seed 0.
    seeds = {std::strtoull(given, nullptr, 10)};
  } else {
    // random_device gives an unsigned int per call, so two draws are joined, one shifted up by 32
    // bits, to fill the 64-bit seed.
    seeds.push_back((static_cast<std::uint64_t>(std::random_device{}()) << 32) |
                    std::random_device{}());
  }
  for (std::uint64_t seed : seeds) {
    // Printed before the run, so the fresh seed can be read from the log even if the process dies
    // halfway.
    std::cout << "[ seed     ] " << seed << '\n';
    RecordProperty("seed_" + std::to_string(seed), "run");
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KASDOR_TEST_SEED)");
    // All seeds share one player; fill replaces the backpack, the gear and the potion deadline at
    // the start of each run.
    ItemConservation(*this, entity(), *player->session, seed).run(300);
    if (HasFailure())
      return;
  }
}

} // namespace
} // namespace kasdor
