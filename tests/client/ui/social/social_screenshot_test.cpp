// The social panels as a player sees them on the overworld, saved for a reviewer in the build
// folder's screenshots/: the party window of a leader, folded, the two invitation popups, the
// party shields and guild tags over the characters, and the chat window (Global, a private
// conversation, folded).

#include <gtest/gtest.h>

#include <filesystem>

#include "client/entities/remote_player.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/guild_panel.hpp"
#include "client/ui/social/party_panel.hpp"
#include "client/ui/social/social_panels_component.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/screen.hpp"
#include "engine/sprite_frames.hpp"
#include "engine/tab_container.hpp"
#include "platform/rng.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/screenshot_stage.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

// OWN is the id the session carries, so it marks the own row in the party and makes the own player
// its leader.
constexpr std::int64_t OWN = 7, BOB = 8, CID = 9;
// Used for the own spawn and for Bob's tag, so that the two match in the picture.
const Color RED_GUILD{0.9f, 0.2f, 0.2f, 1};

// Places the player with the HUD and social panels on the stage, fed by a scripted link. Each test
// pushes messages, steps the screen so the result is laid out and drawn, saves a picture and
// checks what can be measured.
class SocialScreenshot : public ScreenshotStageTest {
protected:
  void SetUp() override {
    ScreenshotStageTest::SetUp();
    client = testing::connected_fake_link(net);
    session->player_entity_id = OWN;
    // The session is filled in before the components start: the level, bars, guild tab and own tag
    // come from these spawn values, with no message pushed for them.
    session->own_character->local_spawn_stats = Dictionary{
        {"level", 8}, {"hp", 90.0}, {"max_hp", 100.0}, {"mana", 30.0}, {"max_mana", 45.0}};
    session->own_character->local_spawn_in_guild = true;
    session->own_character->local_spawn_guild_abbreviation = "TWR";
    session->own_character->local_spawn_guild_shield_color = RED_GUILD;

    hud = std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()});
    social = std::make_shared<SocialPanelsComponent>(
        SocialPanelsComponent::Options{store.dir(), session.get()});
    // The party and guild panels hang in slots of the HUD, so the scene needs both components.
    place_scene({hud, std::make_shared<HudBarsComponent>(), social});
    screen->step_frames(2);
  }
  // The update hands the message out at once but draws nothing; step the screen before taking a
  // picture or measuring.
  void push(const std::string& type, const Dictionary& payload) {
    net.last().push(type, payload);
    client->update(0.0);
  }
  // Builds a remote player by hand, without WorldSync, and so has to set the puppets' z index
  // itself. The flags are added to the base fields before setup reads them. The offset counts from
  // the own player's spot: {-64, 0} is 64 units to the left. The world keeps the puppet alive
  // after the return.
  RemotePlayer& puppet(std::int64_t id, const char* name, Vector2 offset, Dictionary flags) {
    Dictionary p{{"entity_id", id},
                 {"character_name", name},
                 {"level", 5},
                 {"vocation", 2},
                 {"position", at + offset}};
    for (std::size_t i = 0; i < flags.size(); ++i)
      p.set(flags.key_at(i), flags.value_at(i));
    auto other = std::make_shared<RemotePlayer>();
    other->setup(p);
    other->set_z_index(WorldSync::PUPPET_Z);
    RemotePlayer& ref = *other;
    world->add_child(other);
    return ref;
  }
  // The own player leads two others, so the window shows the leader's controls, with sharing on
  // and loot to list.
  Dictionary party_update() {
    Dictionary loot;
    loot.set("Dagger", 3);
    loot.set("Slime Jelly", 1);
    return Dictionary{
        {"party_id", 1},
        {"leader_entity_id", OWN},
        {"shared_exp_enabled", true},
        {"is_active", true},
        {"members", Array{Dictionary{{"entity_id", OWN}, {"name", "Aria"}, {"level", 8}},
                          Dictionary{{"entity_id", BOB}, {"name", "Bob"}, {"level", 12}},
                          Dictionary{{"entity_id", CID}, {"name", "Cid"}, {"level", 3}}}},
        {"total_xp_gained", 1840},
        {"total_gold_gained", 95},
        {"looted_items", loot}};
  }
  // The text of a label stays inside the box that holds it.
  void expect_inside(const Label& l, const Control& box) {
    // The right edge is measured from the text and not from the label's rect, since a long text
    // can run past its label. Text 80 wide starting at x 10 ends at 90 and fits a box ending at
    // 90; the half unit allows for rounding. The top edge is not checked.
    Rect2 r = l.global_rect();
    Rect2 b = box.global_rect();
    EXPECT_GE(r.x, b.x) << l.name() << " " << l.text();
    EXPECT_LE(r.x + const_cast<Label&>(l).text_size().x, b.x + b.w + 0.5f)
        << l.name() << " " << l.text();
    EXPECT_LE(r.y + r.h, b.y + b.h + 0.5f) << l.name() << " " << l.text();
  }

  TempStore store;
  std::shared_ptr<PlayerHudComponent> hud;
  std::shared_ptr<SocialPanelsComponent> social;
};

TEST_F(SocialScreenshot, PartyWindowFoldedAndInvitations) {
  push("party_update", party_update());
  // The rows and labels get their places in these frames, which the measurements below rely on.
  screen->step_frames(2);
  ASSERT_TRUE(screen->save_screenshot(shot("party_window_leader.png")));
  PartyPanel& party = *social->party_panel();
  for (Label* l : {&party.status_label(), &party.leader_label(), &party.shared_label(),
                   &party.xp_label(), &party.gold_label(), &party.loot_label()})
    expect_inside(*l, party.window());
  // The own row has no Kick button and is passed over; for Bob and Cid the button must end within
  // the window, with no tolerance.
  for (const auto& row : party.rows())
    if (row.kick) {
      Rect2 k = row.kick->global_rect();
      Rect2 w = party.window().global_rect();
      EXPECT_LE(k.x + k.w, w.x + w.w) << row.text->text();
    }

  party.fold();
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("party_folded.png")));

  // Arrives while the party window is folded, so the popup has to show on its own.
  push("party_invitation", {{"from_entity_id", BOB}, {"from_name", "Bob"}});
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("party_invitation.png")));
  expect_inside(party.popup_text(), party.popup());
  EXPECT_EQ(party.popup_text().text(), "Bob invited you to a party.");

  // Emits the button's signal directly, with no click by position, to clear the party popup before
  // the guild picture.
  party.reject_button().pressed.emit();
  push("guild_invitation",
       {{"inviter_name", "Alice"}, {"guild_name", "The Warriors"}, {"guild_abbreviation", "TWR"}});
  // Pushed after the invitation, so the error arrives while the popup is open and one picture
  // covers both.
  push("guild_error", {{"ok", false}, {"reason", "already_in_guild"}});
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("guild_invitation.png")));
  expect_inside(social->guild_panel()->invitation_label(), social->guild_panel()->popup());
}

// Sets the combinations side by side: Bob with a sharing party and a guild, Cid with a party only,
// Dan with a guild only, and the own player with both.
TEST_F(SocialScreenshot, OverheadShieldsAndTags) {
  auto* own = dynamic_cast<PartyShieldIndicator*>(scene->own_party_shield_icon);
  ASSERT_NE(own, nullptr);
  // No party update is pushed in this test, so the own shield is tinted and shown by hand, as for
  // a leader who shares.
  own->set_tint(PartyShieldIndicator::tint_for(true, true));
  own->show();
  puppet(BOB, "Bob", {-64, 0},
         {{"in_party", true},
          {"shared_exp_enabled", true},
          {"in_guild", true},
          {"guild_abbreviation", "TWR"},
          {"guild_shield_color", RED_GUILD}});
  puppet(CID, "Cid", {64, 0}, {{"in_party", true}});
  puppet(10, "Dan", {0, 64},
         {{"in_guild", true},
          {"guild_abbreviation", "KSD"},
          {"guild_shield_color", Color{0.3f, 0.8f, 1.0f, 1}}});
  screen->step_frames(2);
  ASSERT_TRUE(screen->save_screenshot(shot("overhead_shields_tags.png")));
  // Unlike the shield, the tag needs no help: it comes from the guild values SetUp put in the
  // session.
  auto* tag = dynamic_cast<GuildShieldIndicator*>(scene->own_guild_shield_icon);
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->visible());
  EXPECT_EQ(tag->text(), "TWR");
  EXPECT_EQ(tag->font_color(), RED_GUILD);
}

// The window starts folded, so the first picture shows the icon and the later ones the open
// window.
TEST_F(SocialScreenshot, ChatGlobalPrivateAndFolded) {
  ChatWindowPanel& chat = *social->chat_panel();
  push("chat_history", {{"messages", Array{Dictionary{{"sender_name", "Bob"},
                                                      {"sender_level", 12},
                                                      {"text", "anyone for the cave?"}},
                                           Dictionary{{"sender_name", "Cid"},
                                                      {"sender_level", 3},
                                                      {"text", "[color=red]x[/color] [lb]"}}}}});
  push("system_message", {{"text", "Aria joined."}, {"level", "system"}});
  // A party line opens no tab of its own, which is why only two tabs are counted further down.
  push("chat_message",
       {{"sender_name", "Bob"}, {"sender_level", 12}, {"text", "on my way"}, {"channel", "party"}});
  push("chat_message", {{"sender_name", "Dee"},
                        {"sender_level", 20},
                        {"text", "meeting at 8"},
                        {"channel", "guild"}});
  push("system_message", {{"text", "You are exhausted."}, {"level", "warning"}});
  // Long enough for the icon to be seen blinking after the lines that came in while folded.
  screen->step_frames(30);
  ASSERT_TRUE(screen->save_screenshot(shot("chat_folded.png")));
  EXPECT_TRUE(chat.blinking());

  chat.unfold();
  screen->step_frames(3);
  ASSERT_TRUE(screen->save_screenshot(shot("chat_global.png")));
  EXPECT_EQ(chat.tabs().tab_count(), 2) << "Global and Guild";

  chat.open_private_tab("Bob");
  // other_name picks the conversation, not the sender: Aria's own "sure" has her as sender and
  // still belongs in Bob's tab.
  push("private_message", {{"sender_name", "Bob"}, {"other_name", "Bob"}, {"text", "got a sec?"}});
  push("private_message", {{"sender_name", "Aria"}, {"other_name", "Bob"}, {"text", "sure"}});
  // Here target_name takes that part, and the error joins the same tab after the two messages.
  push("private_message_error",
       {{"ok", false}, {"reason", "target_offline"}, {"target_name", "Bob"}});
  screen->step_frames(3);
  ASSERT_TRUE(screen->save_screenshot(shot("chat_private.png")));
  EXPECT_EQ(chat.private_tab("Bob")->log->plain_text(),
            "Bob - got a sec?\nAria - sure\nError: target_offline");
}

// A long log followed to its end: wrapped lines, every colour of line, a partly shown top line.
TEST_F(SocialScreenshot, ChatLongLogFollowsItsEnd) {
  ChatWindowPanel& chat = *social->chat_panel();
  chat.unfold();
  // The remainders mix the kinds of line: i 4, 13, 22 up to 58 wrap, 1, 6, 11 up to 56 are party
  // lines, and a warning follows 7, 18, 29, 40 and 51. The last line, 59, is a short global one.
  for (int i = 0; i < 60; ++i) {
    std::string text = "line " + std::to_string(i) + " about the cave";
    if (i % 9 == 4)
      text += ", and a longer thought that does not fit on one line of the window, so it wraps "
              "onto the next one before it ends";
    const char* channel = i % 5 == 1 ? "party" : "global";
    push("chat_message", {{"sender_name", i % 3 == 0 ? "Bob" : "Cid"},
                          {"sender_level", 3 + i},
                          {"text", text},
                          {"channel", channel}});
    if (i % 11 == 7)
      push("system_message", {{"text", "The market closes soon."}, {"level", "warning"}});
  }
  screen->step_frames(3);
  ASSERT_TRUE(screen->save_screenshot(shot("chat_long_log.png")));
  const RichText& log = *chat.global_tab().log;
  // Proves only that the last line is in the log; whether the view has scrolled down to it is for
  // the picture to show.
  EXPECT_NE(log.plain_text().find("line 59 about the cave"), std::string::npos);
}

} // namespace
} // namespace kasdor
