#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/quest_data.hpp"

namespace kasdor {

struct PlayerEntity;

// NPC rules; results are SuccessResult dictionaries ({success, reason, ...}).
class NpcSystem {
public:
  static Array get_dialogue(const NpcData& npc);
  // Lines under the keyword in lower case; empty when there are none.
  static Array get_dialogue_topic(const NpcData& npc, std::string_view topic);
  static Dictionary buy_item(PlayerEntity& player, const NpcData& npc, std::string_view item_name);
  static Dictionary sell_item(PlayerEntity& player, const NpcData& npc, std::int64_t item_index);
  static Dictionary get_shop_catalog(const NpcData& npc);
  static bool can_train_vocation(const NpcData& npc, std::int64_t vocation);
  // Sets the vocation and recalculates the derived stats.
  static Dictionary change_vocation(PlayerEntity& player, const NpcData& npc,
                                    std::int64_t vocation);
  static Dictionary deposit_gold(PlayerEntity& player, std::int64_t amount);
  static Dictionary withdraw_gold(PlayerEntity& player, std::int64_t amount);
  static std::optional<Vector2> get_travel_destination(const NpcData& npc,
                                                       std::string_view destination_name);
  static std::vector<std::string> offer_quest(const NpcData& npc);
  static Dictionary get_mission_status(const NpcData& npc, const PlayerEntity& player,
                                       const QuestDefinitions& quests);
  // One QuestOfferEntry per offered quest that is defined, in order.
  static Array quest_offers(const NpcData& npc, const PlayerEntity& player,
                            const QuestDefinitions& quests);
};

} // namespace kasdor
