/*
 * Reads quest definitions from dictionaries, builds the starting quests and keeps a list of
 * definitions searched by id. Adding a quest replaces the one with the same id, so ids in the list
 * are unique and the first match of a search is the only one.
 */
#include "shared/data/quest_data.hpp"

#include "platform/readers.hpp"

namespace kasdor {

// REACH is left out because its target is a Vector2; a number outside the enum also gives false.
bool QuestData::is_string_target_type(std::int64_t type) {
  return type == KILL || type == COLLECT || type == TALK || type == USE;
}

QuestData QuestData::from_dict(const Dictionary& d) {
  using namespace readers;
  QuestData q;
  q.quest_id = read_string(d, "quest_id");
  q.quest_name = read_string(d, "quest_name");
  q.description = read_string(d, "description");
  for (const Variant& o : read_array(d, "objectives")) {
    if (o.is_dictionary())
      q.objectives.push_back(o);
  }
  q.reward_xp = read_int(d, "reward_xp");
  q.reward_gold = read_int(d, "reward_gold");
  for (const Variant& item : read_array(d, "reward_items")) {
    if (item.is_dictionary())
      q.reward_items.push_back(item);
  }
  q.reward_quest_points = read_int(d, "reward_quest_points");
  q.repeatable = read_bool(d, "repeatable");
  q.is_main_quest = read_bool(d, "is_main_quest");
  return q;
}

namespace {
QuestData kill_quest(std::string id, std::string name, std::string description, std::string species,
                     std::int64_t count, std::int64_t reward, bool repeatable, bool main_quest) {
  QuestData q;
  q.quest_id = std::move(id);
  q.quest_name = std::move(name);
  q.description = std::move(description);
  // One objective per quest. The same reward is paid as xp and as gold, so 1000 means 1000 of
  // each, plus one quest point.
  q.objectives = Array{Dictionary{
      {"type", QuestData::KILL}, {"target", std::move(species)}, {"required_count", count}}};
  q.reward_xp = reward;
  q.reward_gold = reward;
  q.reward_quest_points = 1;
  q.repeatable = repeatable;
  q.is_main_quest = main_quest;
  return q;
}
} // namespace

// The targets are species names as MonsterRegistry registers them. The last two arguments are
// repeatable and main quest, so the boss quest is a main quest that cannot be repeated.
std::vector<QuestData> QuestData::starting_quests() {
  return {
      kill_quest("slay_slimes", "Slay Slimes", "Kill 100 slimes.", "slime", 100, 1000, true, false),
      kill_quest("slay_skeletons", "Slay Skeletons", "Kill 100 skeletons.", "skeleton", 100, 2000,
                 true, false),
      kill_quest("stop_slime_infestation", "Stop the Slime Infestation",
                 "The city of Kasdor is suffering from an increasing Slime infestation. Old Sage "
                 "believes the source is hidden beneath the city. Defeat the Slime Boss and return "
                 "for your reward.",
                 "slime_boss", 1, 10000, false, true),
  };
}

// A known id is overwritten in place and keeps its position; a new one goes to the end.
void QuestDefinitions::add(QuestData quest) {
  for (QuestData& existing : _quests) {
    if (existing.quest_id == quest.quest_id) {
      existing = std::move(quest);
      return;
    }
  }
  _quests.push_back(std::move(quest));
}

// The pointer leads into the vector, so a later add() can invalidate it by growing the storage or
// change the quest behind it. An unknown id gives nullptr.
const QuestData* QuestDefinitions::find(std::string_view quest_id) const {
  for (const QuestData& q : _quests) {
    if (q.quest_id == quest_id)
      return &q;
  }
  return nullptr;
}

} // namespace kasdor
