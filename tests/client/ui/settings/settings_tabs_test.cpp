// The Hotkeys, Outfit, Rankings, Friends and Guild tabs of the settings panel.

#include <gtest/gtest.h>

#include "client/managers/stats_manager.hpp"
#include "client/ui/settings/frame_picture.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/guild_tab.hpp"
#include "client/ui/settings/hotkeys_tab.hpp"
#include "client/ui/settings/outfit_tab.hpp"
#include "client/ui/settings/rankings_tab.hpp"
#include "engine/label.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/client/ui/settings/settings_panel_fixture.hpp"

namespace kasdor {
namespace {

using testing::SettingsPanelTest;

// Flattens a subtree into its visible wording, parents before children. Button captions get square
// brackets, so one list comparison covers labels, buttons and their order, as in "bob", "[Chat]",
// "[X]". Nodes of other kinds add nothing themselves but are still searched.
std::vector<std::string> texts_under(Node& root) {
  std::vector<std::string> out;
  if (auto* l = dynamic_cast<Label*>(&root))
    out.push_back(l->text());
  else if (auto* b = dynamic_cast<Button*>(&root))
    out.push_back("[" + b->text() + "]");
  for (const auto& c : root.children())
    for (const std::string& t : texts_under(*c))
      out.push_back(t);
  return out;
}

// Returns the first match in depth-first order, or null when there is none. With several rows this
// is the topmost row's button; to reach another row, pass that row as the root.
Button* button_named(Node& root, const std::string& text) {
  if (auto* b = dynamic_cast<Button*>(&root); b && b->text() == text)
    return b;
  for (const auto& c : root.children())
    if (Button* b = button_named(*c, text))
      return b;
  return nullptr;
}

// --- Hotkeys ---

TEST_F(SettingsPanelTest, HotkeysListTenSlotsWithNameAndKey) {
  // Slots count from 0 while the list shows them from 1, so index 2 appears as "3.". The second
  // value is the key code: 1073741882 is shown as F1, 120 as K120, and 0 as no key at all.
  bar->rows[2] = {"Fire Storm", 1073741882};
  bar->rows[5] = {"", 120};
  bar->rows[7] = {"autoloot", 0};
  SettingsPanel& p = start();
  p.toggle();
  VBox& list = *p.hotkeys_tab().list;
  ASSERT_EQ(list.child_count(), 10u);
  std::vector<std::string> rows = texts_under(list);
  // Each row gives two texts, the label and its Edit button, so slot i is found at rows[2 * i]:
  // slot 5 at rows[10], slot 9 at rows[18].
  EXPECT_EQ(rows[0], "1. Empty");
  EXPECT_EQ(rows[1], "[Edit]");
  EXPECT_EQ(rows[4], "3. Fire Storm (F1)");
  EXPECT_EQ(rows[10], "6. Empty (K120)");
  EXPECT_EQ(rows[14], "8. autoloot");
  EXPECT_EQ(rows[18], "10. Empty");
  // Reset empties every row at once, without reopening.
  p.config_tab().reset_hotkeys->pressed.emit();
  for (const std::string& t : texts_under(list))
    EXPECT_TRUE(t == "[Edit]" || t.find("Empty") != std::string::npos) << t;
}

TEST_F(SettingsPanelTest, EditHidesThePanelAndOpensThatSlot) {
  SettingsPanel& p = start();
  p.toggle();
  log.calls.clear();
  // The button is looked up inside the fourth row, since a search from the list would return the
  // first row's. The slot is passed on counted from 0, so the row labelled "4." opens slot 3.
  Button* edit = button_named(*p.hotkeys_tab().list->child(3), "Edit");
  ASSERT_NE(edit, nullptr);
  edit->pressed.emit();
  EXPECT_FALSE(p.is_open());
  EXPECT_EQ(log.calls, std::vector<std::string>{"abrir_configuracao_slot 3"});
}

// The rows are built from the bar, so without one there are no rows at all, not ten empty ones.
TEST_F(SettingsPanelTest, WithoutAHotkeyBarTheHotkeysTabStaysEmpty) {
  SettingsPanel& p = start(false);
  p.toggle();
  EXPECT_EQ(p.hotkeys_tab().list->child_count(), 0u);
}

// --- Outfit ---

TEST_F(SettingsPanelTest, AHealersDefaultLookNamesTheVocationAndEveryPressSends) {
  auto stats = std::make_shared<StatsManager>();
  // An outfit of -1 means no chosen look, so the preview falls back on the vocation: 2 is named
  // Healer and uses the druid frames.
  stats->entity.vocation = 2;
  stats->entity.outfit = -1;
  scene->add_child(stats);
  SettingsPanel& p = start();
  // Must be set before toggle(), because opening is when the tab takes over the vocation and
  // outfit.
  p.collaborators.stats_manager = stats;
  p.toggle();
  OutfitTab& o = p.outfit_tab();
  EXPECT_EQ(o._outfit_current_label->text(), "Current: Default (Healer)");
  EXPECT_EQ(o._outfit_preview->frames_name(), "entities/druid_sprite_frames");
  // The lowered blue of 0.55 marks the button of the current look. A press has to move the mark,
  // turning the previous button white again.
  EXPECT_EQ(o._outfit_buttons.at(-1)->modulate(), (Color{1, 1, 0.55f, 1}));
  wire().sent.clear();
  // The second press picks the look that is already current and is still sent, so two requests are
  // expected below.
  o._outfit_buttons.at(0)->pressed.emit();
  o._outfit_buttons.at(0)->pressed.emit();
  // The label, preview and tint change at once on the press, with no reply from the server in
  // between.
  EXPECT_EQ(o._outfit_current_label->text(), "Current: Knight");
  EXPECT_EQ(o._outfit_preview->frames_name(), "entities/knight_sprite_frames");
  std::vector<Dictionary> sent = sent_of("set_outfit_request");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].get("outfit").as_int(), 0);
  EXPECT_EQ(o._outfit_buttons.at(0)->modulate(), (Color{1, 1, 0.55f, 1}));
  EXPECT_EQ(o._outfit_buttons.at(-1)->modulate(), (Color{1, 1, 1, 1}));
  o._outfit_buttons.at(1)->pressed.emit();
  EXPECT_EQ(o._outfit_current_label->text(), "Current: Archer");
}

// The tint and the button opacity share one modulate colour. Marking a look may change the blue
// part but has to leave the 0.4 alpha from the slider as it is.
TEST_F(SettingsPanelTest, TheLookTintKeepsTheButtonOpacity) {
  SettingsPanel& p = start();
  p.toggle();
  p.config_tab().button_opacity.control.slider->set_value(40);
  p.outfit_tab()._outfit_buttons.at(3)->pressed.emit();
  EXPECT_FLOAT_EQ(p.outfit_tab()._outfit_buttons.at(3)->modulate().a, 0.4f);
  EXPECT_FLOAT_EQ(p.outfit_tab()._outfit_buttons.at(3)->modulate().b, 0.55f);
}

// --- Rankings ---

TEST(RankingsTabLines, SortByTheCategoryWithTheEmDashAndZeroForMissing) {
  // The rows cover a tie and two gaps: Cy and the nameless row both have level 7 and keep their
  // incoming order, the missing name becomes "?", and Di without a level counts as 0 and comes
  // last.
  Array rows{Dictionary{{"name", "Ana"}, {"level", 5}}, Dictionary{{"name", "Bo"}, {"level", 12}},
             Dictionary{{"name", "Cy"}, {"level", 7}}, Dictionary{{"name", "Di"}},
             Dictionary{{"level", 7}}};
  EXPECT_EQ(RankingsTab::lines(rows, "level"),
            (std::vector<std::string>{"1. Bo \u2014 12", "2. Cy \u2014 7", "3. ? \u2014 7",
                                      "4. Ana \u2014 5", "5. Di \u2014 0"}));
  EXPECT_TRUE(RankingsTab::lines(Array{}, "level").empty());
}

// The tab keeps the rows of the last reply and sorts them again on a category press, so switching
// costs no request.
TEST_F(SettingsPanelTest, ACategorySwitchResortsWithoutARequest) {
  SettingsPanel& p = start();
  RankingsTab& r = p.rankings_tab();
  EXPECT_EQ(texts_under(*r._ranking_list), std::vector<std::string>{"No data yet."});
  client->ranking_result_received.emit(
      Dictionary{{"players", Array{Dictionary{{"name", "Ana"}, {"level", 5}, {"kills", 9}},
                                   Dictionary{{"name", "Bo"}, {"level", 12}, {"kills", 1}}}}});
  EXPECT_EQ(texts_under(*r._ranking_list),
            (std::vector<std::string>{"1. Bo \u2014 12", "2. Ana \u2014 5"}));
  // By kills the order turns round: Ana with 9 now stands before Bo with 1, although Bo leads by
  // level.
  r._ranking_buttons.at("kills")->pressed.emit();
  std::vector<std::string> shown = texts_under(*r._ranking_list);
  // The list must have an entry before front() is read.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "1. Ana \u2014 9");
  EXPECT_TRUE(sent_types().empty());
  EXPECT_EQ(r._ranking_buttons.at("kills")->modulate(), (Color{1, 1, 0.55f, 1}));
  EXPECT_EQ(r._ranking_buttons.at("level")->modulate(), (Color{1, 1, 1, 1}));
  // A new reply keeps the category; an empty one shows the placeholder again.
  client->ranking_result_received.emit(
      Dictionary{{"players", Array{Dictionary{{"name", "Cy"}, {"kills", 3}}}}});
  EXPECT_EQ(texts_under(*r._ranking_list).front(), "1. Cy \u2014 3");
  // A reply with no players key at all is treated like an empty list.
  client->ranking_result_received.emit(Dictionary{});
  EXPECT_EQ(texts_under(*r._ranking_list), std::vector<std::string>{"No data yet."});
}

// --- Friends ---

TEST_F(SettingsPanelTest, AFriendNameGoesOutTrimmedAndOnlySpacesSendNothing) {
  SettingsPanel& p = start();
  FriendsTab& f = p.friends_tab();
  // Spaces trim down to nothing, so no request goes out, and the field is left untouched instead
  // of being cleared as it is after a sent name.
  f._friend_name_input->set_text("   ");
  f.add_friend();
  EXPECT_TRUE(sent_types().empty());
  EXPECT_EQ(f._friend_name_input->text(), "   ");
  f._friend_name_input->set_text(" bob ");
  // Emitting the signal stands for pressing Enter in the field, the other way in besides calling
  // add_friend().
  f._friend_name_input->text_submitted.emit(" bob ");
  std::vector<Dictionary> sent = sent_of("friend_add_request");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("character_name").to_string(), "bob");
  EXPECT_EQ(f._friend_name_input->text(), "");
}

TEST_F(SettingsPanelTest, FriendsSortByNameAndFollowTheirStatus) {
  SettingsPanel& p = start();
  FriendsTab& f = p.friends_tab();
  // Before the first list there is not even a placeholder; the line saying that no friends were
  // added appears only once an empty list has arrived.
  EXPECT_EQ(f._friends_list->child_count(), 0u);
  client->friend_list_update_received.emit(
      Dictionary{{"friends", Array{Dictionary{{"name", "bob"}, {"online", false}},
                                   Dictionary{{"name", "Alice"}, {"online", false}},
                                   Dictionary{{"name", "carol"}, {"online", true}}}}});
  std::vector<std::string> shown = texts_under(*f._friends_list);
  EXPECT_EQ(shown, (std::vector<std::string>{"Alice", "[Chat]", "[X]", "bob", "[Chat]", "[X]",
                                             "carol", "[Chat]", "[X]"}));
  // Looks the label up anew on each call, so it stays right if an update rebuilds the rows. The
  // cast relies on the name being the first child of its row.
  auto name_label = [&](std::size_t row) {
    return static_cast<Label*>(f._friends_list->child(row)->child(0));
  };
  EXPECT_EQ(name_label(0)->font_color(), FriendsTab::OFFLINE);
  EXPECT_EQ(name_label(2)->font_color(), FriendsTab::ONLINE);
  // Names are matched without regard to case: ALICE finds the row of Alice and turns its colour to
  // online.
  client->friend_status_update_received.emit(
      Dictionary{{"character_name", "ALICE"}, {"online", true}});
  EXPECT_EQ(name_label(0)->font_color(), FriendsTab::ONLINE);
  // A status for someone not in the list is ignored and must not add a row.
  client->friend_status_update_received.emit(
      Dictionary{{"character_name", "nobody"}, {"online", true}});
  EXPECT_EQ(f._friends_list->child_count(), 3u);
  client->friend_list_update_received.emit(Dictionary{{"friends", Array{}}});
  EXPECT_EQ(texts_under(*f._friends_list), std::vector<std::string>{"No friends added."});
}

TEST_F(SettingsPanelTest, AFriendRefusalStaysUntilTheNextList) {
  SettingsPanel& p = start();
  FriendsTab& f = p.friends_tab();
  client->friend_error_received.emit(Dictionary{{"ok", false}, {"reason", "already_friends"}});
  // A reply with ok true leaves the earlier refusal standing; only the next list clears it.
  client->friend_error_received.emit(Dictionary{{"ok", true}});
  EXPECT_EQ(f._friend_status_label->text(), "already_friends");
  client->friend_list_update_received.emit(Dictionary{{"friends", Array{}}});
  EXPECT_EQ(f._friend_status_label->text(), "");
}

TEST_F(SettingsPanelTest, ChatHidesThePanelAndOpensAPrivateTabAndXRemoves) {
  SettingsPanel& p = start();
  p.toggle();
  client->friend_list_update_received.emit(
      Dictionary{{"friends", Array{Dictionary{{"name", "Bob"}, {"online", true}}}}});
  // Opening the panel sent its own requests and logged a call, so both records are cleared before
  // the buttons are tried.
  wire().sent.clear();
  log.calls.clear();
  button_named(*p.friends_tab()._friends_list, "X")->pressed.emit();
  std::vector<Dictionary> sent = sent_of("friend_remove_request");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("character_name").to_string(), "Bob");
  // The row stays after the press: removal is only asked for, and the list changes when the server
  // sends a new one.
  EXPECT_EQ(p.friends_tab()._friends_list->child_count(), 1u);
  button_named(*p.friends_tab()._friends_list, "Chat")->pressed.emit();
  EXPECT_FALSE(p.is_open());
  EXPECT_EQ(log.calls, std::vector<std::string>{"open_private_tab Bob true"});
}

// --- Guild ---

Dictionary member(const char* name, std::int64_t rank, bool online = false) {
  // Level and vocation are the same for all members, so each row reads "[Lv 8 Archer]" and the
  // rows differ only by name and rank.
  return Dictionary{
      {"name", name}, {"rank", rank}, {"level", 8}, {"vocation", 1}, {"online", online}};
}

// A full guild state with the given own rank. The members are deliberately out of order, so the
// expected rows also prove the sorting: by rank from the leader down, then by name, giving Aria,
// bo, Abe, zed. Aria's entry stays leader whatever own_rank says.
Dictionary guild_state(std::int64_t own_rank) {
  return Dictionary{
      {"ok", true},
      {"in_guild", true},
      {"name", "The Warriors"},
      {"abbreviation", "TWR"},
      {"leader_name", "Aria"},
      {"member_count", 4},
      {"max_members", 50},
      {"guild_rank", own_rank},
      {"members",
       Array{member("zed", GuildSystem::MEMBER), member("Aria", GuildSystem::LEADER, true),
             member("bo", GuildSystem::VICE_LEADER), member("Abe", GuildSystem::MEMBER)}}};
}

TEST_F(SettingsPanelTest, AnEmptyAbbreviationIsRefusedHereAndSendsNothing) {
  SettingsPanel& p = start();
  GuildTab& g = p.guild_tab();
  g.name_input->set_text("The Warriors");
  // Spaces alone count as empty, so the refusal comes from the tab itself and no request is sent.
  g.abbreviation_input->set_text("  ");
  g.create_button->pressed.emit();
  EXPECT_EQ(g.create_status->text(), "Name and abbreviation are required.");
  EXPECT_TRUE(sent_types().empty());
  g.abbreviation_input->set_text("twr");
  g.create_button->pressed.emit();
  std::vector<Dictionary> sent = sent_of("create_guild_request");
  ASSERT_EQ(sent.size(), 1u);
  // The abbreviation goes out in the case it was typed.
  EXPECT_EQ(sent[0].get("abbreviation").to_string(), "twr");
  // The shield colour is sent fully opaque even though no colour was picked in the test.
  EXPECT_EQ(sent[0].get("shield_color").as_color().a, 1.0f);
  client->create_guild_result_received.emit(
      Dictionary{{"ok", false}, {"reason", "abbreviation_taken"}});
  EXPECT_EQ(g.create_status->text(), "abbreviation_taken");
  // A refusal by the server keeps the creation view and the typed name, so the player can change
  // the abbreviation and try again.
  EXPECT_TRUE(g.create_view->visible());
  EXPECT_EQ(g.name_input->text(), "The Warriors");
}

// The player's own rank and what the tab must then show. The rows use the flat form of
// texts_under, so a button too many or on the wrong member fails.
struct RankCase {
  const char* name;
  std::int64_t own_rank;
  bool invite, disband;
  std::vector<std::string> rows;
};

TEST_F(SettingsPanelTest, MemberRowsOfferWhatTheOwnRankAllows) {
  // A leader gets Demote for the vice leader and Promote for members, plus Transfer and Kick for
  // both. A vice leader can invite and may kick plain members only. A member gets no buttons and
  // neither of the two extra rows.
  const RankCase cases[] = {
      {"leader",
       GuildSystem::LEADER,
       true,
       true,
       {"Aria [Lv 8 Archer] - Leader", "bo [Lv 8 Archer] - Vice Leader", "[Demote]", "[Transfer]",
        "[Kick]", "Abe [Lv 8 Archer] - Member", "[Promote]", "[Transfer]", "[Kick]",
        "zed [Lv 8 Archer] - Member", "[Promote]", "[Transfer]", "[Kick]"}},
      {"vice leader",
       GuildSystem::VICE_LEADER,
       true,
       false,
       {"Aria [Lv 8 Archer] - Leader", "bo [Lv 8 Archer] - Vice Leader",
        "Abe [Lv 8 Archer] - Member", "[Kick]", "zed [Lv 8 Archer] - Member", "[Kick]"}},
      {"member",
       GuildSystem::MEMBER,
       false,
       false,
       {"Aria [Lv 8 Archer] - Leader", "bo [Lv 8 Archer] - Vice Leader",
        "Abe [Lv 8 Archer] - Member", "zed [Lv 8 Archer] - Member"}},
  };
  SettingsPanel& p = start();
  GuildTab& g = p.guild_tab();
  // One panel takes all three states in turn, so each update must replace the rows and hide what
  // the higher rank before it had shown.
  for (const RankCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The own row carries no buttons, whatever the rank: here the own name is "Aria".
    client->guild_update_received.emit(guild_state(k.own_rank));
    EXPECT_TRUE(g.member_view->visible());
    EXPECT_FALSE(g.create_view->visible());
    EXPECT_EQ(g.header->text(), "The Warriors [TWR]");
    EXPECT_EQ(g.leader_line->text(), "Leader: Aria");
    EXPECT_EQ(g.members_line->text(), "Members: 4 / 50");
    EXPECT_EQ(g.invite_row->visible(), k.invite);
    EXPECT_EQ(g.disband_row->visible(), k.disband);
    EXPECT_EQ(texts_under(*g.member_list), k.rows);
  }
}

TEST_F(SettingsPanelTest, GuildActionsSendByNameAndDisbandSendsTheFieldAsTyped) {
  SettingsPanel& p = start();
  GuildTab& g = p.guild_tab();
  client->guild_info_result_received.emit(guild_state(GuildSystem::LEADER));
  // The first Promote button belongs to Abe: the vice leader above has Demote instead, and Abe
  // sorts before zed.
  button_named(*g.member_list, "Promote")->pressed.emit();
  g.invite_input->set_text("  newbie ");
  g.invite_input->text_submitted.emit("  newbie ");
  // The trailing space is kept on purpose: the confirmation is sent exactly as typed, while the
  // invited name is trimmed.
  g.disband_input->set_text("The Warriors ");
  button_named(*g.disband_row, "Disband")->pressed.emit();
  g.leave_button->pressed.emit();
  EXPECT_EQ(sent_types(), (std::vector<std::string>{"guild_promote", "guild_invite_send",
                                                    "guild_disband", "guild_leave"}));
  EXPECT_EQ(sent_of("guild_promote")[0].get("target_name").to_string(), "Abe");
  EXPECT_EQ(sent_of("guild_invite_send")[0].get("target_name").to_string(), "newbie");
  // An invitation by name carries -1 as its target_id.
  EXPECT_EQ(sent_of("guild_invite_send")[0].get("target_id").as_int(), -1);
  EXPECT_EQ(sent_of("guild_disband")[0].get("confirm_name").to_string(), "The Warriors ");
  // The field is not cleared on sending, so the typed text is still there after a refusal.
  EXPECT_EQ(g.disband_input->text(), "The Warriors ");
  client->guild_error_received.emit(Dictionary{{"ok", false}, {"reason", "confirm_name_mismatch"}});
  EXPECT_EQ(g.member_status->text(), "confirm_name_mismatch");
  // With the member view in use, the refusal goes to that view's status line alone.
  EXPECT_EQ(g.create_status->text(), "");
  // Leaving the guild: the server's next state without it shows the creation view again.
  client->guild_info_result_received.emit(Dictionary{{"ok", false}, {"reason", "not_in_guild"}});
  EXPECT_TRUE(g.create_view->visible());
  EXPECT_FALSE(g.member_view->visible());
  // The old refusal is wiped with the change of view, so it does not reappear when the player
  // joins a guild again.
  EXPECT_EQ(g.member_status->text(), "");
}

} // namespace
} // namespace kasdor
