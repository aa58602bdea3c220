/*
 * Checks two systems that advance a player by elapsed time: regeneration of hp and mana, and the
 * stamina pools that fighting spends and rest refills. What must survive between calls belongs to
 * the caller: the accumulated regeneration time, the times of the last hit and activity, and the
 * stamina values last sent. The ticks return whether a value changed, and take_push then decides
 * whether the change is worth sending.
 */
#include <gtest/gtest.h>

#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/regen_system.hpp"
#include "shared/systems/stamina_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {
namespace {

// Lies so far before the times used below that a hit or activity at this moment no longer counts
// as recent.
constexpr std::int64_t LONG_AGO = -999999999;

// Drives the regeneration the way the world tick does: 0.1 s steps.
bool run_steps(PlayerEntity& p, Dictionary& accum, int steps) {
  bool rose = false;
  // The tick must stand to the left of ||. With rose in front, short-circuit evaluation would skip
  // every tick after the first rise and time would stop accumulating.
  for (int i = 0; i < steps; ++i)
    rose = RegenSystem::tick(p, accum, 0.1) || rose;
  return rose;
}

TEST(RegenSystem, RestoresOncePerIntervalOfTheRunningCycle) {
  PlayerEntity p;
  StatCalculator::recalculate(p); // a level-1 knight: 100 hp, 30 mana
  p.hp = 50;
  p.mana = 10;
  Dictionary accum{{"hp", 0.0}, {"mana", 0.0}};
  EXPECT_FALSE(run_steps(p, accum, 10)) << "nothing in the first 1.0 s";
  EXPECT_EQ(p.hp, 50);
  // These steps bring the total to about 3.1 s. 0.1 has no exact binary form, so a run of thirty
  // steps need not add up to exactly 3.0, and the extra step gives room for that.
  EXPECT_TRUE(run_steps(p, accum, 21));
  EXPECT_EQ(p.hp, 54);
  EXPECT_EQ(p.mana, 12);

  // Leaves room for a single hp and for no mana, so a restore of 4 as above would overshoot. The
  // tick still returns true, because hp did rise.
  p.hp = p.max_hp - 1;
  p.mana = p.max_mana;
  EXPECT_TRUE(RegenSystem::tick(p, accum, 3.0));
  EXPECT_EQ(p.hp, p.max_hp) << "capped at the maximum";
}

TEST(RegenSystem, NothingWhenFullDeadOrWithoutVocation) {
  struct Case {
    const char* what;
    std::int64_t vocation;
    double hp, mana;
  };
  const Case cases[] = {
      {"full", VocationData::KNIGHT, 100, 30},
      {"dead at 0 hp", VocationData::KNIGHT, 0, 10},
      {"dead below 0 hp", VocationData::KNIGHT, -7, 10},
      {"vocation outside the table", 9, 50, 10},
  };
  for (const Case& c : cases) {
    PlayerEntity p;
    p.vocation = c.vocation;
    p.hp = c.hp;
    p.mana = c.mana;
    Dictionary accum{{"hp", 0.0}, {"mana", 0.0}};
    // Ten seconds in one tick is far more than the restore above needed, so a false result cannot
    // come from too little time.
    EXPECT_FALSE(RegenSystem::tick(p, accum, 10.0)) << c.what;
    EXPECT_EQ(p.hp, c.hp) << c.what << ": never raised back to life";
    EXPECT_EQ(p.mana, c.mana) << c.what;
  }
  PlayerEntity dead;
  dead.hp = 0;
  Dictionary accum{{"hp", 2.9}, {"mana", 2.9}};
  RegenSystem::tick(dead, accum, 1.0);
  EXPECT_EQ(accum, (Dictionary{{"hp", 2.9}, {"mana", 2.9}})) << "the dead's time stands still";
}

TEST(StaminaSystem, FightingSpendsBonusFirstAndRestRefills) {
  struct Case {
    const char* what;
    double stamina, bonus;
    std::int64_t hit_ms, activity_ms, now_ms;
    double delta;
    bool changed;
    double stamina_after, bonus_after;
  };
  // The time step is in seconds and the pools are in minutes: 60 s of fighting cost 1 minute, and
  // 60 s of rest give back 0.45. A hit up to 5000 ms old spends; activity that recent without a
  // hit only blocks recovery. If the bonus covers just 0.5 of the minute, the other half is not
  // taken from stamina.
  const Case cases[] = {
      {"resting for 60 s", 100.0, 0.0, LONG_AGO, LONG_AGO, 1000, 60.0, true, 100.45, 0.0},
      {"fighting without bonus", 100.0, 0.0, 1000, 1000, 1000, 60.0, true, 99.0, 0.0},
      {"fighting with bonus", 100.0, 5.0, 1000, 1000, 1000, 60.0, true, 100.0, 4.0},
      {"bonus floors at 0, nothing spills", 100.0, 0.5, 1000, 1000, 1000, 60.0, true, 100.0, 0.0},
      {"stamina floors at 0", 0.1, 0.0, 1000, 1000, 1000, 60.0, true, 0.0, 0.0},
      {"both pools empty", 0.0, 0.0, 1000, 1000, 1000, 60.0, false, 0.0, 0.0},
      {"hit exactly 5000 ms ago still spends", 100.0, 0.0, 1000, 1000, 6000, 60.0, true, 99.0, 0.0},
      {"combat activity blocks recovery", 100.0, 0.0, LONG_AGO, 1000, 1000, 60.0, false, 100.0,
       0.0},
      {"activity exactly 5000 ms ago still blocks", 100.0, 0.0, LONG_AGO, 1000, 6000, 60.0, false,
       100.0, 0.0},
      {"full stamina stays", 2520.0, 0.0, LONG_AGO, LONG_AGO, 1000, 60.0, false, 2520.0, 0.0},
      {"recovery caps at 42 h", 2519.9, 0.0, LONG_AGO, LONG_AGO, 1000, 60.0, true, 2520.0, 0.0},
      {"the bonus never refills", 100.0, 0.0, LONG_AGO, LONG_AGO, 1000, 60.0, true, 100.45, 0.0},
  };
  for (const Case& c : cases) {
    PlayerEntity p;
    p.stamina_minutes = c.stamina;
    p.bonus_stamina_minutes = c.bonus;
    EXPECT_EQ(StaminaSystem::tick(p, c.hit_ms, c.activity_ms, c.now_ms, c.delta), c.changed)
        << c.what;
    EXPECT_DOUBLE_EQ(p.stamina_minutes, c.stamina_after) << c.what;
    EXPECT_DOUBLE_EQ(p.bonus_stamina_minutes, c.bonus_after) << c.what;
  }
  PlayerEntity p;
  p.bonus_stamina_minutes = 1.0;
  EXPECT_TRUE(StaminaSystem::is_bonus_active(p));
  p.bonus_stamina_minutes = 0.0;
  EXPECT_FALSE(StaminaSystem::is_bonus_active(p));
}

TEST(StaminaSystem, UpdateGoesOutPerWholeMinuteAndWhenTheBonusRunsOut) {
  PlayerEntity p; // 2520 + 180 minutes
  // No real minute count equals -1, so the first take_push is certain to report.
  std::int64_t last_minutes = -1;
  bool last_bonus = false;
  std::int64_t now = 0;
  int pushes = 0;
  // A new character fighting without pause, 0.1 s steps for a little over 3 hours.
  const int steps = 180 * 600 + 600;
  bool bonus_ran_out_pushed = false;
  for (int i = 0; i < steps; ++i) {
    now += 100;
    const double stamina_before = p.stamina_minutes;
    const bool was_active = StaminaSystem::is_bonus_active(p);
    ASSERT_TRUE(StaminaSystem::tick(p, now, now, now, 0.1));
    if (was_active) {
      ASSERT_EQ(p.stamina_minutes, stamina_before) << "the bonus is spent first";
    }
    if (StaminaSystem::take_push(p, last_minutes, last_bonus)) {
      ++pushes;
      if (was_active && !StaminaSystem::is_bonus_active(p))
        bonus_ran_out_pushed = true;
    }
  }
  EXPECT_FALSE(StaminaSystem::is_bonus_active(p));
  EXPECT_LT(p.stamina_minutes, 2520.0);
  EXPECT_TRUE(bonus_ran_out_pushed);
  // The first change, one per whole minute of the total, and at most one for the bonus state.
  EXPECT_GE(pushes, 181);
  // The run lasts 181 minutes, and the first push and the bonus push bring the most to 183.
  // Rounding in the small steps can move a crossing, hence a range instead of one number.
  EXPECT_LE(pushes, 183);
}

TEST(StaminaSystem, BonusRunningOutIsPushedEvenWithinTheSameMinute) {
  PlayerEntity p;
  p.stamina_minutes = 100.5;
  // One step costs 0.1 / 60, about 0.0017 minutes, which is more than this bonus. The total falls
  // from 100.501 to 100.5 and stays within minute 100, so only the bonus state can cause the push.
  p.bonus_stamina_minutes = 0.001;
  std::int64_t last_minutes = 100;
  bool last_bonus = true;
  ASSERT_TRUE(StaminaSystem::tick(p, 0, 0, 0, 0.1));
  EXPECT_EQ(p.bonus_stamina_minutes, 0.0);
  EXPECT_TRUE(StaminaSystem::take_push(p, last_minutes, last_bonus));
  // take_push writes what it reported back through its references, which is why the same call
  // right after it stays silent.
  EXPECT_EQ(last_minutes, 100);
  EXPECT_FALSE(last_bonus);
  EXPECT_FALSE(StaminaSystem::take_push(p, last_minutes, last_bonus)) << "nothing new to send";
}

} // namespace
} // namespace kasdor
