#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct SpellData;

// A directional wave as it was cast, and whom it has struck so far. Ids only: the caster and
// the struck may be gone by the time a run comes.
struct WaveFollowUpState {
  int caster_peer_id = 0;
  std::int64_t caster_entity_id = -1;
  std::string floor_id;
  std::shared_ptr<const SpellData> spell;
  Vector2 direction;
  Vector2 cast_position;
  std::int64_t magic_level = 0;
  std::int64_t skill_level = 0;
  std::unordered_set<std::int64_t> hit_monsters; // entity ids
  std::unordered_set<std::int64_t> hit_players;  // entity ids
  int runs_left = 0;
  int handle = 0;
};

// The follow-up runs of a directional wave with a duration: every
// SpellManager::WAVE_FOLLOWUP_INTERVAL_SEC of simulation time the wave, where and as it was
// cast, strikes whoever stands in it for the first time. The runs go on while the caster is away
// or dead, striking nothing then, and end by themselves.
class SpellWaveFollowUp {
public:
  // Schedules the runs for the spell's wave duration (rounded up to whole runs).
  static void start(World& world, Scheduler& scheduler, WaveFollowUpState state);
  // One run. A kill's loot lies in its ground bag only; its experience and quest events are
  // pushed to the caster.
  static void run(World& world, Scheduler& scheduler, WaveFollowUpState& state);
};

} // namespace kasdor
