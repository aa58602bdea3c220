#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

struct Entity;

enum class ConditionType : std::int64_t {
  POISON = 0,
  FIRE = 1,
  ENERGY = 2,
  BLEEDING = 3,
  FREEZE = 4,
  PARALYZE = 5,
  HASTE = 6,
  CURSE = 7,
};

// One result of a countdown: a damage tick, or an entry that ran out.
struct ConditionEvent {
  ConditionType type = ConditionType::POISON;
  std::int64_t damage = 0;
  bool expired = false;
  bool operator==(const ConditionEvent&) const = default;
};

// Timed conditions kept as ConditionEntry dictionaries in Entity::states
// {type, duration_remaining, tick_interval, time_until_tick, magnitude, stacks}.
class ConditionSystem {
public:
  static constexpr double HASTE_SPEED_MULTIPLIER = 1.5;
  static constexpr double CURSE_DAMAGE_TAKEN_MULTIPLIER = 1.25;
  static constexpr std::array<ConditionType, 4> DAMAGE_OVER_TIME_TYPES = {
      ConditionType::POISON, ConditionType::FIRE, ConditionType::ENERGY, ConditionType::BLEEDING};

  static bool is_damage_over_time(ConditionType type);

  // Refreshes an entry of that type (duration, interval, magnitude, one more stack up to
  // max_stacks; its running damage countdown is kept) or appends a new one.
  static void apply_condition(Entity& entity, ConditionType type, double duration,
                              double tick_interval, double magnitude, std::int64_t max_stacks = 1);
  static bool remove_condition(Entity& entity, ConditionType type);
  static bool has_condition(const Entity& entity, ConditionType type);
  // Counts every entry down by delta seconds: damage ticks first, then expiries.
  static std::vector<ConditionEvent> tick(Entity& entity, double delta);

  static double get_speed_multiplier(const Entity& entity);
  static bool can_act(const Entity& entity);
  static double get_damage_taken_multiplier(const Entity& entity);
};

} // namespace kasdor
