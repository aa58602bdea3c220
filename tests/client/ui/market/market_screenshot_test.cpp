// The market window's three lists as a player sees them: screenshots/market_sell_offers.png,
// market_my_offers.png and market_history.png in the build folder; the create row's item lists
// open, with their icons: market_sell_items.png and market_buy_items.png; the create row with the
// catalogue's widest name chosen, and held under the pointer: market_create_long_name.png and
// market_create_long_name_tooltip.png.

#include <iostream>

#include "client/ui/market/market_window.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/scroll_area.hpp"
#include "engine/text_field.hpp"
#include "shared/systems/market_system.hpp"
#include "tests/client/ui/trade/panel_screenshot_fixture.hpp"

namespace kasdor {
namespace {

// Renders the market window from hand-made data: the tests emit the client's signals themselves,
// so the window reacts as it would to server messages but the content is fixed. offer and sale
// build the dictionaries for such a message, and each test opens the window, emits data, steps the
// screen and then saves a picture. Beside the pictures, geometry and text checks catch a layout
// that spills out or overlaps.
Dictionary offer(std::int64_t id, const char* type, const char* item, std::int64_t remaining,
                 std::int64_t price, const char* owner) {
  return Dictionary{{"offer_id", id},        {"offer_type", type},     {"item_name", item},
                    {"quantity", remaining}, {"remaining", remaining}, {"unit_price", price},
                    {"owner_name", owner}};
}

// total and fee are derived from quantity and price. The fee is a fiftieth in whole numbers,
// rounded down: 10 at 11 gives a total of 110 and a fee of 2, and 2 at 300 gives 600 and 12.
Dictionary sale(std::int64_t q, const char* item, std::int64_t price, const char* seller,
                const char* buyer) {
  return Dictionary{{"quantity", q},      {"item_name", item},     {"unit_price", price},
                    {"total", q * price}, {"fee", q * price / 50}, {"seller_name", seller},
                    {"buyer_name", buyer}};
}

TEST_F(PanelScreenshot, MarketTabs) {
  MarketWindow& w = *market->window();
  // Aria's two offers are kept in variables because they go into both "offers" and "my_offers";
  // sharing them keeps the two lists in agreement.
  Dictionary mine = offer(7, "sell", "Slime Jelly", 4, 12, "Aria");
  Dictionary mine_buy = offer(9, "buy", "Bronze Helmet", 1, 140, "Aria");
  Array offers{offer(1, "sell", "Spike Sword", 1, 300, "Bren"),
               mine,
               offer(2, "sell", "Slime Jelly", 2, 10, "Cato"),
               offer(3, "sell", "Small Health Potion", 25, 18, "Dara"),
               offer(4, "sell", "Bronze Armor", 1, 420, "Bren"),
               offer(5, "sell", "Arrow", 200, 2, "Cato"),
               mine_buy,
               offer(6, "buy", "Leather Boots", 10, 3, "Dara")};
  Dictionary data{{"offers", offers},
                  {"my_offers", Array{mine, mine_buy}},
                  {"history", Array{sale(2, "Spike Sword", 300, "Aria", "Bren"),
                                    sale(10, "Slime Jelly", 11, "Cato", "Aria"),
                                    sale(1, "Bronze Helmet", 150, "Aria", "Dara")}},
                  {"gold", 1250},
                  {"depot_counts", Dictionary{{"Slime Jelly", 6}, {"Dagger", 2}}}};
  w.open(20);
  client->market_data_received.emit(data);
  screen->step_frames(2);
  ASSERT_TRUE(screen->save_screenshot(shot("market_sell_offers.png")));
  expect_texts_inside(w, w.global_rect());

  w.select_tab(MarketWindow::TAB_MINE);
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("market_my_offers.png")));
  expect_texts_inside(w, w.global_rect());

  w.select_tab(MarketWindow::TAB_HISTORY);
  // Sent after the history tab is chosen and before the step, so the picture and the checks below
  // are taken with an error reported to the window.
  client->market_error_received.emit(Dictionary{{"reason", "offer_not_found"}});
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("market_history.png")));
  expect_texts_inside(w, w.global_rect());
  // The message line lies below the create row, and the rows above it.
  Rect2 create = w.create_button().global_rect();
  // y grows downwards, so the message line has to start at or below the bottom edge of the create
  // button. With a button at y 300 and 24 high, that means 324 or more.
  EXPECT_GE(w.message_line().global_rect().y, create.y + create.h);
  Rect2 list = w.rows_scroll().global_rect();
  EXPECT_LE(list.y + list.h, create.y);
}

TEST_F(PanelScreenshot, MarketItemListsWithIcons) {
  MarketWindow& w = *market->window();
  w.open(20);
  client->market_data_received.emit(Dictionary{
      {"gold", 300}, {"depot_counts", Dictionary{{"Slime Jelly", 6}, {"Dagger", 2}, {"Bone", 3}}}});
  screen->step_frames(2);
  OptionList& items = w.item_list();
  // An ASSERT inside a lambda leaves only the lambda: if the popup fails to open, the failure is
  // recorded but the test goes on to the screenshot.
  auto open_list = [&] {
    Rect2 r = items.global_rect();
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
    screen->step();
    ASSERT_TRUE(items.popup_open());
  };
  open_list();
  ASSERT_TRUE(screen->save_screenshot(shot("market_sell_items.png")));
  // A click in the screen's corner, away from the list, to dismiss the popup before the offer type
  // changes and the list is opened again.
  screen->click({1, 1});
  // The selection is set and its signal emitted by hand, so that listeners to item_selected run as
  // they would after a player's choice.
  w.offer_type_list().select(1);
  w.offer_type_list().item_selected.emit(1);
  screen->step();
  open_list();
  ASSERT_TRUE(screen->save_screenshot(shot("market_buy_items.png")));
  // The list stays on the screen, however many entries the catalogue has.
  Rect2 popup = items.popup()->global_rect();
  EXPECT_GE(popup.y, 0);
  EXPECT_LE(popup.y + popup.h, screen->canvas_size().y);
}

TEST_F(PanelScreenshot, MarketCreateRowWithTheWidestName) {
  MarketWindow& w = *market->window();
  OptionList& items = w.item_list();
  // Starts empty, so the first name with any width replaces it. Width is measured in the list's
  // own font and style, since the name with the most letters need not be the widest; on a tie the
  // earlier name stays.
  std::string widest;
  for (const std::string& n : MarketSystem::marketable_catalog())
    if (items.fonts().measure(items.text_style(), n).x >
        items.fonts().measure(items.text_style(), widest).x)
      widest = n;
  std::cout << "[market] the widest name: " << widest << "\n";
  w.open(20);
  client->market_data_received.emit(
      Dictionary{{"gold", 300}, {"depot_counts", Dictionary{{"Slime Jelly", 6}, {widest, 9999}}}});
  // Long numbers in both fields, together with the widest name, put the create row under the
  // greatest strain for the check that its button stays inside the window.
  w.quantity_field().set_text("9999");
  w.price_field().set_text("100000000");
  const auto& names = w.item_list_names();
  // The position in item_list_names is used as the index in the option list, so the two must keep
  // the same order. A name that is not found would give names.size(), one past the last entry.
  items.select(static_cast<int>(std::find(names.begin(), names.end(), widest) - names.begin()));
  screen->step_frames(2);
  ASSERT_TRUE(screen->save_screenshot(shot("market_create_long_name.png")));
  const Rect2 frame = w.global_rect();
  const Rect2 create = w.create_button().global_rect();
  EXPECT_LE(create.x + create.w, frame.x + frame.w) << "Create left the window";
  // The ellipsis shows that the name really was cut, without which the tooltip check would prove
  // little; the tooltip must still carry the uncut entry.
  EXPECT_TRUE(items.shown_text().ends_with(Fonts::ELLIPSIS)) << items.shown_text();
  EXPECT_EQ(items.tooltip_text(), items.item_text(items.selected()));

  // Held over it, the field tells the whole name.
  const Rect2 at = items.global_rect();
  screen->mouse_move({at.x + at.w / 2, at.y + at.h / 2});
  // The tooltip need not appear at once, so up to 120 steps are allowed and the loop ends as soon
  // as it has text. If it never appears, the comparison below fails against an empty string.
  for (int i = 0; i < 120 && screen->shown_tooltip().empty(); ++i)
    screen->step();
  EXPECT_EQ(screen->shown_tooltip(), widest + " (x9999)");
  ASSERT_TRUE(screen->save_screenshot(shot("market_create_long_name_tooltip.png")));
}

} // namespace
} // namespace kasdor
