/*
 * Checks the table of spells from registration to casting. Spells are registered by name and
 * fetched by exact name; validate_cast then judges the spell against the caster's vocation, level
 * and cooldown, while mana is taken by a separate static call. Cooldowns live inside the
 * SpellSystem object, so the test that records casts works on its own copy. Wave spells get their
 * circles from effect files during registration, which makes the resource root part of the setup.
 */
#include "shared/systems/spell_system.hpp"

#include <gtest/gtest.h>

#include "shared/data/resource_paths.hpp"

#include <cmath>
#include <filesystem>

#include "platform/log.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using V = VocationData::Vocations;

// Only vocation and level are set, the two caster properties that the validation cases vary. The
// rest stays at the PlayerEntity defaults.
PlayerEntity caster(std::int64_t vocation, std::int64_t level) {
  PlayerEntity p;
  p.vocation = vocation;
  p.level = level;
  return p;
}

TEST(SpellSystem, TableInRegistrationOrderWithExactNames) {
  SpellSystem& table = spell_table_from_source_tree();
  const std::vector<std::string> expected = {"Blade Storm",
                                             "Strong Blade Storm",
                                             "Fire Storm",
                                             "Ice Storm",
                                             "Fire Blast",
                                             "Ultimate Fire Explosion",
                                             "Energy Beam",
                                             "Energy Blast",
                                             "Ultimate Energy Explosion",
                                             "Ice Blast",
                                             "Earth Blast",
                                             "Ultimate Earth Explosion",
                                             "Ultimate Ice Explosion",
                                             "Divine Blast",
                                             "Throwing Weapon",
                                             "War Scream",
                                             "Piercing Arrow",
                                             "Heal",
                                             "Heal Friend",
                                             "Strong Heal"};
  // The vectors are compared element by element, so moving a registration fails here just as a
  // renamed spell does.
  EXPECT_EQ(table.get_all_spell_names(), expected);
  // Lookup is exact: a different case or a trailing space finds nothing. An unknown name gives a
  // null pointer, and validate_cast accepts null and answers "unknown_spell", so callers can pass
  // the lookup result straight on.
  EXPECT_EQ(table.get_spell("heal"), nullptr);
  EXPECT_EQ(table.get_spell("Heal "), nullptr);
  EXPECT_EQ(table.get_spell("Meteor"), nullptr);
  EXPECT_EQ(table.validate_cast(nullptr, caster(V::KNIGHT, 50), 0).reason, "unknown_spell");
}

TEST(SpellSystem, ReplacingASpellKeepsItsPlace) {
  SpellSystem table;
  SpellData a;
  a.name = "A";
  SpellData b;
  b.name = "B";
  table.register_spell(a);
  table.register_spell(b);
  // The table already holds a spell called A, so registering the changed copy replaces its data.
  // The name list has to stay A, B and must not become B, A or A, B, A.
  a.mana_cost = 7;
  table.register_spell(a);
  EXPECT_EQ(table.get_all_spell_names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(table.get_spell("A")->mana_cost, 7);
}

// The knight of level 19 fails on both vocation and level, and the vocation is what gets reported.
// The required level is inclusive: 19 is too low for Strong Heal and 20 is enough.
TEST(SpellSystem, ValidationOrder) {
  SpellSystem& table = spell_table_from_source_tree();
  struct Case {
    const char* what;
    const char* spell;
    PlayerEntity entity;
    const char* reason;
  };
  const Case cases[] = {
      {"vocation before level", "Strong Heal", caster(V::KNIGHT, 19), "wrong_vocation"},
      {"level one below", "Strong Heal", caster(V::PALADIN, 19), "level_too_low"},
      {"level exactly enough", "Strong Heal", caster(V::PALADIN, 20), ""},
      {"ultimate at 99", "Ultimate Fire Explosion", caster(V::SORCERER, 99), "level_too_low"},
      {"druid ultimate for a sorcerer", "Ultimate Ice Explosion", caster(V::SORCERER, 100),
       "wrong_vocation"},
      {"heal for anyone", "Heal", caster(V::KNIGHT, 1), ""},
  };
  for (const Case& c : cases) {
    // This test records no cast, so the time 0 and the owner 77 play no part in the expected
    // reasons.
    const CastCheck check = table.validate_cast(table.get_spell(c.spell).get(), c.entity, 0, 77);
    EXPECT_EQ(check.reason, c.reason) << c.what;
    // An empty reason and ok must agree, so callers may test either one.
    EXPECT_EQ(check.ok, std::string(c.reason).empty()) << c.what;
  }
}

TEST(SpellSystem, CooldownsPerOwnerAndSpell) {
  // A copy rather than a reference, so that the cast recorded below does not leave a cooldown in
  // the table the helper returned.
  SpellSystem table = spell_table_from_source_tree();
  const auto blast = table.get_spell("Fire Blast");
  const auto beam = table.get_spell("Energy Beam");
  const PlayerEntity sorcerer = caster(V::SORCERER, 100);
  const std::int64_t t = 50'000;
  table.record_cast(*blast, t, 5);

  // The cast at 50000 blocks owner 5 until 54000: 53999 is refused and 54000 is accepted. A
  // cooldown belongs to one owner and one spell together, so owner 6 may cast at once and owner 5
  // may cast the beam.
  EXPECT_EQ(table.validate_cast(blast.get(), sorcerer, t + 3999, 5).reason, "on_cooldown");
  EXPECT_TRUE(table.validate_cast(blast.get(), sorcerer, t + 4000, 5).ok) << "ready at the end";
  EXPECT_TRUE(table.validate_cast(blast.get(), sorcerer, t, 6).ok) << "another caster";
  EXPECT_TRUE(table.validate_cast(beam.get(), sorcerer, t, 5).ok) << "another spell";

  table.clear_cooldowns(5);
  EXPECT_TRUE(table.validate_cast(blast.get(), sorcerer, t, 5).ok) << "dropped with the session";
  // Clearing must remove the owner's record itself and not just empty it, otherwise the count
  // would grow with each owner that ever cast.
  EXPECT_EQ(table.cooldown_owner_count(), 0u);
}

// Payment is all or nothing. With a cost of 65, exactly 65 mana pays and leaves 0, while 64 is
// refused and stays 64. NaN mana is refused too and left as it was.
TEST(SpellSystem, ManaIsTakenOnlyWhenEnough) {
  struct Case {
    double mana;
    bool paid;
    double left;
  };
  const Case cases[] = {{65.0, true, 0.0},
                        {64.0, false, 64.0},
                        {100.0, true, 35.0},
                        {std::nan(""), false, std::nan("")}};
  for (const Case& c : cases) {
    PlayerEntity p;
    p.mana = c.mana;
    EXPECT_EQ(SpellSystem::try_consume_mana(p, 65), c.paid) << c.mana;
    // NaN is not equal to itself, so this case needs its own check instead of EXPECT_EQ.
    if (std::isnan(c.left)) {
      EXPECT_TRUE(std::isnan(p.mana));
    } else {
      EXPECT_EQ(p.mana, c.left) << c.mana;
    }
  }
}

TEST(SpellSystem, WaveSpellsCarryTheirEffectCircles) {
  SpellSystem& table = spell_table_from_source_tree();
  struct Case {
    const char* spell;
    std::size_t points;
    bool directional;
    double duration;
  };
  const Case cases[] = {
      {"Fire Blast", 12, true, 1.0},
      {"Ice Blast", 12, true, 1.0},
      {"Earth Blast", 12, true, 1.0},
      {"Energy Blast", 12, true, 1.0},
      {"Energy Beam", 8, true, 0.0},
      {"Divine Blast", 25, false, 0.0},
      {"War Scream", 13, false, 0.0},
      {"Ultimate Fire Explosion", 61, false, 0.0},
      {"Ultimate Energy Explosion", 61, false, 0.0},
      {"Ultimate Earth Explosion", 61, false, 0.0},
      {"Ultimate Ice Explosion", 61, false, 0.0},
  };
  // Counting the waves in the whole table makes the list above complete: a new wave spell fails
  // here until it gets a row.
  std::size_t waves = 0;
  for (const std::string& name : table.get_all_spell_names()) {
    if (table.get_spell(name)->is_wave())
      ++waves;
  }
  EXPECT_EQ(waves, std::size(cases)) << "no other spell is a wave";
  for (const Case& c : cases) {
    const auto s = table.get_spell(c.spell);
    ASSERT_NE(s, nullptr) << c.spell;
    EXPECT_TRUE(SpellSystem::is_wave_spell_name(c.spell));
    EXPECT_EQ(s->wave_points.size(), c.points) << c.spell;
    // Points and radii are parallel lists, one radius for each circle.
    EXPECT_EQ(s->wave_radii.size(), c.points) << c.spell;
    for (double r : s->wave_radii)
      EXPECT_GT(r, 0.0) << c.spell;
    EXPECT_EQ(s->directional_wave, c.directional) << c.spell;
    EXPECT_EQ(s->wave_duration_sec, c.duration) << c.spell;
    // Each circle brings its own radius from the effect file, so the shared hit radius stays at
    // zero.
    EXPECT_EQ(s->wave_hit_radius, 0.0) << c.spell;
  }
}

TEST(SpellSystem, MissingEffectFilesLeaveWavesEmptyAndAreLogged) {
  const std::filesystem::path empty_root =
      std::filesystem::temp_directory_path() / "kasdor_no_effects_here";
  // The resource root is global state and has to be changed before register_default_spells, which
  // reads the effect files. Line order matters here: the real root is put back right after
  // registration, so that later tests find their files again.
  ResourcePaths::set_root(empty_root);
  ScopedLogCapture log;
  SpellSystem table;
  table.register_default_spells();
  ResourcePaths::set_root(KASDOR_SOURCE_DIR);

  EXPECT_EQ(table.get_all_spell_names().size(), 20u) << "registration goes on";
  int errors = 0;
  for (const auto& line : log.lines()) {
    // rfind with start position 0 matches only at the beginning of the text, so errors logged by
    // other parts are not counted.
    if (line.level == Log::Level::ERROR && line.text.rfind("SpellSystem: ", 0) == 0)
      ++errors;
  }
  // One error for each wave spell. A missing file costs a spell its circles but not its place in
  // the table.
  EXPECT_EQ(errors, 11);
  EXPECT_TRUE(log.contains("'Divine Blast'"));
  EXPECT_TRUE(table.get_spell("Divine Blast")->wave_points.empty());
}

} // namespace
} // namespace kasdor
