/*
 * Checks the markers over a character's head: the rules that turn a combat state or supporter flag
 * into visibility and colour, and the nodes that the make functions build. The rules are static
 * functions of plain values and need no screen, while the built nodes are added to a parent inside
 * the screen fixture.
 */
#include "client/markers/overhead_indicators.hpp"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// States 2 to 5 show the skull and 0, 1 and 6 hide it. The tint is checked for hidden states too,
// where it stays white.
TEST(SkullIndicator, ShowsAndTintsByCombatState) {
  const Color white{1, 1, 1, 1};
  struct Case {
    const char* state_name;
    int state;
    bool shown;
    Color tint;
  } cases[] = {
      {"NORMAL", 0, false, white},
      {"PZ_BLOCK_PVE", 1, false, white},
      {"PZ_BLOCK_PVP shows a white skull", 2, true, white},
      {"PK_WHITE", 3, true, white},
      {"PK_RED", 4, true, {1.0f, 0.25f, 0.25f, 1}},
      {"PK_BLACK", 5, true, {0.25f, 0.25f, 0.25f, 1}},
      {"DEAD", 6, false, white},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkullIndicator::should_show(c.state), c.shown) << c.state_name;
    EXPECT_EQ(SkullIndicator::tint_for(c.state), c.tint) << c.state_name;
  }
}

TEST(SupporterIndicator, GoldForSupporters) {
  // The extra parentheses are needed: the preprocessor would otherwise split the braced colour at
  // its commas into more macro arguments.
  EXPECT_EQ(SupporterIndicator::name_color(true), (Color{1.0f, 0.85f, 0.2f, 1}));
  EXPECT_EQ(SupporterIndicator::name_color(false), (Color{1, 1, 1, 1}));
}

using Indicators = ScreenTest;

TEST_F(Indicators, MadeHiddenInOneRowLeftOfTheName) {
  auto& who = screen->root().add<Visual>("Player");
  auto skull = SkullIndicator::make(-44);
  auto pz = PZIndicator::make(-34);
  auto lp = LoginProtectIndicator::make(-34);
  // The three pointer types differ, so the list names their common base. Adding v->shared() lets
  // the parent share ownership with the local pointers.
  for (Visual* v : std::vector<Visual*>{skull.get(), pz.get(), lp.get()}) {
    EXPECT_FALSE(v->visible());
    who.add_child(v->shared());
  }
  EXPECT_EQ(skull->position(), (Vector2{-27, -44}));
  EXPECT_EQ(pz->position(), (Vector2{-44.5f, -34}));
  EXPECT_EQ(lp->position(), (Vector2{-59.5f, -34}));
  EXPECT_EQ(pz->color(), (Color{0.3f, 0.55f, 1.0f, 1}));
  EXPECT_EQ(lp->color(), (Color{1.0f, 0.85f, 0.2f, 1}));
  // The icon is scaled evenly to 14 units wide.
  Vector2 fs = skull->frame_size();
  // The scale is derived from the frame width, so a width of zero must stop the test here. An icon
  // 28 units wide, for example, would need a scale of 0.5.
  ASSERT_GT(fs.x, 0) << "the skull icon is missing from assets";
  EXPECT_FLOAT_EQ(fs.x * skull->scale().x, 14.0f);
  EXPECT_FLOAT_EQ(skull->scale().x, skull->scale().y);
}

} // namespace
} // namespace kasdor
