/*
 * Checks the guild invitation popup from the incoming message to the answer sent back. Pushed
 * messages open it and fill its labels, and clicks on its two buttons send a request and hide it.
 * Whether the popup is visible decides how errors are treated, so the order of pushes matters in
 * these tests.
 */
#include <gtest/gtest.h>

#include "client/ui/social/guild_panel.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "tests/client/ui/social/social_fixture.hpp"

namespace kasdor {
namespace {

class GuildPopup : public SocialTest {
protected:
  void SetUp() override {
    SocialTest::SetUp();
    auto p = std::make_shared<GuildPanel>();
    // Kept as a raw pointer for the tests; hud holds the panel after add_child().
    panel = p.get();
    panel->attach(*client);
    hud->add_child(p);
    screen->step();
  }
  GuildPanel* panel = nullptr;
};

TEST_F(GuildPopup, InvitationLineWithNamesOrQuestionMarks) {
  struct Case {
    const char* what;
    Dictionary payload;
    const char* line;
  } cases[] = {
      {"the three names",
       {{"inviter_name", "Alice"}, {"guild_name", "The Warriors"}, {"guild_abbreviation", "TWR"}},
       "Alice invited you to join The Warriors [TWR]."},
      {"none of them", {}, "? invited you to join ? [?]."},
  };
  // The popup is not closed between rows, so the second invitation also shows that a new one
  // replaces the old text, with "?" for each missing name.
  for (const Case& c : cases) {
    push("guild_invitation", c.payload);
    EXPECT_TRUE(panel->popup().visible()) << c.what;
    EXPECT_EQ(panel->invitation_label().text(), c.line) << c.what;
  }
}

TEST_F(GuildPopup, ErrorsShowOnlyWhileOpenAndANewInvitationClearsThem) {
  // Pushed before any invitation, so the error must be dropped and not kept for the next opening.
  push("guild_error", {{"ok", false}, {"reason", "not_leader"}});
  EXPECT_EQ(panel->error_label().text(), "") << "hidden popup: unchanged";
  push("guild_invitation", {{"inviter_name", "Alice"}});
  push("guild_error", {{"ok", true}});
  // Only an explicit ok false is a failure; without the field, the reason is ignored.
  push("guild_error", {{"reason", "x"}});
  EXPECT_EQ(panel->error_label().text(), "") << "ok true or missing changes nothing";
  push("guild_error", {{"ok", false}, {"reason", "guild_full"}});
  EXPECT_EQ(panel->error_label().text(), "Error: guild_full");
  EXPECT_EQ(panel->error_label().font_color(), GuildPanel::ERROR_COLOR);
  push("guild_invitation", {{"inviter_name", "Bob"}});
  EXPECT_EQ(panel->error_label().text(), "");
}

TEST_F(GuildPopup, AcceptAndRejectSendAndHideAtOnce) {
  struct Case {
    const char* what;
    bool accept;
    const char* request;
  } cases[] = {{"Accept", true, "guild_invite_accept"}, {"Reject", false, "guild_invite_reject"}};
  for (const Case& c : cases) {
    clear_sent();
    push("guild_invitation", {{"inviter_name", "Alice"}});
    // Lets the newly shown popup be laid out before the button centres are read.
    screen->step();
    screen->click(centre_of(c.accept ? panel->accept_button() : panel->reject_button()));
    EXPECT_FALSE(panel->popup().visible()) << c.what;
    auto sent = sent_of(c.request);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    // The request carries no fields, not even the inviter's name.
    EXPECT_TRUE(sent[0].empty()) << c.what;
    push("guild_error", {{"ok", false}, {"reason", "invite_expired"}});
    EXPECT_FALSE(panel->popup().visible()) << "the late reply does not reopen it";
  }
}

} // namespace
} // namespace kasdor
