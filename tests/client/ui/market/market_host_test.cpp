// The market window on the game screen against a real all-in-one host on 127.0.0.1, reached
// through the town merchant's "Market" and clicked by position; the buyer is a test client. A
// sell offer made from the depot shows as the seller's own, and after the test client takes 2
// the unasked "market_data" shows what remains.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/entities/remote_npc.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/items/merchant_panel.hpp"
#include "client/ui/market/market_window.hpp"
#include "client/ui/market/market_window_component.hpp"
#include "client/ui/npc/npc_panels.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/text_field.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/npc_data.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

// Plays one sale from both sides in a single process: Selma sits at the real game screen, while
// Bruno is a bare network client sending requests to the same host. Stored characters, a depot and
// gold are prepared first, then both enter, and Selma's window is driven by clicks and read back
// through its row texts. The helpers act on the window as it currently stands, so anything that
// depends on a server answer has to be awaited with f.until before they are used.
class MarketHostTest : public testing::CharacterInWorld {
protected:
  void click(const Control& c) {
    Rect2 r = c.global_rect();
    world.screen->click({r.x + r.w / 2, r.y + r.h / 2});
    f.frames(1);
  }
  std::vector<std::string> row_texts(MarketWindow& w) {
    std::vector<std::string> out;
    for (const MarketListing::Row& r : w.listed_rows())
      out.push_back(r.text);
    return out;
  }
  // Null when there is no such row or when its ActionButton is missing or not a Button, so callers
  // assert on the result before using it.
  Button* row_button(MarketWindow& w, std::size_t i) {
    Node* row = w.rows().child(i);
    return row ? dynamic_cast<Button*>(row->find_child("ActionButton", false)) : nullptr;
  }
};

TEST_F(MarketHostTest, ASellOfferFromTheDepotIsTakenInPartByAnotherPlayer) {
  const std::string seller = testing::store_character_and_issue_token("acc_seller", "Selma");
  Array depot{Dictionary{{"name", "Slime Jelly"}, {"quantity", 5}, {"_depot_uid", 1}}};
  ASSERT_TRUE(PersistenceService::save_player_depot("Selma", depot, 2));
  const std::string buyer = testing::store_character_and_issue_token("acc_buyer", "Bruno");
  {
    // Bruno's gold is raised in the store before he enters. The entity is copied, changed and
    // saved whole; 500 covers the 2 x 10 = 20 he spends later.
    Loaded<std::shared_ptr<PlayerEntity>> b = PersistenceService::load_player("Bruno");
    ASSERT_TRUE(b.found());
    PlayerEntity p = *b.value;
    p.gold = 500;
    ASSERT_TRUE(PersistenceService::save_player(p, "Bruno"));
  }
  auto bruno_in = f.enter("Bruno", buyer);
  ASSERT_TRUE(bruno_in.has_value() && *bruno_in);

  // The scene the game builds.
  ASSERT_TRUE(world.enter_with_token(f, "Selma", seller));
  auto* market = player()->find_component<MarketWindowComponent>();
  ASSERT_NE(market, nullptr);
  MarketWindow& w = *market->window();

  // The merchant's panel, then its "Market".
  ASSERT_TRUE(click_npc(NpcData::NpcType::TRADE));
  // Besides confirming that the merchant exists on Selma's side, this gives the entity id that
  // Bruno's open request needs below.
  RemoteNpc* npc = puppet<RemoteNpc>([](RemoteNpc& n) {
    return n.npc_type == static_cast<std::int64_t>(NpcData::NpcType::TRADE);
  });
  ASSERT_NE(npc, nullptr);
  MerchantPanel& shop = *player()->find_component<ItemPanelsComponent>()->merchant_panel();
  ASSERT_TRUE(shop.visible());
  click(*shop.market_button());
  ASSERT_TRUE(w.is_open());
  EXPECT_FALSE(shop.visible());
  // The window is open at once, but its item list fills only later, so the list is awaited before
  // its texts are read.
  ASSERT_TRUE(f.until([&] { return w.item_list().item_count() > 0; }));
  EXPECT_EQ(w.item_list().item_text(0), "Slime Jelly (x5)");
  EXPECT_EQ(row_texts(w), (std::vector<std::string>{"No offers."}));

  w.quantity_field().set_text("4");
  w.price_field().set_text("10");
  click(w.create_button());
  // The placeholder "No offers." is itself one row, so a count of 1 does not show that the offer
  // arrived; the text must differ too. The size test comes first and keeps index 0 valid.
  ASSERT_TRUE(f.until([&] { return row_texts(w).size() == 1 && row_texts(w)[0] != "No offers."; }));
  EXPECT_EQ(row_texts(w)[0], "4x Slime Jelly @ 10 gold (yours)");
  ASSERT_NE(row_button(w, 0), nullptr);
  // On the sell tab the player's own offer keeps its button, but disabled; cancelling is offered
  // on the tab of own offers instead.
  EXPECT_TRUE(row_button(w, 0)->disabled());
  // Offered goods leave the depot count straight away: 5 held less 4 offered leaves 1.
  EXPECT_EQ(w.item_list().item_text(0), "Slime Jelly (x1)");
  click(w.tab_button(MarketWindow::TAB_MINE));
  EXPECT_EQ(row_texts(w), (std::vector<std::string>{"[sell] 4x Slime Jelly @ 10 gold"}));
  ASSERT_NE(row_button(w, 0), nullptr);
  EXPECT_EQ(row_button(w, 0)->text(), "Cancel");
  EXPECT_FALSE(row_button(w, 0)->disabled());

  // The test client takes 2; the seller's window hears of it unasked.
  NetworkClient& bruno = *f.client.session->client;
  std::vector<Dictionary> bruno_data;
  // Connected before the request is sent, so the first answer cannot be missed. The handler keeps
  // adding to bruno_data on later messages as well.
  bruno.market_data_received.connect([&](const Dictionary& d) { bruno_data.push_back(d); });
  bruno.send_market_open_request(npc->entity_id);
  ASSERT_TRUE(f.until([&] { return !bruno_data.empty(); }));
  // May refer into bruno_data[0], and a later push_back can move that element, so the offer id is
  // read before any more frames run.
  const Array& offers = bruno_data[0].get("offers").as_array();
  ASSERT_EQ(offers.size(), 1u);
  bruno.send_market_accept_offer_request(offers[0].as_dictionary().get("offer_id").as_int(), 2);
  // Selma's window still shows her own offers and nothing is clicked on her side, so the row can
  // only change through data the host sends. 4 offered less 2 taken leaves 2.
  ASSERT_TRUE(f.until(
      [&] { return row_texts(w) == std::vector<std::string>{"[sell] 2x Slime Jelly @ 10 gold"}; }));
  click(w.tab_button(MarketWindow::TAB_SELL));
  EXPECT_EQ(row_texts(w), (std::vector<std::string>{"2x Slime Jelly @ 10 gold (yours)"}));
  click(w.tab_button(MarketWindow::TAB_HISTORY));
  ASSERT_EQ(row_texts(w).size(), 1u);
  // rfind with start 0 matches only at the beginning, so this is a prefix test: 2 x 10 = 20 is
  // fixed, while the fee's amount is left open.
  EXPECT_EQ(row_texts(w)[0].rfind("2x Slime Jelly @ 10 = 20 gold (fee ", 0), 0u) << row_texts(w)[0];
}

} // namespace
} // namespace kasdor
