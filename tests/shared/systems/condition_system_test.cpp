/*
 * Checks timed conditions on entities, from applying them through ticking to expiry and removal.
 * Conditions live as dictionaries in the entity's states list, one entry per type, and applying a
 * type again updates its entry. A call to tick moves the countdowns on, takes damage from hp,
 * drops expired entries and returns events for what happened. The queries derive speed, ability to
 * act and damage taken from the entries present.
 */
#include "shared/systems/condition_system.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/readers.hpp"
#include "shared/entities/monster_entity.hpp"

namespace kasdor {
namespace {

using CT = ConditionType;

// Reads the first entry, so the entity must have at least one condition.
const Dictionary& only_entry(const Entity& e) { return e.states.at(0).as_dictionary(); }

Entity with_hp(double hp) {
  Entity e;
  e.hp = hp;
  e.max_hp = 100;
  return e;
}

TEST(ConditionSystem, ReapplyingRefreshesStacksAndKeepsTheCountdown) {
  Entity e = with_hp(100);
  ConditionSystem::apply_condition(e, CT::POISON, 10.0, 2.0, 5.0, 3);
  ASSERT_EQ(e.states.size(), 1u);
  // The first countdown starts at the full interval, so applying a condition deals no damage by
  // itself.
  EXPECT_EQ(only_entry(e), (Dictionary{{"type", 0},
                                       {"duration_remaining", 10.0},
                                       {"tick_interval", 2.0},
                                       {"time_until_tick", 2.0},
                                       {"magnitude", 5.0},
                                       {"stacks", 1}}));

  // Leaves 2.0 - 1.5 = 0.5 s until the next tick. If applying again restarted that countdown,
  // frequent reapplication could put off the damage forever.
  ConditionSystem::tick(e, 1.5);
  ConditionSystem::apply_condition(e, CT::POISON, 10.0, 2.0, 5.0, 3);
  EXPECT_EQ(readers::read_real(only_entry(e), "duration_remaining"), 10.0) << "duration restarts";
  EXPECT_EQ(readers::read_real(only_entry(e), "time_until_tick"), 0.5) << "countdown kept";
  EXPECT_EQ(readers::read_int(only_entry(e), "stacks"), 2);
  // Five more applications on top of 2 stacks would make 7, but the limit passed in is 3.
  for (int i = 0; i < 5; ++i)
    ConditionSystem::apply_condition(e, CT::POISON, 10.0, 2.0, 5.0, 3);
  EXPECT_EQ(e.states.size(), 1u);
  EXPECT_EQ(readers::read_int(only_entry(e), "stacks"), 3) << "stops at max stacks";

  std::vector<ConditionEvent> events = ConditionSystem::tick(e, 0.5);
  ASSERT_EQ(events.size(), 1u) << "the next tick still comes after 0.5 s more";
  // Magnitude 5 times 3 stacks gives 15, taking hp from 100 to 85; false means that the condition
  // has not expired.
  EXPECT_EQ(events[0], (ConditionEvent{CT::POISON, 15, false}));
  EXPECT_EQ(e.hp, 85);
}

TEST(ConditionSystem, CountdownDamageAndExpiry) {
  struct Applied {
    CT type;
    double duration, interval, magnitude;
    // Applying the same type repeatedly is how a case builds its stacks, up to the limit of 3 used
    // below.
    std::int64_t applications;
  };
  struct Case {
    const char* what;
    std::vector<Applied> applied;
    double hp;
    double delta;
    // An expiry is an event of its own with damage 0 and true, so a condition can report both a
    // tick and its end in one call.
    std::vector<ConditionEvent> events;
    double hp_after;
    std::size_t entries_left;
  };
  // Damage is cut to a whole number before it is multiplied: 2.7 becomes 2, and 2 stacks deal 4,
  // where cutting afterwards would give 5. The bleeding event reports the full 50 although only 3
  // hp were left, and hp stops at 0. In the last case haste was applied first, yet the poison tick
  // leads because damage is handled before expiries.
  const Case cases[] = {
      {"poison tick of 1.0 s",
       {{CT::POISON, 10, 1, 5, 1}},
       100,
       1.0,
       {{CT::POISON, 5, false}},
       95,
       1},
      {"two stacks double the tick",
       {{CT::POISON, 10, 1, 5, 2}},
       100,
       1.0,
       {{CT::POISON, 10, false}},
       90,
       1},
      {"fire every 2.0 s, 1.0 s deals nothing", {{CT::FIRE, 10, 2, 5, 1}}, 100, 1.0, {}, 100, 1},
      {"bleeding stops at 0 hp",
       {{CT::BLEEDING, 10, 1, 50, 1}},
       3,
       1.0,
       {{CT::BLEEDING, 50, false}},
       0,
       1},
      {"haste runs out", {{CT::HASTE, 5, 0, 0, 1}}, 100, 5.0, {{CT::HASTE, 0, true}}, 100, 0},
      {"freeze never hurts",
       {{CT::FREEZE, 10, 0, 0, 1}},
       100,
       100.0,
       {{CT::FREEZE, 0, true}},
       100,
       0},
      {"poison and haste together",
       {{CT::POISON, 10, 1, 5, 1}, {CT::HASTE, 10, 0, 0, 1}},
       100,
       1.0,
       {{CT::POISON, 5, false}},
       95,
       2},
      {"one large countdown deals one tick",
       {{CT::POISON, 10, 1, 5, 1}},
       100,
       5.0,
       {{CT::POISON, 5, false}},
       95,
       1},
      {"magnitude 2.7 with 2 stacks deals 4",
       {{CT::ENERGY, 10, 1, 2.7, 2}},
       100,
       1.0,
       {{CT::ENERGY, 4, false}},
       96,
       1},
      {"damage ticks come before expiries",
       {{CT::HASTE, 1, 0, 0, 1}, {CT::POISON, 1, 1, 5, 1}},
       100,
       1.0,
       {{CT::POISON, 5, false}, {CT::HASTE, 0, true}, {CT::POISON, 0, true}},
       95,
       0},
  };
  for (const Case& c : cases) {
    Entity e = with_hp(c.hp);
    for (const Applied& a : c.applied) {
      for (std::int64_t i = 0; i < a.applications; ++i) {
        ConditionSystem::apply_condition(e, a.type, a.duration, a.interval, a.magnitude, 3);
      }
    }
    EXPECT_EQ(ConditionSystem::tick(e, c.delta), c.events) << c.what;
    EXPECT_EQ(e.hp, c.hp_after) << c.what;
    EXPECT_EQ(e.states.size(), c.entries_left) << c.what;
  }
}

TEST(ConditionSystem, LatenessCarriesIntoTheNextTick) {
  Entity e = with_hp(100);
  ConditionSystem::apply_condition(e, CT::POISON, 10.0, 1.0, 5.0);
  // The 1.0 s countdown is overrun by 4 s, but one call deals a single tick. The next is then
  // already due, so even a delta of 0.0 deals it, and hp goes from 100 to 95 to 90.
  EXPECT_EQ(ConditionSystem::tick(e, 5.0).size(), 1u);
  EXPECT_EQ(ConditionSystem::tick(e, 0.0).size(), 1u)
      << "the next call deals the next tick at once";
  EXPECT_EQ(e.hp, 90);
}

TEST(ConditionSystem, QueriesAndRemoval) {
  struct Case {
    const char* what;
    std::vector<CT> types;
    double speed;
    bool can_act;
    double damage_taken;
  };
  // Freeze outweighs haste, since 1.5 times 0.0 is 0.0. Paralyze also stops movement and is the
  // one case here that prevents acting.
  const Case cases[] = {
      {"none", {}, 1.0, true, 1.0},
      {"haste", {CT::HASTE}, 1.5, true, 1.0},
      {"freeze roots but lets act", {CT::FREEZE}, 0.0, true, 1.0},
      {"paralyze", {CT::PARALYZE}, 0.0, false, 1.0},
      {"haste and freeze", {CT::HASTE, CT::FREEZE}, 0.0, true, 1.0},
      {"curse", {CT::CURSE}, 1.0, true, 1.25},
  };
  for (const Case& c : cases) {
    Entity e = with_hp(100);
    // Interval and magnitude are zero, so the effects measured below come from the type alone.
    for (CT t : c.types)
      ConditionSystem::apply_condition(e, t, 3.0, 0.0, 0.0);
    EXPECT_EQ(ConditionSystem::get_speed_multiplier(e), c.speed) << c.what;
    EXPECT_EQ(ConditionSystem::can_act(e), c.can_act) << c.what;
    EXPECT_EQ(ConditionSystem::get_damage_taken_multiplier(e), c.damage_taken) << c.what;
  }
  Entity e = with_hp(100);
  ConditionSystem::apply_condition(e, CT::HASTE, 3.0, 0.0, 0.0);
  EXPECT_TRUE(ConditionSystem::has_condition(e, CT::HASTE));
  EXPECT_TRUE(ConditionSystem::remove_condition(e, CT::HASTE));
  // The second removal finds nothing and says so by returning false.
  EXPECT_FALSE(ConditionSystem::remove_condition(e, CT::HASTE));
  EXPECT_FALSE(ConditionSystem::has_condition(e, CT::HASTE));
}

TEST(ConditionSystem, DamagedStoredEntriesNeitherHealNorRunForever) {
  MonsterEntity m;
  m.states = Array{
      Variant("not an entry"),
      Dictionary{{"type", 42}, {"duration_remaining", 5.0}},
      Dictionary{{"type", 0},
                 {"duration_remaining", std::nan("")},
                 {"tick_interval", 1.0},
                 {"time_until_tick", 0.0},
                 {"magnitude", -5.0},
                 {"stacks", 2}},
  };
  // The poison tick is due at once, but -5 times 2 stacks would heal 10, so its damage is held at
  // 0. The NaN duration counts as run out; compared naively it would never reach zero.
  std::vector<ConditionEvent> events = ConditionSystem::tick(m, 0.1);
  EXPECT_EQ(events, (std::vector<ConditionEvent>{{CT::POISON, 0, false}, {CT::POISON, 0, true}}));
  EXPECT_EQ(m.hp, 30.0);
  EXPECT_EQ(m.states.size(), 2u) << "values that are no condition are left alone";
  // The two entries left behind must not influence the queries either.
  EXPECT_EQ(ConditionSystem::get_speed_multiplier(m), 1.0);
}

} // namespace
} // namespace kasdor
