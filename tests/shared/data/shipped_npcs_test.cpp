// The contract of the NPCs on the shipped floors: each has a name and a kind, and each kind
// carries what its window needs.
#include <gtest/gtest.h>

#include <set>

#include "platform/readers.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/monster_registry.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/npc_system.hpp"

namespace kasdor {
namespace {

// The resource root is set before any load, because the scene paths from the registry are then
// handed straight to the loader. A floor for which the loader returns no scene adds nothing to the
// list and reports nothing, so the caller checks the result for emptiness.
std::vector<NpcData> shipped_npcs() {
  ResourcePaths::set_root(KASDOR_SOURCE_DIR);
  MapRegistry registry;
  registry.load_from(std::filesystem::path(KASDOR_SOURCE_DIR) / "maps");
  std::vector<NpcData> npcs;
  for (const std::string& id : registry.all_floor_ids()) {
    FloorSceneLoadResult r = FloorSceneLoader::load(registry.get_data(id)->scene_path);
    if (!r.scene)
      continue;
    for (const NpcSpawnPoint& p : r.scene->npc_spawns)
      npcs.push_back(p.to_npc_data());
  }
  return npcs;
}

// Names an item may have: the equipment catalogue, the monsters' drops and the potions.
std::set<std::string> known_item_names() {
  // A set, so a name that is both in the catalogue and among the drops is held once.
  std::set<std::string> names;
  for (const Dictionary& row : WeaponData::equipment_catalog()) {
    names.insert(readers::read_string(row, "name"));
  }
  // Only the keys matter here: they are the item names.
  Dictionary drops = MonsterRegistry::instance().get_all_drop_table_item_names();
  for (const std::string& k : drops.keys())
    names.insert(k);
  for (const char* potion :
       {"Small Health Potion", "Small Mana Potion", "Health Potion", "Mana Potion"}) {
    names.insert(potion);
  }
  return names;
}

TEST(ShippedNpcs, EveryKindIsPresentAndCarriesWhatItNeeds) {
  std::vector<NpcData> npcs = shipped_npcs();
  ASSERT_FALSE(npcs.empty());
  // Holds nothing but the starting quests, so an NPC that offers any other quest id fails the
  // lookup below.
  QuestDefinitions quests;
  for (QuestData& q : QuestData::starting_quests())
    quests.add(q);
  std::set<std::string> items = known_item_names();
  std::set<NpcData::NpcType> kinds;
  bool main_quest_offered = false;
  for (const NpcData& npc : npcs) {
    // Adds the NPC's name to each failure in this round of the loop, since the checks themselves
    // seldom say whom they concern.
    SCOPED_TRACE(npc.npc_name);
    kinds.insert(npc.type);
    EXPECT_FALSE(npc.npc_name.empty());
    EXPECT_NE(npc.npc_name, "NPC");
    EXPECT_FALSE(npc.dialogue_lines.empty());
    for (const std::string& id : npc.quest_ids) {
      EXPECT_NE(quests.find(id), nullptr) << id;
      // The comparison binds tighter than the assignment, so one match on any NPC keeps the flag
      // true to the end.
      main_quest_offered |= id == "stop_slime_infestation";
    }
    // Both price tables go through the same checks. An NPC with empty tables passes here; only the
    // TRADE case demands entries.
    for (const Dictionary* prices : {&npc.shop_buy_prices, &npc.shop_sell_prices}) {
      for (std::size_t i = 0; i < prices->size(); ++i) {
        EXPECT_TRUE(items.count(prices->key_at(i))) << prices->key_at(i);
        EXPECT_TRUE(prices->value_at(i).is_int());
        EXPECT_GT(prices->value_at(i).to_int(0), 0);
      }
    }
    switch (npc.type) {
    case NpcData::NpcType::TRADE:
      EXPECT_FALSE(npc.shop_buy_prices.empty());
      EXPECT_FALSE(npc.shop_sell_prices.empty());
      break;
    case NpcData::NpcType::TRAVEL:
      // A failed ASSERT leaves the whole test, so the NPCs after this one and the totals at the
      // end go unchecked.
      ASSERT_FALSE(npc.travel_destinations.empty());
      for (const std::string& name : npc.travel_destinations.keys()) {
        // Having the key is not enough: the lookup in NpcSystem must turn it into a destination.
        EXPECT_TRUE(NpcSystem::get_travel_destination(npc, name).has_value()) << name;
      }
      break;
    case NpcData::NpcType::QUEST:
      EXPECT_FALSE(npc.quest_ids.empty());
      break;
    default:
      break;
    }
    // A merchant never buys an item back for more than it sells it.
    for (std::size_t i = 0; i < npc.shop_sell_prices.size(); ++i) {
      // An item without a buy price gives null and is exempt. Equal prices pass: 50 against 50 is
      // fine, 51 against 50 fails.
      const Variant* buy = npc.shop_buy_prices.find(npc.shop_sell_prices.key_at(i));
      if (buy) {
        EXPECT_LE(npc.shop_sell_prices.value_at(i).to_int(0), buy->to_int(0));
      }
    }
  }
  EXPECT_EQ(kinds.size(), 8u) << "every kind of NPC stands somewhere";
  EXPECT_TRUE(main_quest_offered);
}

} // namespace
} // namespace kasdor
