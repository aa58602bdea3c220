// Every body stands on its tile the same way: drawn as the game draws them (each kind's sheet,
// position and scale), the feet of every monster species, every vocation and every NPC image lie
// at one height below the centre of their tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/entities/remote_player.hpp"
#include "engine/screen.hpp"
#include "shared/data/resource_paths.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class PuppetFeet : public ::testing::Test {
protected:
  void SetUp() override {
    screen = make_world_screen();
    ASSERT_NE(screen, nullptr);
    _root_before = ResourcePaths::root();
    ResourcePaths::set_root(KASDOR_SOURCE_DIR);
    screen->clear_color = {0, 0, 0, 1};
    auto f = std::make_shared<Visual>("Floor");
    floor = f.get();
    screen->change_scene(f);
    floor->add<Camera>("Camera").make_current();
  }
  void TearDown() override {
    ResourcePaths::set_root(_root_before);
    screen.reset();
  }

  // The lowest drawn pixel within the tile's columns, in units below the tile's centre.
  float feet_below_centre(Vector2 centre) {
    Vector2 c = screen->world_to_canvas(centre);
    for (int y = static_cast<int>(c.y) + 32; y > static_cast<int>(c.y) - 64; --y)
      for (int x = static_cast<int>(c.x) - 16; x < static_cast<int>(c.x) + 16; ++x) {
        Color p = screen->pixel_at(x, y);
        if (p.r + p.g + p.b > 0.02f)
          return static_cast<float>(y + 1) - c.y;
      }
    return -1000;
  }

  std::unique_ptr<Screen> screen;
  Visual* floor = nullptr;

private:
  std::filesystem::path _root_before;
};

TEST_F(PuppetFeet, PlayersNpcsAndMonstersStandOnTheirTilesAlike) {
  struct Body {
    std::string what;
    Vector2 at;
  };
  std::vector<Body> bodies;
  std::int64_t id = 1;
  float x = -608;
  auto next = [&] {
    Vector2 at{x + 16, 16};
    x += 64;
    return at;
  };
  for (const char* species : {"slime", "skeleton", "red_slime", "devil_slime", "slime_boss",
                              "training_dummy", "sand_worm"}) {
    Vector2 at = next();
    auto m = std::make_shared<RemoteMonster>();
    m->setup({{"entity_id", id++},
              {"species", species},
              {"position", at},
              {"hp", 10.0},
              {"max_hp", 10.0}});
    floor->add_child(m);
    bodies.push_back({species, at});
  }
  for (std::int64_t vocation = 0; vocation < 4; ++vocation) {
    Vector2 at = next();
    auto p = std::make_shared<RemotePlayer>();
    p->setup({{"entity_id", id++},
              {"character_name", ""},
              {"vocation", vocation},
              {"position", at},
              {"hp", 10.0},
              {"max_hp", 10.0}});
    floor->add_child(p);
    bodies.push_back({"vocation " + std::to_string(vocation), at});
  }
  for (const char* image :
       {"bank", "depot", "dialogue", "quest", "trade", "trainer", "training_hours", "travel"}) {
    Vector2 at = next();
    auto n = std::make_shared<RemoteNpc>();
    n->setup({{"entity_id", id++},
              {"npc_name", ""},
              {"sprite_path", std::string("assets/npcs/") + image + ".png"},
              {"position", at}});
    floor->add_child(n);
    bodies.push_back({std::string("NPC ") + image, at});
  }
  screen->step();
  screen->draw();

  std::vector<float> feet;
  for (const Body& b : bodies) {
    float f = feet_below_centre(b.at);
    // On its own tile: below its centre and above the tile's bottom edge.
    EXPECT_GT(f, 0) << b.what;
    EXPECT_LT(f, 16) << b.what;
    feet.push_back(f);
  }
  auto [low, high] = std::minmax_element(feet.begin(), feet.end());
  EXPECT_LE(*high - *low, 2.0f) << "the feet of " << bodies[high - feet.begin()].what << " and "
                                << bodies[low - feet.begin()].what;
}

} // namespace
} // namespace kasdor
