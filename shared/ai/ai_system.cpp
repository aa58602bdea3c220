/*
 * Decides a monster's next state, destination, wander step and target from values the caller
 * passes in, and keeps nothing between calls. decide_state picks a state from distances, hit
 * points and flags, and decide_move_target turns a state into a point to walk to. Target choice
 * takes two steps: roll_target_strategy maps a roll to a strategy, which select_target applies to
 * a candidate list. The timing checks only compare a time with a deadline, so the caller must
 * store and advance the deadlines. Only pick_wander_direction draws random numbers itself; the
 * other rolls arrive as arguments.
 */
#include "shared/ai/ai_system.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/rng.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/target_system.hpp"

namespace kasdor {

namespace {

double distance(Vector2 a, Vector2 b) { return MovementSystem::distance(a, b); }

} // namespace

std::string_view AiSystem::state_name(State state) {
  // Indexed by the numeric value of State, so the order must match the enum.
  static constexpr std::array<std::string_view, 10> NAMES = {
      "SPAWNING", "IDLE", "WANDER",      "SEARCH_TARGET", "CHASE",
      "ATTACK",   "FLEE", "RETURN_HOME", "DEAD",          "RESPAWNING"};
  const auto i = static_cast<std::size_t>(state);
  // A negative value turns into a huge index through the cast, so this single bound covers both
  // ends.
  return i < NAMES.size() ? NAMES[i] : "IDLE";
}

// The first matching rule wins, so the order is the priority: fleeing, then the walk home, then
// engaging, then wandering. Of the current states only SPAWNING, FLEE, RETURN_HOME, CHASE and
// ATTACK affect the result; any other is judged by the remaining inputs alone.
AiSystem::State AiSystem::decide_state(const DecisionInputs& in) {
  if (in.current_state == State::SPAWNING)
    return State::IDLE;

  // An infinite distance fails against any finite sight range, which is how having no target
  // reaches the wander rules at the end.
  const bool detectable =
      in.distance_to_target <= in.sight_range && in.has_line_of_sight && in.target_reachable;
  const bool within_chase = in.distance_to_target <= in.chase_range;
  // A fraction, compared directly with flee_hp_percent: 15 of 100 hit points is 0.15 and flees at
  // a threshold of 0.2. A maximum of 0 counts as full health and avoids the division.
  const double hp_fraction = in.max_hp > 0.0 ? in.hp / in.max_hp : 1.0;
  const bool should_flee = in.can_flee && in.flee_hp_percent > 0.0 &&
                           hp_fraction <= in.flee_hp_percent && !in.challenge_active;
  const bool can_attack_here = in.distance_to_target <= in.attack_range &&
                               (in.target_tile_adjacent || !in.requires_tile_adjacency);
  const State engage = can_attack_here ? State::ATTACK : State::CHASE;

  // Low health alone is not enough; without a detectable target a fleeing monster drops to the
  // next rule and heads home.
  if (should_flee && detectable)
    return State::FLEE;
  if (in.current_state == State::FLEE)
    return State::RETURN_HOME;
  if (in.current_state == State::RETURN_HOME) {
    // Resuming needs a margin inside the leash, so a monster at the border does not flip between
    // chasing and returning. With a leash of 100 it turns back beyond 100 but engages again only
    // at 80 or less; at 90 it keeps walking home.
    if (detectable && within_chase && !should_flee &&
        in.distance_to_spawn <= in.leash_distance * LEASH_RESUME_FACTOR) {
      return engage;
    }
    return in.distance_to_spawn <= HOME_ARRIVAL_DISTANCE ? State::IDLE : State::RETURN_HOME;
  }
  if (detectable) {
    if (in.distance_to_spawn > in.leash_distance)
      return State::RETURN_HOME;
    // chase_range limits only the start of a pursuit. A monster already in CHASE or ATTACK goes on
    // beyond it while the target stays detectable and the leash holds.
    if (in.current_state == State::CHASE || in.current_state == State::ATTACK || within_chase) {
      return engage;
    }
    return in.distance_to_spawn <= in.max_wander_radius ? State::WANDER : State::RETURN_HOME;
  }
  return in.distance_to_spawn > in.max_wander_radius ? State::RETURN_HOME : State::WANDER;
}

// Takes only hp and max_hp from the entity and forwards to the other overload, so both follow the
// same rules.
AiSystem::State AiSystem::decide_state(State current_state, const MonsterEntity& entity,
                                       double distance_to_target, double distance_to_spawn,
                                       double sight_range, double attack_range,
                                       double max_wander_radius, double flee_hp_percent,
                                       bool has_line_of_sight, double leash_distance,
                                       bool target_reachable, bool can_flee,
                                       bool target_tile_adjacent, double chase_range,
                                       bool requires_tile_adjacency, bool challenge_active) {
  DecisionInputs in;
  in.current_state = current_state;
  in.hp = entity.hp;
  in.max_hp = entity.max_hp;
  in.distance_to_target = distance_to_target;
  in.distance_to_spawn = distance_to_spawn;
  in.sight_range = sight_range;
  in.attack_range = attack_range;
  in.max_wander_radius = max_wander_radius;
  in.flee_hp_percent = flee_hp_percent;
  in.has_line_of_sight = has_line_of_sight;
  in.leash_distance = leash_distance;
  in.target_reachable = target_reachable;
  in.can_flee = can_flee;
  in.target_tile_adjacent = target_tile_adjacent;
  in.chase_range = chase_range;
  in.requires_tile_adjacency = requires_tile_adjacency;
  in.challenge_active = challenge_active;
  return decide_state(in);
}

Vector2 AiSystem::decide_move_target(State state, Vector2 position, Vector2 target_position,
                                     Vector2 spawn_position) {
  switch (state) {
  case State::CHASE:
    return TargetSystem::predict_intercept_position(position, target_position, Vector2{}, 1.0, 1.0);
  case State::FLEE: {
    // The vector from target to monster is scaled to length 1 before the step. A monster at (30,
    // 40) with its target at (0, 0) has length 50 and direction (0.6, 0.8), and so heads for
    // (68.4, 91.2).
    double dx = static_cast<double>(position.x) - target_position.x;
    double dy = static_cast<double>(position.y) - target_position.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Standing exactly on the target gives length 0 and no direction; dividing would put NaN into
    // the position, so a fixed direction along x is used.
    if (len > 0.0 && std::isfinite(len)) {
      dx /= len;
      dy /= len;
    } else {
      dx = 1.0;
      dy = 0.0;
    }
    return Vector2{static_cast<float>(position.x + dx * FLEE_STEP_DISTANCE),
                   static_cast<float>(position.y + dy * FLEE_STEP_DISTANCE)};
  }
  case State::RETURN_HOME:
    return spawn_position;
  default:
    return position;
  }
}

Vector2 AiSystem::pick_wander_direction(Vector2 position, Vector2 spawn_position,
                                        double max_wander_radius, double tile_size) {
  std::array<Vector2, 4> dirs = {Vector2{1, 0}, Vector2{-1, 0}, Vector2{0, -1}, Vector2{0, 1}};
  // Shuffles from the back, swapping each slot with one at or before it, so that the first
  // direction to pass the radius test below is a random one.
  for (std::size_t i = dirs.size() - 1; i > 0; --i) {
    const auto j = static_cast<std::size_t>(Rng::randi_range(0, static_cast<std::int64_t>(i)));
    std::swap(dirs[i], dirs[j]);
  }
  for (const Vector2& d : dirs) {
    const Vector2 next{static_cast<float>(position.x + d.x * tile_size),
                       static_cast<float>(position.y + d.y * tile_size)};
    // Tests the tile after the step, not the present one. With a radius of 64, tiles of 32 and a
    // monster 64 to the right of its spawn, right gives 96 and up or down about 71.6, so only left
    // passes.
    if (distance(next, spawn_position) <= max_wander_radius)
      return d;
  }
  return Vector2{};
}

bool AiSystem::needs_new_surround_tile(bool has_chosen_tile, std::int64_t chosen_target_id,
                                       std::int64_t current_target_id, bool chosen_tile_still_free,
                                       bool chosen_tile_still_near_target) {
  // The target id is compared because a tile chosen around a former target says nothing about the
  // present one.
  return !has_chosen_tile || chosen_target_id != current_target_id || !chosen_tile_still_free ||
         !chosen_tile_still_near_target;
}

bool AiSystem::is_tile_adjacent(Vector2i a, Vector2i b) {
  return TargetSystem::is_tile_adjacent(a, b);
}

bool AiSystem::can_attack_now(std::int64_t now_ms, std::int64_t next_attack_ready_ms) {
  return now_ms >= next_attack_ready_ms;
}

bool AiSystem::can_pick_new_wander_direction(std::int64_t now_ms, std::int64_t next_pick_ms) {
  return now_ms >= next_pick_ms;
}

bool AiSystem::can_leave_idle(std::int64_t now_ms, std::int64_t idle_until_ms) {
  return now_ms >= idle_until_ms;
}

AiSystem::TargetStrategy AiSystem::roll_target_strategy(std::int64_t roll,
                                                        std::int64_t weight_nearest,
                                                        std::int64_t weight_health,
                                                        std::int64_t weight_damage) {
  // Weights 70, 10 and 10 give NEAREST up to 70, HEALTH for 71 to 80, DAMAGE for 81 to 90 and
  // RANDOM above. Weights that sum to 100 or more leave no room for RANDOM.
  if (roll <= weight_nearest)
    return TargetStrategy::NEAREST;
  if (roll <= weight_nearest + weight_health)
    return TargetStrategy::HEALTH;
  if (roll <= weight_nearest + weight_health + weight_damage)
    return TargetStrategy::DAMAGE;
  return TargetStrategy::RANDOM;
}

std::optional<AiSystem::TargetCandidate>
AiSystem::select_target(const std::vector<TargetCandidate>& candidates, Vector2 monster_position,
                        Vector2 spawn_position, TargetStrategy strategy,
                        std::int64_t random_index_roll) {
  if (candidates.empty())
    return std::nullopt;
  if (strategy == TargetStrategy::RANDOM) {
    const auto n = static_cast<std::int64_t>(candidates.size());
    // The double remainder keeps the index in range for negative rolls too: with 3 candidates, -1
    // becomes -1, then 2, and picks the last. The empty check above keeps n from being 0.
    return candidates[static_cast<std::size_t>(((random_index_roll % n) + n) % n)];
  }
  // Among equal values: strictly nearer the monster, or as near and strictly nearer the spawn.
  const auto nearer = [&](const TargetCandidate& c, double best_d, double best_s) {
    const double d = distance(c.position, monster_position);
    const double s = distance(c.position, spawn_position);
    return d < best_d || (d == best_d && s < best_s);
  };
  // Points into the caller's vector during the scan; the result is returned as a copy.
  const TargetCandidate* best = nullptr;
  double best_d = INF, best_s = INF;
  // Starts at the worst value for the strategy, lowest being best for HEALTH and highest for
  // DAMAGE.
  double best_value = strategy == TargetStrategy::DAMAGE ? -INF : INF;
  for (const TargetCandidate& c : candidates) {
    bool take = false;
    if (strategy == TargetStrategy::NEAREST) {
      take = nearer(c, best_d, best_s);
    } else {
      const double value =
          strategy == TargetStrategy::HEALTH ? c.hp : static_cast<double>(c.damage_dealt);
      const bool better =
          strategy == TargetStrategy::HEALTH ? value < best_value : value > best_value;
      // Equal values fall back to distance; as those comparisons are strict, a complete tie keeps
      // the earlier candidate.
      take = better || (value == best_value && nearer(c, best_d, best_s));
      if (take)
        best_value = value;
    }
    // The null test accepts the first candidate even if its comparisons fail, as they do with NaN,
    // so best can be dereferenced after the loop.
    if (take || best == nullptr) {
      best = &c;
      best_d = distance(c.position, monster_position);
      best_s = distance(c.position, spawn_position);
      if (strategy != TargetStrategy::NEAREST) {
        best_value =
            strategy == TargetStrategy::HEALTH ? c.hp : static_cast<double>(c.damage_dealt);
      }
    }
  }
  return *best;
}

bool AiSystem::can_switch_target(std::int64_t current_target_peer_id,
                                 std::int64_t candidate_peer_id, std::int64_t now_ms,
                                 std::int64_t next_switch_allowed_ms) {
  return candidate_peer_id == current_target_peer_id || now_ms >= next_switch_allowed_ms;
}

bool AiSystem::should_change_target(std::int64_t roll_percent,
                                    std::int64_t change_target_chance_percent) {
  // With rolls of 1 to 100, a chance of 0 never changes the target and 100 always does.
  return roll_percent <= change_target_chance_percent;
}

} // namespace kasdor
