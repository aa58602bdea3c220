/*
 * Checks how experience turns into levels and back. Gains and losses are loops of single steps
 * that carry the remainder from level to level, with the cap max_xp recomputed at each one. The
 * grant for players sits on top of the gain and also recalculates stats and refills hit points and
 * mana when a level was reached.
 */
#include "shared/systems/experience_system.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "shared/entities/entity.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {
namespace {

// Sets the three values freely, even to combinations the level curve would not give, which the
// tests on damaged data need.
Entity at(std::int64_t level, double xp, double max_xp) {
  Entity e;
  e.level = level;
  e.xp = xp;
  e.max_xp = max_xp;
  return e;
}

TEST(ExperienceSystem, GainCarriesOverflowAcrossLevels) {
  Entity e = at(1, 0, 100);
  // Traced: 500 - 100 = 400 at level 2, whose cap is 282; 400 - 282 = 118 at level 3, whose cap is
  // 519. As 118 is below 519 the loop ends after two levels, the value returned.
  EXPECT_EQ(ExperienceSystem::gain_xp(e, 500), 2);
  EXPECT_EQ(e.level, 3);
  EXPECT_EQ(e.xp, 118);
  EXPECT_EQ(e.max_xp, 519);

  Entity exact = at(1, 0, 100);
  EXPECT_EQ(ExperienceSystem::gain_xp(exact, 100), 1) << "reaching max_xp exactly levels up";
  EXPECT_EQ(exact.xp, 0);

  Entity none = at(2, 10, 282);
  EXPECT_EQ(ExperienceSystem::gain_xp(none, 0), 0);
  EXPECT_EQ(none.level, 2);
}

TEST(ExperienceSystem, SingleSteps) {
  // A single step pays the old cap, 150 - 100 = 50, and only then takes the new one, 282.
  Entity up = at(1, 150, 100);
  ExperienceSystem::apply_level_up(up);
  EXPECT_EQ(up.level, 2);
  EXPECT_EQ(up.xp, 50);
  EXPECT_EQ(up.max_xp, 282);

  // Going down, the cap of the lower level is set first and then added to the debt: -30 + 100 =
  // 70.
  Entity down = at(2, -30, 282);
  ExperienceSystem::apply_level_down(down);
  EXPECT_EQ(down.level, 1);
  EXPECT_EQ(down.max_xp, 100);
  EXPECT_EQ(down.xp, 70);
}

TEST(ExperienceSystem, LossFloorsAtLevelOneAndZero) {
  struct Case {
    const char* what;
    std::int64_t level;
    double xp, max_xp;
    std::int64_t amount;
    XpLossResult result;
    double xp_after;
    double max_xp_after;
  };
  // Losing 1000 at level 3: 118 - 1000 = -882, then + 282 = -600 at level 2 and + 100 = -500 at
  // level 1, where no lower level is left and xp is floored at 0. The result still reports the
  // requested 1000, not the amount that could be taken.
  const Case cases[] = {
      {"level 3 losing 1000", 3, 118, 519, 1000, {1000, true, 3, 1}, 0, 100},
      {"level 1 losing more than it has", 1, 30, 100, 50, {50, false, 1, 1}, 0, 100},
      {"losing nothing", 4, 10, 800, 0, {0, false, 4, 4}, 10, 800},
      {"one level down", 2, 10, 282, 40, {40, true, 2, 1}, 70, 100},
      {"death loss at level 10", 10, 500, 3162, 316, {316, false, 10, 10}, 184, 3162},
  };
  for (const Case& c : cases) {
    Entity e = at(c.level, c.xp, c.max_xp);
    EXPECT_EQ(ExperienceSystem::lose_xp(e, c.amount), c.result) << c.what;
    EXPECT_EQ(e.xp, c.xp_after) << c.what;
    EXPECT_EQ(e.max_xp, c.max_xp_after) << c.what;
    EXPECT_EQ(e.level, c.result.new_level) << c.what;
  }
  EXPECT_EQ(
      (XpLossResult{1000, true, 3, 1}).to_dict(),
      (Dictionary{{"xp_lost", 1000}, {"de_leveled", true}, {"old_level", 3}, {"new_level", 1}}));
  // The loss is a tenth of max_xp with the fraction dropped: 3162 gives 316. Current xp plays no
  // part, as both entities have none.
  EXPECT_EQ(ExperienceSystem::death_loss(at(1, 0, 100)), 10);
  EXPECT_EQ(ExperienceSystem::death_loss(at(10, 0, 3162)), 316);
}

TEST(ExperienceSystem, DamagedStoredValuesEndTheLoops) {
  // Infinity minus any cap is still infinity, so a loop without a check for it would never end.
  // Here no level is gained.
  Entity inf = at(1, std::numeric_limits<double>::infinity(), 100);
  EXPECT_EQ(ExperienceSystem::gain_xp(inf, 10), 0);
  // With a cap of 0, xp of 0 already reaches it and one level is counted; the new cap of 282 then
  // stops the loop.
  Entity zero_max = at(1, 0, 0);
  EXPECT_EQ(ExperienceSystem::gain_xp(zero_max, 0), 1) << "the curve repairs max_xp";
  EXPECT_EQ(zero_max.max_xp, 282);
}

constexpr double STALE_MAX_HP = 120.0; // no level-1 or level-2 value: a recalculation shows

// A level-1 character worn down to `hp` and `mana`, whose maximum hit points are out of date.
PlayerEntity character(double hp, double mana) {
  PlayerEntity p;
  // Must come before the assignments below, which would otherwise be overwritten by the computed
  // stats.
  StatCalculator::recalculate(p);
  p.max_hp = STALE_MAX_HP;
  p.hp = hp;
  p.mana = mana;
  return p;
}

TEST(ExperienceSystem, AGrantRecalculatesOnALevelAndRefillsOnlyTheLiving) {
  struct Case {
    const char* shows;
    double hp, mana;
    std::int64_t amount;
    XpGrantResult result;
    bool refilled;
  };
  // A grant of 150 passes the cap of 100 once, leaving 50 of 282 at level 2, while 99 falls one
  // short and changes nothing but xp. With hit points at 0 the level still counts and the maxima
  // change, but a grant must not revive the dead.
  const Case cases[] = {
      {"a level: the living is refilled", 1, 0, 150, {150, 50, 282, 2, true}, true},
      {"a level while dead: new maxima, nothing refilled",
       0,
       0,
       150,
       {150, 50, 282, 2, true},
       false},
      {"two levels at once", 40, 3, 500, {500, 118, 519, 3, true}, true},
      {"no level: nothing recalculated or refilled", 40, 3, 99, {99, 99, 100, 1, false}, false},
      {"a negative amount grants nothing", 40, 3, -50, {0, 0, 100, 1, false}, false},
  };
  for (const Case& c : cases) {
    PlayerEntity p = character(c.hp, c.mana);
    const XpGrantResult r = ExperienceSystem::grant_xp(p, c.amount);
    EXPECT_EQ(r.to_dict(), c.result.to_dict()) << c.shows;
    EXPECT_EQ(p.level, c.result.new_level) << c.shows;
    // The stale maximum survives exactly when no recalculation ran, so this comparison reveals
    // whether one did.
    EXPECT_EQ(p.max_hp != STALE_MAX_HP, c.result.leveled_up) << c.shows;
    EXPECT_EQ(p.hp, c.refilled ? p.max_hp : c.hp) << c.shows;
    EXPECT_EQ(p.mana, c.refilled ? p.max_mana : c.mana) << c.shows;
  }
}

TEST(ExperienceSystem, AGrantOfNothingRepairsNoDamagedLevel) {
  PlayerEntity p = character(50, 5);
  p.max_xp = 0; // a damaged record: gain_xp of 0 would turn it into a level
  const XpGrantResult r = ExperienceSystem::grant_xp(p, 0);
  EXPECT_FALSE(r.leveled_up);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.hp, 50);
}

} // namespace
} // namespace kasdor
