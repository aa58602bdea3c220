/*
 * Checks the party shield and the guild tag that accompany a character's name. Static rules pick
 * visibility, tint and outline without a screen; the make functions give hidden nodes at a set
 * height, which are then given a state, placed and shown. Both accept their state or position
 * before they join a scene, and one test reads drawn pixels back to see the tint.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// Leadership is decided first: shared experience changes the colour of a member only.
TEST(PartyShieldIndicator, TintsByLeadershipThenSharedExperience) {
  struct Case {
    const char* what;
    bool leader, shared;
    Color tint;
  } cases[] = {
      {"a leader is gold, shared or not", true, false, {1.0f, 0.85f, 0.2f, 1}},
      {"a leader with shared experience is gold", true, true, {1.0f, 0.85f, 0.2f, 1}},
      {"a member with shared experience is light blue", false, true, {0.5f, 0.8f, 1.0f, 1}},
      {"a plain member is blue", false, false, {0.3f, 0.55f, 1.0f, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PartyShieldIndicator::tint_for(c.leader, c.shared), c.tint) << c.what;
  EXPECT_TRUE(PartyShieldIndicator::should_show(true));
  EXPECT_FALSE(PartyShieldIndicator::should_show(false));
}

TEST(PartyShieldIndicator, OutlineIsAFlatTopAndAPointBelow) {
  // The comparison depends on order: the points run from the top left corner along the flat top,
  // down the right side to the point and back up the left. Y grows downwards.
  std::vector<Vector2> expected{{-4.5f, -4.5f}, {4.5f, -4.5f}, {4.5f, 0}, {0, 4.5f}, {-4.5f, 0}};
  EXPECT_EQ(PartyShieldIndicator::outline(), expected);
}

TEST(GuildShieldIndicator, HostileShieldColoursDrawClamped) {
  // NaN compares unequal even to itself, so a NaN left in the result would fail the equality
  // check. Each channel is treated separately: {5, 0.5, 0, 5} becomes {1, 0.5, 0, 1}.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Color in, out;
  } cases[] = {
      {"a colour in range stays", {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.8f, 0.3f, 1}},
      {"above one is held at one", {5.0f, 0.5f, 0, 5.0f}, {1, 0.5f, 0, 1}},
      {"below zero is held at zero", {-1, 0.5f, 0, 1}, {0, 0.5f, 0, 1}},
      {"not a number reads as full", {nan, nan, 0, nan}, {1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    GuildShieldIndicator tag;
    tag.set_state(true, "TWR", c.in);
    EXPECT_EQ(tag.font_color(), c.out) << c.what;
  }
  EXPECT_TRUE(GuildShieldIndicator::should_show(true));
  EXPECT_FALSE(GuildShieldIndicator::should_show(false));
}

using ShieldIndicators = ScreenTest;

TEST_F(ShieldIndicators, PartyShieldStandsRightOfTheNameText) {
  auto shield = PartyShieldIndicator::make(-34);
  EXPECT_FALSE(shield->visible());
  EXPECT_EQ(shield->position(), (Vector2{0, -34}));
  Label name("Bob [Lv 7]");
  name.set_font_size(8);
  float half = name.text_size().x / 2;
  ASSERT_GT(half, 5.0f);
  shield->follow_label(name); // measured before either is in the scene
  // The shield is centred on its position and 4.5 is half its width, so its left edge stands 6
  // units past the text. With half = 20, x is 30.5 and the left edge is at 26.
  EXPECT_FLOAT_EQ(shield->position().x, half + 6 + 4.5f);
  EXPECT_FLOAT_EQ(shield->position().y, -34);
}

TEST_F(ShieldIndicators, PartyShieldDrawsItsTintWithABlackRim) {
  screen->clear_color = {0, 0, 0, 1};
  auto shield = PartyShieldIndicator::make(50);
  shield->set_position({100, 50});
  // At scale 4 the outline reaches 18 units each way from (100, 50), so its point is at y = 68.
  // The pixel at y = 48 is well inside the fill and the one at y = 75 is below the point.
  shield->set_scale({4, 4});
  shield->set_tint(PartyShieldIndicator::LEADER_COLOR);
  shield->show();
  hud->add_child(shield);
  screen->draw();
  Color centre = screen->pixel_at(100, 48);
  EXPECT_NEAR(centre.r, 1.0f, 0.02f);
  EXPECT_NEAR(centre.g, 0.85f, 0.02f);
  EXPECT_NEAR(screen->pixel_at(100, 75).r, 0.0f, 0.02f); // below the point: nothing
}

TEST_F(ShieldIndicators, GuildTagShowsItsAbbreviationOnlyInAGuild) {
  auto tag = GuildShieldIndicator::make(-52);
  EXPECT_FALSE(tag->visible());
  // The position is the top left corner of a 22 by 11 box centred on x = 0 and the given height: 0
  // - 11 = -11 and -52 - 5.5 = -57.5.
  EXPECT_EQ(tag->position(), (Vector2{-11, -57.5f}));
  EXPECT_EQ(tag->size(), (Vector2{22, 11}));

  tag->set_state(true, "KSD", {0.2f, 0.8f, 0.3f, 1}); // before it is in the scene
  hud->add_child(tag);
  EXPECT_TRUE(tag->visible());
  EXPECT_EQ(tag->text(), "KSD");
  EXPECT_EQ(tag->font_color(), (Color{0.2f, 0.8f, 0.3f, 1}));
  EXPECT_EQ(tag->font_size_override(), 8);
  EXPECT_EQ(tag->outline_size(), 2);

  // Leaving the guild must hide a tag that is already showing, not just keep a new one hidden.
  tag->set_state(false, "", {1, 1, 1, 1});
  EXPECT_FALSE(tag->visible());
}

} // namespace
} // namespace kasdor
