#pragma once

#include <cstdint>

namespace kasdor {

struct PlayerEntity;
struct CombatTimers;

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

  static constexpr std::int64_t PZ_BLOCK_PVE_DURATION_MS = 30000;
  static constexpr std::int64_t PZ_BLOCK_PVP_DURATION_MS = 60000;
  static constexpr std::int64_t PK_WHITE_DURATION_MS = 15 * 60000;
  static constexpr std::int64_t RED_SKULL_KILL_THRESHOLD = 10;
  static constexpr std::int64_t BLACK_SKULL_KILL_THRESHOLD = RED_SKULL_KILL_THRESHOLD + 1;
  static constexpr double PVP_KILL_WINDOW_SECONDS = 86400.0;
  static constexpr double RED_SKULL_EXPIRY_SECONDS = 86400.0;
  static constexpr double BLACK_SKULL_EXPIRY_SECONDS = 2 * 86400.0;
  static constexpr std::int64_t LOGIN_PROTECT_DURATION_MS = 15000;

  // Triggers restart their own timer and only ever raise the shown state; true when the
  // shown state changed.
  static bool trigger_pz_block_pve(CombatTimers& timers, PlayerEntity& entity, std::int64_t now_ms);
  static bool trigger_pz_block_pvp(CombatTimers& timers, PlayerEntity& entity, std::int64_t now_ms);
  static bool trigger_pk_white(CombatTimers& timers, PlayerEntity& entity, std::int64_t now_ms);
  // Counts one kill in the fixed 24-hour window; true when the state became red or black.
  static bool register_pvp_kill(PlayerEntity& entity, double now_unix);
  // The skull a kill count earns: PK_BLACK from BLACK_SKULL_KILL_THRESHOLD kills, PK_RED from
  // RED_SKULL_KILL_THRESHOLD, NORMAL below. The count is stored, the shown state is not: a
  // character entering the world shows what its count earns.
  static PlayerCombatState skull_for_kill_count(std::int64_t kill_count);
  static bool is_login_protected(const CombatTimers& timers, std::int64_t now_ms);
  // True when a running protection was ended.
  static bool cancel_login_protect(CombatTimers& timers, std::int64_t now_ms);

  // The protection-zone flag follows the tile the player stands on; true when it changed (the
  // floor is told of every change).
  static bool update_pz_state(bool& is_in_pz, bool on_protection_tile);

  // The PvP deadline is the only gate of a logout.
  static bool can_logout(const PlayerEntity& entity, const CombatTimers& timers,
                         std::int64_t now_ms);

  // The timers below report true when their state ended now (deadlines are reached when now
  // equals them).
  static bool tick_pz_block(CombatTimers& timers, PlayerEntity& entity, std::int64_t now_ms);
  static bool tick_pz_block_pvp(CombatTimers& timers, PlayerEntity& entity, std::int64_t now_ms);
  static bool tick_pk_white(CombatTimers& timers, PlayerEntity& entity, std::int64_t now_ms);
  // A red or black skull past its lifetime clears the whole kill record.
  static bool tick_skull_expiry(PlayerEntity& entity, double now_unix);
  // True exactly once, when a started protection has run out.
  static bool tick_login_protect(CombatTimers& timers, std::int64_t now_ms);
  // Whole seconds left of the shown skull, never below 0; 0 without a skull.
  static std::int64_t skull_seconds(const PlayerEntity& entity, const CombatTimers& timers,
                                    std::int64_t now_ms, double now_unix);

  // Login protection for 15 s from now_ms.
  static void trigger_login_protect(CombatTimers& timers, std::int64_t now_ms);
  // Clears the kill record; a white, red or black skull turns NORMAL (true), other states stay.
  static bool reset_pvp_kill_record(PlayerEntity& entity);
};

} // namespace kasdor
