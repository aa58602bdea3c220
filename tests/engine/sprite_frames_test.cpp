/*
 * Tests sprite sheet descriptions read from JSON and the AnimatedSprite that plays them. Parsing
 * yields the sheet, its grid and its clips, or null for input it refuses. Loading finds
 * descriptions by name under an assets directory that is shared state, so the test points it at a
 * folder of its own and puts it back afterwards. The last test steps frames by hand and follows
 * one sprite through playing, pausing, resuming and finishing.
 */
#include "engine/sprite_frames.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/sprite.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// Two by two cells give frames 0 to 3, two for each clip; "idle" loops and "die" does not.
constexpr const char* SKULL_FRAMES = R"({"sheet": "Icon/Pk Skull Icon.png", "hframes": 2,
  "vframes": 2, "clips": {"idle": {"frames": [0, 1], "fps": 10, "loop": true},
  "die": {"frames": [2, 3], "fps": 10, "loop": false}}})";

TEST(SpriteFramesParse, ReadsSheetClipsRatesAndLooping) {
  auto f = SpriteFrames::parse(SKULL_FRAMES);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->sheet, "Icon/Pk Skull Icon.png");
  EXPECT_EQ(f->hframes, 2);
  EXPECT_EQ(f->vframes, 2);
  ASSERT_TRUE(f->has_clip("die"));
  EXPECT_EQ(f->clips.at("die").frames, (std::vector<int>{2, 3}));
  EXPECT_FALSE(f->clips.at("die").loop);
  EXPECT_DOUBLE_EQ(f->clips.at("idle").fps, 10);
  EXPECT_FALSE(f->has_clip("attack"));
}

TEST(SpriteFramesParse, RefusesWhatIsNotAResource) {
  // One fault a row. In the row with hframes 2 and no vframes, the cells are 0 and 1, so frame 2
  // is already outside.
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {
      {"not JSON", "{"},
      {"no sheet", R"({"clips": {}})"},
      {"a sheet outside the assets", R"({"sheet": "../x.png", "clips": {}})"},
      {"an absolute sheet", R"({"sheet": "/etc/x.png", "clips": {}})"},
      {"no clips", R"({"sheet": "a.png"})"},
      {"a clip without frames", R"({"sheet": "a.png", "clips": {"idle": {"frames": []}}})"},
      {"a frame outside the sheet",
       R"({"sheet": "a.png", "hframes": 2, "clips": {"idle": {"frames": [2]}}})"},
      {"a frame that is no number", R"({"sheet": "a.png", "clips": {"idle": {"frames": ["0"]}}})"},
      {"no cells", R"({"sheet": "a.png", "hframes": 0, "clips": {}})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpriteFrames::parse(c.text), nullptr) << c.what;
}

TEST(SpriteFramesLoad, LoadsOncePerNameAndRefusesPathsOutsideTheAssets) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(KASDOR_BINARY_DIR) / "sprite_frames_test_assets";
  fs::create_directories(dir / "entities");
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / "entities" / "skull_sprite_frames.json") << SKULL_FRAMES;
  // This file exists where "entities/../outside" leads, so the refusal below is due to the path
  // and not to a missing file.
  std::ofstream(dir / "outside.json") << SKULL_FRAMES;
  std::string before = SpriteFrames::assets_dir();
  SpriteFrames::set_assets_dir(dir.string());

  auto a = SpriteFrames::load("entities/skull_sprite_frames");
  ASSERT_NE(a, nullptr);
  // Compares pointers: the second load returns the same object.
  EXPECT_EQ(SpriteFrames::load("entities/skull_sprite_frames"), a); // shared
  EXPECT_EQ(SpriteFrames::load("entities/missing"), nullptr);
  for (const char* bad : {"entities/../outside", "/etc/passwd", "", "entities//skull"})
    EXPECT_EQ(SpriteFrames::load(bad), nullptr) << bad;

  SpriteFrames::set_assets_dir(before);
  fs::remove_all(dir);
}

using AnimatedSpriteFrames = ScreenTest;

TEST_F(AnimatedSpriteFrames, TakesAResourceAndPausesOnItsFrame) {
  auto& s = make<AnimatedSprite>(screen->root());
  s.set_flip_h(true);
  s.set_frames(SpriteFrames::parse(SKULL_FRAMES));
  EXPECT_EQ(s.texture_path(), "Icon/Pk Skull Icon.png");
  // The size of one cell: the sheet's size divided by its two columns and two rows.
  EXPECT_EQ(s.frame_size(), (Vector2{14, 14}));
  EXPECT_TRUE(s.flip_h()); // mirroring is the puppet's, not the resource's
  EXPECT_EQ(s.clip_frame_count("die"), 2u);

  ASSERT_TRUE(s.play("idle"));
  screen->step_frames(7); // 0.117 s at 10 fps: second frame
  EXPECT_EQ(s.frame(), 1);
  s.pause();
  EXPECT_TRUE(s.is_paused());
  EXPECT_FALSE(s.is_playing());
  screen->step_frames(30);
  EXPECT_EQ(s.frame(), 1); // held
  s.resume();
  EXPECT_TRUE(s.is_playing());
  // Thirteen played frames are 0.217 s, which is the third frame shown and so wraps to 0. Had the
  // 30 paused frames counted, 0.717 s would give frame 1.
  screen->step_frames(6);
  EXPECT_EQ(s.frame(), 0); // went on from where it stood, looping
  EXPECT_EQ(s.clip(), "idle");

  // Playing the paused clip again resumes it rather than restarting.
  s.pause();
  s.play("idle");
  EXPECT_TRUE(s.is_playing());

  std::vector<std::string> finished;
  s.animation_finished.connect([&](const std::string& c) { finished.push_back(c); });
  s.play("die");
  // Two frames at 10 fps last 0.2 s and this runs 0.33 s, so a second report would show up in the
  // list.
  screen->step_frames(20);
  EXPECT_EQ(finished, std::vector<std::string>{"die"});
  EXPECT_EQ(s.frame(), 3); // once, resting on its last frame

  // Without a resource the sprite has no clips, and play reports that with false.
  s.set_frames(nullptr);
  EXPECT_FALSE(s.has_clip("idle"));
  EXPECT_FALSE(s.play("idle"));
  screen->draw(); // nothing to draw, nothing breaks
}

} // namespace
} // namespace kasdor
