/*
 * Checks the popup that opens on another player, from filling its labels to showing the server's
 * refusals. Opening stores a target id, which the party and trade buttons then use: a party invite
 * goes out through the client, a trade request through the TradeRequester interface. Refusals come
 * back as signals on the client. Where they appear depends on two pieces of state in the panel,
 * namely whether the popup is open and whether a request of its own still waits for an answer. The
 * fakes below record what the panel passes on, so both ends of each exchange can be compared.
 */
#include "client/ui/panels/player_info_panel.hpp"

#include <gtest/gtest.h>

#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_player.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "tests/client/ui/panels/panels_fixture.hpp"

namespace kasdor {
namespace {

// Takes the trade panel's place and records every target asked for, refused or not.
class FakeTradePanel : public TradeRequester {
public:
  std::string request_trade(std::int64_t target_id) override {
    requested.push_back(target_id);
    return answer;
  }
  // An empty answer means the request went out and the popup closes. Any other text is the reason
  // it did not, which the popup stays open to show.
  std::string answer;
  std::vector<std::int64_t> requested;
};

// Collects the notices in the order they were shown, so a test can compare the whole history and
// catch one too many.
class Notices : public LevelNotifier {
public:
  void _show_level_notification(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

class PlayerInfoPanelTest : public PanelsTest {
protected:
  // The client and the notifier are set before the panel enters the tree. `trade_panel` is left
  // unset here, and the trade test relies on that for its first press.
  void SetUp() override {
    PanelsTest::SetUp();
    auto p = std::make_shared<PlayerInfoPanel>();
    p->client = client.get();
    p->notices = &notices;
    panel = p.get();
    hud->add_child(p);
    screen->step();
  }
  // Fills the fields directly, without a payload or a scene, since open() needs no more than
  // these. Vocations 0 to 3 read as Knight, Archer, Healer and Sorcerer.
  std::shared_ptr<RemotePlayer> player_puppet(std::int64_t id, const std::string& name,
                                              std::int64_t level, std::int64_t vocation) {
    auto p = std::make_shared<RemotePlayer>();
    p->entity_id = id;
    p->character_name = name;
    p->level = level;
    p->vocation = vocation;
    return p;
  }
  // Reads the label even while the popup is hidden, which lets a test prove that a late refusal
  // left the old text alone.
  std::string message() const { return panel->message_label()->text(); }
  // Owned by the HUD node; this pointer is for access only.
  PlayerInfoPanel* panel = nullptr;
  Notices notices;
};

TEST_F(PlayerInfoPanelTest, OpeningOnAPuppetShowsItsNameLevelAndVocation) {
  auto knight = player_puppet(42, "Borin", 1, 0);
  panel->open(*knight);
  ASSERT_TRUE(panel->is_shown());
  EXPECT_EQ(panel->target_entity_id(), 42);
  EXPECT_EQ(panel->name_label()->text(), "Borin");
  EXPECT_EQ(panel->details_label()->text(), "Level 1 -- Knight");
  EXPECT_EQ(message(), "");

  auto sorcerer = player_puppet(43, "Mira", 27, 3);
  // Opened again without closing first: the second target must replace every line of the first.
  panel->open(*sorcerer);
  EXPECT_EQ(panel->details_label()->text(), "Level 27 -- Sorcerer");
}

TEST_F(PlayerInfoPanelTest, MissingFieldsShowTheirStandIns) {
  // Each target lists the entity id, name, level and vocation. A missing level counts as 1 and a
  // missing vocation as 0, hence "Knight". A vocation that is present but unknown, such as 9,
  // shows "?" instead.
  struct Row {
    const char* name;
    PlayerInfoTarget target;
    const char* name_line;
    const char* details;
  } rows[] = {
      {"no name", {7, std::nullopt, 5, 1}, "?", "Level 5 -- Archer"},
      {"no level", {7, "Ann", std::nullopt, 2}, "Ann", "Level 1 -- Healer"},
      {"no vocation", {7, "Ann", 3, std::nullopt}, "Ann", "Level 3 -- Knight"},
      {"a vocation the table lacks", {7, "Ann", 3, 9}, "Ann", "Level 3 -- ?"},
  };
  // One panel serves all the rows, so a line that open() failed to rewrite would show the text of
  // the row before.
  for (const Row& r : rows) {
    panel->open(r.target);
    EXPECT_EQ(panel->name_label()->text(), r.name_line) << r.name;
    EXPECT_EQ(panel->details_label()->text(), r.details) << r.name;
  }
  // A puppet with an empty name reads as one without a name.
  auto nameless = player_puppet(8, "", 2, 0);
  panel->open(*nameless);
  EXPECT_EQ(panel->name_label()->text(), "?");
}

TEST_F(PlayerInfoPanelTest, ANodeWithoutAnEntityIdDoesNotOpen) {
  Node plain("NotAPuppet");
  panel->open(plain);
  // A default target has no id either, so both overloads of open() must refuse. The id -1 stands
  // for no target.
  panel->open(PlayerInfoTarget{});
  EXPECT_FALSE(panel->is_shown());
  EXPECT_EQ(panel->target_entity_id(), -1);
  // "Party" without a target yet sends nothing.
  panel->_on_party_pressed();
  EXPECT_EQ(sent_count(), 0u);
}

TEST_F(PlayerInfoPanelTest, PartySendsTheInviteByIdAndMakesWay) {
  auto p = player_puppet(42, "Borin", 1, 0);
  panel->open(*p);
  panel->_on_party_pressed();
  auto sent = sent_of("party_invite_send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("target_id").as_int(), 42);
  // The invite identifies the player by id alone; the name field is sent but left empty, even
  // though the popup knows it.
  EXPECT_EQ(sent[0].get("target_name").to_string(), "");
  EXPECT_FALSE(panel->is_shown()) << "once sent, the popup covers the screen no longer";
  EXPECT_EQ(notices.shown, std::vector<std::string>{"Party invite sent."});
  // The target stays after closing, until the next opening replaces it.
  EXPECT_EQ(panel->target_entity_id(), 42);
}

TEST_F(PlayerInfoPanelTest, TradeGoesThroughTheTradePanelAndShowsItsAnswer) {
  auto p = player_puppet(42, "Borin", 1, 0);
  panel->open(*p);
  // No trade panel yet: nothing happens.
  panel->_on_trade_pressed();
  EXPECT_EQ(message(), "");
  EXPECT_EQ(sent_count(), 0u);

  FakeTradePanel trade;
  // The requester is looked up at each press, so setting it after the popup has opened is enough.
  panel->trade_panel = &trade;
  trade.answer = "You are already trading.";
  panel->_on_trade_pressed();
  EXPECT_EQ(message(), "You are already trading.");
  EXPECT_TRUE(panel->is_shown()) << "nothing went out: it stays to say why";
  trade.answer = "";
  panel->_on_trade_pressed();
  EXPECT_FALSE(panel->is_shown());
  // The refused press and the accepted one both reached the trade panel, each with the id of the
  // open target.
  EXPECT_EQ(trade.requested, (std::vector<std::int64_t>{42, 42}));
  // A refusal that arrives later comes as the notice after the first.
  client->trade_error_received.emit(Dictionary{{"ok", false}, {"reason", "too_far"}});
  EXPECT_EQ(notices.shown,
            (std::vector<std::string>{"Trade request sent.",
                                      "You need to be side by side (1 SQM) to trade."}));
}

TEST(PlayerInfoSentences, TradeAndPartyRefusals) {
  // Every reason goes through both functions. One that a function has no sentence for comes out as
  // "Error: " plus the reason itself, so "too_far" is a full sentence for a trade but "Error:
  // too_far" for a party. An empty reason leaves just "Error: ".
  struct Row {
    const char* reason;
    const char* trade;
    const char* party;
  } rows[] = {
      {"invalid_target", "Invalid target.", "Invalid target."},
      {"already_trading", "You are already trading.", "Error: already_trading"},
      {"target_not_found", "Player not found.", "Player not found."},
      {"target_busy", "Player is already trading with someone else.", "Error: target_busy"},
      {"player_dead", "One of the players is dead.", "Player is dead."},
      {"different_map", "Players are on different maps.", "Error: different_map"},
      {"too_far", "You need to be side by side (1 SQM) to trade.", "Error: too_far"},
      {"target_already_in_party", "Error: target_already_in_party",
       "Player is already in a party."},
      {"not_leader", "Error: not_leader", "Only the leader can invite."},
      {"party_full", "Error: party_full", "The party is full."},
      {"invite_cooldown", "Error: invite_cooldown", "Wait before inviting again."},
      {"", "Error: ", "Error: "},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PlayerInfoPanel::trade_error_sentence(r.reason), r.trade) << r.reason;
    EXPECT_EQ(PlayerInfoPanel::party_error_sentence(r.reason), r.party) << r.reason;
  }
}

// Refusals show on the open popup whoever asked; once closed, only the answer to its own
// request comes, as the notice; successes never show.
TEST_F(PlayerInfoPanelTest, RefusalsShowOnThePopupOrAsTheNoticeOfItsOwnRequest) {
  auto p = player_puppet(42, "Borin", 1, 0);
  panel->open(*p);
  // A payload counts as a refusal when "ok" is present and false. Both rows carry a reason that
  // has a sentence, so a panel that looked at the reason alone would fail here.
  struct Row {
    const char* name;
    Dictionary payload;
  } ignored[] = {
      {"a success", Dictionary{{"ok", true}, {"reason", "invite_cooldown"}}},
      {"no ok at all", Dictionary{{"reason", "invite_cooldown"}}},
  };
  for (const Row& r : ignored) {
    client->party_error_received.emit(r.payload);
    EXPECT_EQ(message(), "") << r.name;
  }
  client->party_error_received.emit(Dictionary{{"ok", false}, {"reason", "invite_cooldown"}});
  EXPECT_EQ(message(), "Wait before inviting again.");
  // A refusal without a reason is read as one with an empty reason.
  client->party_error_received.emit(Dictionary{{"ok", false}});
  EXPECT_EQ(message(), "Error: ");

  panel->close();
  client->trade_error_received.emit(Dictionary{{"ok", false}, {"reason", "target_busy"}});
  // The text left from the refusal above is unchanged, since the popup was closed when this one
  // arrived.
  EXPECT_EQ(message(), "Error: ");
  EXPECT_TRUE(notices.shown.empty()) << "not the answer to a request of its own";

  panel->open(*p);
  panel->_on_party_pressed();
  // Sending the invite closed the popup and left one answer outstanding. The first refusal uses it
  // up and becomes a notice, so the second is dropped.
  client->party_error_received.emit(Dictionary{{"ok", false}, {"reason", "party_full"}});
  client->party_error_received.emit(Dictionary{{"ok", false}, {"reason", "not_leader"}});
  EXPECT_EQ(notices.shown, (std::vector<std::string>{"Party invite sent.", "The party is full."}))
      << "one answer per request";
}

TEST_F(PlayerInfoPanelTest, CloseAndOpacityActOnThePopup) {
  auto p = player_puppet(42, "Borin", 1, 0);
  panel->open(*p);
  panel->set_ui_opacity(0.5f);
  EXPECT_FLOAT_EQ(panel->popup()->modulate().a, 0.5f);
  // The "Close" button hides it.
  const Rect2 r = panel->popup()->global_rect();
  // A frame has to pass before the button's rectangle is read for the click.
  screen->step();
  Control* close_button = dynamic_cast<Control*>(panel->popup()->find_child("CloseButton"));
  ASSERT_NE(close_button, nullptr);
  Rect2 b = close_button->global_rect();
  screen->click({b.x + b.w / 2, b.y + b.h / 2});
  EXPECT_FALSE(panel->is_shown());
  EXPECT_EQ(r.w, PlayerInfoPanel::POPUP_SIZE.x);
}

} // namespace
} // namespace kasdor
