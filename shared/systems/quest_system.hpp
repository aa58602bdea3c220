#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"
#include "shared/data/quest_data.hpp"

namespace kasdor {

struct PlayerEntity;

// Quest progress rules on a character's `quests` map (quest id -> {state, progress}).
class QuestSystem {
public:
  enum QuestState : std::int64_t {
    NOT_STARTED = 0,
    STARTED = 1,
    COMPLETED = 2,
    REWARD_COLLECTED = 3
  };

  static std::int64_t get_quest_state(const PlayerEntity& player, std::string_view quest_id);
  // Empty when the quest has no record.
  static Array get_objective_progress(const PlayerEntity& player, std::string_view quest_id);
  // {success, reason}
  static Dictionary start_quest(PlayerEntity& player, const QuestData& quest);
  // One QuestEvent per quest the event advanced.
  static Array report_event(PlayerEntity& player, const QuestDefinitions& quests,
                            std::int64_t objective_type, std::string_view target,
                            std::int64_t amount = 1);
  static Array check_reach(PlayerEntity& player, const QuestDefinitions& quests, Vector2 position);
  // {success, reason} and on success quest_points and gold. Refused as a whole with
  // "inventory_full" when the backpack cannot take every reward item, so nothing is lost.
  static Dictionary collect_reward(PlayerEntity& player, const QuestData& quest);

  static Dictionary make_event(const QuestData& quest, const Array& progress, bool completed);
};

} // namespace kasdor
