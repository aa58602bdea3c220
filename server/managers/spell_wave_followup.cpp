/*
 * Keeps a cast wave striking for its duration, at a fixed place and in a fixed direction. Starting
 * it puts the cast's state on the heap and has the scheduler share it, and every run works on that
 * same state. The sets of struck ids carry over from the cast and grow with each run, so nobody is
 * hit twice by one wave.
 */
#include "server/managers/spell_wave_followup.hpp"

#include <cmath>

#include "platform/clock.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_strikes.hpp"
#include "server/managers/spell_area_gather.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {

void SpellWaveFollowUp::start(World& world, Scheduler& scheduler, WaveFollowUpState state) {
  auto followup = std::make_shared<WaveFollowUpState>(std::move(state));
  // A duration of 0.5 s over 0.2 s gives 2.5, so 3 runs; 1.0 s gives 5. Taking off 1e-9 keeps a
  // rounding error just above a whole number from adding a run.
  followup->runs_left = static_cast<int>(std::ceil(
      followup->spell->wave_duration_sec / SpellManager::WAVE_FOLLOWUP_INTERVAL_SEC - 1e-9));
  // The callback owns a share of the state, which therefore lives on after start returns. World
  // and scheduler are held by reference and must outlive the runs.
  followup->handle = scheduler.schedule_repeating(
      SpellManager::WAVE_FOLLOWUP_INTERVAL_SEC,
      [&world, &scheduler, followup] { run(world, scheduler, *followup); });
}

void SpellWaveFollowUp::run(World& world, Scheduler& scheduler, WaveFollowUpState& f) {
  // Counted before any early return, so runs without a caster use up the duration too. The last
  // run cancels the schedule first and then still strikes.
  f.runs_left -= 1;
  if (f.runs_left <= 0)
    scheduler.cancel(f.handle);

  // The peer id alone is not enough: the same connection may by now be playing another character,
  // hence the entity id test.
  const auto caster = world.connections.get(f.caster_peer_id);
  if (!caster || !caster->session || !caster->session->entity ||
      caster->session->entity_id != f.caster_entity_id || caster->session->entity->is_dead()) {
    return;
  }
  auto instance = world.get_map_instance(f.floor_id);
  if (!instance)
    return;
  PlayerSession& session = *caster->session;
  PlayerEntity& entity = *session.entity;
  const SpellData& spell = *f.spell;
  // Taunt and root are left at their defaults here, unlike in the cast's own strikes.
  Strike strike;
  strike.source = StrikeSource::WAVE_FOLLOWUP;
  strike.now_ms = Clock::now_ms();
  bool marked_any = false;
  bool marked_monster = false;

  for (const auto& monster :
       SpellAreaGather::_gather_wave_monsters(*instance, f.cast_position, f.direction, spell)) {
    // insert reports false for an id already in the set. Marking comes before the damage, so a
    // strike that deals 0 still uses up the target's turn.
    if (!f.hit_monsters.insert(monster->id).second)
      continue;
    marked_any = marked_monster = true;
    // Magic and skill are those of the cast, but the player's level is the current one.
    strike.raw_damage = spell.roll_damage(f.magic_level, f.skill_level, entity.level);
    const MonsterStrikeResult struck =
        CombatStrikes::strike_monster(world, *caster, *monster, strike, scheduler);
    // No reply is waiting for a follow-up run, so the caster learns of its gains through pushes.
    if (struck.kill) {
      if (struck.kill->xp.xp_gained > 0)
        PlayerStatePushes::stats(world, *caster);
      if (!struck.kill->quest_events.empty()) {
        world.push_to(caster->peer_id, NetworkProtocol::QUEST_EVENTS_PUSH,
                      Dictionary{{"quest_events", struck.kill->quest_events}});
      }
    }
  }

  // The player-killing rules are asked again at this run's time, so a target the caster may no
  // longer strike is left out.
  for (const auto& target : SpellAreaGather::_gather_wave_players(
           world, *caster, *instance, f.cast_position, f.direction, spell, strike.now_ms)) {
    if (!f.hit_players.insert(target->session->entity_id).second)
      continue;
    marked_any = true;
    strike.raw_damage = spell.roll_damage(f.magic_level, f.skill_level, entity.level);
    CombatStrikes::strike_player(world, *caster, *target, strike, scheduler);
  }

  if (marked_any)
    CombatStrikes::spell_hits_landed(world, session, strike.now_ms, marked_monster);
}

} // namespace kasdor
