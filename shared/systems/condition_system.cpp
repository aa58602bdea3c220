/*
 * Keeps timed conditions in an entity's `states` list, counts them down and answers what they do
 * to speed, actions and damage taken. Every access first passes through `type_of`, so values that
 * are no condition entry are ignored and survive a countdown untouched. `apply_condition` holds a
 * type to one entry by refreshing the first it finds, and `tick` changes hit points, removes what
 * ran out and reports both as events.
 */
#include "shared/systems/condition_system.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/entities/entity.hpp"

namespace kasdor {

namespace {

// The type of a stored entry; nothing for a value that is no condition entry.
std::optional<ConditionType> type_of(const Variant& v) {
  if (!v.is_dictionary())
    return std::nullopt;
  const Variant* t = v.as_dictionary().find("type");
  // The bounds mirror the values of ConditionType; a new type needs the upper one raised, or its
  // entries are ignored and never count down.
  if (!t || !t->is_int() || t->as_int() < 0 || t->as_int() > 7)
    return std::nullopt;
  return static_cast<ConditionType>(t->as_int());
}

std::size_t count_of(const Entity& entity, ConditionType type) {
  return static_cast<std::size_t>(
      std::count_if(entity.states.begin(), entity.states.end(),
                    [&](const Variant& v) { return type_of(v) == type; }));
}

// Stored reals that are not finite count as 0, so a damaged record expires at the next
// countdown instead of running forever.
double finite(const Dictionary& d, std::string_view key) {
  return readers::opt_finite_real(d, key).value_or(0.0);
}

} // namespace

bool ConditionSystem::is_damage_over_time(ConditionType type) {
  return std::find(DAMAGE_OVER_TIME_TYPES.begin(), DAMAGE_OVER_TIME_TYPES.end(), type) !=
         DAMAGE_OVER_TIME_TYPES.end();
}

void ConditionSystem::apply_condition(Entity& entity, ConditionType type, double duration,
                                      double tick_interval, double magnitude,
                                      std::int64_t max_stacks) {
  for (Variant& v : entity.states) {
    if (type_of(v) != type)
      continue;
    Dictionary& e = v.as_dictionary();
    // The new values replace the old even when they are weaker or shorter. `time_until_tick` is
    // left alone, so casting again cannot keep pushing the next damage tick away.
    e.set("duration_remaining", duration);
    e.set("tick_interval", tick_interval);
    e.set("magnitude", magnitude);
    const std::int64_t stacks = readers::read_int(e, "stacks", 1);
    // With `max_stacks` 3, a stored 2 becomes 3 and then stays there; a stored 5 is brought down
    // to 3. The default of 1 never stacks.
    e.set("stacks", std::min(whole_numbers::add(stacks, 1), max_stacks));
    return;
  }
  Dictionary e;
  e.set("type", static_cast<std::int64_t>(type));
  e.set("duration_remaining", duration);
  e.set("tick_interval", tick_interval);
  // The first damage comes one full interval after the condition is applied, not at once.
  e.set("time_until_tick", tick_interval);
  e.set("magnitude", magnitude);
  e.set("stacks", std::int64_t{1});
  entity.states.push_back(std::move(e));
}

bool ConditionSystem::remove_condition(Entity& entity, ConditionType type) {
  auto it = std::find_if(entity.states.begin(), entity.states.end(),
                         [&](const Variant& v) { return type_of(v) == type; });
  if (it == entity.states.end())
    return false;
  entity.states.erase(it);
  return true;
}

bool ConditionSystem::has_condition(const Entity& entity, ConditionType type) {
  return count_of(entity, type) > 0;
}

std::vector<ConditionEvent> ConditionSystem::tick(Entity& entity, double delta) {
  std::vector<ConditionEvent> events;
  // Marks by position, which holds because the first loop neither adds nor removes entries.
  // Removal waits for the second loop, so all damage events precede all expiry events.
  std::vector<bool> expired(entity.states.size(), false);
  for (std::size_t i = 0; i < entity.states.size(); ++i) {
    const std::optional<ConditionType> type = type_of(entity.states[i]);
    if (!type)
      continue;
    Dictionary& e = entity.states[i].as_dictionary();
    const double remaining = finite(e, "duration_remaining") - delta;
    e.set("duration_remaining", remaining);
    if (is_damage_over_time(*type)) {
      double until = finite(e, "time_until_tick") - delta;
      // At most one damage tick per entry and call. With 0.2 left, a delta of 0.5 and an interval
      // of 2, `until` goes to -0.3 and then 1.7; if it is still 0 or less after that, the next
      // call ticks again.
      if (until <= 0.0) {
        // The integer parts of magnitude and stacks, multiplied.
        const std::int64_t per_stack = whole_numbers::truncate(finite(e, "magnitude"));
        const std::int64_t stacks = readers::read_int(e, "stacks", 1);
        // Multiplied as reals, since the product of two large integers could overflow. A magnitude
        // of 2.9 with 3 stacks deals 2 * 3 = 6, not 8.
        const double damage_real = static_cast<double>(per_stack) * static_cast<double>(stacks);
        // A damaged record with a negative magnitude or stack count must not heal.
        const std::int64_t damage = std::max<std::int64_t>(whole_numbers::truncate(damage_real), 0);
        // Hit points stop at 0 here, while DamageSystem lets them fall below.
        entity.hp = std::max(entity.hp - static_cast<double>(damage), 0.0);
        // Lateness carries into the next tick.
        until += finite(e, "tick_interval");
        events.push_back({*type, damage, false});
      }
      e.set("time_until_tick", until);
    }
    // Comes after the damage step, so an entry that runs out in this call still deals a tick due
    // in it.
    if (remaining <= 0.0)
      expired[i] = true;
  }
  Array kept;
  kept.reserve(entity.states.size());
  for (std::size_t i = 0; i < entity.states.size(); ++i) {
    if (expired[i]) {
      // Dereferencing is valid because only entries with a readable type are ever marked. The type
      // is read before the old list is replaced.
      events.push_back({*type_of(entity.states[i]), 0, true});
    } else {
      kept.push_back(std::move(entity.states[i]));
    }
  }
  entity.states = std::move(kept);
  return events;
}

double ConditionSystem::get_speed_multiplier(const Entity& entity) {
  // Either condition wins over any haste, but only PARALYZE also blocks `can_act`: a frozen entity
  // stands still and may still act.
  if (has_condition(entity, ConditionType::FREEZE) ||
      has_condition(entity, ConditionType::PARALYZE)) {
    return 0.0;
  }
  double factor = 1.0;
  // Multiplies once per entry and ignores `stacks`: one entry gives 1.5, and a list holding two
  // gives 2.25.
  for (std::size_t n = count_of(entity, ConditionType::HASTE); n > 0; --n) {
    factor *= HASTE_SPEED_MULTIPLIER;
  }
  return factor;
}

bool ConditionSystem::can_act(const Entity& entity) {
  return !has_condition(entity, ConditionType::PARALYZE);
}

double ConditionSystem::get_damage_taken_multiplier(const Entity& entity) {
  return has_condition(entity, ConditionType::CURSE) ? CURSE_DAMAGE_TAKEN_MULTIPLIER : 1.0;
}

} // namespace kasdor
