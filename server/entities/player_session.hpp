#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/insertion_map.hpp"
#include "platform/variant.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/entities/combat_timers.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/entities/supporter_status.hpp"

namespace kasdor {

// What the server knows about one character while it is in the world; nothing here is stored
// as such. Fields ending in _ms are monotonic milliseconds, those ending in _at Unix seconds.
// The fight and protection deadlines and the supporter cache are the shared rules' own.
struct PlayerSession : CombatTimers, SupporterStatus {
  static constexpr std::int64_t LONG_AGO_MS = -999999999;

  PlayerSession(int peer_id, std::string display_name);

  int peer_id = 0;
  std::int64_t entity_id = -1;
  std::string display_name;
  std::string account_username;
  bool hunt_helper_broadcast_active = false;
  std::shared_ptr<PlayerEntity> entity;
  Vector2 position;
  std::string map_id{MapRegistry::DEFAULT_MAP_ID};
  std::int64_t next_attack_ready_ms = 0;
  std::int64_t next_spell_ready_ms = 0;
  std::int64_t next_potion_ready_ms = 0;
  std::int64_t next_hunt_helper_loot_check_ms = 0;
  std::int64_t next_chat_ready_ms = 0;
  std::int64_t last_snapshot_request_ms = LONG_AGO_MS;
  // The server-side walk: remaining points (next first) and the destination.
  std::vector<Vector2> _cached_path;
  std::optional<Vector2> _path_target;
  std::int64_t _next_path_recalc_ms = 0;
  int _blocked_step_streak = 0;
  std::int64_t _next_step_ready_ms = 0;
  // Entities whose spawn this client was sent and whose despawn it was not.
  InsertionSet<std::int64_t> visible_entity_ids;
  std::int64_t _next_interest_sweep_ms = 0;
  Dictionary regen_accum{{"hp", 0.0}, {"mana", 0.0}};
  std::int64_t last_combat_activity_ms = LONG_AGO_MS;
  std::int64_t last_valid_hit_dealt_ms = LONG_AGO_MS;
  bool is_in_pz = false;
  int pending_logout_id = -1;
  // The player was told it may leave: the disconnect that follows is a logout, not a drop.
  bool logout_granted = false;
  // Aggressor entity id -> deadline ms of the right to strike back.
  InsertionMap<std::int64_t, std::int64_t> self_defense_entries;
  bool last_death_was_pvp = false;
  bool is_ghost = false;
  std::int64_t last_stamina_pushed_minutes = -1;
  bool last_stamina_pushed_bonus_active = false;
  double training_tick_accum = 0.0;
  double training_save_accum = 0.0;
  Array depot_items;
  std::int64_t depot_next_uid = 1;
  // Set by DepotManager when it leaves depot_items in the depot's order, so that the next
  // request need not check the whole list again; it counts only while the list is still the
  // one it left (same buffer and size). Whoever replaces depot_items otherwise clears it.
  bool depot_order_known = false;
  const Variant* depot_order_buffer = nullptr;
  std::size_t depot_order_size = 0;
  std::vector<std::string> friends;
};

} // namespace kasdor
