/*
 * Runs whole world ticks of 0.1 s on one connected player and checks both the entity's numbers and
 * the messages that reach the client. Every test sets a few values, lets a counted number of ticks
 * pass and then drains one type of message. Draining removes what it returns, so each check sees
 * only what came since the last one. The tick counts matter, since they decide how many
 * regeneration steps, stamina changes or condition ticks fall due.
 */
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "shared/systems/condition_system.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

// Conditions, regeneration and stamina as the world tick runs them for each player.
struct UpkeepFixture : ::testing::Test {
  WorldFixture f;
  // Members are initialised in the order they are declared: the world, then the connection, then
  // the references into its session. Moving one up would bind it to something not yet built.
  std::shared_ptr<ClientConnection> me = f.connect("Aldo", tile_centre(3, 3));
  PlayerSession& session = *me->session;
  PlayerEntity& aldo = *session.entity;

  void SetUp() override {
    StatCalculator::recalculate(aldo); // a level-1 knight: 100 hp, 30 mana
    // Resting and full, so only what a test sets up changes.
    aldo.stamina_minutes = 2520.0;
    aldo.bonus_stamina_minutes = 0.0;
    // The last pushed values match the pools, so no stamina message is due until a test changes
    // something.
    session.last_stamina_pushed_minutes = 2520;
    session.last_stamina_pushed_bonus_active = false;
  }
  std::vector<SentMessage> sent(std::string_view type) { return f.drain_for(me->peer_id, type); }
};

TEST_F(UpkeepFixture, KnightRegainsFourHitPointsOverThreeSecondsButNotWhenDead) {
  aldo.hp = 50;
  aldo.mana = 10;
  f.tick(10);
  EXPECT_EQ(aldo.hp, 50);
  EXPECT_TRUE(sent("stats_update").empty());
  // Together with the ten ticks before, 3.1 s have passed, enough for one three-second step. Hit
  // points go from 50 to 54 and mana from 10 to 12, both in a single message.
  f.tick(21);
  EXPECT_EQ(aldo.hp, 54);
  EXPECT_EQ(aldo.mana, 12);
  EXPECT_EQ(sent("stats_update").size(), 1u) << "one push for the step that restored";

  aldo.hp = 0;
  // Ten seconds would hold three more steps, and mana is still at 12 of 30, so a step run for the
  // dead would have something to restore and to report.
  f.tick(100);
  EXPECT_EQ(aldo.hp, 0) << "nothing brings the dead back";
  EXPECT_TRUE(sent("stats_update").empty());
}

TEST_F(UpkeepFixture, FightingSpendsTheBonusFirstAndReportsWhenItRunsOut) {
  aldo.stamina_minutes = 100.5;
  aldo.bonus_stamina_minutes = 0.01; // 0.6 s of fighting
  // No real minute count equals -1, so the first change differs from the last pushed value and is
  // sent.
  session.last_stamina_pushed_minutes = -1;
  std::vector<SentMessage> updates;
  for (int i = 0; i < 10; ++i) {
    // Renewed before every tick, so the player counts as fighting throughout.
    session.last_valid_hit_dealt_ms = Clock::now_ms();
    f.tick();
    for (SentMessage& m : sent("stamina_update"))
      updates.push_back(std::move(m));
  }
  EXPECT_EQ(aldo.bonus_stamina_minutes, 0.0);
  EXPECT_LT(aldo.stamina_minutes, 100.5) << "the normal pool is spent once the bonus is gone";
  // Ten ticks spend 1.0 s. The bonus covers 0.6 s, and the remaining 0.4 s or so is less than
  // 0.007 minutes, which leaves the normal pool just above 100.49.
  EXPECT_GT(aldo.stamina_minutes, 100.49);
  ASSERT_EQ(updates.size(), 2u) << "the first change, then the bonus running out";
  EXPECT_GT(updates[0].payload.get("bonus_stamina_minutes").to_real(), 0.0);
  EXPECT_EQ(updates[1].payload.get("bonus_stamina_minutes").to_real(-1), 0.0);
  EXPECT_EQ(updates[1].payload.get("stamina_minutes").to_real(), 100.5)
      << "same whole minute, sent for the bonus state";
}

TEST_F(UpkeepFixture, PoisonTicksArePushedWithTheHitPointsAfter) {
  ConditionSystem::apply_condition(aldo, ConditionType::POISON, 10.0, 5.0, 5.0, 3);
  ConditionSystem::apply_condition(aldo, ConditionType::POISON, 10.0, 5.0, 5.0, 3);
  ConditionSystem::apply_condition(aldo, ConditionType::POISON, 10.0, 5.0, 5.0, 3);
  // The fourth application goes past the limit of 3 stacks. The tick therefore deals 3 x 5 = 15
  // and not 20, and takes the player from 100 to 85.
  ConditionSystem::apply_condition(aldo, ConditionType::POISON, 10.0, 5.0, 5.0, 3);
  // Fifty 0.1 s steps sum to a hair below 5.0 s; the fifty-first deals the tick.
  f.tick(51);
  std::vector<SentMessage> ticks = sent("condition_tick_result");
  ASSERT_EQ(ticks.size(), 1u) << "stacked to 3, one countdown of 5.0 s, one tick";
  EXPECT_EQ(
      ticks[0].payload,
      (Dictionary{
          {"condition_type", 0}, {"damage", 15}, {"player_hp", 85.0}, {"player_max_hp", 100.0}}));
}

TEST_F(UpkeepFixture, EveryDamageTickIsPushedEvenWhenItDealsNothing) {
  struct Case {
    const char* shows;
    double magnitude;
    std::int64_t damage;
  };
  const Case cases[] = {
      {"a whole magnitude", 5.0, 5},
      {"a magnitude below one", 0.7, 0},
      {"no magnitude", 0.0, 0},
  };
  for (const Case& c : cases) {
    // Full hit points and no conditions at the start of every case, so damage and leftovers from
    // the one before cannot change the expected values.
    aldo.hp = 100.0;
    aldo.states.clear();
    ConditionSystem::apply_condition(aldo, ConditionType::FIRE, 0.25, 0.1, c.magnitude);
    f.tick(5); // three ticks of 0.1 s and the expiry, which is not pushed
    const std::vector<SentMessage> ticks = sent("condition_tick_result");
    ASSERT_EQ(ticks.size(), 3u) << c.shows;
    // The expected hit points come from the whole-number damage: 95 for magnitude 5, and still 100
    // for 0.7, whose fraction is neither reported nor taken off.
    EXPECT_EQ(ticks[0].payload, (Dictionary{{"condition_type", 1},
                                            {"damage", c.damage},
                                            {"player_hp", 100.0 - static_cast<double>(c.damage)},
                                            {"player_max_hp", 100.0}}))
        << c.shows;
  }
}

} // namespace
} // namespace kasdor
