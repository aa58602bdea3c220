// The area behaviours' timings, their damage step, and the scenes of the spell table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "client/effects/area_spell_effect.hpp"
#include "client/effects/enemy_body.hpp"
#include "client/effects/exori_spell.hpp"
#include "client/effects/fire_blast_spell.hpp"
#include "client/effects/gfb_spell.hpp"
#include "client/effects/level_up_burst.hpp"
#include "client/effects/spell_effect_scenes.hpp"
#include "client/effects/throwing_weapon.hpp"
#include "client/entities/remote_monster.hpp"
#include "engine/sprite.hpp"
#include "platform/log.hpp"
#include "shared/systems/spell_wave_geometry.hpp"
#include "tests/support/puppet_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

// A body an area effect can find: in the physics bodies, an enemy when asked, counting hits.
class FakeBody : public Visual, public EnemyBody {
public:
  // Joining the physics group in the constructor lets an effect find the body as soon as it is on
  // the floor.
  FakeBody(bool enemy, bool damageable) : Visual("Body"), _enemy(enemy), _damageable(damageable) {
    add_to_group(PHYSICS_BODIES);
  }
  bool is_in_group(std::string_view group) const override {
    // Only "enemies" is answered from the flag; other groups go to the real membership, which
    // keeps the body findable even when it is no enemy.
    return group == "enemies" ? _enemy : Node::is_in_group(group);
  }
  bool has_operation(std::string_view name) const override {
    // take_damage() works whatever this flag says, so a body without the operation stays unhurt
    // only if the effect asks here first.
    return _damageable && name == DAMAGE_OPERATION;
  }
  void take_damage(int amount) override {
    ++hits;
    last = amount;
  }
  Vector2 body_position() const override { return global_position(); }
  std::string body_name() const override { return name(); }

  int hits = 0;
  int last = 0;

private:
  bool _enemy, _damageable;
};

class SpellEffects : public PuppetTest {
protected:
  void SetUp() override {
    PuppetTest::SetUp();
    spell_table_from_source_tree();
  }
  std::shared_ptr<Visual> make(std::string_view scene) {
    auto e = SpellEffectScenes::instantiate(scene);
    EXPECT_NE(e, nullptr) << scene;
    return e;
  }
  // Steps frames until the node is gone; the seconds it lived (capped at 30 s).
  double lifetime_of(std::shared_ptr<Visual>& effect) {
    std::weak_ptr<Visual> alive = effect;
    // The caller's own pointer is cleared through the reference, since it would otherwise keep the
    // effect alive until the limit. Afterwards the caller holds null, and raw pointers into the
    // effect must not be used.
    effect.reset();
    int frames = 0;
    while (!alive.expired() && frames < 1800) {
      screen->step();
      ++frames;
    }
    return frames / 60.0;
  }
  FakeBody& body(Vector2 at, bool enemy = true, bool damageable = true) {
    auto& b = floor->add<FakeBody>(enemy, damageable);
    b.set_position(at);
    return b;
  }
  // The effect is on the floor and in position before it is cast, so it strikes around `at`.
  // Effects that are not area effects are only placed. The label maker passed here is what lets a
  // strike float its number.
  std::shared_ptr<Visual> cast(std::string_view scene, Vector2 at, int dmg = 0) {
    auto e = make(scene);
    floor->add_child(e);
    e->set_global_position(at);
    if (auto* area = dynamic_cast<AreaSpellEffect*>(e.get()))
      area->setup_and_cast(dmg, DamageLabels::make_label);
    return e;
  }
};

TEST_F(SpellEffects, EachBehaviourLeavesOnTime) {
  struct Case {
    const char* what;
    std::string_view scene;
    bool strip_animation; // fall back to the fixed times
    double low, high;     // seconds alive
  };
  // Bounds are on both sides so that leaving early fails as well as leaving late. Lifetimes are
  // whole frames: 1.18 to 1.25 s admits 71 to 75 of them, around the 72 that make 1.2 s.
  const Case cases[] = {
      {"blade ring ends with its animation", "client/animations/exori_spell", false, 0.6, 0.7},
      {"blade ring without animation: 1.0 s after the strike", "client/animations/exori_spell",
       true, 1.0, 1.1},
      {"fire storm: 1.2 s after it appeared", "client/animations/gfb", false, 1.18, 1.25},
      {"fire storm without animation: the same", "client/animations/gfb", true, 1.18, 1.25},
      {"fire blast: 1.2 s after the strike", "client/animations/fire_blast_spell", false, 1.2, 1.3},
      {"explosion: the same", "client/animations/ultimate_fire_explosion", false, 1.2, 1.3},
      {"energy beam: the same", "client/animations/energy_beam", false, 1.2, 1.3},
      {"war scream: the same", "client/animations/war_scream", true, 1.2, 1.3},
      {"level-up burst ends with its animation", SpellEffectScenes::LEVEL_UP_SCENE, false, 0.95,
       1.05},
      {"level-up burst without animation: 2.0 s", SpellEffectScenes::LEVEL_UP_SCENE, true, 2.0,
       2.05},
  };
  for (const Case& c : cases) {
    auto e = make(c.scene);
    if (c.strip_animation) {
      // This is a copy of the list, because remove_child() changes the effect's children while the
      // loop runs. The sprites are taken out before the effect joins the floor, so it never runs
      // with them there.
      auto kids = e->children();
      for (const auto& k : kids)
        if (dynamic_cast<AnimatedSprite*>(k.get()))
          e->remove_child(*k);
    }
    floor->add_child(e);
    if (auto* area = dynamic_cast<AreaSpellEffect*>(e.get()))
      area->setup_and_cast(10, {});
    double lived = lifetime_of(e);
    EXPECT_GE(lived, c.low) << c.what;
    EXPECT_LE(lived, c.high) << c.what;
  }
}

TEST_F(SpellEffects, TheDamageStepStrikesOnlyValidEnemiesInsideTheCircles) {
  // Each of the other three bodies fails in one respect: `outside` lies off the eastward beam,
  // while `friendly` and `sturdy` stand in its line but lack the group or the operation.
  auto& inside = body({64, 0});
  auto& outside = body({64, 64});
  auto& friendly = body({32, 0}, false, true);
  auto& sturdy = body({96, 0}, true, false);
  ScopedLogCapture logs;
  auto e = cast("client/animations/energy_beam", {0, 0}, 17);
  // The strike comes in a later frame and not inside the cast, so a few frames have to pass before
  // the hits are read.
  screen->step_frames(3);
  EXPECT_EQ(inside.hits, 1);
  EXPECT_EQ(inside.last, 17);
  EXPECT_EQ(outside.hits, 0);
  EXPECT_EQ(friendly.hits, 0) << "not in enemies";
  EXPECT_EQ(sturdy.hits, 0) << "offers no damage";
  EXPECT_EQ(floating("17").size(), 1u) << "one orange number over the struck body";
  // Two more seconds cover the rest of the beam's 1.2 s life, so a repeated strike would show up.
  screen->step_frames(120);
  EXPECT_EQ(inside.hits, 1) << "one strike per cast";
}

TEST_F(SpellEffects, AWaveTurnsItsCirclesAndSpritesWithItsDirection) {
  auto& north = body({0, -64});
  auto& east = body({64, 0});
  auto e = make("client/animations/energy_beam");
  floor->add_child(e);
  auto* wave = dynamic_cast<AreaSpellEffect*>(e.get());
  ASSERT_NE(wave, nullptr);
  // The direction is set before the cast because the strike uses the circles as they are turned.
  // Left facing east, the beam would hit the other body.
  wave->set_direction({0, -1});
  wave->setup_and_cast(5, {});
  screen->step_frames(3);
  EXPECT_EQ(north.hits, 1);
  EXPECT_EQ(east.hits, 0);
  auto* first = dynamic_cast<Sprite*>(e->find_child("AnimatedSprite", false));
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->position().x, 0, 1e-3);
  EXPECT_NEAR(first->position().y, -32, 1e-3) << "the first circle lies one tile north";
  // The first circle is laid out at (32, 0), and facing west puts it at (-32, 0). If the half turn
  // were applied to the northward position (0, -32) instead, it would end at (0, 32).
  wave->set_direction({-1, 0}); // turning again starts from the layout, not from the last turn
  EXPECT_NEAR(first->position().x, -32, 1e-3);
  EXPECT_NEAR(first->position().y, 0, 1e-3);
}

TEST_F(SpellEffects, OnlineTheAreaEffectsFindNoTargetAmongThePuppets) {
  auto& slime = floor->add<RemoteMonster>();
  slime.setup({{"entity_id", std::int64_t{7}},
               {"species", "slime"},
               {"position", Vector2{32, 0}},
               {"hp", std::int64_t{30}},
               {"max_hp", std::int64_t{30}}});
  ScopedLogCapture logs;
  // The puppet stands one tile from the centre of the ring and has hit points, yet it must not
  // count as a body: neither the detected count nor a floating number may come from it.
  auto e = cast("client/animations/exori_spell", {0, 0}, 25);
  screen->step_frames(3);
  auto* exori = dynamic_cast<ExoriSpell*>(e.get());
  ASSERT_NE(exori, nullptr);
  EXPECT_EQ(exori->bodies_detected(), 0);
  EXPECT_TRUE(logs.contains("Monomstros detectados pelo Exori: 0"));
  EXPECT_TRUE(floating("25").empty()) << "no local damage number";
}

TEST_F(SpellEffects, TheStormStrikesEachBodyAsItEntersWithoutANumber) {
  auto e = cast("client/animations/gfb", {0, 0}, 12);
  // The walker starts 200 units out, beyond the storm's reach, and is then moved to 40 units,
  // inside it. The 15 frames stepped in all are 0.25 s, so the storm is active throughout and the
  // single hit is not due to its ending.
  auto& walker = body({200, 0});
  screen->step_frames(5);
  EXPECT_EQ(walker.hits, 0);
  walker.set_position({40, 0});
  screen->step_frames(5);
  EXPECT_EQ(walker.hits, 1);
  screen->step_frames(5);
  EXPECT_EQ(walker.hits, 1) << "staying inside is not a new entry";
  EXPECT_TRUE(floating("12").empty());
  auto* gfb = dynamic_cast<GfbSpell*>(e.get());
  ASSERT_NE(gfb, nullptr);
  EXPECT_EQ(gfb->entries(), 1);
}

TEST_F(SpellEffects, AnEffectFreedWithItsFloorStopsAtOnce) {
  auto& victim = body({64, 0});
  auto e = cast("client/animations/fire_blast_spell", {0, 0}, 9);
  std::weak_ptr<Visual> alive = e;
  // The effect is removed after the cast but before any frame has run, while its strike is still
  // pending. With `e` cleared as well, the expired pointer shows that the pending work does not
  // own the effect, and the victim shows that it never ran.
  floor->remove_child(*e);
  e.reset();
  screen->step_frames(10);
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(victim.hits, 0);
}

TEST_F(SpellEffects, EveryEffectOfTheSpellTableHasAScene) {
  // A set, because spells may share a scene: the total below counts distinct scenes, and has to be
  // changed when the spell table gains or loses one.
  std::set<std::string> seen;
  for (const std::string& name : SpellSystem::instance().get_all_spell_names()) {
    auto spell = SpellSystem::instance().get_spell(name);
    ASSERT_TRUE(spell);
    if (spell->effect_scene_path.empty())
      continue;
    seen.insert(spell->effect_scene_path);
    const auto* entry = SpellEffectScenes::find(spell->effect_scene_path);
    ASSERT_NE(entry, nullptr) << name;
    auto e = SpellEffectScenes::instantiate(spell->effect_scene_path);
    ASSERT_NE(e, nullptr) << name;
    if (!entry->animation.empty()) {
      auto frames = SpriteFrames::load(std::string(entry->animation));
      ASSERT_TRUE(frames && frames->has_clip("default")) << entry->animation;
      EXPECT_NE(e->find_child("AnimatedSprite", false), nullptr) << name;
      // The thrown weapon is exempt because its life is set by its flight and not by the clip. For
      // the others the clip must end within 1.2 s: 12 pictures at 10 a second just fit, 13 do not.
      if (entry->behaviour != SpellEffectScenes::Behaviour::THROWING_WEAPON) {
        const auto& clip = frames->clips.at("default");
        EXPECT_FALSE(clip.loop) << entry->animation;
        EXPECT_LE(clip.frames.size() / clip.fps, 1.2) << entry->animation << " outlasts its effect";
      }
    }
    // A wave plays on every circle the server hits with.
    if (entry->layout == SpellEffectScenes::Layout::HIT_CIRCLES) {
      // The expected points are loaded from the same scene path through the shared geometry code.
      // They are compared index by index, so the order of the circles matters as well as their
      // number and place.
      WaveGeometry g = SpellWaveGeometry::load_wave_geometry(spell->effect_scene_path);
      auto* area = dynamic_cast<AreaSpellEffect*>(e.get());
      ASSERT_NE(area, nullptr) << name;
      ASSERT_FALSE(g.points.empty()) << name;
      ASSERT_EQ(area->hit_circles().size(), g.points.size()) << name;
      std::size_t sprites = 0;
      for (const auto& c : e->children())
        sprites += dynamic_cast<AnimatedSprite*>(c.get()) != nullptr;
      EXPECT_EQ(sprites, g.points.size()) << name;
      for (std::size_t i = 0; i < g.points.size(); ++i)
        EXPECT_EQ(area->hit_circles()[i].centre, g.points[i]) << name;
    }
  }
  EXPECT_EQ(seen.size(), 17u);
  // An unknown path has to give null and not some default effect.
  EXPECT_EQ(SpellEffectScenes::instantiate("client/animations/nothing_here"), nullptr);
}

TEST_F(SpellEffects, TheThrownAxeFliesLikeAShotAndIgnoresColourAndShape) {
  auto target = std::make_shared<Visual>("Target");
  target->set_position({100, 0});
  floor->add_child(target);
  auto e = make("client/animations/throwing_weapon");
  floor->add_child(e);
  auto* axe = dynamic_cast<ThrowingWeapon*>(e.get());
  ASSERT_NE(axe, nullptr);
  // The colour and the orb shape are passed on purpose, to show that the axe stays an arrow. The
  // flight is that of a shot: 100 / 500 = 0.2 s.
  axe->setup(0, target, {1, 0, 0, 1}, AttackProjectile::Shape::ORB);
  EXPECT_EQ(axe->shape(), AttackProjectile::Shape::ARROW);
  EXPECT_DOUBLE_EQ(axe->flight(), 0.2);
  auto* spin = dynamic_cast<AnimatedSprite*>(e->find_child("AnimatedSprite", false));
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->is_playing());
  double lived = lifetime_of(e);
  // The tolerance is a little over one frame, so 11, 12 or 13 frames pass.
  EXPECT_NEAR(lived, 0.2, 0.02);
}

TEST(SpellEffectArt, RegeneratingTheEffectArtChangesNothing) {
  std::string dir = KASDOR_SOURCE_DIR;
  // The script's exit status is the result, so the test also fails on a machine where python3
  // cannot be run.
  EXPECT_EQ(std::system(("python3 " + dir + "/tools/make_effects.py --check").c_str()), 0)
      << "assets/animations differs from tools/make_effects.py: run it";
}

} // namespace
} // namespace kasdor
