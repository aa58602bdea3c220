/*
 * Checks the lines of text that StatusTexts makes from plain figures, calling its functions
 * directly with no screen, scene or session. Simple lines are compared one by one, while speed,
 * skull and supporter lines run through tables of named cases that hold the edge values. The
 * supporter line is also checked for its colour.
 */
#include "client/ui/hud/status_texts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/markers/overhead_indicators.hpp"
#include "shared/systems/player_state_system.hpp"

namespace kasdor {
namespace {

TEST(StatusTexts, FiguresReadAsTheScreenShowsThem) {
  EXPECT_EQ(StatusTexts::level_line(8), "Level: 8");
  EXPECT_EQ(StatusTexts::attack_line(14), "Attack: 14");
  EXPECT_EQ(StatusTexts::defense_line(5), "Defense: 5");
}

// 35.2 has no exact binary form, so its row fails if the stored digits leak into the text.
TEST(StatusTexts, SpeedIsADecimalThatKeepsItsPointZero) {
  struct Case {
    const char* name;
    double speed;
    const char* text;
  } cases[] = {
      {"whole value keeps .0", 32.0, "Speed: 32.0"},
      {"fraction as it is", 32.5, "Speed: 32.5"},
      {"shortest text, no float noise", 35.2, "Speed: 35.2"},
      {"not a number reads as zero", std::numeric_limits<double>::quiet_NaN(), "Speed: 0.0"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the case name tells which one failed.
  for (const Case& c : cases)
    EXPECT_EQ(StatusTexts::speed_line(c.speed), c.text) << c.name;
}

// The state picks the format. White gives minutes and seconds with no hours: 3725 = 62 * 60 + 5
// reads 62:05. Red and black give hours and two-digit minutes, dropping seconds and never turning
// hours into days: 36 * 3600 + 60 reads 36h01m. Other states give "none" even with seconds left.
TEST(StatusTexts, SkullLineCountsDownTheTimeLeft) {
  using S = PlayerStateSystem;
  struct Case {
    const char* name;
    std::int64_t state;
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {"white skull in minutes and seconds", S::PK_WHITE, 14 * 60 + 5, "Skull: 14:05 remaining"},
      {"white skull past an hour keeps counting minutes", S::PK_WHITE, 3725,
       "Skull: 62:05 remaining"},
      {"red skull in hours and minutes", S::PK_RED, 23 * 3600 + 59 * 60 + 59,
       "Skull: 23h59m remaining"},
      {"black skull over a day", S::PK_BLACK, 36 * 3600 + 60, "Skull: 36h01m remaining"},
      {"negative time reads as zero", S::PK_RED, -40, "Skull: 0h00m remaining"},
      {"no skull", S::NORMAL, 500, "Skull: none"},
      {"a fight block is no skull", S::PZ_BLOCK_PVP, 500, "Skull: none"},
      {"dead", S::DEAD, 0, "Skull: none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatusTexts::skull_line(c.state, c.seconds), c.text) << c.name;
}

// Below a thousand the figure stays whole; 2000 gives 2k, without the ".0" that a speed keeps.
TEST(StatusTexts, MoneyInTheShortThousandsForm) {
  EXPECT_EQ(StatusTexts::gold_line(999), "Gold: 999");
  EXPECT_EQ(StatusTexts::gold_line(1500), "Gold: 1.5k");
  EXPECT_EQ(StatusTexts::kasdor_coins_line(2000), "Kasdor Coins: 2k");
}

// Days are rounded down, so 86399 seconds is 0 days yet still active. Being active takes both the
// flag and a time above zero.
TEST(StatusTexts, SupporterLineInWholeDays) {
  const Color red{1.0f, 0.3f, 0.3f, 1};
  struct Case {
    const char* name;
    bool supporter;
    std::int64_t seconds;
    const char* text;
    Color color;
  } cases[] = {
      {"under a day reads 0 days", true, 86399, "Supporter: 0 days left", SupporterIndicator::GOLD},
      {"exactly one day has no s", true, 86400, "Supporter: 1 day left", SupporterIndicator::GOLD},
      {"two days", true, 172800, "Supporter: 2 days left", SupporterIndicator::GOLD},
      {"not a supporter", false, 172800, "Supporter: not active", red},
      {"no time left", true, 0, "Supporter: not active", red},
      {"negative time", true, -3, "Supporter: not active", red},
  };
  for (const Case& c : cases) {
    auto line = StatusTexts::supporter_line(c.supporter, c.seconds);
    EXPECT_EQ(line.text, c.text) << c.name;
    EXPECT_EQ(line.color, c.color) << c.name;
  }
}

} // namespace
} // namespace kasdor
