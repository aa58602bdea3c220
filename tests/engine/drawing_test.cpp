/*
 * Draws small scenes and reads pixels back to check opacity, clipping, the camera and text
 * outlines, and also covers sprite clips, image fitting and sound. Most pixel checks put white
 * shapes on a black background, so that the red channel alone tells how much was drawn. The audio
 * test writes its own short WAV file and is skipped where no device opens. The outline test uses a
 * larger window, where one canvas unit covers several pixels.
 */
#include <gtest/gtest.h>

#include "engine/audio.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/shape.hpp"
#include "engine/sound_player.hpp"
#include "engine/sprite.hpp"
#include "tests/support/screen_fixture.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kasdor {
namespace {

using Drawing = ScreenTest;

Shape& white_rect(Node& parent, Rect2 r) {
  auto& s = parent.add<Shape>(Shape::Kind::RECT);
  s.set_rect(r);
  s.set_fill({1, 1, 1, 1});
  return s;
}

TEST_F(Drawing, OpacityCarriesToTheWholeSubtree) {
  screen->clear_color = {0, 0, 0, 1};
  auto& faded = make<Visual>(*hud, "Faded");
  faded.set_modulate({1, 1, 1, 0.5f});
  auto& inner = faded.add<Visual>("Inner");
  white_rect(inner, {10, 10, 10, 10});
  auto& own = make<Visual>(*hud, "Own");
  own.set_self_modulate({1, 1, 1, 0.5f}); // tints this node only
  white_rect(own, {40, 10, 10, 10});
  screen->draw();
  // White at half opacity over black gives 0.5, though the shape sits two levels below the faded
  // node. The self modulate of Own does not reach its child, which stays at 1.
  EXPECT_NEAR(screen->pixel_at(15, 15).r, 0.5f, 0.02f);
  EXPECT_NEAR(screen->pixel_at(45, 15).r, 1.0f, 0.02f);
  EXPECT_NEAR(screen->pixel_at(5, 5).r, 0.0f, 0.02f);
}

TEST_F(Drawing, ClippingAndCameraPlaceWhatIsDrawn) {
  screen->clear_color = {0, 0, 0, 1};
  auto& clip = make<Panel>(*hud);
  StyleBox none;
  clip.set_style(none);
  clip.set_rect({100, 100, 20, 20});
  clip.set_clip_contents(true);
  // Relative to the clip this would cover 90 to 150 on both axes, so 95 and 125 would be white
  // without clipping.
  white_rect(clip, {-10, -10, 60, 60});
  // World: the camera's position is drawn at the canvas centre.
  auto& cam = make<Camera>(screen->root(), "Camera");
  cam.set_position({1000, 1000});
  white_rect(screen->root().add<Visual>("Thing"), {995, 995, 10, 10});
  screen->draw();
  EXPECT_GT(screen->pixel_at(110, 110).r, 0.9f);
  EXPECT_LT(screen->pixel_at(95, 110).r, 0.1f);  // left of the clip
  EXPECT_LT(screen->pixel_at(125, 110).r, 0.1f); // right of the clip
  EXPECT_GT(screen->pixel_at(160, 90).r, 0.9f);
  EXPECT_EQ(screen->world_to_canvas({1000, 1000}), (Vector2{160, 90}));
  cam.set_zoom(2);
  // At zoom 2 the 10 canvas units right of the centre are 5 world units: 1000 + 10 / 2.
  EXPECT_EQ(screen->canvas_to_world({170, 90}), (Vector2{1005, 1000}));
}

TEST_F(Drawing, AnimatedSpritePlaysClipsAndMirrors) {
  auto& s = make<AnimatedSprite>(screen->root(), "Icon/Pk Skull Icon.png");
  s.set_sheet(2, 2);
  ASSERT_EQ(s.frame_size(), (Vector2{14, 14}));
  // Three frames at 10 a second, not looping, so the clip ends after 0.3 s.
  s.add_clip("attack", {{0, 1, 3}, 10, false});
  s.add_clip("idle", {{2}, 5, true});
  std::vector<std::string> finished;
  s.animation_finished.connect([&](const std::string& c) { finished.push_back(c); });
  EXPECT_FALSE(s.play("missing"));
  ASSERT_TRUE(s.play("attack"));
  screen->step_frames(7); // 0.117 s: second frame
  EXPECT_EQ(s.frame(), 1);
  // 19 frames in all are about 0.317 s, just past the end: the sprite rests on the clip's last
  // frame and signals once.
  screen->step_frames(12);
  EXPECT_EQ(s.frame(), 3);
  EXPECT_EQ(finished, std::vector<std::string>{"attack"});
  EXPECT_FALSE(s.is_playing());
  s.set_flip_h(true);
  s.play("idle");
  screen->draw(); // draws mirrored without trouble
  EXPECT_EQ(s.frame(), 2);
}

TEST_F(Drawing, ImageBoxFitsCoversOrCentresItsImage) {
  auto& box = make<ImageBox>(*hud, "Icon/Pk Skull Icon.png");
  box.set_size({56, 28});
  // For a 28 by 28 image in a 56 by 28 box the scales are 2 across and 1 down. Fitting takes the
  // smaller, leaving 28 units to split into 14 on each side; covering takes the larger, so the 56
  // high image starts at (28 - 56) / 2 = -14. Centring matches fitting here because the image is
  // exactly as high as the box.
  struct Case {
    const char* what;
    ImageBox::Stretch stretch;
    Rect2 expected;
  } cases[] = {
      {"stretched to the box", ImageBox::Stretch::SCALE, {0, 0, 56, 28}},
      {"fitted inside, keeping its aspect", ImageBox::Stretch::KEEP_ASPECT, {14, 0, 28, 28}},
      {"covering the box, keeping its aspect",
       ImageBox::Stretch::KEEP_ASPECT_COVERED,
       {0, -14, 56, 56}},
      {"centred at its own size", ImageBox::Stretch::CENTERED, {14, 0, 28, 28}},
  };
  for (const Case& c : cases) {
    box.set_stretch(c.stretch);
    EXPECT_EQ(box.image_rect({28, 28}), c.expected) << c.what;
  }
  screen->draw();
}

TEST_F(Drawing, MissingImagesAndSoundsAreHarmless) {
  auto& s = make<Sprite>(screen->root(), "nope/missing.png");
  EXPECT_EQ(s.frame_size(), (Vector2{0, 0}));
  screen->draw();
  auto& sound = make<SoundPlayer>(screen->root(), "nope/missing.wav");
  EXPECT_FALSE(sound.play()); // this screen has no audio
  EXPECT_FALSE(sound.is_playing());
}

TEST(Audio, PlaysOnceAndLoopsWhenADeviceOpens) {
  // Sounds are named relative to this folder, which is why beep.wav is written into it below.
  Audio audio((std::filesystem::path(KASDOR_BINARY_DIR) / "test_tmp").string());
  if (!audio.open())
    GTEST_SKIP() << "no audio device here";
  // A tenth of a second of silence as a WAV file.
  std::filesystem::create_directories(std::filesystem::path(KASDOR_BINARY_DIR) / "test_tmp");
  std::string path = (std::filesystem::path(KASDOR_BINARY_DIR) / "test_tmp" / "beep.wav").string();
  {
    // The enclosing block closes the stream, so the whole file is written before play() looks for
    // it.
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t samples = 4410;
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 8820 bytes of samples.
    u32(36 + samples * 2);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    // Bytes a second: 44100 samples of one channel at 2 bytes each.
    u32(88200);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
      u16(0);
  }
  int looping = audio.play("beep.wav", 0.5f, -1);
  // A handle is zero or more; -1 reports a sound that could not be played, as for the absent file
  // below.
  ASSERT_GE(looping, 0);
  EXPECT_TRUE(audio.is_playing(looping));
  audio.stop(looping);
  EXPECT_FALSE(audio.is_playing(looping));
  EXPECT_EQ(audio.play("absent.wav"), -1);
}

} // namespace
} // namespace kasdor

namespace kasdor {
namespace {

// The outline of a text runs along its glyphs' edge: an outline of 4 reaches 2 units beyond the
// letters, at whatever scale the canvas is drawn, so two names side by side stay readable.
TEST(TextOutline, ReachesHalfItsWidthBeyondTheGlyphs) {
  std::unique_ptr<Screen> screen = make_game_window(); // 4 pixels a unit
  ASSERT_NE(screen, nullptr);
  auto& hud = screen->root().add<Layer>(1, "Hud");
  screen->clear_color = {1, 1, 1, 1};
  auto& name = hud.add<Label>("I", "Name");
  name.set_rect({100, 50, 60, 30});
  name.set_font_size(8);
  name.set_font_color({1, 0, 0, 1});
  name.set_outline(4, {0, 0, 0, 1});
  screen->draw();
  const int row = 4 * (50 + 5); // through the middle of the letter
  int ink = -1, red = -1;
  // Scans from the left over white, black outline and red letter. White sums to 3, so the first
  // pixel below 2.5 starts the outline, and the first clearly red one starts the letter and ends
  // the scan.
  for (int x = 0; x < 1280 && red < 0; ++x) {
    Color c = screen->pixel_at(x, row);
    if (ink < 0 && c.r + c.g + c.b < 2.5f)
      ink = x;
    if (c.r > 0.8f && c.g < 0.2f && c.b < 0.2f)
      red = x;
  }
  ASSERT_GE(ink, 0);
  // Also fails when no red was found, since red is then still -1.
  ASSERT_GT(red, ink);
  // 2 units of outline are 8 pixels here; drawn all outside the letter it would be 16.
  EXPECT_NEAR(red - ink, 8, 2);
}

} // namespace
} // namespace kasdor
