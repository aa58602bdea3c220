// The gold and experience rate lines of the HUD inside the game's player scene, on a clock the
// test moves: fed by pickups and own kills only, rewritten every 5 seconds.

#include <gtest/gtest.h>

#include "client/managers/gold_wallet.hpp"
#include "platform/clock.hpp"
#include "tests/client/ui/items/item_panels_fixture.hpp"

namespace kasdor::testing {
namespace {

class RateLines : public ItemPanelsTest {
protected:
  ScopedFakeClock clock{50000};

  std::string gold_line() const { return line("GoldLabel"); }
  std::string xp_line() const { return line("XPLabel"); }
  std::string line(const char* name) const {
    auto* l = scene->get_node_as<Label>(std::string("CanvasLayer/") + name);
    return l ? l->text() : "(none)";
  }
};

TEST_F(RateLines, AHundredGoldHalfASecondInReadsThreeHundredSixtyKAnHour) {
  EXPECT_EQ(gold_line(), "0/h");
  EXPECT_EQ(xp_line(), "0/h");
  Clock::advance_ms(500);
  deliver("pickup_result", Dictionary{{"ok", true}, {"gold_gained", 100}, {"gold", 100}});
  EXPECT_EQ(gold_line(), "360k/h");
  EXPECT_EQ(scene->gold_wallet->session_gold(), 100);
}

TEST_F(RateLines, HalfAnHourOfLootAndKillsAndTheFiveSecondRefresh) {
  Clock::advance_ms(30 * 60 * 1000);
  deliver("pickup_result", Dictionary{{"ok", true}, {"gold_gained", 500}, {"gold", 500}});
  deliver("attack_result", Dictionary{{"ok", true}, {"died", true}, {"xp_gained", 2400.0}});
  // A kill that brings nothing, a refused pickup and a merchant's gold count for nothing.
  deliver("spell_result", Dictionary{{"ok", true}, {"died", true}, {"xp_gained", 0.0}});
  deliver("pickup_result", Dictionary{{"ok", false}, {"reason", "too_far"}, {"gold_gained", 70}});
  deliver("npc_interact_result", Dictionary{{"success", true}, {"gold", 900}});
  EXPECT_EQ(gold_line(), "1k/h");
  EXPECT_EQ(xp_line(), "4.8k/h");

  // Another half hour without gains: the lines follow at the next refresh, not before.
  Clock::advance_ms(30 * 60 * 1000);
  screen->step_frames(60);
  EXPECT_EQ(gold_line(), "1k/h");
  screen->step_frames(5 * 60);
  EXPECT_EQ(gold_line(), "500/h");
  EXPECT_EQ(xp_line(), "2.4k/h");
}

} // namespace
} // namespace kasdor::testing
