// The trade panel inside the player scene: what it sends for each press and typed field, and
// how it mirrors the server's pushes (invitation, state, cancel, completion, refusals).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "client/managers/inventory_manager.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/trade/trade_panel.hpp"
#include "client/ui/trade/trade_panel_component.hpp"
#include "client/ui/trade/trade_texts.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"

namespace kasdor {
namespace {

// Builds a plain entry without "_trade_uid", the shape of a backpack entry in these tests. The
// quantity defaults to 1, so item("Spike Sword") is a stack of one.
Dictionary item(const char* name, std::int64_t quantity = 1) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

// An entry on an offer list is a backpack entry plus "_trade_uid". That number, not the slot's
// position, is what a remove request names.
Dictionary offered(const char* name, std::int64_t quantity, std::int64_t uid) {
  Dictionary d = item(name, quantity);
  d.set("_trade_uid", uid);
  return d;
}

class TradePanelTest : public PlayerHudTest {
protected:
  // The order matters: the component joins the scene, one frame runs, and only then is panel()
  // read. The backpack starts with three entries and 100 gold, both different from what state()
  // carries, so a test can tell the server's values from the client's own.
  void SetUp() override {
    PlayerHudTest::SetUp();
    component = std::make_shared<TradePanelComponent>();
    start({component});
    screen->step(); // the windows join the layer at the end of the first frame
    ASSERT_NE(component->panel(), nullptr);
    panel = component->panel();
    scene->inventory_manager->set_items(
        Array{item("Small Health Potion", 5), item("Spike Sword"), item("Slime Jelly", 3)});
    scene->own_character().set_bank_gold(100);
  }

  // A full state push seen from this client's side: 3 potions and 50 gold offered against a sword,
  // with only Bren confirmed. Its backpack has two entries and its gold is 450, against three
  // entries and 100 gold from SetUp.
  Dictionary state(std::int64_t session = 7) {
    return Dictionary{{"session_id", session},
                      {"other_name", "Bren"},
                      {"items_mine", Array{offered("Small Health Potion", 3, 41)}},
                      {"items_theirs", Array{offered("Spike Sword", 1, 42)}},
                      {"gold_mine", 50},
                      {"gold_theirs", 0},
                      {"confirmed_mine", false},
                      {"confirmed_theirs", true},
                      {"items", Array{item("Small Health Potion", 2), item("Slime Jelly", 3)}},
                      {"gold", 450}};
  }

  // Clicks the centre of the button through the screen, so hit testing and the disabled state
  // count as they do for a player. The frame before it comes first so that the rectangle is read
  // after the latest change has been laid out.
  void press(Button& b) {
    screen->step();
    Rect2 r = b.global_rect();
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
  }
  // The index is the child's position in the grid, which for the backpack grid is also the item
  // index sent to the server.
  Button& slot(GridBox& grid, std::size_t i) {
    screen->step();
    auto* b = dynamic_cast<Button*>(grid.child(i));
    EXPECT_NE(b, nullptr);
    return *b;
  }

  std::shared_ptr<TradePanelComponent> component;
  // Borrowed from the component, which the fixture keeps alive; set in SetUp after the first
  // frame.
  TradePanel* panel = nullptr;
};

// The window is a sibling of the panel, while the popup hangs in the layer for questions, so the
// two have different parents and each must be hidden by itself at the start. A session id of -1
// stands for no known trade.
TEST_F(TradePanelTest, BuildsTheWindowBesideItAndThePopupAmongTheQuestions) {
  EXPECT_EQ(panel->window().parent(), panel->parent());
  ASSERT_NE(hud->window_layers(), nullptr);
  EXPECT_EQ(panel->popup().parent(), &hud->window_layers()->question_slot())
      << "a question lies over every window";
  EXPECT_FALSE(panel->window().visible());
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_EQ(panel->mouse_filter(), Control::MouseFilter::IGNORE);
  EXPECT_EQ(panel->session_id(), -1);
  std::vector<Control*> panels = scene->ui_panels();
  EXPECT_EQ(std::count(panels.begin(), panels.end(), panel), 1) << "one of the scene's panels";
  EXPECT_EQ(panel->quantity_field().placeholder(), "all");
  EXPECT_EQ(panel->gold_field().placeholder(), "Transfer of Gold");
}

// Accepting only sends the request. The popup stays until a state push confirms the trade, so a
// refused accept never shows a trade window that the server doesn't know.
TEST_F(TradePanelTest, InvitationShowsThePopupAndAcceptWaitsForTheServer) {
  client->trade_request_received.emit(
      Dictionary{{"session_id", 9}, {"from_entity_id", 3}, {"from_name", "Bren"}});
  EXPECT_EQ(panel->session_id(), 9);
  EXPECT_TRUE(panel->popup().visible());
  EXPECT_EQ(panel->popup_line().text(), "Bren wants to trade with you.");

  press(panel->accept_button());
  EXPECT_EQ(sent_of("trade_accept_request").size(), 1u);
  EXPECT_TRUE(panel->popup().visible());

  // The state has the same number as the invitation, 9, and it alone swaps the popup for the
  // window.
  client->trade_state_received.emit(state(9));
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_TRUE(panel->window().visible());
}

TEST_F(TradePanelTest, AnInvitationWithoutANameShowsAQuestionMark) {
  client->trade_request_received.emit(Dictionary{{"session_id", 9}});
  EXPECT_EQ(panel->popup_line().text(), "? wants to trade with you.");
}

// No push from the server follows the press here, so the reset to -1 comes from the panel itself.
// The request to 5 then goes out, which shows that the declined invitation no longer blocks a new
// trade.
TEST_F(TradePanelTest, DeclineHidesThePopupAndForgetsTheTradeAtOnce) {
  client->trade_request_received.emit(Dictionary{{"session_id", 9}, {"from_name", "Bren"}});
  press(panel->decline_button());
  EXPECT_EQ(sent_of("trade_decline_request").size(), 1u);
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_EQ(panel->session_id(), -1);
  EXPECT_EQ(panel->request_trade(5), "");
  EXPECT_EQ(sent_of("trade_request_send").size(), 1u);
}

// request_trade refuses on the client alone, with a sentence for the caller to show, as soon as a
// session id is known. An earlier request that is still unanswered doesn't count as a trade, so 12
// and then 13 are both asked.
TEST_F(TradePanelTest, RequestTradeSendsOnlyWhileNoTradeIsKnown) {
  EXPECT_EQ(panel->request_trade(12), "");
  auto sent = sent_of("trade_request_send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("target_id").as_int(), 12);
  // The asker does not take the trade number from the reply.
  client->trade_error_received.emit(Dictionary{{"ok", true}, {"session_id", 4}});
  EXPECT_EQ(panel->session_id(), -1);
  EXPECT_EQ(panel->request_trade(13), "");

  // An invitation sets the session id before it is answered, and that is enough to block a request
  // of one's own.
  client->trade_request_received.emit(Dictionary{{"session_id", 9}, {"from_name", "Bren"}});
  // Cleared so that the check below sees only what the request to 14 might send.
  wire().sent.clear();
  EXPECT_EQ(panel->request_trade(14), "You are already trading.");
  EXPECT_TRUE(wire().sent.empty());
}

TEST_F(TradePanelTest, StateFillsTheWindowAndTakesBackpackAndGoldFromTheServer) {
  // Opened beforehand so that there is another panel for the first state to close.
  hud->_toggle_status_panel();
  ASSERT_TRUE(hud->status_visible());
  client->trade_state_received.emit(state());
  EXPECT_FALSE(hud->status_visible()) << "the other panels close";
  EXPECT_TRUE(panel->window().visible());
  EXPECT_EQ(panel->session_id(), 7);
  EXPECT_EQ(panel->title_label().text(), "Trading with Bren");
  EXPECT_EQ(panel->gold_line().text(), "Gold offered -- you: 50 | Bren: 0");
  EXPECT_EQ(panel->confirmation_line().text(), "You: ... | Bren: OK");
  EXPECT_EQ(panel->own_offer_grid().child_count(), 1u);
  EXPECT_EQ(panel->their_offer_grid().child_count(), 1u);
  // Three entries became two: the push replaces the whole backpack and is not merged into it.
  EXPECT_EQ(scene->inventory_manager->items().size(), 2u);
  EXPECT_EQ(panel->backpack_grid().child_count(), 2u);
  EXPECT_EQ(scene->own_character().bank_gold(), 450);
  // The status screen shows the new gold although it was closed by the same push.
  EXPECT_EQ(hud->status_screen()->content_label("GoldLabel")->text(), "Gold: 450");
}

// The filter on the session id holds only while the window is visible. With 7 showing, a state of
// 8 changes nothing; after close() the same push is accepted, although closing does not end trade
// 7.
TEST_F(TradePanelTest, AStateOfAnotherTradeIsIgnoredWhileTheWindowShows) {
  client->trade_state_received.emit(state(7));
  Dictionary other = state(8);
  other.set("other_name", "Cato");
  client->trade_state_received.emit(other);
  EXPECT_EQ(panel->session_id(), 7);
  EXPECT_EQ(panel->title_label().text(), "Trading with Bren");
  // Hidden, the next state is taken whatever its number.
  panel->close();
  client->trade_state_received.emit(other);
  EXPECT_EQ(panel->title_label().text(), "Trading with Cato");
}

TEST_F(TradePanelTest, OfferSlotsRemoveTheirEntryAndTheOtherSideIsDisabled) {
  client->trade_state_received.emit(state());
  press(slot(panel->own_offer_grid(), 0));
  auto removed = sent_of("trade_remove_item_request");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].get("trade_uid").as_int(), 41);
  // The other side's entries are drawn as buttons too, but disabled, so the press below adds no
  // second remove request and the count stays at 1.
  Button& theirs = slot(panel->their_offer_grid(), 0);
  EXPECT_TRUE(theirs.disabled());
  press(theirs);
  EXPECT_EQ(sent_of("trade_remove_item_request").size(), 1u);
}

// Without "_trade_uid" the slot still works and sends -1, so it is left to the server to answer
// for an entry it can't match.
TEST_F(TradePanelTest, AnOfferedEntryWithoutUidRemovesMinusOne) {
  Dictionary s = state();
  s.set("items_mine", Array{item("Slime Jelly", 2)});
  client->trade_state_received.emit(s);
  press(slot(panel->own_offer_grid(), 0));
  auto removed = sent_of("trade_remove_item_request");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].get("trade_uid").as_int(), -1);
}

// One typed text and the number the request must carry for it; the name only labels a failed row.
// Both number fields use this table form.
struct TypedRow {
  const char* name;
  const char* text;
  std::int64_t sent;
};

// The whole text must read as a signed 64-bit integer, else 0 is sent, which asks for the whole
// stack. "2 " fails on its trailing blank and the twenty nines exceed the largest value,
// 9223372036854775807. "-4" is a valid number, so the client passes it on unchanged.
TEST_F(TradePanelTest, TheQuantityFieldSendsAWholeNumberElseTheWholeStack) {
  const TypedRow rows[] = {
      {"a count", "2", 2},
      {"a signed count", "+2", 2},
      {"letters", "abc", 0},
      {"nothing", "", 0},
      {"a negative number goes as typed (the server offers the stack)", "-4", -4},
      {"a blank after the digits", "2 ", 0},
      {"beyond 64 bits", "99999999999999999999", 0},
  };
  // One state serves all rows: it opens the window and puts the jelly at index 1, and sending an
  // offer changes neither on the client.
  client->trade_state_received.emit(state());
  for (const TypedRow& r : rows) {
    // Each row must see exactly one request, so those of the row before are dropped first.
    wire().sent.clear();
    panel->quantity_field().set_text(r.text);
    press(slot(panel->backpack_grid(), 1));
    auto added = sent_of("trade_add_item_request");
    ASSERT_EQ(added.size(), 1u) << r.name;
    EXPECT_EQ(added[0].get("item_index").as_int(), 1) << r.name;
    EXPECT_EQ(added[0].get("quantity").as_int(), r.sent) << r.name;
  }
}

// The parsing rule is the same as for quantities, but here 0 means that no gold is offered. The
// client does not check the sign: -5 is sent as it is, and the refusal comes back as an error push
// with a reason code.
TEST_F(TradePanelTest, TheGoldFieldSendsAWholeNumberElseZero) {
  const TypedRow rows[] = {
      {"an amount", "250", 250},
      {"letters withdraw the offer", "abc", 0},
      {"nothing withdraws the offer", "", 0},
      {"a negative amount goes to the server, which refuses it", "-5", -5},
      {"beyond 64 bits", "-99999999999999999999", 0},
  };
  client->trade_state_received.emit(state());
  for (const TypedRow& r : rows) {
    wire().sent.clear();
    panel->gold_field().set_text(r.text);
    press(panel->gold_ok_button());
    auto gold = sent_of("trade_offer_gold_request");
    ASSERT_EQ(gold.size(), 1u) << r.name;
    EXPECT_EQ(gold[0].get("amount").as_int(), r.sent) << r.name;
  }
  client->trade_error_received.emit(Dictionary{{"ok", false}, {"reason", "invalid_quantity"}});
  EXPECT_EQ(panel->message_line().text(), "Invalid quantity.");
}

// Only a push with "ok" present and false writes to the message line. One with "ok" true or
// without the key counts as a success and leaves the earlier sentence standing, so "too_far" is
// not shown here.
TEST_F(TradePanelTest, RefusalsReachTheMessageLineAlsoWhileHidden) {
  client->trade_error_received.emit(Dictionary{{"ok", false}, {"reason", "already_trading"}});
  EXPECT_FALSE(panel->window().visible());
  EXPECT_EQ(panel->message_line().text(), "You are already trading.");
  client->trade_error_received.emit(Dictionary{{"ok", true}});
  client->trade_error_received.emit(Dictionary{{"reason", "too_far"}}); // no ok: a success
  EXPECT_EQ(panel->message_line().text(), "You are already trading.");
  // The next state clears it.
  client->trade_state_received.emit(state());
  EXPECT_EQ(panel->message_line().text(), "");
}

// Cancelling hides the window and resets the session id as soon as it is pressed, ahead of the
// server's answer. Only the trade is reset, not what was typed into the fields.
TEST_F(TradePanelTest, ConfirmAlwaysSendsAndCancelResetsWithoutWaiting) {
  client->trade_state_received.emit(state());
  press(panel->confirm_button());
  EXPECT_EQ(sent_of("trade_confirm_request").size(), 1u);
  panel->gold_field().set_text("30");
  press(panel->cancel_button());
  EXPECT_EQ(sent_of("trade_cancel_request").size(), 1u);
  EXPECT_FALSE(panel->window().visible());
  EXPECT_EQ(panel->session_id(), -1);
  EXPECT_EQ(panel->gold_field().text(), "30") << "the fields keep their text";

  // This push arrives when the session id is already -1 and must still be applied, because it
  // brings the notice and the backpack and gold to return to.
  client->trade_cancelled_received.emit(Dictionary{
      {"reason", "cancelled_by_player"}, {"items", Array{item("Spike Sword")}}, {"gold", 500}});
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Trade cancelled: Cancelled.");
  EXPECT_EQ(scene->inventory_manager->items().size(), 1u);
  EXPECT_EQ(scene->own_character().bank_gold(), 500);
}

// The backpack and gold are taken as the server sends them; the client does not work out the swap
// from the offers it was showing.
TEST_F(TradePanelTest, CompletionResetsAndTakesTheSwappedBackpack) {
  client->trade_state_received.emit(state());
  client->trade_completed_received.emit(
      Dictionary{{"items", Array{item("Spike Sword"), item("Slime Jelly", 3)}}, {"gold", 400}});
  EXPECT_FALSE(panel->window().visible());
  EXPECT_EQ(panel->session_id(), -1);
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Trade completed!");
  EXPECT_EQ(scene->inventory_manager->items().size(), 2u);
  EXPECT_EQ(scene->own_character().bank_gold(), 400);
}

// The cancel push also ends an invitation that was never answered. This one carries only a reason,
// with neither items nor gold.
TEST_F(TradePanelTest, ATimedOutInvitationClosesThePopup) {
  client->trade_request_received.emit(Dictionary{{"session_id", 9}, {"from_name", "Bren"}});
  client->trade_cancelled_received.emit(Dictionary{{"reason", "timeout"}});
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_EQ(panel->session_id(), -1);
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Trade cancelled: Timed out.");
}

// Closing is a matter of display: no cancel is sent to the panel's own state, and the session id
// stays at 7. That is why the next state of trade 7 can bring the window back.
TEST_F(TradePanelTest, CloseHidesOnlyTheWindowAndTheNextStateShowsItAgain) {
  client->trade_state_received.emit(state());
  scene->close_all_ui_panels();
  EXPECT_FALSE(panel->window().visible());
  EXPECT_EQ(panel->session_id(), 7) << "the trade goes on";
  client->trade_state_received.emit(state());
  EXPECT_TRUE(panel->window().visible());

  // The opacity must reach the popup as well, although it has another parent than the window and
  // would not inherit it from there.
  scene->apply_ui_panels_opacity(0.4f);
  EXPECT_FLOAT_EQ(panel->window().modulate().a, 0.4f);
  EXPECT_FLOAT_EQ(panel->popup().modulate().a, 0.4f);
}

// Slots send their position as the item index, so a grid that lags behind the backpack would offer
// the wrong item. The ring put first moves the jelly from index 1 to index 2, and the press must
// send 2.
TEST_F(TradePanelTest, TheBackpackGridFollowsEveryReplacementOfTheBackpack) {
  client->trade_state_received.emit(state());
  ASSERT_EQ(panel->backpack_grid().child_count(), 2u);
  // A pickup with the window open puts a new entry first.
  scene->inventory_manager->set_items(
      Array{item("Gold Ring"), item("Small Health Potion", 2), item("Slime Jelly", 3)});
  // Announces the replaced list; the grid is checked straight after, with no frame in between.
  scene->inventory_manager->update_ui();
  ASSERT_EQ(panel->backpack_grid().child_count(), 3u);
  press(slot(panel->backpack_grid(), 2));
  auto added = sent_of("trade_add_item_request");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].get("item_index").as_int(), 2) << "the index of the jelly it shows";
}

// A backpack that comes with a trade push reaches every listener of the backpack (the fixed
// hotkeys' potion counter among them) at once, not a frame later, and only once.
TEST_F(TradePanelTest, ABackpackInATradePushIsAnnouncedAtOnceAndOnlyOnce) {
  // The push is a pointer to a signal member of NetworkClient, which lets one loop emit three
  // different signals.
  struct Row {
    const char* shows;
    Signal<const Dictionary&> NetworkClient::*push;
    Dictionary payload;
  };
  const Array after{item("Spike Sword"), item("Slime Jelly", 3)};
  // The rows run in order on one panel. The cancel ends the trade that the first row opened, so
  // the completion arrives with no trade known and must still announce its backpack.
  const Row rows[] = {
      {"a trade state", &NetworkClient::trade_state_received, state()},
      {"a cancelled trade",
       &NetworkClient::trade_cancelled_received,
       {{"reason", "cancelled_by_player"}, {"items", after}, {"gold", 500}}},
      {"a completed trade",
       &NetworkClient::trade_completed_received,
       {{"items", after}, {"gold", 400}}},
  };
  for (const Row& row : rows) {
    screen->step(); // what was announced before stays out of the count
    int announced = 0;
    const std::uint64_t id =
        scene->inventory_manager->inventory_changed.connect([&] { ++announced; });
    ((*client).*row.push).emit(row.payload);
    // Checked before any frame runs, so the announcement has to happen inside the emit itself.
    EXPECT_EQ(announced, 1) << row.shows;
    // Gives an announcement put off to the next frame its chance to show up as a second count.
    screen->step();
    EXPECT_EQ(announced, 1) << row.shows << ": announced again the next frame";
    // The listener holds a reference to this pass's counter, so it must be gone before the counter
    // goes out of scope.
    scene->inventory_manager->inventory_changed.disconnect(id);
  }
}

// The player information popup's "Trade" goes through the trade panel, whichever of the two
// components the scene lists first.
class TradeFromPlayerInfoTest : public PlayerHudTest, public ::testing::WithParamInterface<bool> {
protected:
  // The parameter picks the order in which the two components are listed. The frame at the end
  // lets both build their panels before the test looks for the link between them.
  void SetUp() override {
    PlayerHudTest::SetUp();
    dir = std::filesystem::path(::testing::TempDir()) / "trade_from_player_info";
    std::filesystem::create_directories(dir);
    HudControlsComponent::Options o;
    o.data_dir = dir;
    o.mobile = false;
    o.session = session.get();
    controls = std::make_shared<HudControlsComponent>(o);
    trade = std::make_shared<TradePanelComponent>();
    if (GetParam())
      start({trade, controls});
    else
      start({controls, trade});
    screen->step();
  }
  // Both parameter runs use the same directory name, so it is removed after each one, and only
  // once the base fixture has been torn down.
  void TearDown() override {
    PlayerHudTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::shared_ptr<HudControlsComponent> controls;
  std::shared_ptr<TradePanelComponent> trade;
};

TEST_P(TradeFromPlayerInfoTest, TradeSendsTheRequestOrSaysWhyNot) {
  PlayerInfoPanel& info = *controls->player_info_panel();
  // The link must exist in both orders, also when the player information panel is built before the
  // trade panel.
  ASSERT_EQ(info.trade_panel, trade->panel());
  auto& other = puppet<RemotePlayer>(77, AT + Vector2{32, 0});
  other.character_name = "Borin";
  info.open(other);
  info._on_trade_pressed();
  auto sent = sent_of("trade_request_send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("target_id").as_int(), 77);
  EXPECT_EQ(info.message_label()->text(), "Trade request sent.");

  // The invitation reaches only the trade panel, yet it changes what the popup's button does: the
  // second press sends nothing, the count stays at 1, and the popup shows the sentence that
  // request_trade gave back.
  client->trade_request_received.emit(Dictionary{{"session_id", 5}, {"from_name", "Cato"}});
  info.open(other);
  info._on_trade_pressed();
  EXPECT_EQ(sent_of("trade_request_send").size(), 1u);
  EXPECT_EQ(info.message_label()->text(), "You are already trading.");
}

// Bool() runs the test with false and true; true lists the trade component first. The names
// replace the bare index in the test output.
INSTANTIATE_TEST_SUITE_P(EitherOrder, TradeFromPlayerInfoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "TradeFirst" : "PlayerInfoFirst";
                         });

struct SentenceRow {
  const char* code;
  const char* sentence;
};

// Several codes may share a sentence, as "requester_offline" and "disconnect" do. A code without a
// sentence of its own is shown raw after "Error: ", so an unknown reason from the server is still
// visible to the player.
TEST(TradeTexts, EachCodeHasItsSentence) {
  const SentenceRow rows[] = {
      {"too_far", "Players are too far from each other."},
      {"requester_offline", "The other player disconnected."},
      {"no_pending_request", "No active trade."},
      {"no_space_b", "Not enough space in backpack."},
      {"declined", "Invite declined."},
      {"disconnect", "The other player disconnected."},
      {"storage_error", "Error: storage_error"},
      {"", "Error: "},
  };
  for (const SentenceRow& r : rows)
    EXPECT_EQ(TradeTexts::reason_sentence(r.code), r.sentence) << r.code;
  // The notice puts a fixed prefix before the same sentence, so a changed sentence changes both
  // texts.
  EXPECT_EQ(TradeTexts::cancelled_notice("declined"), "Trade cancelled: Invite declined.");
}

} // namespace
} // namespace kasdor
