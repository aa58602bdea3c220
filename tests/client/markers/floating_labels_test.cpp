/*
 * Drives the spawn functions of DamageLabels and MessageLabels frame by frame in a test screen and
 * checks what the floor shows. A spawned label is put under the anchor's parent, rises or holds,
 * fades, is hidden and, for damage numbers, goes back to a pool that the next spawn draws from.
 * The pool is reached through a static function rather than through the fixture, so the tests
 * compare its count with one read earlier or empty it by changing the floor. Time passes only
 * through the screen's step calls.
 */
#include "client/markers/floating_labels.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class FloatingLabels : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    floor = std::make_shared<Visual>("Floor");
    screen->change_scene(floor);
    anchor = &floor->add<Visual>("Player");
  }
  // The labels of one kind now in the floor scene.
  std::vector<Label*> labels(const std::string& name) {
    // The name is matched as a prefix, so "damage_label" also finds names with a suffix. Hidden
    // labels are left out, which keeps those waiting in the pool from being counted as shown.
    std::vector<Label*> out;
    for (Node* n : screen->all_nodes()) {
      auto* l = dynamic_cast<Label*>(n);
      if (l && l->name().rfind(name, 0) == 0 && l->visible())
        out.push_back(l);
    }
    return out;
  }
  std::shared_ptr<Visual> floor;
  Visual* anchor = nullptr;
};

TEST_F(FloatingLabels, DamageTextRisesFadesAndReturnsToThePool) {
  std::size_t pooled = DamageLabels::pool().available();
  DamageLabels::spawn(anchor, 7, {1, 1, 0, 1}, {100, 50});
  DamageLabels::spawn(anchor, 0, {1, 1, 0, 1}, {0, 0});
  DamageLabels::spawn(anchor, -3, {1, 1, 0, 1}, {0, 0});
  auto shown = labels("damage_label");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->text(), "7");
  EXPECT_EQ(shown[1]->text(), "Miss");
  EXPECT_EQ(shown[2]->text(), "Miss");
  Label* l = shown[0];
  EXPECT_EQ(l->parent(), floor.get());
  EXPECT_FLOAT_EQ(l->position().x + l->size().x / 2, 100.0f); // centred on the point
  EXPECT_FLOAT_EQ(l->position().y, 50.0f);

  screen->set_paused(true); // floating texts run on while paused
  screen->step_frames(30);
  // Half of the 60 frames are over, and 1 - (1 - 0.5)^2 = 0.75 of the 25 unit rise is done: y is
  // 31.25, where an even rise would give 37.5.
  EXPECT_NEAR(l->position().y, 50 - 25 * 0.75f, 0.01f); // fast at first, slowing down
  EXPECT_FLOAT_EQ(l->modulate().a, 1.0f);
  // The fade takes up only the second half: 15 of its 30 frames leave an alpha of 0.5.
  screen->step_frames(15);
  EXPECT_NEAR(l->modulate().a, 0.5f, 0.01f);
  screen->step_frames(15);
  EXPECT_FALSE(l->visible());
  // The sum works out only if all three labels were newly made. One taken from the pool would
  // merely go back to it, so the test needs a pool with nothing to reuse at its start.
  EXPECT_EQ(DamageLabels::pool().available(), pooled + 3);

  // The next text reuses a released label.
  DamageLabels::spawn(anchor, 12, {1, 0, 0, 1}, {10, 10});
  EXPECT_EQ(DamageLabels::pool().available(), pooled + 2);
}

TEST_F(FloatingLabels, AnchorOutsideTheTreeShowsNothingAndTakesNothing) {
  // One label is run to its end first, so that the pool holds at least one. With an empty pool, a
  // spawn that wrongly took a label would leave the count unchanged.
  DamageLabels::spawn(anchor, 5, {1, 1, 1, 1}, {0, 0});
  screen->step_frames(60);
  std::size_t pooled = DamageLabels::pool().available();
  ASSERT_GE(pooled, 1u);
  auto loose = std::make_shared<Visual>("Loose");
  DamageLabels::spawn(loose.get(), 5, {1, 1, 1, 1}, {0, 0});
  DamageLabels::spawn(nullptr, 5, {1, 1, 1, 1}, {0, 0});
  MessageLabels::spawn_text(loose.get(), "hi", {1, 1, 1, 1}, {0, 0});
  EXPECT_EQ(DamageLabels::pool().available(), pooled);
  EXPECT_TRUE(labels("damage_label").empty());
  EXPECT_TRUE(labels("message_label").empty());
}

TEST_F(FloatingLabels, AfterAFloorChangeANewLabelIsMade) {
  DamageLabels::spawn(anchor, 5, {1, 1, 1, 1}, {0, 0});
  screen->step_frames(60);
  ASSERT_GE(DamageLabels::pool().available(), 1u);
  auto next_floor = std::make_shared<Visual>("NextFloor");
  screen->change_scene(next_floor);
  auto& player = next_floor->add<Visual>("Player");
  screen->step(); // the old floor and its pooled labels are freed
  EXPECT_EQ(DamageLabels::pool().available(), 0u);
  int made = 0;
  // The last argument is called only when the pool has no label to give, so counting its calls
  // shows that nothing from the old floor was reused.
  DamageLabels::spawn(&player, 9, {1, 1, 1, 1}, {0, 0}, [&] {
    ++made;
    return DamageLabels::make_label();
  });
  EXPECT_EQ(made, 1);
  ASSERT_EQ(labels("damage_label").size(), 1u);
  EXPECT_EQ(labels("damage_label")[0]->parent(), next_floor.get());
}

TEST_F(FloatingLabels, MessageHoldsThenFadesWithItsBottomCentreOnThePoint) {
  MessageLabels::spawn_text(anchor, "a fairly long overhead message that must wrap",
                            {0.4f, 1, 0.4f, 0.2f}, {200, 100});
  auto shown = labels("message_label");
  ASSERT_EQ(shown.size(), 1u);
  Label* l = shown[0];
  EXPECT_FLOAT_EQ(l->modulate().a, 1.0f); // alpha forced to 1
  EXPECT_FLOAT_EQ(l->size().x, MessageLabels::BOX_WIDTH);
  EXPECT_GT(l->lines().size(), 1u);
  EXPECT_FLOAT_EQ(l->position().x + l->size().x / 2, 200.0f);
  EXPECT_FLOAT_EQ(l->position().y + l->size().y, 100.0f);
  screen->step_frames(180); // 3 s: still fully shown
  EXPECT_FLOAT_EQ(l->modulate().a, 1.0f);
  // The fade lasts 48 frames after the hold, so 24 frames are half of it. One frame changes alpha
  // by about 0.02, which the tolerance covers.
  screen->step_frames(24);
  EXPECT_NEAR(l->modulate().a, 0.5f, 0.03f);
  screen->step_frames(24);
  EXPECT_FALSE(l->visible());
}

TEST_F(FloatingLabels, NumbersAndMessagesDrawOverTheBodiesTheyLandOn) {
  anchor->set_z_index(29); // a character's body
  DamageLabels::spawn(anchor, 9, {1, 1, 0, 1}, {0, -20});
  MessageLabels::spawn_text(anchor, "hello", {1, 1, 1, 1}, {0, -40});
  std::vector<Visual*> order = screen->world_draw_order();
  // Gives a node's place in the draw order. A higher index is drawn later and so lies on top.
  auto at = [&](const Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  for (const char* kind : {"damage_label", "message_label"}) {
    auto shown = labels(kind);
    ASSERT_EQ(shown.size(), 1u) << kind;
    EXPECT_GT(at(shown[0]), at(anchor)) << kind;
  }
}

} // namespace
} // namespace kasdor
