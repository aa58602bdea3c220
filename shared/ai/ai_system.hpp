#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/entities/monster_entity.hpp"

namespace kasdor {

// The rules by which a monster decides what to do. Every operation is a pure function of its
// arguments (and the time it is given); the monster's state lives in its server record.
class AiSystem {
public:
  enum class State {
    SPAWNING,
    IDLE,
    WANDER,
    SEARCH_TARGET,
    CHASE,
    ATTACK,
    FLEE,
    RETURN_HOME,
    DEAD,
    RESPAWNING,
  };
  enum class TargetStrategy { NEAREST, HEALTH, DAMAGE, RANDOM };

  static constexpr double INF = std::numeric_limits<double>::infinity();
  static constexpr double HOME_ARRIVAL_DISTANCE = 8.0;
  static constexpr double LEASH_RESUME_FACTOR = 0.8;
  static constexpr double FLEE_STEP_DISTANCE = 64.0;

  // One player a monster may pick.
  struct TargetCandidate {
    std::int64_t peer_id = -1;
    Vector2 position;
    double hp = 0.0;
    std::int64_t damage_dealt = 0; // damage this player did to the monster; 0 if none
  };

  // What decide_state looks at, with the defaults of its optional inputs.
  struct DecisionInputs {
    State current_state = State::SPAWNING;
    double hp = 0.0;
    double max_hp = 0.0;
    double distance_to_target = INF; // INF: no target it can see
    double distance_to_spawn = 0.0;
    double sight_range = 0.0;
    double attack_range = 0.0;
    double max_wander_radius = 0.0;
    double flee_hp_percent = 0.0;
    bool has_line_of_sight = true;
    double leash_distance = INF;
    bool target_reachable = true;
    bool can_flee = true;
    bool target_tile_adjacent = true;
    double chase_range = INF;
    bool requires_tile_adjacency = true;
    bool challenge_active = false; // a taunt holds the monster
  };

  static std::string_view state_name(State state);

  static State decide_state(const DecisionInputs& in);
  static State decide_state(State current_state, const MonsterEntity& entity,
                            double distance_to_target, double distance_to_spawn, double sight_range,
                            double attack_range, double max_wander_radius, double flee_hp_percent,
                            bool has_line_of_sight = true, double leash_distance = INF,
                            bool target_reachable = true, bool can_flee = true,
                            bool target_tile_adjacent = true, double chase_range = INF,
                            bool requires_tile_adjacency = true, bool challenge_active = false);

  // Where to walk in a state: the target (CHASE), 64 units straight away from it (FLEE), the
  // spawn (RETURN_HOME), else where the monster stands.
  static Vector2 decide_move_target(State state, Vector2 position, Vector2 target_position,
                                    Vector2 spawn_position);
  // One of the four directions, in a random order, whose next tile stays within the wander
  // radius of the spawn; the zero vector when none does.
  static Vector2 pick_wander_direction(Vector2 position, Vector2 spawn_position,
                                       double max_wander_radius, double tile_size);
  static bool needs_new_surround_tile(bool has_chosen_tile, std::int64_t chosen_target_id,
                                      std::int64_t current_target_id, bool chosen_tile_still_free,
                                      bool chosen_tile_still_near_target = true);
  // The eight neighbours, not the tile itself nor anything two steps away.
  static bool is_tile_adjacent(Vector2i tile_a, Vector2i tile_b);

  // Each is ready when now is at or past its deadline.
  static bool can_attack_now(std::int64_t now_ms, std::int64_t next_attack_ready_ms);
  static bool can_pick_new_wander_direction(std::int64_t now_ms, std::int64_t next_pick_ms);
  static bool can_leave_idle(std::int64_t now_ms, std::int64_t idle_until_ms);

  // A roll of 1..100 against the running sums of the three weights; what they leave is RANDOM.
  static TargetStrategy roll_target_strategy(std::int64_t roll_percent, std::int64_t weight_nearest,
                                             std::int64_t weight_health,
                                             std::int64_t weight_damage);
  static std::optional<TargetCandidate>
  select_target(const std::vector<TargetCandidate>& candidates, Vector2 monster_position,
                Vector2 spawn_position, TargetStrategy strategy = TargetStrategy::NEAREST,
                std::int64_t random_index_roll = 0);
  // Re-picking the present target is always allowed; another only after the deadline.
  static bool can_switch_target(std::int64_t current_target_peer_id, std::int64_t candidate_peer_id,
                                std::int64_t now_ms, std::int64_t next_switch_allowed_ms);
  static bool should_change_target(std::int64_t roll_percent,
                                   std::int64_t change_target_chance_percent);
};

} // namespace kasdor
