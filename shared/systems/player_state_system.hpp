#pragma once

#include <cstdint>

namespace kasdor {

struct PlayerEntity;
struct PlayerSession;

// Fight blocks, skulls and login protection of a player.
class PlayerStateSystem {
 public:
  enum PlayerCombatState : std::int64_t {
    NORMAL = 0,
    PZ_BLOCK_PVE = 1,
    PZ_BLOCK_PVP = 2,
    PK_WHITE = 3,
    PK_RED = 4,
    PK_BLACK = 5,
    DEAD = 6,
  };

  // The PvP deadline is the only gate of a logout.
  static bool can_logout(const PlayerEntity& entity, const PlayerSession& session,
                         std::int64_t now_ms);

  // The timers below report true when their state ended now. Until the fight-state rules are
  // built they never end anything.
  static bool tick_pz_block(PlayerSession& session, PlayerEntity& entity, std::int64_t now_ms);
  static bool tick_pz_block_pvp(PlayerSession& session, PlayerEntity& entity,
                                std::int64_t now_ms);
  static bool tick_pk_white(PlayerSession& session, PlayerEntity& entity, std::int64_t now_ms);
  static bool tick_skull_expiry(PlayerEntity& entity, double now_unix);
  static bool tick_login_protect(PlayerSession& session, std::int64_t now_ms);
  static std::int64_t skull_seconds(const PlayerEntity& entity, const PlayerSession& session,
                                    std::int64_t now_ms, double now_unix);

  // Login protection for 15 s from now_ms.
  static void trigger_login_protect(PlayerSession& session, std::int64_t now_ms);
  // Clears the kill record; a white, red or black skull turns NORMAL (true), other states stay.
  static bool reset_pvp_kill_record(PlayerEntity& entity);
};

}  // namespace kasdor
