/*
 * Checks the party window, its folded button and its invitation popup against pushed updates,
 * clicks and saved files. Each party_update carries the whole party, and the panel redraws from
 * it; button presses only send requests and leave the display to the next update. The party()
 * helper builds a full payload that tests vary by leader, sharing and activity. The popup is
 * driven by its own messages and works with no party at all.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "client/ui/social/party_panel.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "platform/message_pack_codec.hpp"
#include "tests/client/ui/social/social_fixture.hpp"

namespace kasdor {
namespace {

Dictionary member(std::int64_t id, const char* name, std::int64_t level) {
  return Dictionary{{"entity_id", id}, {"name", name}, {"level", level}};
}

class PartyWindow : public SocialTest {
protected:
  static constexpr std::int64_t BOB = 8, CID = 9;

  void SetUp() override {
    SocialTest::SetUp();
    build();
  }
  // Can be called again to load a rewritten settings file: the previous panel is queued for
  // removal, and the step at the end gives the new one a frame to read its position.
  void build() {
    if (panel)
      panel->queue_free();
    auto p =
        std::make_shared<PartyPanel>(PartyPanel::Options{config("party_panel.cfg"), session.get()});
    panel = p.get();
    panel->attach(*client);
    hud->add_child(p);
    screen->step();
  }
  // The player's own row stands in the middle on purpose: rows 0 and 2 are then other members, so
  // a test can tell a choice by id from a choice by first or last place.
  Dictionary party(std::int64_t leader, bool shared = false, bool active = true) {
    return Dictionary{{"party_id", 3},
                      {"leader_entity_id", leader},
                      {"shared_exp_enabled", shared},
                      {"is_active", active},
                      {"members", Array{member(BOB, "Bob", 12), member(OWN_ID, "Aria", 7),
                                        member(CID, "Cid", 3)}},
                      {"total_xp_gained", 1200},
                      {"total_gold_gained", 45},
                      {"looted_items", Dictionary{}}};
  }
  // Collects the row texts in display order, so comparing the result checks order and count
  // together with the wording.
  std::vector<std::string> row_texts() const {
    std::vector<std::string> out;
    for (const auto& r : panel->rows())
      out.push_back(r.text->text());
    return out;
  }

  PartyPanel* panel = nullptr;
};

// The counts 3, 1, 2 and the names are sorted in no way, so any reordering by name or amount would
// show. The trip through the codec matters because the order has to survive encoding and decoding,
// not just the dictionary in memory.
TEST(PartyLoot, KeepsFirstLootedOrderThroughTheRealDecoder) {
  Dictionary looted;
  looted.set("Dagger", 3);
  looted.set("Slime Jelly", 1);
  looted.set("Apple", 2);
  auto decoded = MessagePackCodec::decode(MessagePackCodec::encode(Variant(looted)));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(PartyPanel::loot_text(*decoded), "3x Dagger, 1x Slime Jelly, 2x Apple");
  EXPECT_EQ(PartyPanel::loot_text(Dictionary{}), "none yet");
  // A value of the wrong type gives the same text as an empty dictionary.
  EXPECT_EQ(PartyPanel::loot_text(Variant("not a dictionary")), "none yet");
}

TEST_F(PartyWindow, AMemberSeesTheLinesAndOnlyLeave) {
  EXPECT_FALSE(panel->window().visible());
  push("party_update", party(BOB));
  ASSERT_TRUE(panel->window().visible());
  EXPECT_EQ(panel->window().rect(), (Rect2{8, 8, 120, 158}));
  EXPECT_EQ(panel->status_label().text(), "Status: Active");
  EXPECT_EQ(panel->status_label().font_color(), PartyPanel::ACTIVE_COLOR);
  EXPECT_EQ(panel->leader_label().text(), "Leader: Bob");
  EXPECT_EQ(panel->shared_label().text(), "Shared Exp: Off");
  EXPECT_EQ(panel->xp_label().text(), "Session XP: 1200");
  EXPECT_EQ(panel->gold_label().text(), "Session Gold: 45");
  EXPECT_EQ(panel->loot_label().text(), "Loot: none yet");
  EXPECT_EQ(row_texts(),
            (std::vector<std::string>{"Bob [Lv 12] (Leader)", "Aria [Lv 7]", "Cid [Lv 3]"}));
  // A member who is not the leader gets no pass button on any row: the pointer is null, not a
  // hidden button.
  for (const auto& r : panel->rows())
    EXPECT_EQ(r.pass, nullptr);
  EXPECT_FALSE(panel->shared_button().visible());
  EXPECT_TRUE(panel->leave_button().visible());
}

// Leadership is decided by comparing leader_entity_id with the player's own id. The leader gets
// both buttons on the other rows, none on the own row, and a shared button whose text names the
// action, "Disable" while sharing is on.
TEST_F(PartyWindow, TheLeaderGetsPassAndKickOnEveryOtherRowAndTheSharedButton) {
  push("party_update", party(OWN_ID, true));
  ASSERT_EQ(panel->rows().size(), 3u);
  for (const auto& r : panel->rows()) {
    bool own = r.entity_id == OWN_ID;
    EXPECT_EQ(r.pass == nullptr, own) << r.text->text();
    EXPECT_EQ(r.kick == nullptr, own) << r.text->text();
  }
  EXPECT_TRUE(panel->shared_button().visible());
  EXPECT_EQ(panel->shared_button().text(), "Disable Shared XP");
  EXPECT_EQ(panel->shared_label().text(), "Shared Exp: On");

  screen->step();
  // Row 2 is Cid and row 0 is Bob, and the ids in the requests below must match. All four clicks
  // can run in a row because none of them changes the window, not even passing the leadership or
  // leaving.
  screen->click(centre_of(*panel->rows()[2].kick));
  screen->click(centre_of(*panel->rows()[0].pass));
  screen->click(centre_of(panel->shared_button()));
  screen->click(centre_of(panel->leave_button()));
  EXPECT_EQ(sent_of("party_kick"), (std::vector<Dictionary>{{{"target_id", CID}}}));
  EXPECT_EQ(sent_of("party_pass_leadership"), (std::vector<Dictionary>{{{"target_id", BOB}}}));
  EXPECT_EQ(sent_of("party_toggle_shared_exp").size(), 1u);
  EXPECT_EQ(sent_of("party_leave").size(), 1u);
  EXPECT_EQ(panel->rows().size(), 3u) << "a press changes nothing until the next update";
}

// An inactive party always alters the status line, but the shared line gains "(Inactive)" only
// while sharing is on; with sharing off it stays plain "Off".
TEST_F(PartyWindow, InactiveLinesAndLoot) {
  struct Case {
    const char* what;
    bool shared, active;
    const char* status;
    const char* shared_line;
  } cases[] = {
      {"shared and inactive", true, false, "Status: Inactive (out of range)",
       "Shared Exp: On (Inactive)"},
      {"unshared and inactive", false, false, "Status: Inactive (out of range)", "Shared Exp: Off"},
      {"shared and active", true, true, "Status: Active", "Shared Exp: On"},
  };
  for (const Case& c : cases) {
    push("party_update", party(BOB, c.shared, c.active));
    EXPECT_EQ(panel->status_label().text(), c.status) << c.what;
    EXPECT_EQ(panel->status_label().font_color(),
              c.active ? PartyPanel::ACTIVE_COLOR : PartyPanel::INACTIVE_COLOR)
        << c.what;
    EXPECT_EQ(panel->shared_label().text(), c.shared_line) << c.what;
  }
  Dictionary p = party(BOB);
  Dictionary loot;
  loot.set("Dagger", 3);
  loot.set("Slime Jelly", 1);
  p.set("looted_items", loot);
  push("party_update", p);
  EXPECT_EQ(panel->loot_label().text(), "Loot: 3x Dagger, 1x Slime Jelly");
}

TEST_F(PartyWindow, HostilePayloadsShowDefaults) {
  // The party_id is valid, so the window must open even though every other field has the wrong
  // type. Each one falls back separately: no rows, leader "?", and no loot.
  push("party_update", {{"party_id", 4},
                        {"members", "not a list"},
                        {"leader_entity_id", "x"},
                        {"looted_items", Array{1, 2}}});
  EXPECT_TRUE(panel->window().visible());
  EXPECT_TRUE(panel->rows().empty());
  EXPECT_EQ(panel->leader_label().text(), "Leader: ?");
  EXPECT_EQ(panel->status_label().text(), "Status: Active") << "is_active defaults to true";
  EXPECT_EQ(panel->loot_label().text(), "Loot: none yet");
  // The empty dictionary still makes a row with default name and level, while the number 5 is
  // skipped. No "(Leader)" appears although both the member's id and the leader's id are missing.
  push("party_update", {{"party_id", 4}, {"members", Array{Dictionary{}, 5}}});
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"? [Lv 1]"}));
}

TEST_F(PartyWindow, LeavingHidesWindowAndIconFoldedOrNotAndTheFoldStays) {
  push("party_update", party(BOB));
  screen->step();
  screen->click(centre_of(panel->fold_button()));
  EXPECT_FALSE(panel->window().visible());
  EXPECT_TRUE(panel->folded_button().visible());
  // A party_id of -1 means no party, and it hides the folded button too, not only the window.
  push("party_update", {{"party_id", -1}});
  EXPECT_FALSE(panel->window().visible());
  EXPECT_FALSE(panel->folded_button().visible());
  push("party_update", party(BOB));
  EXPECT_TRUE(panel->folded_button().visible()) << "still folded";
  // Unfolded first, so that the hidden window below is the result of the empty update and not of
  // the fold.
  panel->unfold();
  push("party_update", Dictionary{});
  EXPECT_FALSE(panel->window().visible()) << "a missing party_id reads as -1";
}

TEST_F(PartyWindow, FoldedButtonClickUnfoldsWithoutWritingAndADragSaves) {
  push("party_update", party(BOB));
  panel->fold();
  screen->step();
  std::filesystem::path file = config("party_panel.cfg");
  Vector2 at = centre_of(panel->folded_button());
  screen->mouse_press(at);
  // The limit is strict: travel of exactly 4 still counts as a click, and the 5 used further down
  // is a drag.
  screen->mouse_move(at + Vector2{4, 0}); // exactly 4: not yet a drag
  screen->mouse_release(at + Vector2{4, 0});
  EXPECT_TRUE(panel->window().visible());
  EXPECT_FALSE(std::filesystem::exists(file));

  panel->fold();
  // The earlier centre is still right, since a click does not move the button.
  screen->mouse_press(at);
  screen->mouse_move(at + Vector2{5, 0});
  screen->mouse_move(at + Vector2{1000, 1000});
  screen->mouse_release(at + Vector2{1000, 1000});
  EXPECT_FALSE(panel->window().visible());
  // A move of 1000 both ways is held at (300, 168), which leaves 20 by 12 units for the button on
  // the 320 by 180 screen.
  EXPECT_EQ(panel->folded_button().position(), (Vector2{300, 168}));
  auto saved = SettingsFile::load(file);
  ASSERT_TRUE(saved);
  // Only the icon's two coordinates are stored; the window has no saved place.
  EXPECT_EQ(saved->keys("geral"), (std::vector<std::string>{"icone_x", "icone_y"}));
  EXPECT_DOUBLE_EQ(saved->get_real("geral", "icone_y", 0), 168);
}

// The default corner is (8, 8), and each coordinate falls back by itself: a file with only icone_y
// = 30 gives (8, 30). Numbers too large are clamped to (300, 168) instead of being replaced by the
// default.
TEST_F(PartyWindow, IconPositionRoundTripsAndHostileValuesDefaultOrClamp) {
  struct Case {
    const char* what;
    std::string file;
    Vector2 icon;
  } cases[] = {
      {"the saved place", "[geral]\nicone_x = 100.0\nicone_y = 50.0\n", {100, 50}},
      {"a missing key keeps that coordinate", "[geral]\nicone_y = 30.0\n", {8, 30}},
      {"text counts as missing", "[geral]\nicone_x = \"left\"\n", {8, 8}},
      {"far away is held on screen", "[geral]\nicone_x = 1e9\nicone_y = 1e9\n", {300, 168}},
      {"an unreadable file keeps the corner", "[geral\n", {8, 8}},
  };
  for (const Case& c : cases) {
    {
      // The inner block closes the stream, so the contents are on disk before build() loads them.
      std::ofstream out(config("party_panel.cfg"));
      out << c.file;
    }
    build();
    EXPECT_EQ(panel->folded_button().position(), c.icon) << c.what;
  }
}

TEST_F(PartyWindow, InvitationPopupAcceptsRejectsAndShowsErrorsOnlyWhileOpen) {
  // No invitation is open yet, so the error must neither open the popup nor leave text waiting in
  // it.
  push("party_error", {{"ok", false}, {"reason", "party_full"}});
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_EQ(panel->popup_message().text(), "");

  push("party_invitation", {{"from_entity_id", BOB}, {"from_name", "Bob"}});
  ASSERT_TRUE(panel->popup().visible());
  EXPECT_EQ(panel->popup_text().text(), "Bob invited you to a party.");
  EXPECT_EQ(panel->popup().position(), (Vector2{95, 8}));
  push("party_error", {{"ok", true}});
  EXPECT_EQ(panel->popup_message().text(), "");
  push("party_error", {{"ok", false}, {"reason", "invite_expired"}});
  EXPECT_EQ(panel->popup_message().text(), "Error: invite_expired");
  // Arrives while the popup is open with an error showing, so it tests the "?" for a missing name
  // and the clearing of the old error at once.
  push("party_invitation", Dictionary{});
  EXPECT_EQ(panel->popup_text().text(), "? invited you to a party.");
  EXPECT_EQ(panel->popup_message().text(), "") << "a new invitation clears the line";

  screen->step();
  screen->click(centre_of(panel->accept_button()));
  EXPECT_FALSE(panel->popup().visible()) << "hidden before any reply";
  EXPECT_EQ(sent_of("party_invite_accept").size(), 1u);
  push("party_invitation", {{"from_name", "Cid"}});
  screen->step();
  screen->click(centre_of(panel->reject_button()));
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_EQ(sent_of("party_invite_reject").size(), 1u);
  // No party_update was pushed in this test, so the window has stayed hidden while the popup
  // opened and closed twice.
  EXPECT_FALSE(panel->window().visible()) << "the popup does not depend on the window";
}

} // namespace
} // namespace kasdor
