/*
 * Pins the combat, healing, experience and capacity formulas to worked numbers. The deterministic
 * ones are compared directly. The random ones are run twice by both_ends(), with a ForcedRolls
 * guard making each draw fall on the lowest and then on the highest value, so a range is checked
 * by its two ends. A scripted source covers the case where the order and the number of draws
 * matter. The generator is process-wide, so each of these uses ends with a reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/rng.hpp"
#include "shared/config/capacity_formula.hpp"
#include "shared/config/damage_formula.hpp"
#include "shared/config/experience_formula.hpp"
#include "shared/config/heal_formula.hpp"
#include "shared/systems/combat_system.hpp"

namespace kasdor {
namespace {

// Every roll of the process-wide generator lands on the low or the high end of its range.
class ForcedRolls {
public:
  // No values are scripted, so each draw falls through to the WhenEmpty rule.
  explicit ForcedRolls(ScriptedRngSource::WhenEmpty end) {
    Rng::install(std::make_unique<ScriptedRngSource>(end));
  }
  ~ForcedRolls() { Rng::reset_to_os_seed(); }
};

struct Bounds {
  std::int64_t low, high;
};

// Runs the roll twice, so it must depend on nothing but its arguments and the generator. Each
// guard has its own block, and the first is gone before the second is installed.
Bounds both_ends(const std::function<std::int64_t()>& roll) {
  std::int64_t low = 0, high = 0;
  {
    ForcedRolls forced(ScriptedRngSource::WhenEmpty::LOW);
    low = roll();
  }
  {
    ForcedRolls forced(ScriptedRngSource::WhenEmpty::HIGH);
    high = roll();
  }
  return {low, high};
}

TEST(CombatFormulas, ExamplesGiveTheirValues) {
  struct Case {
    const char* what;
    std::int64_t got, want;
  };
  // Mitigation subtracts and then applies a floor: 2 - 5 becomes 1 in mitigate_monster, while 5 -
  // 5 - 3 becomes 0 in mitigate_player. Subtracting the smallest 64-bit integer would overflow, so
  // that row expects the largest value instead. Spells scale by 1.5 at magic 10 and by 1 at magic
  // 0.
  const Case cases[] = {
      {"max hit unarmed, skill 10, level 1", DamageFormula::player_max_hit(0, 10, 1), 7},
      {"max hit negative attack fights unarmed", DamageFormula::player_max_hit(-3, 10, 1), 7},
      {"max hit attack 10", DamageFormula::player_max_hit(10, 10, 1), 9},
      {"max hit attack 100", DamageFormula::player_max_hit(100, 10, 1), 86},
      {"max hit rounding of the left-to-right sum", DamageFormula::player_max_hit(20, 30, 20), 56},
      {"monster 20 raw, defense 5", DamageFormula::mitigate_monster(20, 5), 15},
      {"monster 2 raw, defense 5, floor 1", DamageFormula::mitigate_monster(2, 5), 1},
      {"player 20 raw, defense 5, armour 3", DamageFormula::mitigate_player(20, 5, 3), 12},
      {"player 5 raw absorbed", DamageFormula::mitigate_player(5, 5, 3), 0},
      {"player with extreme armour",
       DamageFormula::mitigate_player(5, 5, std::numeric_limits<std::int64_t>::min()),
       std::numeric_limits<std::int64_t>::max()},
      {"spell 40 at magic 10", DamageFormula::spell_damage(40, 10), 60},
      {"spell 60 at magic 10", DamageFormula::spell_damage(60, 10), 90},
      {"spell 200 at magic 0", DamageFormula::spell_damage(200, 0), 200},
      {"skill spell 30 at skill 10, level 1 (45.2 cut)",
       DamageFormula::skill_based_spell_damage(30, 10, 1), 45},
      {"skill spell 30 at skill 0, level 0", DamageFormula::skill_based_spell_damage(30, 0, 0), 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CombatFormulas, RollsForcedToBothEnds) {
  struct Case {
    const char* what;
    std::function<std::int64_t()> roll;
    Bounds want;
  };
  // The heal rows fit level / 5 + magic * factor + flat part, with the fraction dropped: level 10
  // and magic 5 give 2 + 7.5 = 9.5, so 9, up to 2 + 15 = 17.
  const Case cases[] = {
      {"heal 1.5..3.0 at level 1, magic 0",
       [] { return HealFormula::roll(1, 0, 1.5, 3.0, 0, 0); },
       {0, 0}},
      {"heal 1.5..3.0 at level 10, magic 5",
       [] { return HealFormula::roll(10, 5, 1.5, 3.0, 0, 0); },
       {9, 17}},
      {"heal 3.5..6.5 + 20..35 at level 20",
       [] { return HealFormula::roll(20, 0, 3.5, 6.5, 20, 35); },
       {24, 39}},
      {"heal 6.3..14.4 + 45..90 at level 30, magic 20",
       [] { return HealFormula::roll(30, 20, 6.3, 14.4, 45, 90); },
       {177, 384}},
      {"heal with high below low rolls low",
       [] { return HealFormula::roll(10, 5, 3.0, 1.5, 10, 0); },
       {27, 27}},
      // The low end of the hit test is a hit; the high end (100) misses below 100.
      {"player attack, hit chance 100, min 5, attack 100",
       [] { return CombatSystem::roll_player_attack(100, 5, 100, 10, 1); },
       {5, 86}},
      {"player attack, hit chance 0 never lands",
       [] { return CombatSystem::roll_player_attack(0, 5, 100, 10, 1); },
       {0, 0}},
      {"player attack, hit chance 75 misses at 100",
       [] { return CombatSystem::roll_player_attack(75, 0, 10, 10, 1); },
       {0, 0}},
      {"monster attack, hit chance 100, 1..12",
       [] { return CombatSystem::roll_monster_attack(100, 1, 12); },
       {1, 12}},
      {"monster attack, hit chance 0",
       [] { return CombatSystem::roll_monster_attack(0, 1, 12); },
       {0, 0}},
  };
  // At hit chance 75 both ends are 0 for different reasons: the low end hits but rolls the minimum
  // damage 0, and the high end rolls 100 and misses.
  for (const Case& c : cases) {
    Bounds got = both_ends(c.roll);
    EXPECT_EQ(got.low, c.want.low) << c.what;
    EXPECT_EQ(got.high, c.want.high) << c.what;
  }
}

TEST(CombatFormulas, PlayerAttackHitTestUsesItsOwnRoll) {
  auto scripted = std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::HIGH);
  scripted->push_int(75); // exactly the hit chance: a hit
  scripted->push_int(4);  // the damage
  scripted->push_int(76); // one above: a miss, no damage roll
  // Taken before the move, since Rng owns the source afterwards; it is used only until the reset
  // below replaces that source.
  ScriptedRngSource* source = scripted.get();
  Rng::install(std::move(scripted));
  EXPECT_EQ(CombatSystem::roll_player_attack(75, 0, 10, 10, 1), 4);
  EXPECT_EQ(CombatSystem::roll_player_attack(75, 0, 10, 10, 1), 0);
  // All three scripted values were drawn: two by the hit, one by the miss.
  EXPECT_EQ(source->ints_left(), 0u);
  Rng::reset_to_os_seed();
}

TEST(CombatFormulas, EnemyTestNeedsTagAndDamageOperation) {
  struct Object : CombatTargetView {
    bool tagged, damageable;
    Object(bool t, bool d) : tagged(t), damageable(d) {}
    bool is_in_group(std::string_view g) const override { return tagged && g == "enemies"; }
    bool has_operation(std::string_view n) const override {
      return damageable && n == "take_damage";
    }
  };
  // Each of the last two lacks exactly one of the two conditions, so neither condition alone is
  // enough.
  const Object enemy(true, true), untouchable(true, false), untagged(false, true);
  EXPECT_TRUE(CombatSystem::is_valid_enemy_target(&enemy));
  EXPECT_FALSE(CombatSystem::is_valid_enemy_target(&untouchable));
  EXPECT_FALSE(CombatSystem::is_valid_enemy_target(&untagged));
  EXPECT_FALSE(CombatSystem::is_valid_enemy_target(nullptr));
}

TEST(ProgressionFormulas, CurvesAndCapacity) {
  struct Case {
    std::int64_t level, max_xp;
  };
  // The values are 100 * level^1.5 with the fraction dropped: level 4 gives 100 * 8 = 800, and
  // level 2 gives 282.8, so 282.
  const Case cases[] = {{1, 100},   {2, 282},    {3, 519},    {4, 800},    {5, 1118},    {10, 3162},
                        {20, 8944}, {25, 12500}, {50, 35355}, {90, 85381}, {100, 100000}};
  for (const Case& c : cases)
    EXPECT_EQ(ExperienceFormula::max_xp_for_level(c.level), c.max_xp) << c.level;
  EXPECT_EQ(ExperienceFormula::max_xp_for_level(0), 0);
  // A negative number raised to the power 1.5 has no real value, so such levels need an answer of
  // their own.
  EXPECT_EQ(ExperienceFormula::max_xp_for_level(-4), 0) << "a damaged level gives no NaN";

  EXPECT_TRUE(CapacityFormula::has_space(5, 20));
  EXPECT_TRUE(CapacityFormula::has_space(19, 20));
  EXPECT_FALSE(CapacityFormula::has_space(20, 20));
}

} // namespace
} // namespace kasdor
