// The social panels against a real all-in-one host on 127.0.0.1: the game client (the real
// player scene with the HUD and the social panels, clicked by position) and bare test clients
// that chat, invite and answer.

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app/player_scene_setup.hpp"
#include "client/entities/remote_player.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_results_component.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/social/chat_backlog.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/guild_panel.hpp"
#include "client/ui/social/party_panel.hpp"
#include "client/ui/social/social_panels_component.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/text_field.hpp"
#include "tests/support/character_in_world.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;

// A test client on a bare link: signed in, recording what reaches it.
struct BareClient {
  // Shared with nothing else here; it makes progress only when each_frame updates it, once the
  // client stands in others.
  std::shared_ptr<NetworkClient> link;
  std::int64_t entity_id = -1;
  // The type name and payload of each recorded message, in order of arrival. The signal handlers
  // append through a reference to this object, so it must stay at one address for as long as the
  // link lives.
  std::vector<std::pair<std::string, Dictionary>> seen;

  // Returns copies in order of arrival, so [0] is the first of a type and back() the latest. The
  // result is empty when none came or the type was never connected, so wait for a non-empty result
  // before indexing.
  std::vector<Dictionary> of(const std::string& type) const {
    std::vector<Dictionary> out;
    for (const auto& [t, p] : seen)
      if (t == type)
        out.push_back(p);
    return out;
  }
};

// One full game client in world and any number of bare clients in others, all talking to the host
// in f. One frame loop drives both sides, so a wait on either keeps the other moving too. Panels
// are read through accessors that look the scene up anew at each call.
class SocialHostTest : public testing::CharacterInWorld {
protected:
  void SetUp() override {
    CharacterInWorld::SetUp();
    std::filesystem::path dir = f.store.dir() / "client";
    // Factories and not instances, so that each call makes a fresh component. The directory is
    // captured by value because the scene is built after SetUp has returned. The null second
    // option means no session is handed over here.
    PlayerSceneSetup::install(*world.maps,
                              {
                                  [] { return std::make_shared<PlayerHudComponent>(); },
                                  [] { return std::make_shared<HudBarsComponent>(); },
                                  [] { return std::make_shared<PlayerResultsComponent>(); },
                                  [dir] {
                                    return std::make_shared<SocialPanelsComponent>(
                                        SocialPanelsComponent::Options{dir, nullptr});
                                  },
                              });
    // The bare links have no screen of their own to update them. Without this loop over others, a
    // wait for something to reach Bob would run out even though the host had sent it.
    f.each_frame = [this] {
      world.step();
      for (auto& o : others)
        o->link->update(Screen::FRAME_SECONDS);
    };
  }

  // The game screen holds the chat from the sign-in on (ChatBacklog), as the program does.
  void enter_world(const std::string& name) {
    // The account is named after the character: "Aria" signs in on "Ariaacc", the same pattern
    // enter_other uses. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(enter(name, {}, std::nullopt, name + "acc"));
    // Tested from the outside in: a scene, then its component, then the panel. The accessors
    // chat(), party() and guild() dereference without a check, so call them only after this has
    // succeeded.
    ASSERT_TRUE(f.until([&] { return scene() && social() && social()->chat_panel(); }));
    f.frames(3);
  }

  // Signs in a bare client and returns once it has its auth_result. The reference stays good when
  // further clients are added: a growing vector moves the unique_ptrs, not the objects they own.
  BareClient& enter_other(const std::string& name) {
    const std::string token = f.hand_off_token(name + "acc", "password-" + name, name);
    EXPECT_FALSE(token.empty());
    auto c = std::make_unique<BareClient>();
    BareClient& ref = *c;
    c->link = std::make_shared<NetworkClient>(&ClientHostFixture::waiting_transport);
    // Each row pairs the name used with of() with the signal that carries the message. To record
    // another type, add a row; a type without one looks just like a message that never came.
    // Connecting before the sign-in means the messages that come with it are recorded as well.
    for (auto [type, sig] :
         std::vector<std::pair<const char*, Signal<const Dictionary&> NetworkClient::*>>{
             {"auth_result", &NetworkClient::auth_result_received},
             {"chat_message", &NetworkClient::chat_message_received},
             {"party_invitation", &NetworkClient::party_invitation_received},
             {"party_update", &NetworkClient::party_update_received},
             {"party_error", &NetworkClient::party_error_received},
             {"private_message", &NetworkClient::private_message_received},
             {"private_message_error", &NetworkClient::private_message_error_received},
             {"guild_error", &NetworkClient::guild_error_received},
             {"create_guild_result", &NetworkClient::create_guild_result_received},
             {"spawn_player", &NetworkClient::player_spawned}}) {
      std::string t = type;
      ((*c->link).*sig).connect([&ref, t](const Dictionary& d) { ref.seen.emplace_back(t, d); });
    }
    others.push_back(std::move(c)); // from here on the loop runs its link
    // The client must be in others by now, since the waits below end only if its link is updated.
    EXPECT_TRUE(ref.link->connect_to_server("127.0.0.1", f.game_port()));
    EXPECT_TRUE(f.until([&] { return ref.link->is_connected_to_server(); }));
    ref.link->send_auth_request(token);
    EXPECT_TRUE(f.until([&] { return !ref.of("auth_result").empty(); }));
    // Finds the own id by character name among the spawns that came no later than the auth_result
    // was noticed. Without a match the id stays -1, which puppet() will not find.
    for (const Dictionary& s : ref.of("spawn_player"))
      if (s.get("character_name").to_string() == name)
        ref.entity_id = s.get("entity_id").to_int(-1);
    f.frames(3);
    return ref;
  }

  // Null while no player is in the group or the first one is not a PlayerScene, which is the case
  // until enter_world has got through.
  PlayerScene* scene() const {
    std::vector<Node*> players = world.screen->nodes_in_group("player");
    return players.empty() ? nullptr : dynamic_cast<PlayerScene*>(players.front());
  }
  SocialPanelsComponent* social() const {
    return scene() ? scene()->find_component<SocialPanelsComponent>() : nullptr;
  }
  ChatWindowPanel& chat() const { return *social()->chat_panel(); }
  PartyPanel& party() const { return *social()->party_panel(); }
  GuildPanel& guild() const { return *social()->guild_panel(); }
  // For a control at (100, 20) that is 40 by 10, this gives (120, 25).
  static Vector2 centre_of(const Control& c) {
    Rect2 r = c.global_rect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // The step comes first so that a control just shown or moved has its place before its centre is
  // read. It steps the game screen only: the bare links are not updated, so a check right after a
  // click sees the panel's own reaction.
  void click(const Control& c) {
    world.step();
    world.screen->click(centre_of(c));
  }
  // Types a line into a field and presses Enter, as a player does.
  void type_line(TextField& field, const std::string& text) {
    f.frames(2); // laid out where the player sees it
    // The click gives the field the focus, which decides where the typed text and Enter go.
    world.screen->click(centre_of(field));
    world.screen->type_text(text);
    world.screen->press_key(SDLK_RETURN);
  }
  // Needs a scene whose icon really is of this type, as the cast is dereferenced unchecked. The
  // same holds for own_tag.
  PartyShieldIndicator& own_shield() const {
    return *dynamic_cast<PartyShieldIndicator*>(scene()->own_party_shield_icon);
  }
  GuildShieldIndicator& own_tag() const {
    return *dynamic_cast<GuildShieldIndicator*>(scene()->own_guild_shield_icon);
  }
  std::string global() const { return chat().global_tab().log->plain_text(); }
  // Looks for a piece anywhere in the log, so a short word also matches inside a sender's name or
  // a longer line.
  bool log_has(const RichText& log, const std::string& piece) const {
    return log.plain_text().find(piece) != std::string::npos;
  }
  // Null without a world view, for an unknown id and for an entity that is not a RemotePlayer. The
  // pointer is borrowed from the view, so use it only while that entity stays in sight.
  RemotePlayer* puppet(std::int64_t id) const {
    WorldSync* view = world.world_view();
    if (!view)
      return nullptr;
    auto it = view->puppets.find(id);
    return it == view->puppets.end() ? nullptr : dynamic_cast<RemotePlayer*>(it->second.get());
  }

  // Held by pointer to keep the addresses fixed for the recording handlers and for the references
  // the tests hold.
  std::vector<std::unique_ptr<BareClient>> others;
};

// One party through its whole life, from Aria's side: invited as a member, made leader, sharing
// switched on, then left. Each stage waits for the host's answer before it checks the labels,
// because the panel shows what the party update says.
TEST_F(SocialHostTest, PartyInvitationWindowLeadershipSharingAndLeaving) {
  BareClient& bob = enter_other("Bob");
  enter_world("Aria");
  // No entity id is given (-1), so the name picks the player to invite.
  bob.link->send_party_invite_send(-1, "Aria");
  ASSERT_TRUE(f.until([&] { return party().popup().visible(); }));
  EXPECT_EQ(party().popup_text().text(), "Bob invited you to a party.");

  click(party().accept_button());
  // No frame runs between the click and this check, so the popup cannot have waited for a reply.
  EXPECT_FALSE(party().popup().visible()) << "hidden at once";
  ASSERT_TRUE(f.until([&] { return party().window().visible(); }));
  EXPECT_EQ(party().status_label().text(), "Status: Active");
  EXPECT_EQ(party().leader_label().text(), "Leader: Bob");
  ASSERT_EQ(party().rows().size(), 2u);
  EXPECT_EQ(party().rows()[0].text->text(), "Bob [Lv 1] (Leader)");
  // Aria's own row, and she does not lead yet: no Pass button on either count.
  EXPECT_EQ(party().rows()[1].pass, nullptr);
  ASSERT_TRUE(f.until([&] { return own_shield().visible(); }));
  EXPECT_EQ(own_shield().tint(), PartyShieldIndicator::MEMBER_COLOR) << "a member, no sharing";

  bob.link->send_party_pass_leadership(world.session->player_entity_id);
  ASSERT_TRUE(f.until([&] { return party().leader_label().text() == "Leader: Aria"; }));
  ASSERT_EQ(party().rows().size(), 2u);
  // Each row must have both buttons or neither. On Aria's row own is true and both pointers must
  // be null; on Bob's it is false and both must be set.
  for (const auto& row : party().rows()) {
    bool own = row.entity_id == world.session->player_entity_id;
    EXPECT_EQ(row.kick == nullptr, own) << "Pass and Kick on Bob's row, never on the own";
    EXPECT_EQ(row.pass == nullptr, own);
  }
  ASSERT_TRUE(party().shared_button().visible());
  click(party().shared_button());
  ASSERT_TRUE(f.until([&] { return party().shared_label().text() == "Shared Exp: On"; }));
  EXPECT_TRUE(f.until([&] { return own_shield().tint() == PartyShieldIndicator::LEADER_COLOR; }))
      << "the leader is gold, sharing or not";

  // Bob's puppet carries the blue shield of a member of a sharing party.
  RemotePlayer* bob_puppet = puppet(bob.entity_id);
  ASSERT_NE(bob_puppet, nullptr);
  // Visibility alone would prove nothing, as Bob's shield may already show in the plain member
  // colour; the tint has to change as well.
  ASSERT_TRUE(f.until([&] {
    return bob_puppet->party_shield().visible() &&
           bob_puppet->party_shield().tint() == PartyShieldIndicator::SHARED_EXP_COLOR;
  }));

  party().fold();
  click(party().leave_button()); // folded: the press reaches nothing
  party().unfold();
  click(party().leave_button());
  ASSERT_TRUE(f.until([&] { return !party().window().visible(); }));
  EXPECT_FALSE(party().folded_button().visible());
  // Bob did not leave himself: with Aria gone from a party of two, he is in no party either.
  ASSERT_TRUE(f.until([&] { return !bob_puppet->party_shield().visible(); }))
      << "outside every party: no shield";
  EXPECT_TRUE(f.until([&] { return !own_shield().visible(); }));
}

// Follows the chat window from the sign-in history through commands and private tabs to the
// blinking icon. The runs of 70 frames keep consecutive lines clear of the cooldown; shorten them
// and a line may be refused.
TEST_F(SocialHostTest, ChatLinesCommandsPrivateMessagesAndBlinking) {
  BareClient& bob = enter_other("Bob");
  // Sent before Aria is in the world, so she can only have it from the history. The frames after
  // it give the host time to take the line in.
  bob.link->send_chat_message_request("from before", "global");
  f.frames(5);
  enter_world("Aria");
  EXPECT_NE(global().find("Bob [1] - from before"), std::string::npos) << "the sign-in history";
  EXPECT_NE(global().find("Aria joined."), std::string::npos);
  EXPECT_TRUE(chat().folded());

  click(chat().icon());
  ASSERT_FALSE(chat().folded());
  EXPECT_FALSE(chat().blinking()) << "unfolding stops it";
  f.frames(70); // past the chat cooldown
  // The text looks like markup and must show up letter for letter. The wait looks for its last
  // piece, then the whole line is compared.
  bob.link->send_chat_message_request("[color=red]x[/color] [lb]", "global");
  ASSERT_TRUE(f.until([&] { return log_has(*chat().global_tab().log, "[lb]"); }));
  EXPECT_NE(global().find("Bob [1] - [color=red]x[/color] [lb]"), std::string::npos);

  // The line turns into a party invitation rather than a chat line, which is why the wait is on
  // Bob's party_invitation.
  type_line(*chat().global_tab().input, "/invite Bob");
  ASSERT_TRUE(f.until([&] { return !bob.of("party_invitation").empty(); }));
  EXPECT_EQ(bob.of("party_invitation")[0].get("from_name").to_string(), "Aria");
  f.frames(70);
  // With a capital P this is no command: the whole line, slash included, goes out as ordinary
  // global chat.
  type_line(*chat().global_tab().input, "/Party hi");
  // The first line with this text decides. Had it come on another channel, the lambda would keep
  // returning false and the wait would fail.
  ASSERT_TRUE(f.until([&] {
    for (const Dictionary& m : bob.of("chat_message"))
      if (m.get("text").to_string() == "/Party hi")
        return m.get("channel").to_string() == "global";
    return false;
  }));

  // Opened before Bob writes, so his message must land in this tab; a second tab for him would
  // make the count 2.
  chat().open_private_tab("Bob");
  f.frames(70);
  bob.link->send_private_message_request("Aria", "psst");
  ASSERT_TRUE(f.until([&] { return log_has(*chat().private_tab("Bob")->log, "psst"); }))
      << (bob.of("private_message_error").empty()
              ? std::string("no reply")
              : bob.of("private_message_error").back().get("reason").to_string());
  EXPECT_EQ(chat().private_tab_count(), 1u);
  // Names are matched without regard to case, while the title keeps the spelling it was opened
  // with.
  EXPECT_EQ(chat().private_tab("bob")->title, "Bob");

  f.frames(70);
  chat().open_private_tab("Nobody");
  type_line(*chat().private_tab("Nobody")->input, "hello?");
  // The refusal is shown in the tab of the player it concerns, not in Global. It is the last thing
  // added there, so the last span carries its colour.
  ASSERT_TRUE(f.until(
      [&] { return log_has(*chat().private_tab("Nobody")->log, "Error: target_offline"); }));
  EXPECT_EQ(chat().private_tab("Nobody")->log->spans().back().color, RichText::named_color("red"));

  chat().fold();
  // Nobody writes anything here: Cid's arrival itself brings the notice that sets the folded icon
  // blinking.
  BareClient& cid = enter_other("Cid");
  (void)cid;
  ASSERT_TRUE(f.until([&] { return chat().blinking(); })) << "a later notice blinks";
  click(chat().icon());
  EXPECT_FALSE(chat().blinking());
}

// Alice founds the guild before Aria enters, so Aria learns of the tag from Alice's spawn and not
// from a later update. After that Aria joins, reads guild chat and is kicked.
TEST_F(SocialHostTest, GuildInvitationAndTags) {
  BareClient& alice = enter_other("Alice");
  alice.link->send_create_guild_request("The Warriors", "TWR", Color{0.9f, 0.2f, 0.2f, 1});
  ASSERT_TRUE(f.until([&] { return !alice.of("create_guild_result").empty(); }));
  ASSERT_EQ(alice.of("create_guild_result")[0].get("ok"), Variant(true));
  enter_world("Aria");

  // Alice's puppet wears the tag from its first frame.
  RemotePlayer* alice_puppet = puppet(alice.entity_id);
  // No wait on purpose: the tag has to be there already when enter_world returns.
  ASSERT_NE(alice_puppet, nullptr);
  EXPECT_TRUE(alice_puppet->guild_shield().visible());
  EXPECT_EQ(alice_puppet->guild_shield().text(), "TWR");

  alice.link->send_guild_invite_send(-1, "Aria");
  ASSERT_TRUE(f.until([&] { return guild().popup().visible(); }));
  EXPECT_EQ(guild().invitation_label().text(), "Alice invited you to join The Warriors [TWR].");
  click(guild().accept_button());
  EXPECT_FALSE(guild().popup().visible()) << "hidden before any reply";
  ASSERT_TRUE(f.until([&] { return chat().guild_tab() != nullptr; }))
      << "the guild update opens the Guild tab";
  ASSERT_TRUE(f.until([&] { return own_tag().visible(); }));
  EXPECT_EQ(own_tag().text(), "TWR");
  // The colour given to send_create_guild_request above, back unchanged after its trip through the
  // host.
  EXPECT_EQ(own_tag().font_color(), (Color{0.9f, 0.2f, 0.2f, 1})) << "in the guild's colour";

  // Sent only once the Guild tab exists, because the wait below dereferences guild_tab() on every
  // pass.
  alice.link->send_chat_message_request("welcome", "guild");
  ASSERT_TRUE(f.until([&] { return log_has(*chat().guild_tab()->log, "welcome"); }));

  alice.link->send_guild_kick("Aria");
  ASSERT_TRUE(f.until([&] { return chat().guild_tab() == nullptr; }))
      << "out of the guild: no Guild tab";
  EXPECT_TRUE(f.until([&] { return !own_tag().visible(); })) << "hidden after a kick";
}

} // namespace
} // namespace kasdor
