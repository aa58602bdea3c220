#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct MapInstance;
struct ServerMonster;
struct SpellData;

// Who an area spell strikes: the ring around the caster, the circles of a wave, a splash around
// an aim point. Every shape skips the dead and whoever stands on a protection tile. Monsters
// come in the order of the floor's list; players are the connected ones other than the caster
// on that floor (never a ghost), and only those the caster may strike (_can_pvp_hit).
class SpellAreaGather {
public:
  using Monsters = std::vector<std::shared_ptr<ServerMonster>>;
  using Players = std::vector<std::shared_ptr<ClientConnection>>;

  // Ring: the tile at Chebyshev distance exactly 1 from the caster's (not the caster's own).
  static Monsters _gather_adjacent_monsters(const MapInstance& instance, Vector2 caster_position);
  static Players _gather_adjacent_players(World& world, const ClientConnection& connection,
                                          const MapInstance& instance, std::int64_t now_ms);
  // Wave: inside some circle of the spell laid at the caster facing `direction`.
  static Monsters _gather_wave_monsters(const MapInstance& instance, Vector2 caster_position,
                                        Vector2 direction, const SpellData& spell);
  static Players _gather_wave_players(World& world, const ClientConnection& connection,
                                      const MapInstance& instance, Vector2 caster_position,
                                      Vector2 direction, const SpellData& spell,
                                      std::int64_t now_ms);
  // Splash: at most `radius` from the centre.
  static Monsters _gather_monsters_near_position(const MapInstance& instance, Vector2 center,
                                                 double radius);
  static Players _gather_players_near_position(World& world, const ClientConnection& connection,
                                               const MapInstance& instance, Vector2 center,
                                               double radius, std::int64_t now_ms);

  // The test the shapes share with a cast's aim: whether a position stands on a protection tile
  // of the floor.
  static bool on_protection_tile(const MapInstance& instance, Vector2 position);
};

} // namespace kasdor
