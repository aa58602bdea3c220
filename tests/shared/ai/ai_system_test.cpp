/*
 * Checks the monster decision rules of AiSystem as plain functions: numbers and flags go in, and a
 * state, a walk goal, a direction or a target comes out. Times are passed in rather than read from
 * a clock, and the dice for strategy and target choice are arguments too, so these cases are
 * exact. The wander direction is the exception: it draws from the shared Rng, so its test installs
 * seeded sources and resets the generator at the end. Table rows carry a sentence that is printed
 * when they fail.
 */
#include "shared/ai/ai_system.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/rng.hpp"

namespace kasdor {
namespace {

using State = AiSystem::State;
using Strategy = AiSystem::TargetStrategy;
// Used as a distance to the target, it means there is no target.
constexpr double INF = AiSystem::INF;

// The monster of the cases: sight 100, attack 50, wander radius 160, flee at 20 %, 30 hp.
AiSystem::DecisionInputs base(State state, double to_target, double to_spawn) {
  // Fields not set here keep their defaults, and the rows rely on them: line of sight and
  // reachability are given, the target tile counts as adjacent, fleeing is allowed and the leash
  // is infinite. Hit points are full, so a row that wants flight must lower hp.
  AiSystem::DecisionInputs in;
  in.current_state = state;
  in.hp = 30;
  in.max_hp = 30;
  in.distance_to_target = to_target;
  in.distance_to_spawn = to_spawn;
  in.sight_range = 100;
  in.attack_range = 50;
  in.max_wander_radius = 160;
  in.flee_hp_percent = 0.2;
  return in;
}

struct DecisionCase {
  const char* shows;
  AiSystem::DecisionInputs in;
  State expected;
};

// Takes the inputs by value, so a change stays within its row. A plain function pointer is enough
// because the lambdas capture nothing.
AiSystem::DecisionInputs with(AiSystem::DecisionInputs in,
                              void (*change)(AiSystem::DecisionInputs&)) {
  change(in);
  return in;
}

// The rows also fix which rule wins when several apply: a hurt monster in reach of its target
// flees rather than attacks, the leash beats an attack in reach, and a challenge beats low health.
TEST(AiSystemDecideState, Cases) {
  // Flight: 5 of 30 hp is about 0.17, below 0.2. Leash: 300 from home exceeds a leash of 200, and
  // the wander radius is raised to 10000 so that it cannot be the cause. A returning monster takes
  // up the fight again only within 0.8 * 200 = 160, bound included, so 160 attacks and 170 walks
  // on; the gap keeps it from flipping at the leash edge. Chase range 60 against a target at 80
  // stops a monster from starting a chase, not from continuing one.
  const DecisionCase cases[] = {
      {"spawning always becomes idle", base(State::SPAWNING, 30, 0), State::IDLE},
      {"idle at home with no target wanders", base(State::IDLE, INF, 0), State::WANDER},
      {"wandering inside the radius keeps wandering", base(State::WANDER, INF, 50), State::WANDER},
      {"idle far from home with no target returns", base(State::IDLE, INF, 200),
       State::RETURN_HOME},
      {"idle with a target in sight chases", base(State::IDLE, 80, 0), State::CHASE},
      {"chasing a target in reach attacks", base(State::CHASE, 30, 0), State::ATTACK},
      {"attacking a target that stepped away chases", base(State::ATTACK, 80, 0), State::CHASE},
      {"returning sees a target and re-engages", base(State::RETURN_HOME, 80, 100), State::CHASE},
      {"returning without target keeps returning", base(State::RETURN_HOME, INF, 100),
       State::RETURN_HOME},
      {"returning arrives home", base(State::RETURN_HOME, INF, 5), State::IDLE},
      {"hurt monster flees", with(base(State::ATTACK, 30, 0), [](auto& i) { i.hp = 5; }),
       State::FLEE},
      {"flee fraction 0 never flees",
       with(base(State::ATTACK, 30, 0), [](auto& i) { i.hp = 5, i.flee_hp_percent = 0; }),
       State::ATTACK},
      {"can_flee false never flees",
       with(base(State::ATTACK, 30, 0), [](auto& i) { i.hp = 1, i.can_flee = false; }),
       State::ATTACK},
      {"a challenge stops the flight",
       with(base(State::ATTACK, 30, 0), [](auto& i) { i.hp = 5, i.challenge_active = true; }),
       State::ATTACK},
      {"max hp 0 counts as full health",
       with(base(State::ATTACK, 30, 0), [](auto& i) { i.hp = 0, i.max_hp = 0; }), State::ATTACK},
      {"fleeing without target returns", base(State::FLEE, INF, 0), State::RETURN_HOME},
      {"fleeing at full health returns", base(State::FLEE, 30, 0), State::RETURN_HOME},
      {"fleeing while still hurt and seen keeps fleeing",
       with(base(State::FLEE, 30, 0), [](auto& i) { i.hp = 5; }), State::FLEE},
      {"past the leash returns",
       with(base(State::CHASE, 30, 300),
            [](auto& i) { i.leash_distance = 200, i.max_wander_radius = 10000; }),
       State::RETURN_HOME},
      {"infinite leash keeps attacking",
       with(base(State::CHASE, 30, 300), [](auto& i) { i.max_wander_radius = 10000; }),
       State::ATTACK},
      {"returning re-engages only within 0.8 of the leash",
       with(base(State::RETURN_HOME, 30, 170), [](auto& i) { i.leash_distance = 200; }),
       State::RETURN_HOME},
      {"returning re-engages at 0.8 of the leash",
       with(base(State::RETURN_HOME, 30, 160), [](auto& i) { i.leash_distance = 200; }),
       State::ATTACK},
      {"no line of sight: no chase",
       with(base(State::IDLE, 30, 0), [](auto& i) { i.has_line_of_sight = false; }), State::WANDER},
      {"unreachable target: no chase",
       with(base(State::CHASE, 30, 0), [](auto& i) { i.target_reachable = false; }), State::WANDER},
      {"in range but not adjacent keeps chasing",
       with(base(State::CHASE, 30, 0), [](auto& i) { i.target_tile_adjacent = false; }),
       State::CHASE},
      {"returning, in range but not adjacent, chases",
       with(base(State::RETURN_HOME, 30, 100), [](auto& i) { i.target_tile_adjacent = false; }),
       State::CHASE},
      {"a caster needs no adjacent tile",
       with(base(State::CHASE, 30, 0),
            [](auto& i) { i.target_tile_adjacent = false, i.requires_tile_adjacency = false; }),
       State::ATTACK},
      {"seen but beyond chase range: an idle monster wanders",
       with(base(State::IDLE, 80, 0), [](auto& i) { i.chase_range = 60; }), State::WANDER},
      {"engaged monster stays engaged beyond chase range",
       with(base(State::CHASE, 80, 0), [](auto& i) { i.chase_range = 60; }), State::CHASE},
      {"seen beyond chase range far from home returns",
       with(base(State::WANDER, 80, 200), [](auto& i) { i.chase_range = 60; }), State::RETURN_HOME},
  };
  for (const DecisionCase& c : cases) {
    // Names are compared instead of enum values so that a failure prints readable states.
    EXPECT_EQ(AiSystem::state_name(AiSystem::decide_state(c.in)), AiSystem::state_name(c.expected))
        << c.shows;
  }
}

TEST(AiSystemDecideState, EntityFormReadsHitPointsFromTheMonster) {
  MonsterEntity monster;
  monster.max_hp = 30;
  monster.hp = 5;
  EXPECT_EQ(AiSystem::decide_state(State::ATTACK, monster, 30, 0, 100, 50, 160, 0.2), State::FLEE);
  monster.hp = 30;
  EXPECT_EQ(AiSystem::decide_state(State::ATTACK, monster, 30, 0, 100, 50, 160, 0.2),
            State::ATTACK);
}

TEST(AiSystemMoves, WalkGoalsPerState) {
  const Vector2 me{0, 0}, target{100, 0}, home{-40, 8};
  EXPECT_EQ(AiSystem::decide_move_target(State::CHASE, me, target, home), target);
  EXPECT_EQ(AiSystem::decide_move_target(State::RETURN_HOME, me, target, home), home);
  // Flight aims at a point 64 units from the monster, straight away from the target. With both on
  // one point that line has no direction, hence the fixed one below: 100 + 64 = 164.
  EXPECT_EQ(AiSystem::decide_move_target(State::FLEE, me, target, home), (Vector2{-64, 0}));
  EXPECT_EQ(AiSystem::decide_move_target(State::FLEE, target, target, home), (Vector2{164, 0}))
      << "on the target's own point it flees toward +x";
  EXPECT_EQ(AiSystem::decide_move_target(State::IDLE, me, target, home), me);
  EXPECT_EQ(AiSystem::decide_move_target(State::ATTACK, me, target, home), me);
}

TEST(AiSystemMoves, WanderDirectionStaysInsideTheRadius) {
  for (int i = 0; i < 8; ++i) {
    Rng::install(std::make_unique<SeededRngSource>(i));
    // From (160, 0) a step of 32 east ends at 192 and one along y about 163 from home, both beyond
    // 160; only west, at 128, stays inside, whatever the seed.
    EXPECT_EQ(AiSystem::pick_wander_direction({160, 0}, {0, 0}, 160, 32), (Vector2{-1, 0}));
    // With a radius of 1.6 even the step toward home overshoots to -16, so no direction is allowed
    // and the zero vector is returned.
    EXPECT_EQ(AiSystem::pick_wander_direction({16, 0}, {0, 0}, 1.6, 32), (Vector2{0, 0}));
  }
  // Every direction is possible at home.
  std::set<std::pair<float, float>> seen;
  for (int i = 0; i < 64; ++i) {
    Rng::install(std::make_unique<SeededRngSource>(100 + i));
    const Vector2 d = AiSystem::pick_wander_direction({0, 0}, {0, 0}, 160, 32);
    seen.insert({d.x, d.y});
  }
  EXPECT_EQ(seen.size(), 4u);
  // The generator is shared by the whole process; without the reset, later tests would go on
  // drawing from the last seeded source.
  Rng::reset_to_os_seed();
}

TEST(AiSystemRules, DeadlinesSurroundTilesAndAdjacency) {
  // The three checks share the signature (now, deadline), so one loop covers them; the deadline
  // itself already counts as passed.
  for (auto ready : {&AiSystem::can_attack_now, &AiSystem::can_pick_new_wander_direction,
                     &AiSystem::can_leave_idle}) {
    EXPECT_FALSE(ready(500, 1000));
    EXPECT_TRUE(ready(1000, 1000));
    EXPECT_TRUE(ready(1500, 1000));
  }
  EXPECT_FALSE(AiSystem::can_switch_target(5, 6, 500, 1000));
  EXPECT_TRUE(AiSystem::can_switch_target(5, 6, 1000, 1000));
  EXPECT_TRUE(AiSystem::can_switch_target(5, 5, 0, 1000000));

  EXPECT_TRUE(AiSystem::needs_new_surround_tile(false, 5, 5, true));
  EXPECT_TRUE(AiSystem::needs_new_surround_tile(true, 5, 6, true));
  EXPECT_TRUE(AiSystem::needs_new_surround_tile(true, 5, 5, false));
  EXPECT_TRUE(AiSystem::needs_new_surround_tile(true, 5, 5, true, false));
  EXPECT_FALSE(AiSystem::needs_new_surround_tile(true, 5, 5, true, true));

  for (Vector2i n : {Vector2i{1, 0}, Vector2i{-1, 0}, Vector2i{0, 1}, Vector2i{0, -1},
                     Vector2i{1, 1}, Vector2i{-1, -1}, Vector2i{1, -1}, Vector2i{-1, 1}}) {
    EXPECT_TRUE(AiSystem::is_tile_adjacent({0, 0}, n));
  }
  // A tile is not adjacent to itself, and (2, 1) fails although its y offset is 1: both offsets
  // must be at most 1.
  for (Vector2i n : {Vector2i{0, 0}, Vector2i{2, 0}, Vector2i{2, 1}}) {
    EXPECT_FALSE(AiSystem::is_tile_adjacent({0, 0}, n));
  }
}

TEST(AiSystemTargets, StrategyRollAndChangeChance) {
  // The weights 70, 10 and 10 are laid end to end over rolls 1 to 100: nearest up to 70, health up
  // to 80, damage up to 90. Random has no weight of its own and gets the rest.
  const std::pair<int, Strategy> rolls[] = {{1, Strategy::NEAREST}, {70, Strategy::NEAREST},
                                            {71, Strategy::HEALTH}, {80, Strategy::HEALTH},
                                            {81, Strategy::DAMAGE}, {90, Strategy::DAMAGE},
                                            {91, Strategy::RANDOM}, {100, Strategy::RANDOM}};
  for (auto [roll, expected] : rolls) {
    EXPECT_EQ(AiSystem::roll_target_strategy(roll, 70, 10, 10), expected) << roll;
  }
  for (int roll = 1; roll <= 100; ++roll) {
    EXPECT_EQ(AiSystem::roll_target_strategy(roll, 100, 0, 0), Strategy::NEAREST);
  }
  EXPECT_TRUE(AiSystem::should_change_target(30, 50));
  EXPECT_TRUE(AiSystem::should_change_target(50, 50));
  EXPECT_FALSE(AiSystem::should_change_target(51, 50));
  EXPECT_FALSE(AiSystem::should_change_target(100, 50));
  EXPECT_TRUE(AiSystem::should_change_target(100, 100));
}

AiSystem::TargetCandidate cand(std::int64_t id, Vector2 pos, double hp = 100,
                               std::int64_t dmg = 0) {
  return {id, pos, hp, dmg};
}

TEST(AiSystemTargets, SelectTargetByStrategy) {
  struct Case {
    const char* shows;
    std::vector<AiSystem::TargetCandidate> candidates;
    Vector2 spawn;
    Strategy strategy;
    std::int64_t roll;
    std::int64_t expected_peer; // -1: none
  };
  // The monster stands at (0, 0) in all rows. In the tie broken by the spawn both candidates are
  // 100 away from it, but 150 and 50 away from (-50, 0), so peer 2 wins. For RANDOM over three
  // candidates, 4 wraps to index 1 and -1 to index 2; a bare C++ remainder would leave -1 negative
  // and outside the list.
  const Case cases[] = {
      {"nearest of three",
       {cand(1, {100, 0}), cand(2, {10, 0}), cand(3, {50, 0})},
       {0, 0},
       Strategy::NEAREST,
       0,
       2},
      {"tie broken by the spawn",
       {cand(1, {100, 0}), cand(2, {-100, 0})},
       {-50, 0},
       Strategy::NEAREST,
       0,
       2},
      {"full tie keeps the first",
       {cand(1, {0, 100}), cand(2, {0, -100})},
       {0, 0},
       Strategy::NEAREST,
       0,
       1},
      {"lowest health",
       {cand(1, {10, 0}, 80), cand(2, {20, 0}, 50), cand(3, {90, 0}, 20)},
       {0, 0},
       Strategy::HEALTH,
       0,
       3},
      {"equal health broken by distance",
       {cand(1, {90, 0}, 20), cand(2, {10, 0}, 20)},
       {0, 0},
       Strategy::HEALTH,
       0,
       2},
      {"most damage regardless of distance",
       {cand(1, {10, 0}, 100, 5), cand(2, {900, 0}, 100, 300), cand(3, {20, 0}, 100, 40)},
       {0, 0},
       Strategy::DAMAGE,
       0,
       2},
      {"any damage beats none",
       {cand(1, {10, 0}), cand(2, {90, 0}, 100, 1)},
       {0, 0},
       Strategy::DAMAGE,
       0,
       2},
      {"no damage at all picks the nearest",
       {cand(1, {90, 0}), cand(2, {10, 0})},
       {0, 0},
       Strategy::DAMAGE,
       0,
       2},
      {"random index 1",
       {cand(1, {0, 0}), cand(2, {0, 0}), cand(3, {0, 0})},
       {0, 0},
       Strategy::RANDOM,
       1,
       2},
      {"random index wraps",
       {cand(1, {0, 0}), cand(2, {0, 0}), cand(3, {0, 0})},
       {0, 0},
       Strategy::RANDOM,
       4,
       2},
      {"negative random index wraps",
       {cand(1, {0, 0}), cand(2, {0, 0}), cand(3, {0, 0})},
       {0, 0},
       Strategy::RANDOM,
       -1,
       3},
  };
  for (const Case& c : cases) {
    auto picked = AiSystem::select_target(c.candidates, {0, 0}, c.spawn, c.strategy, c.roll);
    ASSERT_TRUE(picked.has_value()) << c.shows;
    EXPECT_EQ(picked->peer_id, c.expected_peer) << c.shows;
  }
  // Roll 3 with no candidates: the empty list must be handled before the index is wrapped, since a
  // remainder by 0 is undefined.
  for (Strategy s : {Strategy::NEAREST, Strategy::HEALTH, Strategy::DAMAGE, Strategy::RANDOM}) {
    EXPECT_FALSE(AiSystem::select_target({}, {0, 0}, {0, 0}, s, 3).has_value());
  }
}

} // namespace
} // namespace kasdor
