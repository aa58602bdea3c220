/*
 * Loads the sprite sheets that PuppetLooks names and checks the clips in them, then runs the sheet
 * generator in its check mode. The fixture points SpriteFrames at the assets of the source tree
 * and puts the old folder back afterwards, because that setting is static and would leak into
 * later tests. expect_clips does the check for one sheet.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/entities/puppet_looks.hpp"
#include "engine/sprite_frames.hpp"

namespace kasdor {
namespace {

// Every sheet the puppets name loads with the clips its kind plays; "die" and a monster's
// "attack" play once (the puppet goes back to idle when an attack ends), the others loop.
class PuppetArt : public ::testing::Test {
protected:
  void SetUp() override {
    _before = SpriteFrames::assets_dir();
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
  }
  void TearDown() override { SpriteFrames::set_assets_dir(_before); }

  // A failed ASSERT returns from this helper alone, so the caller's loop still goes on to the next
  // sheet.
  static void expect_clips(const char* resource, std::initializer_list<const char*> clips) {
    auto frames = SpriteFrames::load(resource);
    ASSERT_NE(frames, nullptr) << resource;
    for (const char* clip : clips) {
      ASSERT_TRUE(frames->has_clip(clip)) << resource << " " << clip;
      std::string name = clip;
      EXPECT_EQ(frames->clips.at(clip).loop, name != "die" && name != "attack")
          << resource << " " << clip;
    }
  }

private:
  std::string _before;
};

TEST_F(PuppetArt, EverySpeciesSheetHasTheSixMonsterClips) {
  for (const char* species : {"slime", "skeleton", "red_slime", "devil_slime", "slime_boss",
                              "training_dummy", "sand_worm"})
    expect_clips(PuppetLooks::species(species).frames,
                 {"idle", "Walk_Right", "Walk_Down", "Walk_Up", "attack", "die"});
}

TEST_F(PuppetArt, EveryVocationSheetHasTheNinePlayerClips) {
  for (std::int64_t look = 0; look < 4; ++look)
    expect_clips(PuppetLooks::vocation(look).frames,
                 {"idle_down", "idle_up", "idle_left", "idle_right", "walk_down", "walk_up",
                  "walk_left", "walk_right", "die"});
}

TEST(PuppetArtSources, RegeneratingTheSheetsChangesNothing) {
  std::string dir = KASDOR_SOURCE_DIR;
  // The result is 0 only if the script ran and exited with 0, so a machine without python3 fails
  // here too.
  EXPECT_EQ(std::system(("python3 " + dir + "/tools/make_sprites.py --check").c_str()), 0)
      << "assets/entities differs from tools/make_sprites.py: run it";
}

} // namespace
} // namespace kasdor
