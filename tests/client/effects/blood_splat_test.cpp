/*
 * Creates blood stains with random draws pinned to their lowest or highest value, then checks the
 * blobs they are made of and the fading of the whole stain. The random source is shared by the
 * process, so each test installs its own and the teardown puts the system's back.
 */
#include "client/effects/blood_splat.hpp"

#include <gtest/gtest.h>

#include "platform/rng.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class BloodSplatTest : public ScreenTest {
protected:
  void TearDown() override {
    Rng::reset_to_os_seed();
    ScreenTest::TearDown();
  }
  BloodSplat& splash(ScriptedRngSource::WhenEmpty draws) {
    // The source goes in before the stain is added, because the blobs are already there to be read
    // when add() returns.
    Rng::install(std::make_unique<ScriptedRngSource>(draws));
    return screen->root().add<BloodSplat>();
  }
};

TEST_F(BloodSplatTest, TwoToFourBlobsWithinTheirRanges) {
  struct Case {
    const char* what;
    ScriptedRngSource::WhenEmpty draws;
    std::size_t blobs;
    Vector2 offset;
    float radius;
  } cases[] = {
      {"every draw at its low end", ScriptedRngSource::WhenEmpty::LOW, 2, {-6, -4}, 1.5f},
      {"every draw at its high end", ScriptedRngSource::WhenEmpty::HIGH, 4, {6, 4}, 3.5f},
  };
  for (const Case& c : cases) {
    BloodSplat& s = splash(c.draws);
    ASSERT_EQ(s.blobs().size(), c.blobs) << c.what;
    for (const BloodSplat::Blob& b : s.blobs()) {
      EXPECT_EQ(b.offset, c.offset) << c.what;
      EXPECT_FLOAT_EQ(b.radius, c.radius) << c.what;
    }
  }
}

TEST_F(BloodSplatTest, FadesInStaysFadesOutAndIsGoneAt21Point2Seconds) {
  BloodSplat& s = splash(ScriptedRngSource::WhenEmpty::LOW);
  std::weak_ptr<Node> alive = s.weak_from_this();
  EXPECT_FLOAT_EQ(s.modulate().a, 0.0f);
  // The opacity rises over 0.2 s, holds until 20.2 s and falls over the last second. The steps add
  // up: 6 + 1146 + 90 + 28 frames are 1270, or 21.17 s, and 4 more pass 21.2 s.
  screen->step_frames(6); // 0.1 s
  EXPECT_NEAR(s.modulate().a, 0.5f, 0.05f);
  screen->step_frames(6 + 60 * 19); // 19.2 s
  EXPECT_FLOAT_EQ(s.modulate().a, 1.0f);
  screen->step_frames(60 + 30); // 20.7 s: half way out
  EXPECT_NEAR(s.modulate().a, 0.5f, 0.05f);
  screen->step_frames(28); // 21.17 s
  EXPECT_FALSE(alive.expired());
  screen->step_frames(4);
  EXPECT_TRUE(alive.expired());
}

} // namespace
} // namespace kasdor
