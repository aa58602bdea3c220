// The trade invitation and the trade window as a player sees them: screenshots/
// trade_invitation.png and trade_window.png in the build folder.

#include "client/managers/inventory_manager.hpp"
#include "client/ui/trade/trade_panel.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"
#include "tests/client/ui/trade/panel_screenshot_fixture.hpp"

namespace kasdor {
namespace {

// The default uid of -1 leaves _trade_uid out of the row; any value from 0 up is written. In the
// window test the offered items carry uids 1 to 3, while the plain inventory rows carry none.
Dictionary entry(const char* name, std::int64_t quantity, std::int64_t uid = -1) {
  Dictionary d{{"name", name}, {"quantity", quantity}};
  if (uid >= 0)
    d.set("_trade_uid", uid);
  return d;
}

TEST_F(PanelScreenshot, TradeInvitationAndWindow) {
  TradePanel& panel = *trade->panel();
  // The client's signals are emitted by hand, so the panel gets fixed payloads and both pictures
  // show the same content on each run.
  client->trade_request_received.emit(
      Dictionary{{"session_id", 3}, {"from_entity_id", 11}, {"from_name", "Bren"}});
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("trade_invitation.png")));
  expect_texts_inside(panel.popup(), panel.popup().global_rect());

  client->trade_state_received.emit(Dictionary{
      {"session_id", 3},
      {"other_name", "Bren"},
      {"items_mine", Array{entry("Small Health Potion", 3, 1), entry("Slime Jelly", 2, 2)}},
      {"items_theirs", Array{entry("Spike Sword", 1, 3)}},
      {"gold_mine", 250},
      {"gold_theirs", 0},
      {"confirmed_mine", true},
      {"confirmed_theirs", false},
      {"items", Array{entry("Small Health Potion", 2), entry("Small Mana Potion", 4),
                      entry("Bronze Helmet", 1), entry("Slime Jelly", 7), entry("Dagger", 1),
                      entry("Bronze Armor", 1), entry("Arrow", 40), entry("Bow", 1),
                      entry("Bronze Boots", 1)}},
      {"gold", 1250}});
  panel.quantity_field().set_text("3");
  // Comes after the state and the typed quantity, so the refusal reaches a window that is already
  // filled, and the picture and the checks below cover that combination.
  client->trade_error_received.emit(Dictionary{{"ok", false}, {"reason", "no_space_b"}});
  screen->step_frames(2);
  ASSERT_TRUE(screen->save_screenshot(shot("trade_window.png")));
  EXPECT_TRUE(panel.window().visible());
  expect_texts_inside(panel.window(), panel.window().global_rect());
  // Nothing needs scrolling: the buttons show at the bottom of the window.
  Rect2 cancel = panel.cancel_button().global_rect();
  // Compares bottom edges, y plus height, in global coordinates; a button pushed below the window
  // by a long item list fails here.
  EXPECT_LE(cancel.y + cancel.h, panel.window().global_rect().y + panel.window().global_rect().h);
  // The window stays on the canvas.
  Rect2 w = panel.window().global_rect();
  // With the next check this keeps the window between y 0 and y 180: a window 170 high may start
  // at 10 but not at 11.
  EXPECT_GE(w.y, 0);
  EXPECT_LE(w.y + w.h, 180);
}

} // namespace
} // namespace kasdor
