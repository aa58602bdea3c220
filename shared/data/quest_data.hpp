#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// One quest definition.
struct QuestData {
  enum ObjectiveType : std::int64_t { KILL = 0, COLLECT = 1, TALK = 2, REACH = 3, USE = 4 };
  static constexpr double DEFAULT_REACH_RADIUS = 32.0;

  std::string quest_id;
  std::string quest_name;
  std::string description;
  // QuestObjective dictionaries: {type, target (text, or Vector2 for REACH), required_count,
  // radius (REACH only, optional)}, in order.
  Array objectives;
  std::int64_t reward_xp = 0;
  std::int64_t reward_gold = 0;
  Array reward_items; // ItemEntry dictionaries
  std::int64_t reward_quest_points = 0;
  bool repeatable = false;
  bool is_main_quest = false;

  static bool is_string_target_type(std::int64_t type);
  // A missing key takes the default; objectives that are not dictionaries are left out.
  static QuestData from_dict(const Dictionary& d);
  // The quests the world registers at start, in order.
  static std::vector<QuestData> starting_quests();
};

// quest id -> QuestData, in registration order.
class QuestDefinitions {
public:
  void add(QuestData quest);
  const QuestData* find(std::string_view quest_id) const;
  const std::vector<QuestData>& all() const { return _quests; }
  bool empty() const { return _quests.empty(); }

private:
  std::vector<QuestData> _quests;
};

} // namespace kasdor
