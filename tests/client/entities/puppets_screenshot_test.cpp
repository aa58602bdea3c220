// The puppets as a player sees them, saved to screenshots/client_puppets.png in the build folder
// for a reviewer: every species, the players of each vocation, NPCs, a bag and the marks.

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "client/effects/attack_projectile.hpp"
#include "client/effects/blood_splat.hpp"
#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/entities/remote_player.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/markers/debug_move_line.hpp"
#include "client/markers/sqm_selecionado.hpp"
#include "engine/screen.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/rng.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// Builds a fresh scene for each test: a checkered floor under a camera at zoom 3, and a World node
// that holds the puppets. The screen owns the scene, so the raw floor and world pointers are valid
// only until TearDown resets it.
class PuppetsScreenshot : public ::testing::Test {
protected:
  void SetUp() override {
    screen = make_world_screen();
    ASSERT_NE(screen, nullptr);
    _root_before = ResourcePaths::root();
    ResourcePaths::set_root(KASDOR_SOURCE_DIR);
    // The source gets no scripted values, so draws fall to its LOW rule and the random parts of
    // the pictures come out alike on each run.
    auto rng = std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::LOW);
    Rng::install(std::move(rng));
    auto f = std::make_shared<Visual>("Floor");
    floor = f.get();
    screen->change_scene(f);
    auto& cam = floor->add<Camera>("Camera");
    cam.set_position({-12, 0});
    cam.set_zoom(3);
    // A checkered grass floor so tile centres can be read off the picture.
    for (int ty = -8; ty < 8; ++ty) {
      for (int tx = -14; tx < 14; ++tx) {
        auto& t = floor->add<Shape>(Shape::Kind::RECT);
        t.set_rect({tx * 32.0f, ty * 32.0f, 32, 32});
        // The test is against 0 and not 1 because the remainder of a negative odd sum is -1: tile
        // (-14, -7) gives -21 % 2 = -1, which must still count as odd.
        bool odd = (tx + ty) % 2 != 0;
        t.set_fill(odd ? Color{0.33f, 0.55f, 0.24f, 1} : Color{0.36f, 0.58f, 0.26f, 1});
      }
    }
    world = &floor->add<Visual>("World");
    // Puppets placed with the same z index are ordered among themselves by their height on the
    // picture.
    world->set_y_sort_enabled(true);
  }
  void TearDown() override {
    ResourcePaths::set_root(_root_before);
    // The random source is installed through a static call and outlives this fixture, so the
    // scripted one has to be taken out before another test draws from it.
    Rng::reset_to_os_seed();
    screen.reset();
  }
  // Sets the puppet up from its payload before it joins World. The returned reference stays valid
  // after the local pointer is gone because World holds the puppet as a child.
  template <typename T> T& place(const Dictionary& payload, int z) {
    auto p = std::make_shared<T>();
    p->set_z_index(z);
    p->setup(payload);
    world->add_child(p);
    return *p;
  }

  std::unique_ptr<Screen> screen;
  Visual* floor = nullptr;
  Visual* world = nullptr;

private:
  std::filesystem::path _root_before;
};

TEST_F(PuppetsScreenshot, ClientPuppets) {
  // A bag at 5 lies below a puppet at 29, so the player standing on the same spot covers it.
  constexpr int PUPPET_Z = 29, GROUND_ITEM_Z = 5;
  const char* species[] = {"slime",          "skeleton",  "red_slime", "devil_slime",
                           "training_dummy", "sand_worm", "slime_boss"};
  std::int64_t id = 1;
  for (int i = 0; i < 7; ++i) {
    // Seven monsters 56 units apart fill one row, from x = -196 to x = -196 + 6 * 56 = 140.
    Vector2 at{-196.0f + 56.0f * static_cast<float>(i), -80};
    place<RemoteMonster>({{"entity_id", id++},
                          {"species", species[i]},
                          {"position", at},
                          {"hp", 30.0},
                          {"max_hp", 30.0}},
                         PUPPET_Z);
  }

  const char* names[] = {"Aldo", "Bea", "Caio", "Dora"};
  for (std::int64_t v = 0; v < 4; ++v) {
    // Level, place and health all follow from v, so the row shows four bar lengths: v = 2 is level
    // 5 at x = -72 with 60 of 100 health.
    auto& p = place<RemotePlayer>({{"entity_id", id++},
                                   {"character_name", names[v]},
                                   {"level", std::int64_t{3} + v},
                                   {"vocation", v},
                                   {"position", Vector2{-200.0f + 64.0f * v, 16}},
                                   {"hp", 100.0 - 20.0 * v},
                                   {"max_hp", 100.0}},
                                  PUPPET_Z);
    // One player gets its party marks by a later call, whereas Bob below has his in the setup
    // payload, so the picture covers both ways.
    if (v == 1)
      p.set_party_state(true, false, true);
  }
  // Bob carries the combat, protection, party, guild and supporter marks all at once, to show
  // whether they fit together around one puppet.
  place<RemotePlayer>({{"entity_id", id++},
                       {"character_name", "Bob"},
                       {"level", std::int64_t{7}},
                       {"vocation", std::int64_t{0}},
                       {"position", Vector2{96, 16}},
                       {"hp", 60.0},
                       {"max_hp", 100.0},
                       {"combat_state", std::int64_t{4}},
                       {"in_pz", true},
                       {"login_protected", true},
                       {"in_party", true},
                       {"is_leader", true},
                       {"in_guild", true},
                       {"guild_abbreviation", "KSD"},
                       {"guild_shield_color", Color{0.3f, 0.9f, 1.0f, 1}},
                       {"is_supporter", true}},
                      PUPPET_Z);
  // A bag lying under a player standing on it, and one alone.
  place<RemoteGroundItem>({{"entity_id", id++}, {"position", Vector2{176, 16}}}, GROUND_ITEM_Z);
  place<RemotePlayer>({{"entity_id", id++},
                       {"character_name", "Eva"},
                       {"level", std::int64_t{12}},
                       {"vocation", std::int64_t{2}},
                       {"position", Vector2{176, 16}},
                       {"hp", 90.0},
                       {"max_hp", 100.0}},
                      PUPPET_Z);
  place<RemoteGroundItem>({{"entity_id", id++}, {"position", Vector2{48, 80}}}, GROUND_ITEM_Z);

  // The hunted slime: hurt, chasing, targeted.
  auto& hunted = place<RemoteMonster>({{"entity_id", id++},
                                       {"species", "slime"},
                                       {"position", Vector2{144, 80}},
                                       {"hp", 30.0},
                                       {"max_hp", 30.0}},
                                      PUPPET_Z);
  // The monster was set up at full health and is hurt by a separate call, since a floating number
  // comes from a drop in set_hp and not from setup. The drop from 30 to 18 shows 12.
  hunted.set_hp(18, 30);
  // Adds the black chase square, and the next call the red target square; the pixel checks at the
  // end need both.
  hunted.set_combat_indicator(true);
  hunted.mark_target_indicator();

  place<RemoteNpc>({{"entity_id", id++},
                    {"npc_name", "Merchant Ana"},
                    {"npc_type", std::int64_t{1}},
                    {"sprite_path", "assets/npcs/trade.png"},
                    {"position", Vector2{-176, 80}}},
                   PUPPET_Z);
  // This path climbs out of the assets folder, so no image is drawn for the NPC and a plain blue
  // square stands in its place.
  place<RemoteNpc>({{"entity_id", id++},
                    {"npc_name", "Lost Guide"},
                    {"npc_type", std::int64_t{0}},
                    {"sprite_path", "../../etc/passwd"},
                    {"position", Vector2{-48, 80}}},
                   PUPPET_Z);

  screen->step_frames(12); // clips running, the floating number on its way up
  std::filesystem::path png =
      std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / "client_puppets.png";
  ASSERT_TRUE(screen->save_screenshot(png));

  // The hunted slime carries both squares: the red target square's edge 12 units left of its
  // centre, the black chase square's 14 units left.
  auto pixel = [&](Vector2 world) {
    // Cutting to whole pixels moves the sample by less than one pixel, which is under a third of a
    // unit at zoom 3.
    Vector2 c = screen->world_to_canvas(world);
    return screen->pixel_at(static_cast<int>(c.x), static_cast<int>(c.y));
  };
  // The slime stands at (144, 80), so this reads (133, 86), on the inner side of the red edge.
  Color red = pixel(hunted.position() + Vector2{-11, 6});
  EXPECT_GT(red.r, 0.9f);
  EXPECT_LT(red.g, 0.1f);
  // 13.5 lies between the two edges, at 12 and 14, where the red square does not cover the black
  // one.
  Color black = pixel(hunted.position() + Vector2{-13.5f, 6});
  EXPECT_LT(black.r + black.g + black.b, 0.1f);
  // The blue square of the NPC whose image path leaves the assets.
  Color blue = pixel({-48 + 4, 80 + 4});
  // The sample lies 4 units right of and below the NPC's centre. The grass has at most 0.26 of
  // blue, so bare floor cannot pass for the square.
  EXPECT_NEAR(blue.b, 0.9f, 0.02f);
}

TEST_F(PuppetsScreenshot, ClientMarkersAndShots) {
  // The region is counted in tiles, from (-50, -50) and 100 on each side, so it holds tile (2, 1),
  // which is made solid next. That tile spans x 64 to 96 and y 32 to 64.
  MovementSystem::configure_region({{-50, -50}, {100, 100}});
  MovementSystem::set_solid({2, 1});
  auto& walker = place<RemotePlayer>({{"entity_id", std::int64_t{1}},
                                      {"character_name", "Ana"},
                                      {"vocation", std::int64_t{1}},
                                      {"position", Vector2{-112, 16}}},
                                     29);
  auto& line = walker.add<DebugMoveLine>();
  // The points are tile centres that lead on from the walker at (-112, 16). The last one, (-16,
  // 48), is also where the click marker goes.
  auto path = std::make_shared<std::vector<Vector2>>(
      std::vector<Vector2>{{-80, 16}, {-48, 16}, {-48, 48}, {-16, 48}});
  line.path_points = path;
  line.show();
  auto& marker = floor->add<ClickIndicator>();
  marker.set_position({-16, 48});
  marker.show();
  // Two highlights: a free tile and a blocked one.
  auto& free_tile = floor->add<SQMSelecionado>();
  free_tile.set_z_index(1);
  // A fixed point takes the place of the mouse. (40, 40) falls in tile (1, 1), which is free.
  free_tile.mouse_world = [] { return Vector2{40, 40}; };
  free_tile.enabled = true;
  auto& blocked = floor->add<SQMSelecionado>();
  blocked.set_z_index(1);
  // (70, 40) falls in tile (2, 1), the one made solid above, so this highlight has to turn red.
  blocked.mouse_world = [] { return Vector2{70, 40}; };
  blocked.enabled = true;

  // Shots in flight from an archer and a sorcerer at a slime, and blood under a hurt player.
  auto& slime = place<RemoteMonster>(
      {{"entity_id", std::int64_t{2}}, {"species", "slime"}, {"position", Vector2{160, -64}}}, 29);
  for (auto [from, shape, color] : {std::tuple{Vector2{16, -64}, AttackProjectile::Shape::ARROW,
                                               AttackProjectile::DISTANCE_COLOR},
                                    std::tuple{Vector2{16, -112}, AttackProjectile::Shape::ORB,
                                               AttackProjectile::WAND_COLOR}}) {
    auto& shot = floor->add<AttackProjectile>();
    // One above the puppets' 29, so a shot is drawn over the slime it reaches.
    shot.set_z_index(30);
    shot.set_position(from);
    // The shot is given the target node itself and not a point. The static cast makes no check at
    // run time; it holds because a RemoteMonster is a Visual.
    shot.setup(0, std::static_pointer_cast<Visual>(slime.shared()), color, shape);
  }
  // This payload leaves out vocation, level and health, so the player is drawn from what setup
  // falls back on.
  auto& hurt = place<RemotePlayer>(
      {{"entity_id", std::int64_t{3}}, {"character_name", "Rui"}, {"position", Vector2{112, 48}}},
      29);
  auto& blood = floor->add<BloodSplat>();
  // Above the floor and the highlights at 1, but below the puppets at 29, so the player stands on
  // the stain.
  blood.set_z_index(2);
  blood.set_position(hurt.position() + Vector2{0, 6});

  screen->step_frames(15); // the shots half way, the stain faded in
  std::filesystem::path png =
      std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / "client_markers.png";
  ASSERT_TRUE(screen->save_screenshot(png));
  // One unit inside the left edge of tile (1, 1), which starts at x = 32, and half way down it, so
  // the sample meets the highlight's border.
  Vector2 green = screen->world_to_canvas({33, 48});
  Color g = screen->pixel_at(static_cast<int>(green.x), static_cast<int>(green.y));
  EXPECT_GT(g.g, 0.8f);
  EXPECT_LT(g.r, 0.2f);
  // The same spot on the blocked tile, whose left edge is at x = 64.
  Vector2 red = screen->world_to_canvas({65, 48});
  Color r = screen->pixel_at(static_cast<int>(red.x), static_cast<int>(red.y));
  EXPECT_GT(r.r, 0.8f);
  EXPECT_LT(r.g, 0.2f);
  // The tile map is static and outlives the screen, so the solid tile is opened again for the
  // tests that follow.
  MovementSystem::set_walkable({2, 1});
}

} // namespace
} // namespace kasdor
