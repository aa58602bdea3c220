/*
 * Runs the social panels on a player scene over a scripted link and checks where they hang, what
 * happens to chat that came before the scene, and which lines float over the player. A pushed
 * message waits until client->update hands it to the listeners, so the tests push, update and then
 * read the panels. Whatever the panels should find at their start, such as the guild flag or the
 * held chat, has to be in place before start_social.
 */
#include <gtest/gtest.h>

#include "client/markers/guild_shield_indicator.hpp"
#include "client/ui/social/chat_backlog.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/guild_panel.hpp"
#include "client/ui/social/party_panel.hpp"
#include "client/ui/social/social_panels_component.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

class SocialPanelsOnTheScene : public PlayerHudTest {
protected:
  void start_social() {
    // Made here and not in SetUp, so that a test can first prepare the session and the link.
    social = std::make_shared<SocialPanelsComponent>(
        SocialPanelsComponent::Options{store.dir(), session.get()});
    start({social});
  }
  std::shared_ptr<SocialPanelsComponent> social;
  TempStore store;
};

TEST_F(SocialPanelsOnTheScene, BuildsOnTheHudLayersOutsideTheClosablePanels) {
  // No guild message is pushed in this test, so the Guild tab expected below can come only from
  // this flag.
  session->own_character->local_spawn_in_guild = true;
  start_social();
  ASSERT_NE(social->chat_panel(), nullptr);
  for (Control* panel : scene->ui_panels()) {
    EXPECT_NE(panel, social->chat_panel());
    EXPECT_NE(panel, social->party_panel());
    EXPECT_NE(panel, social->guild_panel());
  }
  EXPECT_EQ(social->chat_panel()->parent(), scene->canvas_layer);
  EXPECT_EQ(social->party_panel()->parent(), hud->top_ui_slot(PlayerHudComponent::TopPanel::PARTY));
  EXPECT_EQ(social->guild_panel()->parent(), hud->top_ui_slot(PlayerHudComponent::TopPanel::GUILD));
  EXPECT_NE(social->chat_panel()->guild_tab(), nullptr) << "the spawn's guild flag";

  net.last().push("party_invitation", {{"from_name", "Bob"}});
  client->update(0.0);
  EXPECT_TRUE(social->party_panel()->popup().visible()) << "listening to the scene's link";
  scene->close_all_ui_panels();
  EXPECT_TRUE(social->party_panel()->popup().visible()) << "closing all leaves them alone";
}

TEST_F(SocialPanelsOnTheScene, ChatHeldSinceSignInReachesTheWindow) {
  // Attached before the first push; lines that arrive while nobody listens would not be there for
  // the window to take over.
  ChatBacklog::attach(*client);
  // The entry has no sender_level, and the line then shows level 1: "Old [1]".
  net.last().push("chat_history",
                  {{"messages", Array{Dictionary{{"sender_name", "Old"}, {"text", "before"}}}}});
  net.last().push("system_message", {{"text", "Aria joined."}});
  client->update(0.0);
  start_social();
  EXPECT_EQ(social->chat_panel()->global_tab().log->plain_text(), "Old [1] - before\nAria joined.");
  net.last().push("system_message", {{"text", "later"}});
  client->update(0.0);
  EXPECT_EQ(social->chat_panel()->global_tab().log->plain_text(),
            "Old [1] - before\nAria joined.\nlater")
      << "live lines reach the window once, not also the holder";
}

TEST_F(SocialPanelsOnTheScene, GuildAndPrivateTextsFloatOverThePlayerGlobalLinesDoNot) {
  start_social();
  net.last().push("chat_message",
                  {{"sender_name", "Dee"}, {"text", "guild news"}, {"channel", "guild"}});
  net.last().push("private_message",
                  {{"sender_name", "Bob"}, {"other_name", "Bob"}, {"text", "psst [b]"}});
  // No channel is named, so the line counts as global and must not float.
  net.last().push("chat_message", {{"sender_name", "Cid"}, {"text", "global news"}});
  client->update(0.0);
  screen->step();
  auto guild = floating("guild news");
  ASSERT_EQ(guild.size(), 1u);
  EXPECT_EQ(guild[0]->modulate(), ChatWindowPanel::GUILD_CHAT_COLOR);
  auto whisper = floating("psst [b]");
  ASSERT_EQ(whisper.size(), 1u) << "the text itself, not escaped";
  // Dark blue, with 139 of 255 in the blue channel, about 0.545.
  EXPECT_EQ(whisper[0]->modulate(), (Color{0, 0, 139.0f / 255.0f, 1}));
  Rect2 r = whisper[0]->global_rect();
  // With the player at y 200 the text's bottom edge belongs at 135, give or take 1.
  EXPECT_NEAR(r.y + r.h, scene->global_position().y - ChatWindowPanel::FLOAT_HEIGHT, 1.0f)
      << "its bottom 65 units above the player";
  EXPECT_TRUE(floating("global news").empty());
}

} // namespace
} // namespace kasdor
