#pragma once

#include <string>

#include "platform/variant.hpp"

namespace kasdor {

// The quests the HUD tracks: quest id to {quest_name, progress, objectives}, in the order they
// were first tracked (a Dictionary keeps insertion order, and replacing an entry keeps its place).
// The player scene owns the dictionary; these rules fill it and turn it into the tracker's text.
class QuestTracker {
public:
  // Each QuestEvent replaces its quest's entry; completed quests stay tracked. An empty list
  // changes nothing. Events without a quest id are skipped.
  static void apply_events(Dictionary& tracked, const Array& events);
  // Brings the tracker in line with a quest giver's offers: offers in STARTED or COMPLETED are
  // tracked with their name, progress and objectives, every other offer's quest is dropped.
  static void follow_offers(Dictionary& tracked, const Array& offers);
  // One line per tracked quest, "%s %d/%d"; empty when nothing is tracked.
  static std::string text(const Dictionary& tracked);

  // The progress of a quest's first objective (0 when the list is empty) and that objective's
  // required count (0 when there are no objectives), from a record with `progress` and
  // `objectives`.
  static std::int64_t first_progress(const Dictionary& record);
  static std::int64_t first_required(const Dictionary& record);
};

} // namespace kasdor
