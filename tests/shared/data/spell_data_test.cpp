/*
 * Checks the spells of the source tree's own table: who may cast them, which share their numbers,
 * how they are classed, what their rolls can yield and how they pass through a dictionary. The
 * tests fetch spells by name through spell(), which keeps one table for the whole run. Rolls are
 * made predictable by a ScopedRng, which swaps the random source that all rolls share, so it must
 * be alive while the roll is made.
 */
#include "shared/data/spell_data.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rng.hpp"
#include "shared/data/vocation_data.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

// Installs a scripted source with no scripted values, so that each draw is answered as WhenEmpty
// says. The destructor installs a freshly seeded source even when a test returns early. It does
// not bring back the source that was there before, so guards should not be nested: the end of the
// inner one would also end the outer one's script.
struct ScopedRng {
  explicit ScopedRng(ScriptedRngSource::WhenEmpty when) {
    Rng::install(std::make_unique<ScriptedRngSource>(when));
  }
  ~ScopedRng() { Rng::reset_to_os_seed(); }
};

// An unknown name records a failure and yields a default spell, so the calling test runs on
// without a null dereference. Both statics outlive the tests, which may therefore hold the
// reference.
const SpellData& spell(const char* name) {
  static SpellSystem& table = spell_table_from_source_tree();
  const auto s = table.get_spell(name);
  EXPECT_NE(s, nullptr) << name;
  static SpellData none;
  return s ? *s : none;
}

TEST(SpellData, WhoMayCast) {
  using V = VocationData::Vocations;
  struct Case {
    const char* spell;
    V vocation;
    bool allowed;
  };
  // Every spell but Heal appears with a vocation it admits and one it refuses, so a list that let
  // in everybody or nobody would fail.
  const Case cases[] = {
      {"Divine Blast", V::PALADIN, true},
      {"Divine Blast", V::SORCERER, false},
      {"Throwing Weapon", V::KNIGHT, true},
      {"Throwing Weapon", V::PALADIN, false},
      {"Strong Heal", V::SORCERER, true},
      {"Strong Heal", V::DRUID, true},
      {"Strong Heal", V::PALADIN, true},
      {"Strong Heal", V::KNIGHT, false},
      {"Heal", V::KNIGHT, true},
      {"Heal", V::SORCERER, true},
      {"Heal Friend", V::DRUID, true},
      {"Heal Friend", V::PALADIN, false},
      {"Ultimate Ice Explosion", V::DRUID, true},
      {"Ultimate Ice Explosion", V::SORCERER, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spell(c.spell).can_be_used_by(c.vocation), c.allowed) << c.spell << " " << c.vocation;
  }
  EXPECT_TRUE(spell("Heal").can_be_used_by(42)) << "an empty list admits any vocation id";
}

TEST(SpellData, TwinsShareTheirNumbers) {
  struct Pair {
    const char* a;
    const char* b;
  };
  // The last three pairs form a chain: Fire equals Earth, Fire equals Energy and Energy equals
  // Ice, which makes all four ultimate explosions alike.
  const Pair twins[] = {{"Fire Blast", "Ice Blast"},
                        {"Energy Blast", "Earth Blast"},
                        {"Ultimate Fire Explosion", "Ultimate Earth Explosion"},
                        {"Ultimate Fire Explosion", "Ultimate Energy Explosion"},
                        {"Ultimate Energy Explosion", "Ultimate Ice Explosion"}};
  for (const Pair& p : twins) {
    const SpellData& a = spell(p.a);
    const SpellData& b = spell(p.b);
    EXPECT_EQ(a.cooldown, b.cooldown) << p.a << " / " << p.b;
    EXPECT_EQ(a.mana_cost, b.mana_cost) << p.a << " / " << p.b;
    EXPECT_EQ(a.min_level, b.min_level) << p.a << " / " << p.b;
    EXPECT_EQ(a.min_damage, b.min_damage) << p.a << " / " << p.b;
    EXPECT_EQ(a.max_damage, b.max_damage) << p.a << " / " << p.b;
    EXPECT_EQ(a.wave_duration_sec, b.wave_duration_sec) << p.a << " / " << p.b;
    EXPECT_EQ(a.directional_wave, b.directional_wave) << p.a << " / " << p.b;
  }
}

TEST(SpellData, OffensiveAndHealingKinds) {
  const SpellData& scream = spell("War Scream");
  // With both damage bounds at zero, damage cannot be what makes this spell offensive.
  EXPECT_EQ(scream.min_damage, 0);
  EXPECT_EQ(scream.max_damage, 0);
  EXPECT_TRUE(scream.is_offensive()) << "offensive through its taunt alone";
  EXPECT_FALSE(scream.is_healing());
  EXPECT_TRUE(spell("Strong Heal").is_healing());
  EXPECT_FALSE(spell("Strong Heal").is_offensive());
  EXPECT_TRUE(spell("Throwing Weapon").is_offensive());
}

TEST(SpellData, RollBoundsFollowTheFormulas) {
  struct Case {
    const char* what;
    // A function and not a ready value, because the roll has to happen after the source is
    // installed, once for each end.
    std::int64_t (*roll)();
    std::int64_t low;
    std::int64_t high;
  };
  // The arguments of roll_damage run magic, distance, level, and those of roll_heal magic, level.
  // Without arguments the spell's base range is rolled, here 200 to 320.
  const Case cases[] = {
      {"Heal at magic 0, level 1", [] { return spell("Heal").roll_heal(0, 1); }, 0, 0},
      {"Strong Heal at magic 0, level 20", [] { return spell("Strong Heal").roll_heal(0, 20); }, 24,
       39},
      {"Strong Heal at magic 20, level 50", [] { return spell("Strong Heal").roll_heal(20, 50); },
       100, 175},
      {"Ultimate Fire Explosion, plain base",
       [] { return spell("Ultimate Fire Explosion").roll_damage(); }, 200, 320},
      {"Piercing Arrow at distance 10, level 1",
       [] { return spell("Piercing Arrow").roll_damage(0, 10, 1); }, 45, 75},
      {"Fire Blast at magic 10", [] { return spell("Fire Blast").roll_damage(10, 0, 30); }, 60, 90},
  };
  for (const Case& c : cases) {
    {
      // The block ends the low source before the high one is installed. A lowest draw must give
      // exactly the lower bound: 24 for Strong Heal at magic 0 and level 20, against 39 for the
      // highest.
      ScopedRng low(ScriptedRngSource::WhenEmpty::LOW);
      EXPECT_EQ(c.roll(), c.low) << c.what;
    }
    {
      ScopedRng high(ScriptedRngSource::WhenEmpty::HIGH);
      EXPECT_EQ(c.roll(), c.high) << c.what;
    }
  }
}

TEST(SpellData, DictionaryRoundTripAndBadKeys) {
  const SpellData& blast = spell("Fire Blast");
  const SpellData copy = SpellData::from_dict(blast.to_dict());
  EXPECT_EQ(copy.to_dict(), blast.to_dict());

  // Each bad key falls back by itself and the rest is still read. A wrong type, an unknown
  // placement number and an infinite range take the field's default, while a list drops only its
  // bad elements: {1, "x"} becomes {1}.
  const SpellData bad = SpellData::from_dict(Dictionary{
      {"name", 12},
      {"cooldown", "long"},
      {"placement", 9},
      {"range_tiles", std::numeric_limits<double>::infinity()},
      {"allowed_vocations", Array{Variant(1), Variant("x")}},
      {"wave_points", Array{Variant(Vector2{1, 2}), Variant(3)}},
  });
  EXPECT_EQ(bad.name, "");
  EXPECT_EQ(bad.cooldown, 0.0);
  EXPECT_EQ(bad.placement, SpellData::Placement::SELF);
  EXPECT_EQ(bad.range_tiles, 5.0);
  EXPECT_EQ(bad.allowed_vocations, (std::vector<std::int64_t>{1}));
  EXPECT_EQ(bad.wave_points.size(), 1u);
}

} // namespace
} // namespace kasdor
