/*
 * Maintains a caller-owned dictionary of tracked quests and prints it. Events and offers go
 * through the same record builder, so text() needn't know which one an entry came from. Entries
 * that aren't dictionaries or have no quest id are skipped.
 */
#include "client/ui/npc/quest_tracker.hpp"

#include "platform/readers.hpp"
#include "shared/systems/quest_system.hpp"

namespace kasdor {

using namespace readers;

namespace {

// Keeps just the fields that the tracker's text is made from.
Dictionary tracked_record(const Dictionary& source) {
  return Dictionary{{"quest_name", read_string(source, "quest_name")},
                    {"progress", read_array(source, "progress")},
                    {"objectives", read_array(source, "objectives")}};
}

} // namespace

void QuestTracker::apply_events(Dictionary& tracked, const Array& events) {
  for (const Variant& v : events) {
    if (!v.is_dictionary())
      continue;
    const Dictionary& event = v.as_dictionary();
    std::string id = read_string(event, "quest_id");
    if (id.empty())
      continue;
    tracked.set(id, tracked_record(event));
  }
}

void QuestTracker::follow_offers(Dictionary& tracked, const Array& offers) {
  for (const Variant& v : offers) {
    if (!v.is_dictionary())
      continue;
    const Dictionary& offer = v.as_dictionary();
    std::string id = read_string(offer, "quest_id");
    if (id.empty())
      continue;
    // An offer without a state counts as not started, so its quest leaves the tracker.
    std::int64_t state = read_int(offer, "state", QuestSystem::NOT_STARTED);
    if (state == QuestSystem::STARTED || state == QuestSystem::COMPLETED)
      tracked.set(id, tracked_record(offer));
    else
      tracked.erase(id);
  }
}

std::int64_t QuestTracker::first_progress(const Dictionary& record) {
  const Array& progress = read_array(record, "progress");
  return progress.empty() ? 0 : progress.front().to_int(0);
}

std::int64_t QuestTracker::first_required(const Dictionary& record) {
  const Array& objectives = read_array(record, "objectives");
  if (objectives.empty() || !objectives.front().is_dictionary())
    return 0;
  return read_int(objectives.front().as_dictionary(), "required_count");
}

// Only the first objective is shown: "Rats" with progress [3, 1] and a first required_count of 10
// prints "Rats 3/10".
std::string QuestTracker::text(const Dictionary& tracked) {
  std::string out;
  for (std::size_t i = 0; i < tracked.size(); ++i) {
    const Variant& v = tracked.value_at(i);
    static const Dictionary EMPTY;
    // A value that isn't a dictionary is read as an empty record, so it still takes a line.
    const Dictionary& record = v.is_dictionary() ? v.as_dictionary() : EMPTY;
    if (!out.empty())
      out += '\n';
    out += read_string(record, "quest_name") + " " + std::to_string(first_progress(record)) + "/" +
           std::to_string(first_required(record));
  }
  return out;
}

} // namespace kasdor
