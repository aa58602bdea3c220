#pragma once

#include <cstdint>

#include "platform/variant.hpp"
#include "shared/config/tile_grid_config.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;

// "cast_spell_request": the checks in their fixed order and the aim, mana and both cooldowns,
// then the heal or the offensive shape (ring, wave, splash, one target), its strikes and kills,
// a directional wave's follow-up and magic training. The shapes are SpellAreaGather's, the
// follow-up runs SpellWaveFollowUp's, each strike CombatManager's. Holds no state of its own.
class SpellManager {
public:
  static constexpr std::int64_t GLOBAL_COOLDOWN_MS = 1000;
  static constexpr double WAVE_FOLLOWUP_INTERVAL_SEC = 0.2;
  // Aim points beyond this distance from the origin on either axis are refused before any
  // tile is worked out from them.
  static constexpr double MAX_AIM_COORDINATE = TileGridConfig::MAX_WORLD_COORDINATE;

  static Dictionary handle_cast_spell(World& world, ClientConnection& connection,
                                      const Dictionary& payload, Scheduler& scheduler);

  // Never a login-protected player; always with the caster's player-killing mode on;
  // otherwise only with a valid self-defence entry against that player.
  static bool _can_pvp_hit(const ClientConnection& connection,
                           const ClientConnection& target_connection, std::int64_t now_ms);
  static Vector2 _resolve_wave_direction(Vector2 raw);
};

} // namespace kasdor
