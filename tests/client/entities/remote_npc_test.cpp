#include "client/entities/remote_npc.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/click_area.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "shared/data/resource_paths.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// A resource root with a good image, a broken one and a text file beside the source assets.
class RemoteNpcTest : public PuppetTest {
protected:
  void SetUp() override {
    PuppetTest::SetUp();
    _before = ResourcePaths::root();
    // One root per test: ctest runs this suite's tests as parallel processes.
    root = fs::path(KASDOR_BINARY_DIR) /
           (std::string("remote_npc_test_root_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "assets" / "npcs");
    fs::copy_file(fs::path(KASDOR_SOURCE_DIR) / "assets" / "Itens" / "lootbag_NOBG.png",
                  root / "assets" / "npcs" / "good.png", fs::copy_options::overwrite_existing);
    std::ofstream(root / "assets" / "npcs" / "broken.png") << "not an image";
    std::ofstream(root / "assets" / "npcs" / "x.txt") << "text";
    ResourcePaths::set_root(root);
  }
  void TearDown() override {
    ResourcePaths::set_root(_before);
    fs::remove_all(root);
    PuppetTest::TearDown();
  }
  static Dictionary npc(std::string sprite_path, double scale = 1.0) {
    return {{"entity_id", std::int64_t{3}}, {"npc_name", "Merchant Ana"},
            {"npc_type", std::int64_t{1}},  {"sprite_path", std::move(sprite_path)},
            {"sprite_scale", scale},        {"position", Vector2{100, 100}}};
  }

  fs::path root;

private:
  fs::path _before;
};

TEST_F(RemoteNpcTest, AnImageOnlyFromInsideTheResourcesElseTheBlueSquare) {
  struct Case {
    const char* sprite_path;
    bool square;
  } cases[] = {
      {"assets/npcs/good.png", false},
      {"", true},
      {"../../etc/passwd", true},
      {"/etc/passwd", true},
      {"assets/npcs/x.txt", true},
      {"Image/x.txt", true},
      {"assets/npcs/missing.png", true},
      {"assets/npcs/broken.png", true}, // fails to load: never an invisible clickable NPC
  };
  for (const Case& c : cases) {
    RemoteNpc& n = place<RemoteNpc>(npc(c.sprite_path));
    EXPECT_EQ(n.shows_square(), c.square) << c.sprite_path;
    if (c.square) { // the label's top 12 above the square's top
      EXPECT_EQ(n.name_label().position(), (Vector2{-80, -20})) << c.sprite_path;
    }
    if (n.image()) {
      EXPECT_EQ(n.image()->visible(), !c.square) << c.sprite_path;
    }
  }
}

TEST_F(RemoteNpcTest, NameTypeGroupAndClickArea) {
  RemoteNpc& n = place<RemoteNpc>(npc("assets/npcs/good.png", 2.0));
  EXPECT_EQ(n.entity_id, 3);
  EXPECT_EQ(n.npc_type, 1);
  EXPECT_EQ(n.position(), (Vector2{112, 112}));
  EXPECT_TRUE(n.is_in_group("npcs"));
  EXPECT_EQ(n.name_label().text(), "Merchant Ana");
  EXPECT_EQ(n.name_label().font_color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(n.name_label().size(), (Vector2{160, 16}));
  // The bag image is 27 high: its top at -27 at scale 2, the label 12 above that.
  EXPECT_FLOAT_EQ(n.name_label().position().y, -27 - 12);
  auto* area = n.get_node_as<ClickArea>("ClickArea");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->collision_layer(), 4u);
  EXPECT_EQ(area->owner(), &n);
  EXPECT_EQ(area->rect(), (Rect2{-16, -16, 32, 32}));
}

} // namespace
} // namespace kasdor
