// The settings panel in the real player scene against a real all-in-one host on 127.0.0.1:
// the gear opens it with its three requests, friends and the guild follow the server, and the
// hunt-helper settings pushed at sign-in survive a new session.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app/player_scene_setup.hpp"
#include "client/app/settings_adapters.hpp"
#include "client/managers/map_manager.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/guild_tab.hpp"
#include "client/ui/settings/hunt_helper_tab.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "client/ui/settings/settings_panel_component.hpp"
#include "client/ui/settings/shop_tab.hpp"
#include "engine/label.hpp"
#include "engine/sprite_frames.hpp"
#include "server/managers/shop_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::GameClient;

// One signed-in game client with the HUD and the settings panel in its player scene.
struct Player {
  // Joins `running` (the clients the host loop steps) for its whole life.
  Player(ClientHostFixture& f, std::vector<Player*>& running, const std::string& account,
         const std::string& character, std::int64_t coins = -1)
      : _running(running) {
    // Joins the list before entering the world, because the waiting below runs frames and this
    // client has to be stepped in them.
    running.push_back(this);
    // Each new player installs the same callback again. It captures the list and not this object,
    // so it stays usable after the player who set it is gone.
    f.each_frame = [&running] {
      for (Player* q : running)
        q->world.step();
    };
    NetworkSession* s = world.session;
    // Named after the character, so two players in one test keep separate files and the same
    // character finds its own again after a new sign-in.
    std::filesystem::path cfg = f.store.dir() / (character + "_settings_panel.cfg");
    // The components are registered before the client enters the world, so they are in place when
    // its player scene is built.
    PlayerSceneSetup::install(
        *world.maps,
        {[s] { return std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{s}); },
         [] { return std::make_shared<HudBarsComponent>(); },
         [this, s, cfg] {
           auto c = std::make_shared<SettingsPanelComponent>(
               SettingsPanelComponent::Options{s, cfg, SettingsAdapters::game()});
           // Keeps the component the factory made. Until the factory has run, panel() returns
           // null.
           component = c;
           return c;
         }});
    auto prepare = [coins](PlayerEntity& e) {
      // The default of -1 leaves the character's balance alone, while 0 is a real amount that can
      // be set.
      if (coins >= 0)
        e.kasdor_coins = coins;
    };
    // A constructor cannot return a result, so each test checks panel() for null right after
    // creating a player.
    if (!world.enter(f, character, prepare, std::nullopt, account))
      return;
    // Having a panel object is not enough: its inner panel must also have been placed under a
    // parent before the test uses it.
    f.until([&] { return panel() != nullptr && panel()->panel()->parent(); });
  }
  SettingsPanel* panel() const { return component ? component->panel() : nullptr; }
  void click_gear(ClientHostFixture& f) {
    Rect2 r = panel()->gear()->global_rect();
    world.screen->click({r.x + r.w / 2, r.y + r.h / 2});
    // The host and all running clients advance one frame, so the click has been handled on return.
    f.frame();
  }

  // Leaves the list so that later frames do not step a destroyed client. The entry is sure to be
  // there, since the constructor adds it before anything else.
  ~Player() { _running.erase(std::find(_running.begin(), _running.end(), this)); }

  GameClient world;
  std::shared_ptr<SettingsPanelComponent> component;

private:
  std::vector<Player*>& _running;
};

class SettingsPanelHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(f.started());
    spell_table_from_source_tree();
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
  }
  ClientHostFixture f;
  // Declared in the fixture while the players are locals of the test body, so the list outlives
  // each player that refers to it.
  std::vector<Player*> players;
};

TEST_F(SettingsPanelHostTest, TheGearOpensWithTheThreeRepliesAndFriendsFollowTheServer) {
  Player aria(f, players, "acc_aria", "Aria");
  ASSERT_NE(aria.panel(), nullptr);
  SettingsPanel& p = *aria.panel();
  aria.click_gear(f);
  EXPECT_TRUE(p.is_open());
  FriendsTab& friends = p.friends_tab();
  // The three replies arrive: the friend list (empty) draws its placeholder.
  ASSERT_TRUE(f.until([&] { return friends._friends_list->child_count() > 0; }));

  Player bob_first(f, players, "acc_bob", "Bob");
  ASSERT_NE(bob_first.panel(), nullptr);
  // Bob signs in once and leaves, so that the character exists on the server but is offline when
  // Aria adds it.
  bob_first.world.session->close_session();
  // Gives the server time to notice the closed session, or Bob could still count as online.
  f.frames(30);

  // Spaces and lower case are deliberate: the list must come back with the character's real name,
  // "Bob".
  friends._friend_name_input->set_text(" bob ");
  friends.add_friend();
  // Looks the row up afresh each time, because a new list replaces the rows. It gives null for the
  // placeholder, which is a label with no children.
  auto first_label = [&]() -> Label* {
    Node* row = friends._friends_list->child(0);
    return row && row->child_count() > 0 ? dynamic_cast<Label*>(row->child(0)) : nullptr;
  };
  ASSERT_TRUE(f.until([&] { return first_label() && first_label()->text() == "Bob"; }));
  EXPECT_EQ(first_label()->font_color(), FriendsTab::OFFLINE);
  friends._friend_name_input->set_text("Bob");
  friends.add_friend();
  ASSERT_TRUE(f.until([&] { return friends._friend_status_label->text() == "already_friends"; }));

  Player bob(f, players, "acc_bob", "Bob");
  ASSERT_NE(bob.panel(), nullptr);
  // Aria asks for nothing here; the colour changes because the server reports Bob's sign-in.
  ASSERT_TRUE(
      f.until([&] { return first_label() && first_label()->font_color() == FriendsTab::ONLINE; }));
  // The change in presence leaves the earlier refusal standing. It takes the reopening below to
  // clear it.
  EXPECT_EQ(friends._friend_status_label->text(), "already_friends");

  aria.click_gear(f); // close
  aria.click_gear(f); // open again: a new list clears the refusal
  ASSERT_TRUE(f.until([&] { return friends._friend_status_label->text().empty(); }));

  // "X" asks at once; the row goes with the next list.
  Node* row = friends._friends_list->child(0);
  // The remove button is taken as the last child, so the lookup does not depend on how many
  // buttons come before it.
  static_cast<Button*>(row->child(row->child_count() - 1))->pressed.emit();
  ASSERT_TRUE(f.until(
      [&] { return first_label() == nullptr && friends._friends_list->child_count() == 1; }));
  EXPECT_EQ(static_cast<Label*>(friends._friends_list->child(0))->text(), "No friends added.");
}

TEST_F(SettingsPanelHostTest, AGuildNeedsFiveHundredCoins) {
  // 499 is one coin short of the price, the closest balance that must be refused.
  Player lead(f, players, "acc_poor", "Poorman", 499);
  ASSERT_NE(lead.panel(), nullptr);
  GuildTab& g = lead.panel()->guild_tab();
  g.name_input->set_text("The Warriors");
  g.create_button->pressed.emit();
  // Checked without running a frame: a blank abbreviation is refused by the tab itself, before the
  // server could answer.
  EXPECT_EQ(g.create_status->text(), "Name and abbreviation are required.");
  g.abbreviation_input->set_text("twr");
  g.create_button->pressed.emit();
  // With both fields filled in, the refusal has to come from the server, so the test waits for it.
  ASSERT_TRUE(f.until([&] { return g.create_status->text() == "insufficient_kasdor_coins"; }));
  EXPECT_TRUE(g.create_view->visible());
}

// Gives null for a missing row and for one whose first child is not a label, so callers can test
// the result directly.
Label* row_label(Node* row) { return row ? dynamic_cast<Label*>(row->child(0)) : nullptr; }

std::vector<std::string> row_buttons(Node* row) {
  std::vector<std::string> out;
  // Starts at 1 because child 0 is the member's label. A null row ends the loop at once and gives
  // an empty list.
  for (std::size_t i = 1; row && i < row->child_count(); ++i)
    out.push_back(static_cast<Button*>(row->child(i))->text());
  return out;
}

Node* row_of(VBox& list, const std::string& name) {
  for (std::size_t i = 0; i < list.child_count(); ++i)
    if (Label* l = row_label(list.child(i)); l && l->text().rfind(name + " [", 0) == 0)
      return list.child(i);
  return nullptr;
}

TEST_F(SettingsPanelHostTest, AFoundedGuildShowsItsMembersAndTheLeadersActions) {
  // Exactly 500 coins, the lowest balance that is accepted.
  Player lead(f, players, "acc_lead", "Leader", 500);
  ASSERT_NE(lead.panel(), nullptr);
  GuildTab& g = lead.panel()->guild_tab();
  g.name_input->set_text("The Warriors");
  g.abbreviation_input->set_text("twr");
  g.create_button->pressed.emit();
  ASSERT_TRUE(f.until([&] { return g.member_view->visible(); }));
  // The abbreviation was typed as "twr" and comes back in capitals.
  EXPECT_EQ(g.header->text(), "The Warriors [TWR]");
  EXPECT_EQ(g.leader_line->text(), "Leader: Leader");
  EXPECT_EQ(g.members_line->text(), "Members: 1 / 50");
  EXPECT_TRUE(row_buttons(row_of(*g.member_list, "Leader")).empty());

  Player cato(f, players, "acc_cato", "Cato");
  ASSERT_NE(cato.panel(), nullptr);
  // Connected before the invitation goes out, so it cannot be missed. The handler accepts directly
  // on the client, with no dialog involved.
  cato.world.session->client->guild_invitation_received.connect(
      [&](const Dictionary&) { cato.world.session->client->send_guild_invite_accept(); });
  g.invite_input->set_text(" Cato ");
  g.invite();
  // The row appears after a full round: invitation, acceptance and a new member list for the
  // leader.
  ASSERT_TRUE(f.until([&] { return row_of(*g.member_list, "Cato") != nullptr; }));
  EXPECT_EQ(g.members_line->text(), "Members: 2 / 50");
  EXPECT_EQ(row_buttons(row_of(*g.member_list, "Cato")),
            (std::vector<std::string>{"Promote", "Transfer", "Kick"}));
  EXPECT_TRUE(row_buttons(row_of(*g.member_list, "Leader")).empty());
  // The invited member sees the guild too.
  GuildTab& cg = cato.panel()->guild_tab();
  ASSERT_TRUE(f.until([&] { return cg.member_view->visible(); }));
  // An ordinary member sees the guild but is not offered the means to invite.
  EXPECT_FALSE(cg.invite_row->visible());

  static_cast<Button*>(row_of(*g.member_list, "Cato")->child(1))->pressed.emit(); // Promote
  // The row is looked up on each pass because the member list may be rebuilt. Promotion swaps the
  // first action for its opposite and leaves the other two.
  ASSERT_TRUE(f.until([&] {
    return row_buttons(row_of(*g.member_list, "Cato")) ==
           std::vector<std::string>{"Demote", "Transfer", "Kick"};
  }));

  // The trailing space is the mistake being tested: the confirmation must equal the guild's name
  // exactly, whereas the invite field accepts a name with spaces around it.
  g.disband_input->set_text("The Warriors ");
  static_cast<Button*>(g.disband_row->child(1))->pressed.emit();
  ASSERT_TRUE(f.until([&] { return g.member_status->text() == "confirm_name_mismatch"; }));
  EXPECT_TRUE(g.member_view->visible());
}

TEST(SettingsPanelShopHostTest, TestModeConfirmsAPurchaseInGoldAndOffRefusesInRed) {
  for (bool test_mode : {true, false}) {
    SCOPED_TRACE(test_mode ? "test mode" : "switched off");
    // Declared before the host so that it outlives it, and filled in before the host starts, which
    // is when the switch has to be in place.
    std::optional<testing::ScopedEnv> env;
    if (test_mode)
      env.emplace(ShopManager::TEST_MODE_ENV, "1");
    ClientHostFixture f;
    ASSERT_TRUE(f.started());
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
    std::vector<Player*> players;
    Player buyer(f, players, "acc_buyer", "Buyer");
    ASSERT_NE(buyer.panel(), nullptr);
    ShopTab& shop = buyer.panel()->shop_tab();
    shop.package_buttons[0]->pressed.emit();
    // An empty line means that no answer has arrived yet, so the first text to appear is the
    // result.
    ASSERT_TRUE(f.until([&] { return !shop.status->text().empty(); }));
    if (test_mode) {
      // The first package is worth 100 coins, so 600 fits a balance of 500 before the purchase.
      EXPECT_EQ(shop.status->text(), "Purchase confirmed! Kasdor Coins: 600");
      EXPECT_EQ(shop.status->font_color(), ShopTab::GOLD);
    } else {
      EXPECT_EQ(shop.status->text(), "shop_disabled");
      EXPECT_EQ(shop.status->font_color(), ShopTab::RED);
    }
  }
  // The switch is shared by the whole process, so it is turned off for the tests that follow.
  ShopManager::set_test_mode(false);
}

TEST_F(SettingsPanelHostTest, TheHuntHelperSettingsOfTheSignInSurviveANewSession) {
  {
    Player hunter(f, players, "acc_hunter", "Hunter", 300);
    ASSERT_NE(hunter.panel(), nullptr);
    HuntHelperTab& h = hunter.panel()->hunt_helper_tab();
    // A change made before the first state is not sent, so the test waits until the tab knows one.
    ASSERT_TRUE(f.until([&] { return h._hh_state_known; }));
    h.buy_button->pressed.emit();
    ASSERT_TRUE(f.until([&] { return h.status_line->text() == "Status: ACTIVE"; }));
    EXPECT_FALSE(h.buy_button->visible());
    // Moving the slider from code sends nothing by itself. The box pressed next sends the whole
    // configuration and takes the 40 with it.
    h.heal.slider.slider->set_value(40);
    h.heal.box->set_pressed(true);
    ASSERT_TRUE(f.until([&] { return h.heal.box->is_pressed(); }));
    h.add_item("Slime Jelly");
    // Waits for the item and the percentage together, so that neither edit has undone the other.
    ASSERT_TRUE(f.until([&] {
      return h._hh_auto_loot_item_names == std::vector<std::string>{"Slime Jelly"} &&
             h.heal.slider.slider->value() == 40;
    }));
    // Lets the last request and its answer pass before the session closes.
    f.frames(10);
    hunter.world.session->close_session();
    // Leaves the server time to finish the sign-out before the same account comes back.
    f.frames(60);
  }
  // A new client with nothing left in memory, so the helper values shown below must have come from
  // the server.
  Player again(f, players, "acc_hunter", "Hunter");
  ASSERT_NE(again.panel(), nullptr);
  HuntHelperTab& h = again.panel()->hunt_helper_tab();
  // Shown from the first opening on, though the push came before the panel existed.
  again.click_gear(f);
  EXPECT_EQ(h.status_line->text(), "Status: ACTIVE");
  EXPECT_TRUE(h.heal.box->is_pressed());
  EXPECT_EQ(h.heal.slider.slider->value(), 40);
  EXPECT_EQ(h._hh_auto_loot_item_names, std::vector<std::string>{"Slime Jelly"});
  h.mana_potion.box->set_pressed(true);
  // The server's answer to that config still holds what was stored.
  std::optional<Dictionary> reply;
  // Connected after the change but before another frame runs, so the answer cannot have slipped
  // past.
  again.world.session->client->hunt_helper_update_received.connect(
      [&](const Dictionary& d) { reply = d; });
  ASSERT_TRUE(f.until([&] { return reply.has_value(); }));
  const Dictionary& config = reply->get("config").as_dictionary();
  // One box was changed, yet the percentage and the loot item are checked too: a configuration
  // sent from half-filled controls would have overwritten them.
  EXPECT_EQ(config.get("heal").as_dictionary().get("hp_percent").to_int(), 40);
  EXPECT_TRUE(config.get("mana_potion").as_dictionary().get("enabled").to_bool());
  EXPECT_EQ(config.get("auto_loot").as_dictionary().get("item_names"),
            Variant(Array{"Slime Jelly"}));
}

} // namespace
} // namespace kasdor
