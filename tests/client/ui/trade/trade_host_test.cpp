// The trade panel on the game screen against a real all-in-one host on 127.0.0.1, clicked by
// position frame by frame; the other player is a test client. A whole trade (3 of a stack and
// gold against a sword), then a decline, a refused accept after the other walked away, the
// fields that offer a whole stack, a refused negative gold offer and a cancel.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/managers/inventory_manager.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/trade/trade_panel.hpp"
#include "client/ui/trade/trade_panel_component.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/weapon_data.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

constexpr Vector2 ARIA_AT{16, 16}; // tile (0, 0)
constexpr Vector2 BREN_AT{48, 16}; // tile (1, 0), side by side

Dictionary entry(const std::string& name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

// A character stored at a place with what `prepare` gives it; its hand-off token.
std::string character(const std::string& name, Vector2 at,
                      const std::function<void(PlayerEntity&)>& prepare) {
  const std::string token = testing::store_character_and_issue_token("acc_" + name, name, at);
  Loaded<std::shared_ptr<PlayerEntity>> stored = PersistenceService::load_player(name);
  if (!stored.found())
    return {};
  PlayerEntity p = *stored.value;
  prepare(p);
  PersistenceService::save_player(p, name);
  return token;
}

class TradeHostTest : public testing::CharacterInWorld {
protected:
  // Aria on the game screen, Bren on the test client beside her.
  void enter_both() {
    const std::string aria = character("Aria", ARIA_AT, [](PlayerEntity& p) {
      p.gold = 300;
      p.items = Array{entry("Small Health Potion", 5)};
    });
    const std::string bren = character("Bren", BREN_AT, [](PlayerEntity& p) {
      p.gold = 0;
      p.items = Array{WeaponData::get_equipment_template("Spike Sword")};
    });
    ASSERT_FALSE(aria.empty());
    ASSERT_FALSE(bren.empty());
    auto entered = f.enter("Bren", bren);
    ASSERT_TRUE(entered.has_value() && *entered);
    // The scene the game builds.
    ASSERT_TRUE(world.enter_with_token(f, "Aria", aria));
    auto* trade = player()->find_component<TradePanelComponent>();
    ASSERT_NE(trade, nullptr);
    panel = trade->panel();
    ASSERT_NE(panel, nullptr);
    f.frames(3);
    NetworkClient& b = bren_link();
    b.trade_state_received.connect([this](const Dictionary& d) { bren_states.push_back(d); });
    b.trade_cancelled_received.connect([this](const Dictionary& d) { bren_cancels.push_back(d); });
    b.trade_completed_received.connect([this](const Dictionary& d) { bren_done.push_back(d); });
    b.trade_error_received.connect([this](const Dictionary& d) { bren_errors.push_back(d); });
  }

  NetworkClient& bren_link() { return *f.client.session->client; }
  std::int64_t aria_id() const { return world.session->player_entity_id; }
  std::string notice() { return player()->level_up_notification_label()->text(); }

  void click(const Control& c) {
    Rect2 r = c.global_rect();
    world.screen->click({r.x + r.w / 2, r.y + r.h / 2});
    f.frames(1);
  }
  Button& slot(GridBox& grid, std::size_t i) { return *dynamic_cast<Button*>(grid.child(i)); }
  // Bren asks; Aria's popup shows it and she accepts: both windows open.
  void invite_and_accept() {
    bren_link().send_trade_request_send(aria_id());
    ASSERT_TRUE(f.until([&] { return panel->popup().visible(); }));
    EXPECT_EQ(panel->popup_line().text(), "Bren wants to trade with you.");
    const std::size_t before = bren_states.size();
    click(panel->accept_button());
    ASSERT_TRUE(f.until([&] { return panel->window().visible(); }));
    ASSERT_TRUE(f.until([&] { return bren_states.size() > before; }));
    EXPECT_FALSE(panel->popup().visible());
    EXPECT_EQ(panel->title_label().text(), "Trading with Bren");
  }
  std::int64_t offered_quantity() {
    if (bren_states.empty())
      return -1;
    const Array& theirs = bren_states.back().get("items_theirs").as_array();
    return theirs.empty() ? 0 : theirs[0].as_dictionary().get("quantity").as_int();
  }

  TradePanel* panel = nullptr;
  std::vector<Dictionary> bren_states, bren_cancels, bren_done, bren_errors;
};

TEST_F(TradeHostTest, AWholeTradeThreePotionsAndGoldForASword) {
  enter_both();
  invite_and_accept();

  panel->quantity_field().set_text("3");
  click(slot(panel->backpack_grid(), 0));
  ASSERT_TRUE(f.until([&] { return panel->own_offer_grid().child_count() == 1; }));
  ASSERT_TRUE(f.until([&] { return offered_quantity() == 3; }));
  panel->gold_field().set_text("50");
  click(panel->gold_ok_button());
  ASSERT_TRUE(
      f.until([&] { return panel->gold_line().text() == "Gold offered -- you: 50 | Bren: 0"; }));

  bren_link().send_trade_add_item_request(0, 0);
  ASSERT_TRUE(f.until([&] { return panel->their_offer_grid().child_count() == 1; }));
  click(panel->confirm_button());
  ASSERT_TRUE(f.until([&] { return panel->confirmation_line().text() == "You: OK | Bren: ..."; }));
  bren_link().send_trade_confirm_request();
  ASSERT_TRUE(f.until([&] { return notice() == "Trade completed!"; }));
  EXPECT_FALSE(panel->window().visible());

  // The backpack and the gold as the server sent them.
  InventoryManager& bag = *player()->inventory_manager;
  EXPECT_EQ(bag.get_item_count("Small Health Potion"), 2);
  EXPECT_EQ(bag.get_item_count("Spike Sword"), 1);
  EXPECT_EQ(player()->own_character().bank_gold(), 250);
  ASSERT_TRUE(f.until([&] { return !bren_done.empty(); }));
  EXPECT_EQ(bren_done[0].get("gold").as_int(), 50);
  const Array& bren_items = bren_done[0].get("items").as_array();
  ASSERT_EQ(bren_items.size(), 1u);
  EXPECT_EQ(bren_items[0].as_dictionary().get("name").to_string(), "Small Health Potion");
  EXPECT_EQ(bren_items[0].as_dictionary().get("quantity").as_int(), 3);
}

TEST_F(TradeHostTest, DeclineCancelAndDistanceEachEndTheTradeWithTheirSentence) {
  enter_both();

  bren_link().send_trade_request_send(aria_id());
  ASSERT_TRUE(f.until([&] { return panel->popup().visible(); }));
  click(panel->decline_button());
  EXPECT_FALSE(panel->popup().visible());
  ASSERT_TRUE(f.until([&] { return notice() == "Trade cancelled: Invite declined."; }));

  // Typed quantities that are no count, or a negative one, offer the whole stack.
  invite_and_accept();
  for (const char* typed : {"abc", "", "-4"}) {
    panel->quantity_field().set_text(typed);
    click(slot(panel->backpack_grid(), 0));
    ASSERT_TRUE(f.until([&] { return offered_quantity() == 5; })) << typed;
    ASSERT_TRUE(f.until([&] { return panel->own_offer_grid().child_count() == 1; }));
    click(slot(panel->own_offer_grid(), 0));
    ASSERT_TRUE(f.until([&] { return offered_quantity() == 0; })) << typed;
  }
  panel->gold_field().set_text("-5");
  click(panel->gold_ok_button());
  ASSERT_TRUE(f.until([&] { return panel->message_line().text() == "Invalid quantity."; }));
  click(panel->cancel_button());
  EXPECT_FALSE(panel->window().visible());
  ASSERT_TRUE(f.until([&] { return notice() == "Trade cancelled: Cancelled."; }));
  EXPECT_EQ(player()->inventory_manager->get_item_count("Small Health Potion"), 5);

  // Asked side by side, accepted after Bren walked off: refused, then cancelled.
  bren_link().send_trade_request_send(aria_id());
  ASSERT_TRUE(f.until([&] { return panel->popup().visible(); }));
  bren_link().send_move_request(BREN_AT + Vector2{96, 0});
  f.frames(120);
  click(panel->accept_button());
  ASSERT_TRUE(
      f.until([&] { return notice() == "Trade cancelled: Players are too far from each other."; }));
  EXPECT_EQ(panel->message_line().text(), "Players are too far from each other.");
  EXPECT_FALSE(panel->popup().visible());
  EXPECT_EQ(panel->session_id(), -1);
}

} // namespace
} // namespace kasdor
