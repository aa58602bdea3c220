/*
 * Answers what a player can do with an NPC: talk, trade, bank gold, change vocation, travel and
 * look at quests. It holds no state of its own; NPC data is read, and the trade, bank and vocation
 * calls change the player passed in. Those calls test their conditions first and answer a refusal
 * with a reason code, then apply the change and report the new values. Travel and quest calls just
 * look things up and leave the player as is.
 */
#include "shared/systems/npc_system.hpp"

#include <algorithm>
#include <cctype>

#include "platform/readers.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/inventory_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Filters loosely typed data: entries that are not strings are dropped, and a value that is not an
// array gives an empty one, so callers can send the result without further checks.
Array strings_of(const Variant& v) {
  Array out;
  if (!v.is_array())
    return out;
  for (const Variant& line : v.as_array()) {
    if (line.is_string())
      out.push_back(line);
  }
  return out;
}

// A range test, so it relies on the vocation ids between KNIGHT and SORCERER having no gaps.
bool is_vocation(std::int64_t id) {
  return id >= VocationData::KNIGHT && id <= VocationData::SORCERER;
}
} // namespace

Array NpcSystem::get_dialogue(const NpcData& npc) {
  Array lines;
  for (const std::string& l : npc.dialogue_lines)
    lines.push_back(l);
  return lines;
}

// The requested topic is lowered but the stored keys are not, so a topic key containing ASCII
// capitals in the NPC data cannot be reached.
Array NpcSystem::get_dialogue_topic(const NpcData& npc, std::string_view topic) {
  return strings_of(npc.dialogue_topics.get(lower(topic)));
}

// Sells one unit per call. Price, gold and space are checked in that order, so a player short of
// gold with a full backpack is told about the gold.
Dictionary NpcSystem::buy_item(PlayerEntity& player, const NpcData& npc,
                               std::string_view item_name) {
  const Variant* price = npc.shop_buy_prices.find(item_name);
  // A price must be stored as an integer; an item priced 2.5 counts as not for sale.
  if (!price || !price->is_int())
    return SuccessResult::refuse("not_for_sale");
  // Having exactly the price is enough: 100 gold buys an item at 100 and leaves 0.
  if (player.gold < price->as_int())
    return SuccessResult::refuse("insufficient_gold");
  // A full backpack refuses even an item that would only join an existing stack.
  if (!InventorySystem::has_space(player.items, player.capacity))
    return SuccessResult::refuse("inventory_full");
  Dictionary item = WeaponData::get_equipment_template(item_name);
  // Items without an equipment template are still sold, as a plain entry with just a name and a
  // quantity of 1.
  if (item.empty())
    item = Dictionary{{"name", std::string(item_name)}, {"quantity", 1}};
  // The gold is taken after this succeeds, so a refused add costs the player nothing.
  if (!InventorySystem::add_item(player.items, player.capacity, item))
    return SuccessResult::refuse("inventory_full");
  player.gold -= price->as_int();
  Dictionary r = SuccessResult::ok();
  r.set("gold", player.gold);
  r.set("items", player.items);
  return r;
}

Dictionary NpcSystem::sell_item(PlayerEntity& player, const NpcData& npc, std::int64_t item_index) {
  // The negative test has to precede the cast: -1 as size_t would become a huge index. An entry
  // that is not a dictionary is refused the same way.
  if (item_index < 0 || item_index >= static_cast<std::int64_t>(player.items.size()) ||
      !player.items[static_cast<std::size_t>(item_index)].is_dictionary()) {
    return SuccessResult::refuse("invalid_item");
  }
  Dictionary entry = player.items[static_cast<std::size_t>(item_index)].as_dictionary();
  std::string name = readers::read_string(entry, "name");
  const Variant* price = npc.shop_sell_prices.find(name);
  if (!price || !price->is_int())
    return SuccessResult::refuse("not_accepted");
  // Passes a quantity of 1, matching the single price paid below, so selling a stack of 5 takes
  // five calls. At a price of 30, a player with 100 gold ends at 130 and `gold_received` is 30.
  InventorySystem::remove_item(player.items, entry, 1);
  player.gold += price->as_int();
  Dictionary r = SuccessResult::ok();
  r.set("gold_received", price->as_int());
  r.set("gold", player.gold);
  r.set("items", player.items);
  return r;
}

Dictionary NpcSystem::get_shop_catalog(const NpcData& npc) {
  Dictionary r = SuccessResult::ok();
  r.set("buy_prices", npc.shop_buy_prices);
  r.set("sell_prices", npc.shop_sell_prices);
  return r;
}

// An empty list means the NPC trains every vocation, not none. The id is checked first so that
// such an NPC still refuses ids outside the known range.
bool NpcSystem::can_train_vocation(const NpcData& npc, std::int64_t vocation) {
  if (!is_vocation(vocation))
    return false;
  return npc.trainable_vocations.empty() ||
         std::find(npc.trainable_vocations.begin(), npc.trainable_vocations.end(), vocation) !=
             npc.trainable_vocations.end();
}

Dictionary NpcSystem::change_vocation(PlayerEntity& player, const NpcData& npc,
                                      std::int64_t vocation) {
  if (!can_train_vocation(npc, vocation))
    return SuccessResult::refuse("vocation_not_offered");
  player.vocation = vocation;
  // Must follow the assignment, so that the stats are worked out with the new vocation in place.
  StatCalculator::recalculate(player);
  return SuccessResult::ok();
}

// Gold moves between two balances and their sum stays the same: with 100 gold, depositing 100
// leaves 0 and depositing 101 is refused.
Dictionary NpcSystem::deposit_gold(PlayerEntity& player, std::int64_t amount) {
  // Zero and negative amounts share this refusal. A negative deposit would otherwise pass the
  // balance test and pull gold out of the bank.
  if (amount <= 0 || amount > player.gold)
    return SuccessResult::refuse("insufficient_gold");
  player.gold -= amount;
  player.bank_gold += amount;
  Dictionary r = SuccessResult::ok();
  r.set("gold", player.gold);
  r.set("bank_gold", player.bank_gold);
  return r;
}

// Mirrors the deposit, but a shortfall here has its own code, "insufficient_funds", which tells a
// client that the bank balance was too low.
Dictionary NpcSystem::withdraw_gold(PlayerEntity& player, std::int64_t amount) {
  if (amount <= 0 || amount > player.bank_gold)
    return SuccessResult::refuse("insufficient_funds");
  player.bank_gold -= amount;
  player.gold += amount;
  Dictionary r = SuccessResult::ok();
  r.set("gold", player.gold);
  r.set("bank_gold", player.bank_gold);
  return r;
}

// Gives nothing when the name is unknown, the value is not a vector, or a coordinate is infinite
// or NaN. Moving the player is left to the caller.
std::optional<Vector2> NpcSystem::get_travel_destination(const NpcData& npc,
                                                         std::string_view destination_name) {
  const Variant* v = npc.travel_destinations.find(destination_name);
  if (!v || !v->is_vector2() || !readers::is_finite(v->as_vector2()))
    return std::nullopt;
  return v->as_vector2();
}

// Returns the ids as listed, without checking that a definition exists; `quest_offers` is the call
// that leaves out unknown ones.
std::vector<std::string> NpcSystem::offer_quest(const NpcData& npc) { return npc.quest_ids; }

// Looks at the first quest in the NPC's list alone; later ones show up through `quest_offers`.
Dictionary NpcSystem::get_mission_status(const NpcData& npc, const PlayerEntity& player,
                                         const QuestDefinitions& quests) {
  if (npc.quest_ids.empty())
    return SuccessResult::refuse("no_mission");
  const QuestData* quest = quests.find(npc.quest_ids.front());
  if (!quest)
    return SuccessResult::refuse("unknown_quest");
  std::int64_t state = QuestSystem::get_quest_state(player, quest->quest_id);
  // Any state other than the two named ones takes the completed lines, so a new quest state would
  // fall there unless it gets its own case.
  const char* topic = state == QuestSystem::NOT_STARTED ? "mission_intro"
                      : state == QuestSystem::STARTED   ? "mission_in_progress"
                                                        : "mission_completed";
  Dictionary r = SuccessResult::ok();
  r.set("quest_id", quest->quest_id);
  r.set("quest_name", quest->quest_name);
  r.set("mission_state", state);
  r.set("lines", strings_of(npc.dialogue_topics.get(topic)));
  r.set("reward_gold", quest->reward_gold);
  r.set("reward_xp", quest->reward_xp);
  return r;
}

// Keeps the NPC's order and skips ids without a definition, so the result can be shorter than
// `quest_ids` and positions in the two need not match. Quests in every state are included, and the
// "state" field tells them apart.
Array NpcSystem::quest_offers(const NpcData& npc, const PlayerEntity& player,
                              const QuestDefinitions& quests) {
  Array offers;
  for (const std::string& id : npc.quest_ids) {
    const QuestData* q = quests.find(id);
    if (!q)
      continue;
    offers.push_back(Dictionary{{"quest_id", q->quest_id},
                                {"quest_name", q->quest_name},
                                {"description", q->description},
                                {"objectives", q->objectives},
                                {"reward_xp", q->reward_xp},
                                {"reward_gold", q->reward_gold},
                                {"reward_quest_points", q->reward_quest_points},
                                {"repeatable", q->repeatable},
                                {"state", QuestSystem::get_quest_state(player, id)},
                                {"progress", QuestSystem::get_objective_progress(player, id)}});
  }
  return offers;
}

} // namespace kasdor
