#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/insertion_map.hpp"
#include "platform/variant.hpp"
#include "shared/ai/ai_system.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/monster_data.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/entities/monster_entity.hpp"
#include "shared/systems/target_system.hpp"

namespace kasdor {

// One live monster: its species row, copied at spawn, and what is its own (where it is, its
// spawn point's radius and respawn delay, its decisions and timers). Target fields hold PEER
// ids; damage_by_player is keyed by ENTITY ids.
struct ServerMonster {
  ServerMonster(std::int64_t id, std::string species, Vector2 position);

  std::int64_t id = 0;
  std::string species;
  std::shared_ptr<MonsterEntity> entity;
  Vector2 position;
  std::string map_id{MapRegistry::DEFAULT_MAP_ID};
  // Combat numbers, loot, ranges, weights and abilities; a monster without a species record
  // has the defaults of the table.
  MonsterData data;
  Vector2 spawn_position;
  AiSystem::State ai_state = AiSystem::State::SPAWNING;
  // The species' home radius unless its spawn point names one.
  double max_wander_radius = 160.0;
  double respawn_delay_sec = -1.0;
  Vector2 wander_direction;
  std::int64_t _next_attack_ready_ms = 0;
  std::int64_t _next_wander_pick_ms = 0;
  double leash_distance = 320.0;
  int _challenge_target_peer_id = -1;
  std::int64_t _challenge_until_ms = 0;
  int current_target_peer_id = -1;
  std::int64_t _next_target_switch_ms = 0;
  std::int64_t _idle_until_ms = 0;
  std::int64_t _next_search_ms = 0;
  std::int64_t _next_awareness_check_ms = 0;
  std::vector<Vector2> _cached_path;
  std::optional<Vector2> _path_target;
  std::int64_t _next_path_recalc_ms = 0;
  std::int64_t _next_step_ready_ms = 0;
  Vector2i surround_tile;
  bool has_surround_tile = false;
  int surround_target_peer_id = -1;
  std::int64_t _blocked_since_ms = -1;
  Vector2i _stuck_excluded_tile = TargetSystem::NO_TILE;
  InsertionMap<std::int64_t, std::int64_t> damage_by_player;

  // Amounts of 0 or less are ignored.
  void record_damage(std::int64_t entity_id, std::int64_t amount);
  // The largest total; the player recorded first wins a tie; -1 when nobody hit it.
  std::int64_t get_top_damage_player_id() const;
  void apply_challenge(int peer_id, std::int64_t now_ms, double duration_sec);
  bool is_challenged(std::int64_t now_ms) const;
  // leash = wander radius times the species' leash multiplier.
  void recompute_leash();
  bool is_alive() const { return entity->hp > 0.0; }
  bool is_training_dummy() const { return data.is_training_dummy; }
};

} // namespace kasdor
