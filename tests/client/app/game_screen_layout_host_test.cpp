// The game screen as the game assembles it (every default component of the player scene, on a
// real all-in-one host), walked through the layouts a new player meets: nothing opened, each
// window alone, and the windows a player opens together. In each layout the centre of every
// visible, enabled button must reach that button, unless a window opened after the button's
// own piece covers it; no HUD text may lie under another HUD piece drawn after it; and no world
// HUD piece may be drawn over a window the player opened. Each layout at 1280 by 720 is also
// saved to the build folder's screenshots/.

#include "tests/client/app/game_screen_layout_fixture.hpp"

#include <gtest/gtest.h>

namespace kasdor::testing {
namespace {

// A question the player must answer comes over whatever window was open before it: its two
// answers take their clicks there, and the one that refuses closes it.
struct QuestionRow {
  const char* layout;
  GameScreenLayoutTest::Window (*window)();
  GameScreenLayoutTest::Window (*question)();
  Button& (*accept)(GameScreenLayoutTest&);
  Button& (*refuse)(GameScreenLayoutTest&);
};

TEST_P(GameScreenLayoutTest, EveryQuestionIsAnsweredOverTheWindowsOpenedBeforeIt) {
  using T = GameScreenLayoutTest;
  auto trade_accept = [](T& t) -> Button& {
    return t.part<TradePanelComponent>()->panel()->accept_button();
  };
  auto trade_decline = [](T& t) -> Button& {
    return t.part<TradePanelComponent>()->panel()->decline_button();
  };
  auto party_accept = [](T& t) -> Button& { return t.social()->party_panel()->accept_button(); };
  auto party_reject = [](T& t) -> Button& { return t.social()->party_panel()->reject_button(); };
  auto guild_accept = [](T& t) -> Button& { return t.social()->guild_panel()->accept_button(); };
  auto guild_reject = [](T& t) -> Button& { return t.social()->guild_panel()->reject_button(); };
  const QuestionRow rows[] = {
      {"party_trade_request", &T::party, &T::trade_request, trade_accept, trade_decline},
      {"player_info_party_invitation", &T::player_info, &T::party_invitation, party_accept,
       party_reject},
      {"market_guild_invitation", &T::market, &T::guild_invitation, guild_accept, guild_reject},
      {"settings_trade_request", &T::settings, &T::trade_request, trade_accept, trade_decline},
  };
  for (const QuestionRow& row : rows) {
    SCOPED_TRACE(row.layout);
    walk(row.layout, {row.window(), row.question()}, [&] {
      for (Button* answer : {&row.accept(*this), &row.refuse(*this)}) {
        Control* hit = screen().control_at(centre_of(*answer));
        EXPECT_TRUE(hit && within(*answer, *hit))
            << "\"" << answer->text() << "\" is under " << describe(hit);
      }
      Button& refuse = row.refuse(*this);
      Control* popup = dynamic_cast<Control*>(refuse.parent());
      while (popup && !dynamic_cast<Panel*>(popup))
        popup = dynamic_cast<Control*>(popup->parent());
      ASSERT_NE(popup, nullptr);
      ASSERT_TRUE(popup->visible());
      click(refuse);
      EXPECT_FALSE(popup->visible()) << "the refusal closed the question";
    });
  }
}

// The gear of the real HUD moves where it is dropped, without opening the panel, and comes back
// there in the next game screen.
TEST_P(GameScreenLayoutTest, TheGearStaysWhereItWasDroppedAfterARestart) {
  Button* gear = hud().hud().gear_button;
  ASSERT_NE(gear, nullptr);
  const Vector2 start = gear->position();
  const Vector2 centre = start + gear->size() * 0.5f;
  screen().drag(centre, {120, 60}, 8);
  f.frames(3);
  const Vector2 dropped = gear->position();
  EXPECT_GT(std::abs(dropped.x - start.x), 100) << "the gear follows the pointer";
  EXPECT_GT(std::abs(dropped.y - start.y), 20);
  EXPECT_FALSE(part<SettingsPanelComponent>()->panel()->is_open()) << "a drag is no click";
  // A click on it where it now stands opens the panel.
  click(*gear);
  EXPECT_TRUE(part<SettingsPanelComponent>()->panel()->is_open());
  EXPECT_EQ(gear->position(), dropped);

  // The program ends; a new one starts on the same data folder.
  f.each_frame = {};
  world.game.reset();
  Node::flush_queued_frees();
  world.screen.reset();
  auto again = std::make_unique<GameClient>(&ClientHostFixture::waiting_transport,
                                            GameClient::Components{}, GetParam().size);
  f.each_frame = [&again] { again->step(); };
  ASSERT_TRUE(again->enter(f, "Nadi"));
  f.frames(5);
  auto* hud2 = again->player()->find_component<PlayerHudComponent>();
  ASSERT_NE(hud2, nullptr);
  ASSERT_NE(hud2->hud().gear_button, nullptr);
  EXPECT_EQ(hud2->hud().gear_button->position(), dropped);
  f.each_frame = {};
}

TEST_P(GameScreenLayoutTest, EveryButtonTakesItsClickAndNoHudTextIsHidden) {
  walk("default", {notice()});
  walk("chat_minimap_hotkeys", {chat()});
  walk("settings", {settings()});
  walk("quest_log", {quest_log()});
  walk("status", {status()});
  walk("trade", {trade()});
  walk("market", {market()});
  walk("player_info", {player_info()});
  walk("guild_invitation", {guild_invitation()});
  walk("backpack", {backpack()});
  walk("backpack_chat", {chat(), backpack()});
  walk("party", {party()});
  walk("party_folded", {party_folded()});
  walk("party_player_info", {player_info(), party()});
  walk("trade_chat", {chat(), trade()});
  walk("market_chat", {chat(), market()});
  walk("settings_chat", {chat(), settings()});
}

INSTANTIATE_TEST_SUITE_P(Pixels, GameScreenLayoutTest,
                         ::testing::Values(Pixels{"large", {1280, 720}},
                                           Pixels{"minimum", {320, 180}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor::testing
