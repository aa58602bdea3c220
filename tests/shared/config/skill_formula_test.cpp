/*
 * Pins the experience needed at sixteen levels from 0 to 100, so a change to the curve or its
 * rounding shows up.
 */
#include "shared/config/skill_formula.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

TEST(SkillFormula, ExpRequiredFollowsTheCurveRoundedHalfAway) {
  struct Case {
    std::int64_t level;
    double exp;
  };
  const Case cases[] = {{0, 19},    {1, 21},    {5, 31},     {9, 45},      {10, 50},  {11, 55},
                        {12, 61},   {13, 67},   {15, 81},    {20, 130},    {30, 336}, {45, 1405},
                        {50, 2263}, {60, 5870}, {80, 39487}, {100, 265651}};
  // EXPECT_EQ compares the doubles exactly, so results must already be whole.
  for (const Case& c : cases)
    EXPECT_EQ(SkillFormula::exp_required(c.level), c.exp) << c.level;
}

} // namespace
} // namespace kasdor
