// The world view's shots and spell effects, played in the shown floor by the default player.

#include "client/effects/floor_effects_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/effects/area_spell_effect.hpp"
#include "client/effects/attack_projectile.hpp"
#include "client/effects/throwing_weapon.hpp"
#include "client/world/world_sync.hpp"
#include "tests/support/puppet_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

// A puppet with nothing added to the base class, so these tests depend on where an entity stands
// and not on how a monster or player looks.
class StillPuppet : public RemoteEntity {
public:
  explicit StillPuppet(Kind k) : RemoteEntity(k, "Puppet") {}
};

class FloorEffects : public PuppetTest {
protected:
  void SetUp() override {
    PuppetTest::SetUp();
    spell_table_from_source_tree();
    sync = std::make_shared<WorldSync>();
    // The factory is set before the first spawn so that both monsters are made as StillPuppets.
    // They stand 200 units apart, the distance behind the flight times below.
    sync->set_puppet_factory([](RemoteEntity::Kind k) { return std::make_shared<StillPuppet>(k); });
    floor->add_child(sync);
    sync->on_map_loaded("overworld");
    sync->on_monster_spawned({{"entity_id", std::int64_t{5}}, {"position", Vector2{16, 16}}});
    sync->on_monster_spawned({{"entity_id", std::int64_t{6}}, {"position", Vector2{216, 16}}});
  }
  // Looks at direct children of the floor only. A node queued for deletion can still be a child
  // until the deletion is carried out, so it is left out to count what is still in play.
  template <typename T> std::vector<T*> in_floor() {
    std::vector<T*> out;
    for (const auto& c : floor->children())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion())
        out.push_back(t);
    return out;
  }
  // The payload names puppet 5 as caster and puppet 6 as target, whatever position is given, so a
  // test can tell an effect placed at the message position from one that starts at the caster.
  Dictionary spell(const char* name, Vector2 at, Vector2 dir = {1, 0}) {
    return {{"caster_id", std::int64_t{5}},
            {"position", at},
            {"spell_name", name},
            {"target_id", std::int64_t{6}},
            {"direction", dir}};
  }
  std::shared_ptr<WorldSync> sync;
};

TEST_F(FloorEffects, AnAttackEventShootsFromTheAttackerAtTheTarget) {
  struct Case {
    const char* weapon;
    AttackProjectile::Shape shape;
    Color color;
  };
  const Case cases[] = {
      {"wand", AttackProjectile::Shape::ORB, AttackProjectile::WAND_COLOR},
      {"distance", AttackProjectile::Shape::ARROW, AttackProjectile::DISTANCE_COLOR},
  };
  for (const Case& c : cases) {
    sync->on_entity_projectile({{"attacker_id", std::int64_t{5}},
                                {"target_id", std::int64_t{6}},
                                {"weapon_type", c.weapon},
                                {"hit", true}});
    auto shots = in_floor<AttackProjectile>();
    ASSERT_EQ(shots.size(), 1u) << c.weapon;
    EXPECT_EQ(shots[0]->shape(), c.shape) << c.weapon;
    EXPECT_EQ(shots[0]->color(), c.color) << c.weapon;
    // The event says the attack hit, yet the shot carries no damage: it is only a picture of what
    // was decided elsewhere.
    EXPECT_EQ(shots[0]->damage(), 0);
    EXPECT_DOUBLE_EQ(shots[0]->flight(), 200.0 / 500.0);
    EXPECT_EQ(shots[0]->global_position(), (Vector2{16, 16}));
    // The flight takes 200 / 500 = 0.4 s, so 0.45 s clears the floor and the next case again finds
    // exactly one shot.
    run(0.45);
    EXPECT_TRUE(in_floor<AttackProjectile>().empty()) << c.weapon << " landed and left";
  }
}

TEST_F(FloorEffects, ASpellEventPlaysItsSceneAtTheMessagePositionTurnedForAWave) {
  // The position (64, 64) is not the caster's (16, 16), so the check below proves that the message
  // decides where an area effect appears.
  sync->on_entity_spell_effect(spell("Energy Beam", {64, 64}, {0, 1}));
  auto areas = in_floor<AreaSpellEffect>();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]->global_position(), (Vector2{64, 64}));
  EXPECT_EQ(areas[0]->direction(), (Vector2{0, 1}));
  EXPECT_EQ(areas[0]->damage(), 0) << "setup_and_cast is never called for a server event";
  EXPECT_FALSE(areas[0]->has_label_scene());
  // This outlasts the 1.2 s life of the beam. The search for "0" makes sure that an effect without
  // damage does not float a zero.
  run(1.4);
  EXPECT_TRUE(in_floor<AreaSpellEffect>().empty());
  EXPECT_TRUE(floating("0").empty());

  // A fixed explosion keeps facing east whatever the message says.
  sync->on_entity_spell_effect(spell("Ultimate Fire Explosion", {0, 0}, {0, -1}));
  ASSERT_EQ(in_floor<AreaSpellEffect>().size(), 1u);
  EXPECT_EQ(in_floor<AreaSpellEffect>()[0]->direction(), (Vector2{1, 0}));
}

// Unlike an area effect, this one ignores the message position (0, 0) and starts at the caster's
// (16, 16). It covers the same 200 units in 0.4 s, so running 0.5 s ends it.
TEST_F(FloorEffects, ASingleTargetSpellFliesFromTheCasterAndNeedsBoth) {
  sync->on_entity_spell_effect(spell("Throwing Weapon", {0, 0}));
  auto axes = in_floor<ThrowingWeapon>();
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes[0]->global_position(), (Vector2{16, 16}));
  run(0.5);
  EXPECT_TRUE(in_floor<ThrowingWeapon>().empty());

  sync->on_entity_spell_effect(spell("Piercing Arrow", {0, 0}));
  ASSERT_EQ(in_floor<AttackProjectile>().size(), 1u);
  EXPECT_EQ(in_floor<AttackProjectile>()[0]->shape(), AttackProjectile::Shape::ARROW);
  run(0.5);

  Dictionary no_target = spell("Throwing Weapon", {0, 0});
  // No entity 99 was spawned, so the target cannot be found although the caster can.
  no_target.set("target_id", std::int64_t{99});
  sync->on_entity_spell_effect(no_target);
  EXPECT_TRUE(in_floor<AttackProjectile>().empty());
}

TEST_F(FloorEffects, BadOrUnknownSpellEventsShowNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The last payload is written out by hand because spell() would fill in a position. A position
  // that is present but not a number has to be turned down just like an absent one.
  const Dictionary cases[] = {
      spell("No Such Spell", {0, 0}), spell("Heal", {0, 0}),                   // no scene
      spell("Fire Blast", {nan, 0}), Dictionary{{"spell_name", "Fire Storm"}}, // no position
  };
  for (const Dictionary& p : cases)
    sync->on_entity_spell_effect(p);
  EXPECT_TRUE(in_floor<AreaSpellEffect>().empty());
  EXPECT_TRUE(in_floor<AttackProjectile>().empty());
}

TEST_F(FloorEffects, EffectsGoIntoTheShownFloorAndLeaveWithIt) {
  sync->on_entity_spell_effect(spell("Fire Storm", {96, 96}));
  // at() throws if no storm was created, so the test cannot pass on an effect that never existed.
  // The weak pointer then shows that nothing outside the old floor keeps the storm alive.
  std::weak_ptr<Node> storm = in_floor<AreaSpellEffect>().at(0)->weak_from_this();
  auto next = std::make_shared<Visual>("NextFloor");
  screen->change_scene(next);
  screen->step();
  EXPECT_TRUE(storm.expired());
}

} // namespace
} // namespace kasdor
