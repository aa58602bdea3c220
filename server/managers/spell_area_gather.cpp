/*
 * Collects whom an area spell strikes, separately for monsters and for players. Two shared walks
 * do the filtering, and each public gatherer hands them a point test for its shape: the ring, the
 * wave's circles or a splash radius. The walks change nothing in the world and return shared
 * pointers, so a caller can strike down its list while kills alter the floor. Player lists also go
 * through SpellManager::_can_pvp_hit, so whoever the caster may not strike never reaches the
 * damage code.
 */
#include "server/managers/spell_area_gather.hpp"

#include <algorithm>
#include <cstdlib>

#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/spell_wave_geometry.hpp"

namespace kasdor {

namespace {

// Compares tiles and not world distances, so where the two stand inside their tiles makes no
// difference.
bool is_tile_neighbour(Vector2 a, Vector2 b) {
  const Vector2i ta = MovementSystem::world_to_tile(a);
  const Vector2i tb = MovementSystem::world_to_tile(b);
  // Widened to 64 bits before the subtraction, so that tiles very far apart cannot overflow the
  // difference.
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(ta.x) - tb.x);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(ta.y) - tb.y);
  // Tiles (5,5) and (6,4) give dx 1 and dy 1, a hit; (5,5) and (7,5) give 2, a miss; the same tile
  // gives 0 and is left out too.
  return std::max(dx, dy) == 1;
}

// The shape test runs last, after the checks every shape shares, and sees only the monster's
// position.
template <typename Test>
SpellAreaGather::Monsters gather_monsters(const MapInstance& instance, Test inside) {
  SpellAreaGather::Monsters out;
  for (const auto& [id, monster] : instance.monsters) {
    if (!monster || !monster->is_alive())
      continue;
    if (SpellAreaGather::on_protection_tile(instance, monster->position))
      continue;
    if (inside(monster->position))
      out.push_back(monster);
  }
  return out;
}

// The caster is told apart by peer id, so its own connection is skipped whatever the shape covers.
template <typename Test>
SpellAreaGather::Players gather_players(World& world, const ClientConnection& caster,
                                        const MapInstance& instance, std::int64_t now_ms,
                                        Test inside) {
  SpellAreaGather::Players out;
  for (const auto& [peer, target] : world.connections) {
    // The session and entity must be there before the tests below, which read through both without
    // asking again.
    if (!target || peer == caster.peer_id || !target->session || !target->session->entity) {
      continue;
    }
    const PlayerSession& s = *target->session;
    if (s.is_ghost || s.map_id != instance.floor_id || s.entity->is_dead())
      continue;
    if (SpellAreaGather::on_protection_tile(instance, s.position))
      continue;
    // Login protection and self-defence entries depend on time, so now_ms has to be the moment of
    // this strike and not of an earlier one.
    if (!SpellManager::_can_pvp_hit(caster, *target, now_ms))
      continue;
    if (inside(s.position))
      out.push_back(target);
  }
  return out;
}

// Most of a floor lies beyond the wave: one distance test spares the circle tests.
auto inside_wave(const SpellData& spell, Vector2 caster_position, Vector2 direction) {
  // The reach is worked out once for the whole walk. The spell is held by reference, so the test
  // must not outlive the caller's SpellData.
  return [&spell, caster_position, direction, reach = SpellWaveGeometry::reach(spell)](Vector2 p) {
    return MovementSystem::distance(p, caster_position) <= reach &&
           SpellWaveGeometry::covers(spell, caster_position, direction, p);
  };
}

} // namespace

SpellAreaGather::Monsters SpellAreaGather::_gather_adjacent_monsters(const MapInstance& instance,
                                                                     Vector2 caster_position) {
  return gather_monsters(instance,
                         [&](Vector2 p) { return is_tile_neighbour(p, caster_position); });
}

SpellAreaGather::Players
SpellAreaGather::_gather_adjacent_players(World& world, const ClientConnection& connection,
                                          const MapInstance& instance, std::int64_t now_ms) {
  // The caster's session is read without a null test: callers must have checked it.
  const Vector2 caster = connection.session->position;
  return gather_players(world, connection, instance, now_ms,
                        [&](Vector2 p) { return is_tile_neighbour(p, caster); });
}

SpellAreaGather::Monsters SpellAreaGather::_gather_wave_monsters(const MapInstance& instance,
                                                                 Vector2 caster_position,
                                                                 Vector2 direction,
                                                                 const SpellData& spell) {
  return gather_monsters(instance, inside_wave(spell, caster_position, direction));
}

SpellAreaGather::Players SpellAreaGather::_gather_wave_players(
    World& world, const ClientConnection& connection, const MapInstance& instance,
    Vector2 caster_position, Vector2 direction, const SpellData& spell, std::int64_t now_ms) {
  return gather_players(world, connection, instance, now_ms,
                        inside_wave(spell, caster_position, direction));
}

SpellAreaGather::Monsters
SpellAreaGather::_gather_monsters_near_position(const MapInstance& instance, Vector2 center,
                                                double radius) {
  return gather_monsters(instance,
                         [&](Vector2 p) { return MovementSystem::distance(p, center) <= radius; });
}

SpellAreaGather::Players
SpellAreaGather::_gather_players_near_position(World& world, const ClientConnection& connection,
                                               const MapInstance& instance, Vector2 center,
                                               double radius, std::int64_t now_ms) {
  return gather_players(world, connection, instance, now_ms,
                        [&](Vector2 p) { return MovementSystem::distance(p, center) <= radius; });
}

// Protection belongs to whole tiles, so the world position is turned into its tile first.
bool SpellAreaGather::on_protection_tile(const MapInstance& instance, Vector2 position) {
  return instance.is_protection_zone(MovementSystem::world_to_tile(position));
}

} // namespace kasdor
