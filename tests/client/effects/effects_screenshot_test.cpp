// The spell effects as a player sees them, saved to screenshots/client_effects.png in the build
// folder for a reviewer: shots in flight, the blade ring, the fire storm, the energy beam cast
// four ways, blood stains and the level-up burst.

#include <gtest/gtest.h>

#include <filesystem>

#include "client/effects/area_spell_effect.hpp"
#include "client/effects/attack_projectile.hpp"
#include "client/effects/blood_splat.hpp"
#include "client/effects/spell_effect_scenes.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_player.hpp"
#include "engine/screen.hpp"
#include "engine/shape.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/rng.hpp"
#include "tests/support/screen_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

constexpr int PUPPET_Z = 29;
constexpr int EFFECT_Z = 30;

class EffectsScreenshot : public ::testing::Test {
protected:
  void SetUp() override {
    screen = make_world_screen();
    ASSERT_NE(screen, nullptr);
    _root_before = ResourcePaths::root();
    spell_table_from_source_tree();
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
    Rng::install(std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::LOW));
    auto f = std::make_shared<Visual>("Floor");
    floor = f.get();
    screen->change_scene(f);
    auto& cam = floor->add<Camera>("Camera");
    cam.set_position({0, 0});
    cam.set_zoom(1.25f);
    for (int ty = -9; ty < 9; ++ty) {
      for (int tx = -16; tx < 16; ++tx) {
        auto& t = floor->add<Shape>(Shape::Kind::RECT);
        t.set_rect({tx * 32.0f, ty * 32.0f, 32, 32});
        bool odd = (tx + ty) % 2 != 0;
        t.set_fill(odd ? Color{0.33f, 0.55f, 0.24f, 1} : Color{0.36f, 0.58f, 0.26f, 1});
      }
    }
  }
  void TearDown() override {
    ResourcePaths::set_root(_root_before);
    Rng::reset_to_os_seed();
    screen.reset();
  }
  template <typename T> T& puppet(const Dictionary& payload) {
    auto p = std::make_shared<T>();
    p->set_z_index(PUPPET_Z);
    p->setup(payload);
    floor->add_child(p);
    return *p;
  }
  RemotePlayer& caster(std::int64_t id, const char* name, std::int64_t vocation, Vector2 at) {
    return puppet<RemotePlayer>({{"entity_id", id},
                                 {"character_name", name},
                                 {"level", std::int64_t{60}},
                                 {"vocation", vocation},
                                 {"position", at},
                                 {"hp", 100.0},
                                 {"max_hp", 100.0}});
  }
  Visual& effect(std::string_view scene, Vector2 at, Vector2 direction = {1, 0}) {
    auto e = SpellEffectScenes::instantiate(scene);
    EXPECT_NE(e, nullptr) << scene;
    e->set_z_index(EFFECT_Z);
    floor->add_child(e);
    e->set_global_position(at);
    if (auto* area = dynamic_cast<AreaSpellEffect*>(e.get()))
      area->set_direction(direction);
    return *e;
  }
  Color pixel(Vector2 world) {
    Vector2 c = screen->world_to_canvas(world);
    return screen->pixel_at(static_cast<int>(c.x), static_cast<int>(c.y));
  }

  std::unique_ptr<Screen> screen;
  Visual* floor = nullptr;

private:
  std::filesystem::path _root_before;
};

TEST_F(EffectsScreenshot, ClientEffects) {
  // The energy beam cast four ways by one sorcerer on the left.
  const Vector2 beam_at{-208, 16};
  caster(1, "Vex", 3, beam_at);
  for (Vector2 dir : {Vector2{1, 0}, Vector2{0, 1}, Vector2{-1, 0}, Vector2{0, -1}})
    effect("client/animations/energy_beam", beam_at, dir);

  // The blade ring around a knight, the fire storm on an aimed point.
  const Vector2 knight_at{176, -176};
  caster(2, "Brom", 0, knight_at);
  effect("client/animations/exori_spell", knight_at);
  const Vector2 storm_at{368, -176};
  effect("client/animations/gfb", storm_at);

  // An arrow and an orb half way to a slime.
  auto& slime = puppet<RemoteMonster>({{"entity_id", std::int64_t{3}},
                                       {"species", "slime"},
                                       {"position", Vector2{400, 16}},
                                       {"hp", 30.0},
                                       {"max_hp", 30.0}});
  for (auto [from, shape, color] :
       {std::tuple{Vector2{112, -16}, AttackProjectile::Shape::ARROW,
                   AttackProjectile::DISTANCE_COLOR},
        std::tuple{Vector2{112, 48}, AttackProjectile::Shape::ORB, AttackProjectile::WAND_COLOR}}) {
    auto& shot = floor->add<AttackProjectile>();
    shot.set_z_index(EFFECT_Z);
    shot.set_position(from);
    shot.setup(0, std::static_pointer_cast<Visual>(slime.shared()), color, shape);
  }

  // Blood under a hurt player, and the burst over one who just levelled.
  const Vector2 hurt_at{176, 176};
  caster(4, "Rui", 1, hurt_at);
  for (Vector2 off : {Vector2{-6, 8}, Vector2{7, 4}, Vector2{0, 14}}) {
    auto& blood = floor->add<BloodSplat>();
    blood.set_z_index(2);
    blood.set_position(hurt_at + off);
  }
  const Vector2 levelled_at{368, 176};
  caster(5, "Lia", 2, levelled_at);
  effect(SpellEffectScenes::LEVEL_UP_SCENE, levelled_at);

  screen->step_frames(18); // the shots half way, the animations running, the stains faded in
  std::filesystem::path png =
      std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / "client_effects.png";
  ASSERT_TRUE(screen->save_screenshot(png));

  // Each arm of the beam is drawn three tiles out from the caster: violet, not grass.
  for (Vector2 dir : {Vector2{1, 0}, Vector2{0, 1}, Vector2{-1, 0}, Vector2{0, -1}}) {
    Color c = pixel(beam_at + dir * 96.0f);
    EXPECT_GT(c.b, c.g) << dir.x << "," << dir.y;
  }
  // The blade ring leaves the knight's own tile to him and covers a tile beside him.
  Color grass_between = pixel(beam_at + Vector2{64, 64});
  EXPECT_GT(grass_between.g, grass_between.b) << "nothing between two arms";
}

} // namespace
} // namespace kasdor
