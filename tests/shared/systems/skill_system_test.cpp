/*
 * Exercises skill growth, the vocation multipliers, the skill an attack trains, and the repair of
 * stored skill sets. A skill is a small dictionary of level, exp and exp_to_next inside the
 * player's skills, and add_skill_exp changes it in place while also returning a SkillGain. The
 * growth tests therefore check both the returned gain and the dictionary left behind. The
 * equipment and migration tests need no player: they pass plain dictionaries in and compare what
 * comes back.
 */
#include "shared/data/skill_data.hpp"
#include "shared/systems/skill_system.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {
namespace {

// The -1 passed to to_real lies outside the expected experience values, which are all zero or
// more, so an entry without usable exp fails the comparison instead of passing as 0.
double exp_of(const Entity& e, const char* skill) {
  return e.skills.get(skill).as_dictionary().get("exp").to_real(-1);
}

TEST(SkillSystem, NewCharacterHasTheSevenStartingSkills) {
  Dictionary skills = SkillData::default_skills();
  // This has to be an ASSERT, because the loop below indexes the dictionary by position and must
  // not run on one of another size.
  ASSERT_EQ(skills.size(), 7u);
  for (std::size_t i = 0; i < SkillData::SKILLS.size(); ++i) {
    // Position matters as well as presence: the dictionary has to list the skills in the same
    // order as SKILLS.
    ASSERT_EQ(skills.key_at(i), SkillData::SKILLS[i]);
    // Magic is the one skill that starts at level 0, with 19 experience to the next level. The
    // others start at level 10 and need 50.
    const bool magic = SkillData::SKILLS[i] == "magic";
    EXPECT_EQ(skills.value_at(i),
              Variant(Dictionary{
                  {"level", magic ? 0 : 10}, {"exp", 0.0}, {"exp_to_next", magic ? 19.0 : 50.0}}))
        << skills.key_at(i);
  }
}

// Experience beyond a threshold is carried into the next level. From 45, adding 10 makes 55; 50
// pays for level 11 and 5 remain, with 55 now needed. Adding 106 from zero pays 50 and then 55, so
// one call reaches level 12 with 1 left over. The multiplier is applied to the amount first, which
// is why a sorcerer's 10 sword experience counts as 1.
TEST(SkillSystem, SkillExperienceCarriesOverLevels) {
  struct Case {
    const char* what;
    const char* skill;
    double start_exp, amount, multiplier;
    // The three expected values are whether a level was gained, the level afterwards and the
    // number of levels gained.
    SkillGain gain;
    double exp_after, exp_to_next;
  };
  const Case cases[] = {
      {"45 stays below 50", "fist", 0, 45, 1.0, {false, 10, 0}, 45, 50},
      {"45 + 10 crosses one level", "fist", 45, 10, 1.0, {true, 11, 1}, 5, 55},
      {"106 crosses two levels", "fist", 0, 106, 1.0, {true, 12, 2}, 1, 61},
      {"knight sword multiplier",
       "sword",
       0,
       10,
       SkillSystem::vocation_multiplier(VocationData::KNIGHT, "sword"),
       {false, 10, 0},
       10,
       50},
      {"sorcerer sword multiplier",
       "sword",
       0,
       10,
       SkillSystem::vocation_multiplier(VocationData::SORCERER, "sword"),
       {false, 10, 0},
       1,
       50},
      {"magic from level 0", "magic", 0, 19, 1.0, {true, 1, 1}, 0, 21},
  };
  for (const Case& c : cases) {
    PlayerEntity p;
    // Only exp is overwritten. Level and exp_to_next keep the new player's defaults, on which the
    // expected results are based.
    p.skills[c.skill].as_dictionary().set("exp", c.start_exp);
    EXPECT_EQ(SkillSystem::add_skill_exp(p, c.skill, c.amount, c.multiplier), c.gain) << c.what;
    EXPECT_DOUBLE_EQ(exp_of(p, c.skill), c.exp_after) << c.what;
    // The stored threshold has to move together with the level, or the next gain would be measured
    // against the old one.
    EXPECT_EQ(p.skills.get(c.skill).as_dictionary().get("exp_to_next"), Variant(c.exp_to_next))
        << c.what;
  }
}

// An unknown skill reports no gain and must not create an entry. The name "melee" is refused here
// although normalize_stored_skills accepts it, since old names are translated only when stored
// data is read.
TEST(SkillSystem, UnknownSkillChangesNothing) {
  PlayerEntity p;
  const Dictionary before = p.skills;
  EXPECT_EQ(SkillSystem::add_skill_exp(p, "cooking", 1000.0), (SkillGain{false, 0, 0}));
  EXPECT_EQ(SkillSystem::add_skill_exp(p, "melee", 1000.0), (SkillGain{false, 0, 0}));
  // Comparing the whole dictionary also catches an entry added by mistake, which looking at single
  // skills would miss.
  EXPECT_EQ(p.skills, before);

  p.skills.set("fist", Dictionary{{"level", -400}, {"exp", 5.0}});
  SkillSystem::add_skill_exp(p, "fist", 1.0); // a damaged level ends instead of looping
  EXPECT_LE(SkillSystem::skill_level(p, "fist"), 0);
}

// A vocation number outside the table, such as 7, and an unknown skill both give the neutral
// multiplier 1.0.
TEST(SkillSystem, MultipliersFollowTheVocationTable) {
  struct Case {
    std::int64_t vocation;
    const char* skill;
    double multiplier;
  };
  const Case cases[] = {
      {VocationData::KNIGHT, "distance", 0.3},
      {VocationData::KNIGHT, "magic", 0.1},
      {VocationData::PALADIN, "distance", 1.0},
      {VocationData::PALADIN, "shielding", 0.7},
      {VocationData::DRUID, "magic", 1.0},
      {VocationData::SORCERER, "shielding", 0.2},
      {7, "sword", 1.0},
      {VocationData::KNIGHT, "cooking", 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkillSystem::vocation_multiplier(c.vocation, c.skill), c.multiplier)
        << c.vocation << " " << c.skill;
  }
}

// An item counts as a weapon only if its own slot field says "weapon", so the rock trains fist. A
// weapon with no type, or with the type "melee", trains sword, and a wand trains magic.
TEST(SkillSystem, WeaponSkillAndShieldFromTheSlots) {
  struct Case {
    const char* what;
    Variant weapon;
    const char* skill;
  };
  const Case cases[] = {
      {"sword", Dictionary{{"slot", "weapon"}, {"weapon_type", "sword"}}, "sword"},
      {"melee", Dictionary{{"slot", "weapon"}, {"weapon_type", "melee"}}, "sword"},
      {"axe", Dictionary{{"slot", "weapon"}, {"weapon_type", "axe"}}, "axe"},
      {"club", Dictionary{{"slot", "weapon"}, {"weapon_type", "club"}}, "club"},
      {"distance", Dictionary{{"slot", "weapon"}, {"weapon_type", "distance"}}, "distance"},
      {"wand", Dictionary{{"slot", "weapon"}, {"weapon_type", "wand"}}, "magic"},
      {"weapon without type", Dictionary{{"slot", "weapon"}}, "sword"},
      {"no weapon slot item", Dictionary{{"name", "Rock"}}, "fist"},
      {"empty slot", Variant(), "fist"},
      {"not an item", Variant("sword"), "fist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkillSystem::weapon_skill_for_attack(Dictionary{{"weapon", c.weapon}}), c.skill)
        << c.what;
  }
  // A missing key is a separate case from the null value in the table above, and both mean bare
  // hands.
  EXPECT_EQ(SkillSystem::weapon_skill_for_attack(Dictionary{}), "fist") << "missing slot";
}

// Unlike the weapon lookup, this check ignores what the value contains. Only a null value or a
// missing key means that no shield is worn.
TEST(SkillSystem, AShieldIsWornWhenTheSlotHoldsAnything) {
  struct Case {
    const char* what;
    Dictionary equipment;
    bool worn;
  };
  const Case cases[] = {
      {"a shield record",
       Dictionary{{"shield", Dictionary{{"name", "Wooden Shield"}, {"slot", "shield"}}}}, true},
      {"a record without a slot", Dictionary{{"shield", Dictionary{{"name", "Odd"}}}}, true},
      {"a value that is no record", Dictionary{{"shield", Variant("Wooden Shield")}}, true},
      {"an empty slot", Dictionary{{"shield", Variant()}}, false},
      {"a missing slot", Dictionary{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkillSystem::has_shield_equipped(c.equipment), c.worn) << c.what;
  }
}

// Old names are translated: melee to sword, punch to fist, defense to shielding. A translated
// skill keeps its level but loses its experience, so melee's 80 becomes 0, while magic keeps its
// 20. Unknown names such as cooking are dropped, absent skills get their defaults, and exp_to_next
// is worked out from the level.
TEST(SkillSystem, StoredOldSkillsMigrate) {
  const Dictionary stored{
      {"melee", Dictionary{{"level", 45}, {"exp", 80.0}}},
      {"punch", Dictionary{{"level", 12}, {"exp", 3.0}}},
      {"defense", Dictionary{{"level", 30}}},
      {"magic", Dictionary{{"level", 8}, {"exp", 20.0}}},
      {"distance", Dictionary{{"level", 15}}},
      {"cooking", Dictionary{{"level", 99}}},
  };
  const Dictionary skills = SkillSystem::normalize_stored_skills(stored);
  const Dictionary want{
      {"fist", Dictionary{{"level", 12}, {"exp", 0.0}, {"exp_to_next", 61.0}}},
      {"club", Dictionary{{"level", 10}, {"exp", 0.0}, {"exp_to_next", 50.0}}},
      {"sword", Dictionary{{"level", 45}, {"exp", 0.0}, {"exp_to_next", 1405.0}}},
      {"axe", Dictionary{{"level", 10}, {"exp", 0.0}, {"exp_to_next", 50.0}}},
      {"distance", Dictionary{{"level", 15}, {"exp", 0.0}, {"exp_to_next", 81.0}}},
      {"shielding", Dictionary{{"level", 30}, {"exp", 0.0}, {"exp_to_next", 336.0}}},
      {"magic", Dictionary{{"level", 8}, {"exp", 20.0}, {"exp_to_next", 41.0}}},
  };
  EXPECT_EQ(skills, want) << to_debug_string(Variant(skills));
}

// Entries are read in order and a later one replaces the whole result of an earlier one: sword at
// 20 followed by melee at 30 ends as sword 30 with no experience. Damage in one field costs only
// that field, so an axe entry without a level still keeps its 7 experience.
TEST(SkillSystem, StoredSkillEdgeCases) {
  struct Case {
    const char* what;
    Variant stored;
    const char* skill;
    Dictionary want;
  };
  const Case cases[] = {
      {"later key wins over an earlier one of the same name",
       Dictionary{{"sword", Dictionary{{"level", 20}, {"exp", 5.0}}},
                  {"melee", Dictionary{{"level", 30}, {"exp", 9.0}}}},
       "sword", Dictionary{{"level", 30}, {"exp", 0.0}, {"exp_to_next", 336.0}}},
      {"missing level takes the default", Dictionary{{"axe", Dictionary{{"exp", 7.0}}}}, "axe",
       Dictionary{{"level", 10}, {"exp", 7.0}, {"exp_to_next", 50.0}}},
      {"entry that is no dictionary", Dictionary{{"club", 40}}, "club",
       Dictionary{{"level", 10}, {"exp", 0.0}, {"exp_to_next", 50.0}}},
      {"real level is taken as an integer", Dictionary{{"club", Dictionary{{"level", 12.0}}}},
       "club", Dictionary{{"level", 12}, {"exp", 0.0}, {"exp_to_next", 61.0}}},
      {"non-finite experience is none",
       Dictionary{{"club", Dictionary{{"level", 11}, {"exp", std::nan("")}}}}, "club",
       Dictionary{{"level", 11}, {"exp", 0.0}, {"exp_to_next", 55.0}}},
      {"no skill set at all", Variant("garbage"), "magic",
       Dictionary{{"level", 0}, {"exp", 0.0}, {"exp_to_next", 19.0}}},
  };
  for (const Case& c : cases) {
    const Dictionary skills = SkillSystem::normalize_stored_skills(c.stored);
    // Whatever was stored, even something that is no dictionary, the result holds the full set of
    // skills.
    EXPECT_EQ(skills.size(), 7u) << c.what;
    EXPECT_EQ(skills.get(c.skill), Variant(c.want)) << c.what;
  }
}

} // namespace
} // namespace kasdor
