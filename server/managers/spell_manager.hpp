#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/variant.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/tile_types.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;
struct ServerMonster;
struct SpellData;

// "cast_spell_request": the checks in their fixed order, mana and both cooldowns, then the
// heal or the offensive shape (ring, wave, splash, one target), the strikes, kills, taunt,
// pull and root, a directional wave's follow-up hits and magic training. Holds no state of
// its own beyond the scheduled follow-ups.
class SpellManager {
public:
  static constexpr std::int64_t GLOBAL_COOLDOWN_MS = 1000;
  static constexpr double WAVE_FOLLOWUP_INTERVAL_SEC = 0.2;
  // Aim points beyond this distance from the origin on either axis are refused before any
  // tile is worked out from them.
  static constexpr double MAX_AIM_COORDINATE = MovementSystem::MAX_WORLD_COORDINATE;

  static Dictionary handle_cast_spell(World& world, ClientConnection& connection,
                                      const Dictionary& payload, Scheduler& scheduler);

  using Monsters = std::vector<std::shared_ptr<ServerMonster>>;
  using Players = std::vector<std::shared_ptr<ClientConnection>>;

  // Shape tests over a floor's candidates: alive and off protection tiles; players only when
  // connected, not the caster, on the caster's floor and strikable (_can_pvp_hit).
  static Monsters _gather_adjacent_monsters(const MapInstance& instance, Vector2 caster_position);
  static Players _gather_adjacent_players(World& world, const ClientConnection& connection,
                                          const MapInstance& instance, std::int64_t now_ms);
  static Monsters _gather_wave_monsters(const MapInstance& instance, Vector2 caster_position,
                                        Vector2 direction, const SpellData& spell);
  static Players _gather_wave_players(World& world, const ClientConnection& connection,
                                      const MapInstance& instance, Vector2 caster_position,
                                      Vector2 direction, const SpellData& spell,
                                      std::int64_t now_ms);
  static Monsters _gather_monsters_near_position(const MapInstance& instance, Vector2 center,
                                                 double radius);
  static Players _gather_players_near_position(World& world, const ClientConnection& connection,
                                               const MapInstance& instance, Vector2 center,
                                               double radius, std::int64_t now_ms);
  // Never a login-protected player; always with the caster's player-killing mode on;
  // otherwise only with a valid self-defence entry against that player.
  static bool _can_pvp_hit(const ClientConnection& connection,
                           const ClientConnection& target_connection, std::int64_t now_ms);
  static Vector2 _resolve_wave_direction(Vector2 raw);
};

} // namespace kasdor
