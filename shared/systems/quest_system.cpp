/*
 * Moves a character's quest records from not started through started and completed to collected.
 * Game events and position checks share one loop that visits started quests, lets a callback raise
 * the objective counts, then stores the new record and builds an event for each quest advanced.
 * Completion is decided in that loop's final step, and collecting a reward is a separate call that
 * requires it. Stored records are read defensively, so damaged data falls back to defaults.
 */
#include "shared/systems/quest_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/readers.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/inventory_system.hpp"

namespace kasdor {

namespace {

Dictionary result(bool success, std::string_view reason) {
  return Dictionary{{"success", success}, {"reason", std::string(reason)}};
}

// Points into the player's quest map, so take what is needed from it before writing that map. A
// value that is not a dictionary counts as no record.
const Dictionary* record_of(const PlayerEntity& player, std::string_view quest_id) {
  const Variant* v = player.quests.find(quest_id);
  return v && v->is_dictionary() ? &v->as_dictionary() : nullptr;
}

Array zeros(std::size_t n) { return Array(n, Variant(0)); }

std::int64_t required_of(const Variant& objective) {
  // An objective without a count needs one step. The objective itself must be a dictionary.
  return readers::read_int(objective.as_dictionary(), "required_count", 1);
}

// The stored counts, one per objective; a damaged or short list reads as zeros where it lacks,
// and a stored count outside 0..required is held to that range.
std::vector<std::int64_t> counts_of(const Dictionary& record, const Array& objectives) {
  std::vector<std::int64_t> counts(objectives.size(), 0);
  const Array& stored = readers::read_array(record, "progress");
  for (std::size_t i = 0; i < counts.size() && i < stored.size(); ++i) {
    // With 3 required, a stored 7 reads as 3 and a stored -2 as 0. The inner max keeps the upper
    // bound from falling below the lower one, which clamp does not allow.
    counts[i] = std::clamp<std::int64_t>(stored[i].to_int(0), 0,
                                         std::max<std::int64_t>(required_of(objectives[i]), 0));
  }
  return counts;
}

Array to_array(const std::vector<std::int64_t>& counts) {
  Array a;
  for (std::int64_t c : counts)
    a.push_back(c);
  return a;
}

bool all_done(const QuestData& quest, const std::vector<std::int64_t>& counts) {
  // True for an empty list, but a quest without objectives never gets here, because nothing can
  // advance it.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] < required_of(quest.objectives[i]))
      return false;
  }
  return true;
}

// Shared tail of report_event and check_reach: store the counts, complete, describe.
Dictionary finish_advance(PlayerEntity& player, const QuestData& quest,
                          const std::vector<std::int64_t>& counts) {
  bool completed = all_done(quest, counts);
  Array progress = to_array(counts);
  // Replaces the whole record, so a key other than these two would be dropped with each advance.
  player.quests.set(quest.quest_id,
                    Dictionary{{"state", completed ? QuestSystem::COMPLETED : QuestSystem::STARTED},
                               {"progress", progress}});
  return QuestSystem::make_event(quest, progress, completed);
}

} // namespace

std::int64_t QuestSystem::get_quest_state(const PlayerEntity& player, std::string_view quest_id) {
  const Dictionary* r = record_of(player, quest_id);
  if (!r)
    return NOT_STARTED;
  std::int64_t s = readers::read_int(*r, "state", NOT_STARTED);
  // An unknown state number reads as NOT_STARTED, which lets start_quest overwrite the damaged
  // record.
  return s >= NOT_STARTED && s <= REWARD_COLLECTED ? s : NOT_STARTED;
}

Array QuestSystem::get_objective_progress(const PlayerEntity& player, std::string_view quest_id) {
  const Dictionary* r = record_of(player, quest_id);
  // Returns the list as stored, without the padding and clamping that counts_of applies.
  return r ? readers::read_array(*r, "progress") : Array{};
}

Dictionary QuestSystem::make_event(const QuestData& quest, const Array& progress, bool completed) {
  return Dictionary{{"quest_id", quest.quest_id},
                    {"completed", completed},
                    {"quest_name", quest.quest_name},
                    {"objectives", quest.objectives},
                    {"progress", progress}};
}

Dictionary QuestSystem::start_quest(PlayerEntity& player, const QuestData& quest) {
  // A repeatable quest passes this test again after its reward, since collect_reward sets it back
  // to NOT_STARTED.
  if (get_quest_state(player, quest.quest_id) != NOT_STARTED) {
    return result(false, "already_started_or_further");
  }
  player.quests.set(quest.quest_id,
                    Dictionary{{"state", STARTED}, {"progress", zeros(quest.objectives.size())}});
  return result(true, "");
}

namespace {
// Runs `advance` over every objective of each started, defined quest (in the order the
// character's records were made); a quest whose objectives it advanced is completed when
// full and reported.
template <typename Advance>
Array advance_started_quests(PlayerEntity& player, const QuestDefinitions& quests,
                             Advance advance) {
  Array events;
  // Copy the ids first: finishing an advance rewrites the records.
  std::vector<std::string> ids = player.quests.keys();
  for (const std::string& id : ids) {
    const QuestData* quest = quests.find(id);
    if (!quest || QuestSystem::get_quest_state(player, id) != QuestSystem::STARTED)
      continue;
    // The STARTED state above proves that the record exists, so the pointer can be dereferenced.
    // The counts are a separate copy that the callback changes by reference.
    std::vector<std::int64_t> counts = counts_of(*record_of(player, id), quest->objectives);
    bool advanced = false;
    for (std::size_t i = 0; i < quest->objectives.size(); ++i) {
      // The |= operator does not short-circuit, so one event can advance several objectives of the
      // same quest.
      advanced |= advance(quest->objectives[i].as_dictionary(), required_of(quest->objectives[i]),
                          counts[i]);
    }
    // Stored once after all objectives, so a quest yields at most one event per call, with its
    // final counts.
    if (advanced)
      events.push_back(finish_advance(player, *quest, counts));
  }
  return events;
}
} // namespace

Array QuestSystem::report_event(PlayerEntity& player, const QuestDefinitions& quests,
                                std::int64_t objective_type, std::string_view target,
                                std::int64_t amount) {
  // Types whose target is not a string, such as a position, cannot match the comparison below.
  if (!QuestData::is_string_target_type(objective_type))
    return {};
  return advance_started_quests(
      player, quests, [&](const Dictionary& o, std::int64_t required, std::int64_t& count) {
        if (readers::read_int(o, "type", -1) != objective_type)
          return false;
        const Variant& t = o.get("target");
        if (!t.is_string() || t.as_string() != target)
          return false;
        // A match advances the quest even when its count was already full. The count lies in
        // 0..required here, so the sum cannot overflow.
        count = amount >= required - count ? required : count + std::max<std::int64_t>(amount, 0);
        return true;
      });
}

Array QuestSystem::check_reach(PlayerEntity& player, const QuestDefinitions& quests,
                               Vector2 position) {
  return advance_started_quests(
      player, quests, [&](const Dictionary& o, std::int64_t required, std::int64_t& count) {
        if (readers::read_int(o, "type", -1) != QuestData::REACH)
          return false;
        // Unlike report_event, a full objective is skipped, so standing on the spot does not
        // report the quest again on each check.
        if (count >= required || !o.get("target").is_vector2())
          return false;
        const Vector2 point = o.get("target").as_vector2();
        const double radius = readers::read_real(o, "radius", QuestData::DEFAULT_REACH_RADIUS);
        const double dx = static_cast<double>(position.x) - point.x;
        const double dy = static_cast<double>(position.y) - point.y;
        // A point exactly on the radius counts as reached.
        if (std::sqrt(dx * dx + dy * dy) > radius)
          return false;
        // Arriving once fills the objective, whatever its required count.
        count = required;
        return true;
      });
}

Dictionary QuestSystem::collect_reward(PlayerEntity& player, const QuestData& quest) {
  if (get_quest_state(player, quest.quest_id) != COMPLETED)
    return result(false, "not_ready");
  // Checked for the whole list before anything is granted, because the steps below have no
  // rollback: a refusal later would leave experience or gold already paid.
  if (!InventorySystem::can_add_all(player.items, player.capacity, quest.reward_items)) {
    return result(false, "inventory_full");
  }
  ExperienceSystem::grant_xp(player, quest.reward_xp);
  if (quest.reward_gold > 0)
    player.gold += quest.reward_gold;
  for (const Variant& item : quest.reward_items) {
    InventorySystem::add_item(player.items, player.capacity, item.as_dictionary());
  }
  player.quest_points += quest.reward_quest_points;
  // Both branches leave COMPLETED, so a second call returns "not_ready" and cannot pay twice. A
  // repeatable quest gets zeroed progress and can be started again.
  if (quest.repeatable) {
    player.quests.set(quest.quest_id, Dictionary{{"state", NOT_STARTED},
                                                 {"progress", zeros(quest.objectives.size())}});
  } else {
    // Works on a copy, because record_of gives read-only access to the map being written. The
    // final progress stays in the record.
    Dictionary record = *record_of(player, quest.quest_id);
    record.set("state", REWARD_COLLECTED);
    player.quests.set(quest.quest_id, record);
  }
  Dictionary r = result(true, "");
  // Read after the grants, so the caller receives the new totals and not the amounts added.
  r.set("quest_points", player.quest_points);
  r.set("gold", player.gold);
  return r;
}

} // namespace kasdor
