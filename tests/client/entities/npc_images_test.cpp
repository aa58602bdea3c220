// Every NPC of the shipped maps shows its own image, not the blue square.

#include <gtest/gtest.h>

#include <filesystem>

#include "client/entities/remote_npc.hpp"
#include "engine/sprite.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/resource_paths.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {
namespace {

class ShippedNpcImages : public PuppetTest {
protected:
  void SetUp() override {
    PuppetTest::SetUp();
    _before = ResourcePaths::root();
    // The resource root is shared by the whole process. It is saved first and put back in
    // TearDown(), so that later tests do not read from the source tree.
    ResourcePaths::set_root(KASDOR_SOURCE_DIR);
  }
  void TearDown() override {
    ResourcePaths::set_root(_before);
    PuppetTest::TearDown();
  }
  std::filesystem::path _before;
};

TEST_F(ShippedNpcImages, EveryNpcOfTheShippedFloorsShowsTheImageOfItsKind) {
  int npcs = 0;
  for (const char* floor_path : {"maps/overworld/overworld.tmj", "maps/overworld/subsolo_1.tmj",
                                 "maps/training/training_area.tmj"}) {
    FloorSceneLoadResult r = FloorSceneLoader::load(floor_path);
    ASSERT_TRUE(r.scene) << floor_path << ": " << r.error;
    for (const NpcSpawnPoint& sp : r.scene->npc_spawns) {
      // The count runs on across the floors and doubles as the entity id, so no two puppets share
      // one.
      ++npcs;
      EXPECT_TRUE(RemoteNpc::image_file(sp.sprite_texture))
          << sp.npc_name << " " << sp.sprite_texture;
      auto& puppet = place<RemoteNpc>({{"entity_id", std::int64_t{npcs}},
                                       {"npc_name", sp.npc_name},
                                       {"sprite_path", sp.sprite_texture},
                                       {"position", Vector2{0, 0}}});
      // The result is null both when there is no child of that name and when the child is not a
      // Sprite.
      auto* image = dynamic_cast<Sprite*>(puppet.find_child("Sprite", false));
      ASSERT_NE(image, nullptr) << sp.npc_name << " shows the blue square";
      EXPECT_GT(image->frame_size().x, 0) << sp.npc_name;
    }
  }
  // Floors that loaded without any spawn points would pass the loop with nothing checked; this
  // minimum catches that.
  EXPECT_GE(npcs, 8);
}

} // namespace
} // namespace kasdor
