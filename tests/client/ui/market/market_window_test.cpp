// The market window inside the player scene: what each tab lists, what a press or a typed field
// sends, and the sentences it shows; plus its pure rules and its small icons.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "client/ui/market/market_icon_cache.hpp"
#include "client/ui/market/market_listing.hpp"
#include "client/ui/market/market_window.hpp"
#include "client/ui/market/market_window_component.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/scroll_area.hpp"
#include "engine/text_field.hpp"
#include "shared/systems/market_system.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"

namespace kasdor {
namespace {

// Feeds hand-built server payloads to the market window and compares the row texts, labels and
// recorded requests that follow. offer and market_data build the payloads. open_with opens the
// window, emits one of them, steps the screen and empties the wire, so a test starts with a filled
// window and no earlier request on record. row_texts reads the built rows back from their widgets,
// and press clicks a button at its place on screen. The listing and icon cache tests near the end
// need no scene and call those parts directly.
Dictionary offer(std::int64_t id, const char* type, const char* item, std::int64_t remaining,
                 std::int64_t price, const char* owner = "Bren") {
  return Dictionary{{"offer_id", id},        {"offer_type", type},     {"item_name", item},
                    {"quantity", remaining}, {"remaining", remaining}, {"unit_price", price},
                    {"owner_name", owner}};
}

// The sell offers are given dearest first (300, 12, 10), so a listing in the order 10, 12, 300
// proves that the window sorts them. The second history entry has nothing but an item name, which
// makes the window fill in each other field itself.
Dictionary market_data() {
  // The same offer goes into both "offers" and "my_offers": the sell tab lists it marked as the
  // player's own, and the tab of own offers lists it with a cancel button.
  Dictionary own = offer(3, "sell", "Slime Jelly", 4, 12, "Aria");
  return Dictionary{
      {"offers",
       Array{offer(1, "sell", "Spike Sword", 1, 300), own, offer(2, "sell", "Slime Jelly", 2, 10),
             offer(4, "buy", "Slime Jelly", 5, 8), offer(5, "buy", "Gold Ring", 1, 90)}},
      {"my_offers", Array{own}},
      {"history", Array{Dictionary{{"quantity", 2},
                                   {"item_name", "Spike Sword"},
                                   {"unit_price", 300},
                                   {"total", 600},
                                   {"fee", 12},
                                   {"seller_name", "Aria"},
                                   {"buyer_name", "Bren"}},
                        Dictionary{{"item_name", "Gold Ring"}}}},
      {"gold", 1234},
      {"depot_counts", Dictionary{{"Slime Jelly", 6}, {"Bone", 2}}}};
}

// Starts the player scene with the market component in it and keeps a raw pointer to the window
// that the component hands out.
class MarketWindowTest : public PlayerHudTest {
protected:
  // The base SetUp comes first because start and the scene belong to it. The window is asked for
  // after start, and the fatal assertion ends the setup there if it is null, in which case gtest
  // skips the test body that would use the pointer.
  void SetUp() override {
    PlayerHudTest::SetUp();
    component = std::make_shared<MarketWindowComponent>();
    start({component});
    ASSERT_NE(component->window(), nullptr);
    market = component->window();
  }

  // The window is opened before the data is emitted, since data that arrives while it is hidden is
  // kept but not shown. Clearing the wire last drops the "market_open" request, so later counts
  // hold just what the test itself causes.
  void open_with(const Dictionary& data) {
    market->open(77);
    client->market_data_received.emit(data);
    screen->step();
    wire().sent.clear();
  }
  // Reads the rows in child order. A row is either a bare label, such as "No offers.", or a
  // container with a label named "Text" inside. Children of neither kind are left out, and in a
  // long list the result covers the rows built at the moment, not the whole listing.
  std::vector<std::string> row_texts() {
    std::vector<std::string> out;
    for (const auto& c : market->rows().children()) {
      if (auto* l = dynamic_cast<Label*>(c.get()))
        out.push_back(l->text());
      else if (auto* t = dynamic_cast<Label*>(c->find_child("Text", false)))
        out.push_back(t->text());
    }
    return out;
  }
  // The index counts the row widgets that exist now, not the listed offers. In a scrolled list the
  // last button is therefore at child_count() - 1, whatever the number of offers.
  Button& action(std::size_t row) {
    auto* b = dynamic_cast<Button*>(market->rows().child(row)->find_child("ActionButton", false));
    EXPECT_NE(b, nullptr);
    return *b;
  }
  // Steps first so that the rectangle is read after pending layout has settled, then clicks its
  // centre: x 10 and width 40 give 30. The click goes through the screen rather than the button's
  // signal, so a disabled or covered button does not react as it would to an emitted signal.
  void press(Button& b) {
    screen->step();
    Rect2 r = b.global_rect();
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
  }

  std::shared_ptr<MarketWindowComponent> component;
  MarketWindow* market = nullptr;
};

// Nothing is opened or received here, so these are the values the window is built with.
TEST_F(MarketWindowTest, StartsHiddenOnSellOffersAndReadsGoldZero) {
  EXPECT_FALSE(market->is_open());
  EXPECT_EQ(market->current_tab(), MarketWindow::TAB_SELL);
  EXPECT_EQ(market->gold_label().text(), "Gold: 0");
  EXPECT_EQ(market->search_field().placeholder(), "Search item...");
  EXPECT_EQ(market->amount_field().placeholder(), "all");
  EXPECT_EQ(market->offer_type_list().item_text(market->offer_type_list().selected()), "Sell");
  std::vector<Control*> panels = scene->ui_panels();
  // Counting instead of finding also catches a window that is registered twice.
  EXPECT_EQ(std::count(panels.begin(), panels.end(), market), 1) << "one of the scene's panels";
}

// The two old texts are planted so that the empty fields after open prove it clears them. The
// reply then replaces the zero gold and fills the sell tab, which is the one selected from the
// start.
TEST_F(MarketWindowTest, OpenAsksTheServerAndShowsTheReply) {
  market->message_line().set_text("old");
  market->search_field().set_text("old");
  market->open(77);
  auto sent = sent_of("market_open");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].get("npc_id").as_int(), 77);
  EXPECT_TRUE(market->is_open());
  EXPECT_EQ(market->npc_id(), 77);
  EXPECT_EQ(market->message_line().text(), "");
  EXPECT_EQ(market->search_field().text(), "");

  client->market_data_received.emit(market_data());
  EXPECT_EQ(market->gold_label().text(), "Gold: 1234");
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"2x Slime Jelly @ 10 gold",
                                                   "4x Slime Jelly @ 12 gold (yours)",
                                                   "1x Spike Sword @ 300 gold"}));
}

// The kept data is proved by calling show and not open: no second payload is emitted, so the two
// buy offers listed afterwards can come only from the one received while hidden.
TEST_F(MarketWindowTest, DataWhileHiddenIsKeptButNotShown) {
  client->market_data_received.emit(market_data());
  EXPECT_EQ(market->gold_label().text(), "Gold: 0");
  EXPECT_EQ(market->rows().child_count(), 0u);
  EXPECT_TRUE(market->item_list_names().empty());
  // Shown again, a tab press lists the kept offers.
  market->show();
  market->select_tab(MarketWindow::TAB_BUY);
  EXPECT_EQ(row_texts().size(), 2u);
}

// Goes through the tabs on one payload, without a new request or reply between them.
TEST_F(MarketWindowTest, EachTabListsItsRowsInItsOrder) {
  open_with(market_data());
  market->select_tab(MarketWindow::TAB_BUY);
  EXPECT_EQ(row_texts(),
            (std::vector<std::string>{"1x Gold Ring @ 90 gold", "5x Slime Jelly @ 8 gold"}));
  // The button names what the player does, not the type of the offer: taking somebody's buy offer
  // means selling to them.
  EXPECT_EQ(action(0).text(), "Sell");
  market->select_tab(MarketWindow::TAB_MINE);
  // Sell and buy offers share this tab, so the row starts with the type in brackets. The "(yours)"
  // mark of the sell tab is absent here.
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"[sell] 4x Slime Jelly @ 12 gold"}));
  EXPECT_EQ(action(0).text(), "Cancel");
  EXPECT_FALSE(action(0).disabled());
  market->select_tab(MarketWindow::TAB_HISTORY);
  // The second line comes from the entry that has just an item name: missing numbers read as 0 and
  // missing traders as "?".
  EXPECT_EQ(row_texts(),
            (std::vector<std::string>{"2x Spike Sword @ 300 = 600 gold (fee 12) -- Aria -> Bren",
                                      "0x Gold Ring @ 0 = 0 gold (fee 0) -- ? -> ?"}));
}

// The own offer is row 1 of the sell tab, between the prices 10 and 300. Its button keeps the
// caption "Buy" but is disabled, so a real click on it must send nothing, while the same offer's
// button among the own offers sends a cancel request with id 3.
TEST_F(MarketWindowTest, OwnOffersCannotBeTakenButCanBeCancelled) {
  open_with(market_data());
  ASSERT_EQ(row_texts()[1], "4x Slime Jelly @ 12 gold (yours)");
  EXPECT_TRUE(action(1).disabled());
  EXPECT_EQ(action(1).text(), "Buy");
  press(action(1));
  EXPECT_TRUE(sent_of("market_accept_offer_request").empty());

  market->select_tab(MarketWindow::TAB_MINE);
  press(action(0));
  auto cancelled = sent_of("market_cancel_offer_request");
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0].get("offer_id").as_int(), 3);
}

TEST_F(MarketWindowTest, EmptyListsSayNoOffersAndNoTransactions) {
  // The payload has no "offers" and no "history" key at all, so missing lists must read as empty
  // ones.
  open_with(Dictionary{{"gold", 5}});
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"No offers."}));
  market->select_tab(MarketWindow::TAB_HISTORY);
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"No transactions yet."}));
}

TEST_F(MarketWindowTest, TheSearchFiltersTheOfferTabsButNotTheHistory) {
  open_with(market_data());
  // Typed text goes to the control with the focus, so the field must hold it first. The rows
  // follow the typing with no call to rebuild_rows.
  market->search_field().grab_focus();
  screen->type_text("jel");
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"2x Slime Jelly @ 10 gold",
                                                   "4x Slime Jelly @ 12 gold (yours)"}));
  market->select_tab(MarketWindow::TAB_BUY);
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"5x Slime Jelly @ 8 gold"}));
  market->select_tab(MarketWindow::TAB_HISTORY);
  // Neither history item contains "jel", so two rows here show that the filter was not applied.
  EXPECT_EQ(row_texts().size(), 2u);
  // Trimmed and in any case.
  market->select_tab(MarketWindow::TAB_SELL);
  market->search_field().set_text("  SPIKE ");
  // The text was set by code and not typed, so the test rebuilds the rows itself and does not
  // depend on set_text announcing a change.
  market->rebuild_rows();
  EXPECT_EQ(row_texts(), (std::vector<std::string>{"1x Spike Sword @ 300 gold"}));
}

TEST_F(MarketWindowTest, TheAmountFieldDecidesHowManyUnitsATakeAsksFor) {
  struct Row {
    const char* name;
    const char* typed;
    std::int64_t asked;
  };
  // Row 0 is an offer with 2 units remaining. A number is held between 1 and what remains, so 3
  // becomes 2 and -4 becomes 1, and text that gives no usable number asks for the whole 2.
  const Row rows[] = {
      {"more than remain asks what remains", "3", 2},
      {"zero asks one", "0", 1},
      {"a negative number asks one", "-4", 1},
      {"empty asks all", "", 2},
      {"the word all asks all", "all", 2},
      {"blanks around a number are dropped", " 1 ", 1},
      {"beyond 64 bits asks all", "99999999999999999999", 2},
  };
  open_with(market_data());
  for (const Row& r : rows) {
    // Each press must be counted alone. No reply is delivered between the rows, so the offer still
    // has 2 units remaining each time.
    wire().sent.clear();
    market->amount_field().set_text(r.typed);
    press(action(0)); // 2x Slime Jelly
    auto taken = sent_of("market_accept_offer_request");
    ASSERT_EQ(taken.size(), 1u) << r.name;
    EXPECT_EQ(taken[0].get("offer_id").as_int(), 2) << r.name;
    EXPECT_EQ(taken[0].get("quantity").as_int(), r.asked) << r.name;
  }
}

TEST_F(MarketWindowTest, TheItemListOffersTheDepotToSellAndTheCatalogueToBuy) {
  open_with(market_data());
  OptionList& items = market->item_list();
  ASSERT_EQ(items.item_count(), 2);
  // The depot counts are given as Slime Jelly, then Bone, and come out by name. Each entry carries
  // the stored count, while item_list_names holds the plain name at the same index.
  EXPECT_EQ(items.item_text(0), "Bone (x2)");
  EXPECT_EQ(items.item_text(1), "Slime Jelly (x6)");
  EXPECT_EQ(items.selected(), 0);

  // The selection stays while the item is listed, and falls back to the first once it is gone.
  items.select(1);
  Dictionary fewer = market_data();
  // Apple pushes the entries down, so a selection remembered as index 1 would now point at Bone.
  // The check on the name shows that the selection follows the item.
  fewer.set("depot_counts", Dictionary{{"Slime Jelly", 1}, {"Apple", 3}, {"Bone", 2}});
  client->market_data_received.emit(fewer);
  EXPECT_EQ(market->item_list_names()[static_cast<std::size_t>(items.selected())], "Slime Jelly");
  fewer.set("depot_counts", Dictionary{{"Apple", 3}, {"Bone", 2}});
  client->market_data_received.emit(fewer);
  EXPECT_EQ(items.selected(), 0);
  EXPECT_EQ(items.item_text(0), "Apple (x3)");

  market->offer_type_list().select(1);
  // The signal is emitted by hand so that the window's handler for a changed offer type runs,
  // after which the list holds the catalogue instead of the depot.
  market->offer_type_list().item_selected.emit(1);
  EXPECT_EQ(market->item_list_names(), MarketSystem::marketable_catalog());
}

// Each entry of the create row's item list shows its item's icon, in the list and on the button
// while it is chosen; an item without an image has none.
TEST_F(MarketWindowTest, TheItemListShowsEachEntrysIcon) {
  open_with(market_data());
  OptionList& items = market->item_list();
  ASSERT_EQ(items.item_count(), 2);
  EXPECT_EQ(items.item_icon(0), "") << "Bone has no image";
  EXPECT_NE(items.item_icon(1).find("Slime Jelly"), std::string::npos);
  // Entry 0 is selected at this point, and it is Bone, so the closed button has no icon either.
  EXPECT_EQ(items.icon(), "");
  items.select(1);
  EXPECT_EQ(items.icon(), items.item_icon(1));

  market->offer_type_list().select(1);
  market->offer_type_list().item_selected.emit(1);
  const std::vector<std::string>& names = market->item_list_names();
  auto sword = std::find(names.begin(), names.end(), "Spike Sword");
  ASSERT_NE(sword, names.end());
  // The names and the list's entries run in parallel, so the offset of a name is also the index of
  // its entry.
  EXPECT_NE(items.item_icon(static_cast<int>(sword - names.begin())).find("Spike Sword"),
            std::string::npos);
}

// Whichever catalogue item the create row shows, and however large the numbers around it, every
// control of the window lies inside its frame (a row inside the list it scrolls in) and no
// button's text runs past its edge: a long name is cut with an ellipsis, and shows whole in the
// item list and in the tooltip.
TEST_F(MarketWindowTest, EveryControlLiesInsideTheFrameForEachCatalogueItem) {
  // The upper limits of a single offer give the longest numbers that the create row and the offer
  // rows have to fit.
  constexpr std::int64_t MOST = MarketSystem::MAX_QUANTITY_PER_OFFER;
  constexpr std::int64_t DEAREST = MarketSystem::MAX_UNIT_PRICE;
  OptionList& items = market->item_list();
  // A std::function, because the lambda calls itself for the children and so needs a name it can
  // capture.
  std::function<void(Node&, Rect2)> expect_inside = [&](Node& parent, Rect2 frame) {
    for (const auto& child : parent.children()) {
      auto* c = dynamic_cast<Control*>(child.get());
      // Hidden controls are skipped together with what they contain, since the call for the
      // children comes further down.
      if (!c || !c->visible())
        continue;
      // Half a pixel of slack on each side absorbs fractional layout positions.
      const Rect2 r = c->global_rect();
      EXPECT_TRUE(r.x >= frame.x - 0.5f && r.y >= frame.y - 0.5f &&
                  r.x + r.w <= frame.x + frame.w + 0.5f && r.y + r.h <= frame.y + frame.h + 0.5f)
          << c->path() << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
      if (auto* b = dynamic_cast<Button*>(c)) {
        // The icon takes its own width plus a gap of 2 from the button, so text and icon together
        // must fit.
        const float icon = b->icon().empty() ? 0 : MarketWindow::ICON_SIZE + 2;
        EXPECT_LE(b->fonts().measure(b->text_style(), b->shown_text()).x + icon, r.w)
            << c->path() << " \"" << b->shown_text() << "\"";
      }
      if (auto* l = dynamic_cast<Label*>(c)) {
        // A label's text may be wider than the label itself, so what counts is where the text
        // ends, measured against the frame and not against the label.
        EXPECT_LE(r.x + l->text_size().x, frame.x + frame.w + 0.5f)
            << l->path() << " " << l->text();
      }
      // A control that clips becomes the frame for its children, so a row is held to the list it
      // scrolls in. Below a control that does not clip, the outer frame still applies.
      expect_inside(*c, c->clip_contents() ? r : frame);
    }
  };
  for (const std::string& name : MarketSystem::marketable_catalog()) {
    SCOPED_TRACE(name);
    Dictionary own = offer(1, "sell", name.c_str(), MOST, DEAREST, "Aria");
    open_with(Dictionary{{"offers", Array{own, offer(2, "buy", name.c_str(), MOST, DEAREST)}},
                         {"my_offers", Array{own}},
                         // A sale of everyday size: at the largest numbers a history line runs
                         // under the edge of the list, which clips it.
                         {"history", Array{Dictionary{{"quantity", 20},
                                                      {"item_name", name},
                                                      {"unit_price", 1500},
                                                      {"total", 30000},
                                                      {"fee", 600},
                                                      {"seller_name", "Aria"},
                                                      {"buyer_name", "Bren"}}}},
                         {"gold", std::numeric_limits<std::int64_t>::max()},
                         {"depot_counts", Dictionary{{name, 1'000'000}}}});
    market->quantity_field().set_text(std::to_string(MOST));
    market->price_field().set_text(std::to_string(DEAREST));
    for (int type : {0, 1}) {
      market->offer_type_list().select(type);
      market->offer_type_list().item_selected.emit(type);
      // The depot holds this one item, so it is selected for selling. Switching to buying must
      // find the same name in the full catalogue, otherwise the layout would be checked for a
      // different item.
      ASSERT_EQ(market->item_list_names().at(static_cast<std::size_t>(items.selected())), name);
      const std::string whole = items.item_text(items.selected());
      EXPECT_EQ(items.tooltip_text(), whole);
      for (int tab = MarketWindow::TAB_SELL; tab <= MarketWindow::TAB_HISTORY; ++tab) {
        market->select_tab(tab);
        screen->step();
        SCOPED_TRACE("type " + std::to_string(type) + ", tab " + std::to_string(tab));
        expect_inside(*market, market->global_rect());
      }
      // The shown text is either the whole entry or a beginning of it plus the ellipsis. The mark
      // is cut off by its size in bytes: from "Slime Je" and the mark, "Slime Je" is left and must
      // start the whole text.
      const std::string shown = items.shown_text();
      EXPECT_TRUE(shown == whole ||
                  (shown.ends_with(Fonts::ELLIPSIS) &&
                   whole.starts_with(
                       shown.substr(0, shown.size() - std::string_view(Fonts::ELLIPSIS).size()))))
          << shown;
    }
  }
}

TEST_F(MarketWindowTest, CreateChecksItsOwnFieldsBeforeSending) {
  // Before any data the list is empty: nothing to choose.
  market->open(77);
  market->on_create();
  EXPECT_EQ(market->message_line().text(), "Select an item.");

  // A payload without depot counts gives the list one placeholder entry. It can be selected but
  // not offered, so creating is refused even though quantity and price are valid.
  client->market_data_received.emit(Dictionary{{"gold", 10}});
  EXPECT_EQ(market->item_list().item_text(0), "(depot empty)");
  market->quantity_field().set_text("1");
  market->price_field().set_text("1");
  market->on_create();
  EXPECT_EQ(market->message_line().text(), "Store items in your depot first.");

  client->market_data_received.emit(market_data());
  struct Row {
    const char* name;
    const char* quantity;
    const char* price;
    const char* message;
  };
  // Each row has one bad field, so the message shows which check refused it. These fields are
  // stricter than the amount field, which drops blanks around a number and reads an unusable one
  // as all.
  const Row rows[] = {
      {"a blank after the quantity", "5 ", "10", "Invalid quantity."},
      {"no quantity", "", "10", "Invalid quantity."},
      {"zero quantity", "0", "10", "Invalid quantity."},
      {"a price of zero", "5", "0", "Invalid price."},
      {"a price beyond 64 bits", "5", "99999999999999999999", "Invalid price."},
  };
  for (const Row& r : rows) {
    market->quantity_field().set_text(r.quantity);
    market->price_field().set_text(r.price);
    market->on_create();
    EXPECT_EQ(market->message_line().text(), r.message) << r.name;
  }
  EXPECT_TRUE(sent_of("market_create_offer_request").empty());

  // Index 1 is Slime Jelly. A leading plus is accepted, so "+11" is sent as 11.
  market->item_list().select(1);
  market->quantity_field().set_text("5");
  market->price_field().set_text("+11");
  press(market->create_button());
  auto created = sent_of("market_create_offer_request");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].get("offer_type").to_string(), "sell");
  EXPECT_EQ(created[0].get("item_name").to_string(), "Slime Jelly");
  EXPECT_EQ(created[0].get("quantity").as_int(), 5);
  EXPECT_EQ(created[0].get("unit_price").as_int(), 11);
  EXPECT_EQ(market->message_line().text(), "");
  EXPECT_EQ(market->price_field().text(), "+11") << "the fields keep their text";

  market->offer_type_list().select(1);
  market->offer_type_list().item_selected.emit(1);
  market->on_create();
  // The fields still hold 5 and +11 from the first request, so nothing has to be typed again. The
  // latest request is read because the first one is still on record.
  EXPECT_EQ(sent_of("market_create_offer_request").back().get("offer_type").to_string(), "buy");
}

// The same error is emitted twice: before opening it must leave no text behind, and while open it
// shows its sentence. Fresh data keeps that sentence, and choosing a tab removes it.
TEST_F(MarketWindowTest, RefusalsShowOnlyWhileOpenAndATabChangeClearsThem) {
  client->market_error_received.emit(Dictionary{{"reason", "own_offer"}});
  market->open(77);
  EXPECT_EQ(market->message_line().text(), "");
  client->market_error_received.emit(Dictionary{{"reason", "own_offer"}});
  EXPECT_EQ(market->message_line().text(), "You can't accept your own offer.");
  // A fresh "market_data" after a take leaves the line as it was.
  client->market_data_received.emit(market_data());
  EXPECT_EQ(market->message_line().text(), "You can't accept your own offer.");
  market->select_tab(MarketWindow::TAB_BUY);
  EXPECT_EQ(market->message_line().text(), "");
}

TEST_F(MarketWindowTest, TheScenesOpenMarketClosesTheOtherPanelsAndOpensIt) {
  // Opens another panel first, so that open_market has something to close.
  hud->_toggle_status_panel();
  hud->open_market(31);
  EXPECT_FALSE(hud->status_visible());
  EXPECT_TRUE(market->is_open());
  EXPECT_EQ(market->npc_id(), 31);
  ASSERT_EQ(sent_of("market_open").size(), 1u);
}

TEST_F(MarketWindowTest, CloseHidesItAndTheSceneClosesItWithTheOtherPanels) {
  open_with(market_data());
  press(market->close_button());
  EXPECT_FALSE(market->is_open());
  market->open(77);
  scene->close_all_ui_panels();
  EXPECT_FALSE(market->is_open());
  // The opacity reaches the window while it is hidden, so it already applies when the window is
  // next shown.
  scene->apply_ui_panels_opacity(0.5f);
  EXPECT_FLOAT_EQ(market->modulate().a, 0.5f);
}

TEST_F(MarketWindowTest, ALongListBuildsTheRowsInViewAndTheyTakeTheirOwnOffer) {
  Array many;
  // Offer i has id 100 + i, quantity 1 + i and price 10 + i, so the last one (i = 59) is id 159,
  // 60 units at 69 gold, and a row tied to the wrong offer shows up in each number.
  for (int i = 0; i < 60; ++i)
    many.emplace_back(offer(100 + i, "sell", "Bone", 1 + i, 10 + i));
  open_with(Dictionary{{"offers", many}});
  EXPECT_EQ(market->listed_rows().size(), 60u);
  // All 60 offers are listed, but widgets exist just for the rows around the view.
  EXPECT_LT(market->rows().child_count(), 20u);
  EXPECT_EQ(row_texts().front(), "1x Bone @ 10 gold");

  ScrollArea& scroll = market->rows_scroll();
  scroll.set_scroll({0, scroll.max_scroll().y});
  screen->step();
  EXPECT_EQ(row_texts().back(), "60x Bone @ 69 gold");
  Button& last = action(market->rows().child_count() - 1);
  press(last);
  auto taken = sent_of("market_accept_offer_request");
  ASSERT_EQ(taken.size(), 1u);
  // The amount field was left empty, so the take asks for the whole 60 units of the offer.
  EXPECT_EQ(taken[0].get("offer_id").as_int(), 159);
  EXPECT_EQ(taken[0].get("quantity").as_int(), 60);
  // The last row lies inside the list's window, where the press landed.
  Rect2 view = scroll.global_rect();
  EXPECT_LE(last.global_rect().y + last.global_rect().h, view.y + view.h + 0.5f);

  // The fresh data after the take keeps the place in a list that got shorter.
  many.pop_back();
  // The list loses its last row while scrolled to the end, so the place has to move up to the new
  // end, i = 58: 59 units at 68 gold.
  client->market_data_received.emit(Dictionary{{"offers", many}});
  screen->step();
  EXPECT_EQ(row_texts().back(), "59x Bone @ 68 gold");
  // A tab starts at the top.
  market->select_tab(MarketWindow::TAB_SELL);
  screen->step();
  EXPECT_EQ(row_texts().front(), "1x Bone @ 10 gold");
}

struct SentenceRow {
  const char* code;
  const char* sentence;
};

// The last code has no wording of its own: its sentence is the general one with the code in
// brackets.
TEST(MarketListing, EachRefusalCodeHasItsSentence) {
  const SentenceRow rows[] = {
      {"npc_not_found", "Talk to a merchant to use the Market."},
      {"not_enough_items", "Not enough of that item in your depot."},
      {"invalid_item", "Invalid offer."},
      {"too_many_offers", "You have too many active offers."},
      {"storage_error", "Market request failed (storage_error)."},
  };
  for (const SentenceRow& r : rows)
    EXPECT_EQ(MarketListing::reason_sentence(r.code), r.sentence) << r.code;
}

TEST(MarketIconCache, ShrinksLargeImagesToTwelvePixelsOnTheLongerSide) {
  struct Row {
    const char* name;
    int w, h;
    Vector2 want;
  };
  // The longer side is brought to 12 and the other follows in proportion: 24x12 is halved to 12x6.
  // For 100x3 the short side would be 0.36 and is raised to 1. Images already within 12 are not
  // enlarged.
  const Row rows[] = {
      {"a square icon", 32, 32, {12, 12}}, {"a wide icon", 24, 12, {12, 6}},
      {"a tall icon", 16, 32, {6, 12}},    {"a thin strip keeps one pixel", 100, 3, {12, 1}},
      {"twelve stays", 12, 12, {12, 12}},  {"a smaller icon is unchanged", 10, 8, {10, 8}},
  };
  for (const Row& r : rows) {
    Vector2 got = MarketIconCache::icon_size(r.w, r.h);
    EXPECT_EQ(got.x, r.want.x) << r.name;
    EXPECT_EQ(got.y, r.want.y) << r.name;
  }
}

TEST(MarketIconCache, LooksEachNameUpOnceAndRemembersAMissingImage) {
  int lookups = 0;
  // The return type is spelled out because the two returns, an icon and nullopt, have different
  // types and could not be deduced to one.
  MarketIconCache cache([&](const std::string& name) -> std::optional<MarketIconCache::Icon> {
    ++lookups;
    if (name == "Spike Sword")
      return MarketIconCache::Icon{"Itens/Spike Sword.png", {12, 12}};
    return std::nullopt;
  });
  EXPECT_TRUE(cache.get("Spike Sword"));
  EXPECT_FALSE(cache.get("Bone"));
  EXPECT_TRUE(cache.get("Spike Sword"));
  EXPECT_FALSE(cache.get("Bone"));
  // Four calls for two names make two lookups, so the empty result for Bone is remembered just
  // like the icon found for Spike Sword.
  EXPECT_EQ(lookups, 2);
}

} // namespace
} // namespace kasdor
