/*
 * Fires shots at a target placed on an empty floor and checks their flight time, their path and
 * the pixels they draw. Each shot is a child of the floor that removes itself, so the tests follow
 * it through weak pointers and step the screen by hand. Time passes only in those steps, at 60
 * frames to the second, which makes positions and lifetimes countable in frames.
 */
#include "client/effects/attack_projectile.hpp"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class AttackProjectileTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto f = std::make_shared<Visual>("Floor");
    floor = f.get();
    screen->change_scene(f);
    screen->step();
  }
  // A shot from the origin at a target standing at `to`; steps until it is gone and returns the
  // frames it flew.
  AttackProjectile& shoot(Vector2 to, AttackProjectile::Shape shape) {
    auto t = std::make_shared<Visual>("Target");
    t->set_position(to);
    floor->add_child(t);
    target = t;
    auto& shot = floor->add<AttackProjectile>();
    shot.setup(0, target, AttackProjectile::DISTANCE_COLOR, shape);
    return shot;
  }
  int frames_until_gone(AttackProjectile& shot) {
    // A weak pointer watches the shot without keeping it alive; the limit of 1000 frames ends the
    // loop if the shot never leaves.
    std::weak_ptr<Node> alive = shot.weak_from_this();
    int frames = 0;
    while (!alive.expired() && frames < 1000) {
      screen->step();
      ++frames;
    }
    return frames;
  }

  Visual* floor = nullptr;
  std::shared_ptr<Visual> target;
};

// The speed is 500 units a second: 1000 / 500 gives 2.0 s, while 20 / 500 would give 0.04 s and is
// raised to the floor of 0.05 s.
TEST(AttackProjectileFlight, DistanceOverSpeedButNeverUnderAShortFlight) {
  struct Case {
    const char* what;
    float distance;
    double seconds;
  } cases[] = {
      {"20 units: the shortest flight, not 0.04 s", 20, 0.05},
      {"1,000 units: two seconds", 1000, 2.0},
      {"on the spot", 0, 0.05},
      {"100 units", 100, 0.2},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(AttackProjectile::flight_seconds(c.distance), c.seconds) << c.what;
}

TEST_F(AttackProjectileTest, FliesToWhereTheTargetStoodAndIsGone) {
  AttackProjectile& shot = shoot({0, 100}, AttackProjectile::Shape::ARROW);
  EXPECT_DOUBLE_EQ(shot.flight(), 0.2);
  EXPECT_NEAR(shot.angle(), 1.5708f, 1e-3f); // facing down the screen
  target->set_position({300, 300});          // a target that moves on is not followed
  // A flight of 0.2 s is 12 frames, so after 6 the shot is at y = 50 and about 6 remain.
  screen->step_frames(6);
  EXPECT_NEAR(shot.position().x, 0, 0.01f);
  EXPECT_NEAR(shot.position().y, 50, 2.0f);
  EXPECT_NEAR(frames_until_gone(shot), 6, 2);
}

TEST_F(AttackProjectileTest, AGoneTargetRemovesItWithoutFlying) {
  auto& shot = floor->add<AttackProjectile>();
  std::weak_ptr<Node> alive = shot.weak_from_this();
  shot.setup(0, nullptr, AttackProjectile::WAND_COLOR);
  screen->step();
  EXPECT_TRUE(alive.expired());
}

TEST_F(AttackProjectileTest, DrawsAnArrowOrAnOrbInItsColour) {
  screen->clear_color = {0, 0, 0, 1};
  auto& cam = floor->add<Camera>("Camera");
  cam.set_position({0, 0});
  cam.set_zoom(4);
  AttackProjectile& orb = shoot({1000, 0}, AttackProjectile::Shape::ORB);
  // A second setup replaces the colour that shoot() gave. Nothing is stepped before the drawing,
  // so the orb is still at the origin, which the camera puts at pixel (160, 90); at zoom 4 a unit
  // is 4 pixels.
  orb.setup(0, target, AttackProjectile::WAND_COLOR, AttackProjectile::Shape::ORB);
  screen->draw();
  Color core = screen->pixel_at(160, 90);
  EXPECT_NEAR(core.r, 0.45f, 0.02f);
  EXPECT_NEAR(core.b, 1.0f, 0.02f);
  Color glow = screen->pixel_at(160 + 21, 90); // 5.25 units out: only the faint halo
  EXPECT_NEAR(glow.b, 0.35f, 0.05f);
  // The orb has to be gone before the arrow is drawn over the same pixels.
  orb.queue_free();
  screen->step();

  AttackProjectile& arrow = shoot({1000, 0}, AttackProjectile::Shape::ARROW);
  screen->draw();
  Color tip = screen->pixel_at(160 + 28, 90); // 7 units ahead, inside the point
  EXPECT_NEAR(tip.r, 0.55f, 0.02f);
  EXPECT_NEAR(tip.g, 0.4f, 0.02f);
  EXPECT_LT(screen->pixel_at(160 - 28, 90 - 16).r, 0.05f); // beside the tail: nothing
  (void)arrow;
}

} // namespace
} // namespace kasdor
