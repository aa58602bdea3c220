// The NPC merchant panel inside the game's player scene: opened at a merchant, the two price
// grids, one "buy" or "sell" per press, the answers on the message and gold lines, and "Market".

#include <gtest/gtest.h>

#include <limits>

#include "tests/client/ui/items/item_panels_fixture.hpp"

namespace kasdor::testing {
namespace {

// Each test runs in the player scene, with the server's side played by deliver() and the client's
// outgoing messages read back through sent(). Selecting the merchant already sends one request, so
// in tests that then click a slot the buy or sell is the second entry, asked[1].
class MerchantPanelTest : public ItemPanelsTest {
protected:
  static constexpr std::int64_t NPC_ID = 52;

  // The prices are chosen against the 50 gold of open_shop(): the sword at 120 is too dear, the
  // potion at 15 is not. Slime Jelly has a sell price but stays out of the sell grid until the
  // backpack holds some.
  Dictionary catalog() const {
    return Dictionary{{"success", true},
                      {"reason", ""},
                      {"buy_prices", Dictionary{{"Spike Sword", 120},
                                                {"Arrow", 40},
                                                {"Small Health Potion", 15},
                                                {"Lucky Charm", 999}}},
                      {"sell_prices", Dictionary{{"Small Health Potion", 6}, {"Slime Jelly", 3}}}};
  }
  void open_shop() {
    scene->own_character().set_bank_gold(50);
    select_npc(NPC_ID, NpcData::NpcType::TRADE);
    deliver("npc_interact_result", catalog());
    screen->step();
  }
};

TEST_F(MerchantPanelTest, OpensAskingForThePriceListsAndShowsTheGoldCarried) {
  scene->own_character().set_bank_gold(75);
  // The two balances differ so that the gold line can only pass with the carried 75, which
  // set_bank_gold() sets despite its name; 9000 showing up would mean the wrong balance was read.
  scene->own_character().set_bank_bank_gold(9000);
  // Leftover text makes the later check for an empty message prove that opening clears it.
  merchant().message_label()->set_text("old");
  select_npc(NPC_ID, NpcData::NpcType::TRADE);
  EXPECT_TRUE(merchant().visible());
  EXPECT_EQ(merchant().gold_label()->text(), "Your gold: 75");
  EXPECT_EQ(merchant().message_label()->text(), "");
  auto asked = sent("npc_interact_request");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (Dictionary{{"npc_id", NPC_ID}, {"action", "shop"}}));
  // "Market" stands just before the close button.
  EXPECT_EQ(merchant().market_button()->index_in_parent() + 1,
            merchant().close_button()->index_in_parent());
  EXPECT_EQ(merchant().market_button()->focus_mode(), Control::FocusMode::NONE);
}

TEST_F(MerchantPanelTest, TheGridsShowWhatIsSoldAndWhatOfTheBackpackIsBoughtWithPrices) {
  open_shop();
  std::vector<Button*> buy = slots(*merchant().buy_grid());
  ASSERT_EQ(buy.size(), 4u);
  // Lucky Charm reads back as only its first three letters, unlike the other three names, which
  // come back whole.
  EXPECT_EQ(names_in(*merchant().buy_grid()),
            (std::vector<std::string>{"Spike Sword", "Arrow", "Small Health Potion", "Luc"}));
  EXPECT_EQ(badge_of(*buy[0]), "120");
  // The catalogue's arrows come as a stack of 500.
  EXPECT_EQ(quantity_of(*buy[1]), "500");
  EXPECT_EQ(quantity_of(*buy[3]), "");
  std::vector<Button*> sell = slots(*merchant().sell_grid());
  ASSERT_EQ(sell.size(), 1u);
  EXPECT_EQ(names_in(*merchant().sell_grid()), (std::vector<std::string>{"Small Health Potion"}));
  EXPECT_EQ(badge_of(*sell[0]), "6");
  EXPECT_EQ(quantity_of(*sell[0]), "5");

  click(*buy[0]);
  auto asked = sent("npc_interact_request");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1],
            (Dictionary{{"npc_id", NPC_ID}, {"action", "buy"}, {"item_name", "Spike Sword"}}));
}

TEST_F(MerchantPanelTest, TooLittleGoldChangesNeitherTheGoldLineNorTheGrids) {
  open_shop();
  const auto buy_before = names_in(*merchant().buy_grid());
  const auto sell_before = names_in(*merchant().sell_grid());
  click(*slots(*merchant().buy_grid())[0]);
  deliver("npc_interact_result", Dictionary{{"success", false}, {"reason", "insufficient_gold"}});
  EXPECT_EQ(merchant().message_label()->text(), "Not enough gold in hand.");
  EXPECT_EQ(merchant().gold_label()->text(), "Your gold: 50");
  EXPECT_EQ(names_in(*merchant().buy_grid()), buy_before);
  EXPECT_EQ(names_in(*merchant().sell_grid()), sell_before);
  // The refusal carries neither gold nor items, so the backpack must still be the one the scene
  // spawned with.
  EXPECT_EQ(inventory().items(), spawn_backpack);
}

TEST_F(MerchantPanelTest, SellingOneOfFiveShowsOkMoreGoldAndFourLeft) {
  open_shop();
  click(*slots(*merchant().sell_grid())[0]);
  auto asked = sent("npc_interact_request");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], (Dictionary{{"npc_id", NPC_ID}, {"action", "sell"}, {"item_index", 0}}));
  Array after{entry("Small Health Potion", 4), gear("Spike Sword"), entry("Small Mana Potion", 2)};
  // The answer holds the whole backpack after the sale and the new total, 50 + 6 = 56, and the
  // panel must follow both.
  deliver("npc_interact_result",
          Dictionary{{"success", true}, {"gold_received", 6}, {"gold", 56}, {"items", after}});
  EXPECT_EQ(merchant().message_label()->text(), "OK.");
  EXPECT_EQ(merchant().gold_label()->text(), "Your gold: 56");
  std::vector<Button*> sell = slots(*merchant().sell_grid());
  ASSERT_EQ(sell.size(), 1u);
  EXPECT_EQ(quantity_of(*sell[0]), "4");
  EXPECT_EQ(names_in(item_grid()).front(), "Small Health Potion");
}

TEST_F(MerchantPanelTest, SellingTheLastOfANameRemovesItsSlotAndBuyingOneAddsIt) {
  open_shop();
  Array sold{gear("Spike Sword"), entry("Small Mana Potion", 2)};
  // Nothing is clicked here: an answer alone is enough to rebuild the sell grid, and with no
  // potion left its slot goes although the catalogue still prices it.
  deliver("npc_interact_result",
          Dictionary{{"success", true}, {"gold_received", 6}, {"gold", 56}, {"items", sold}});
  EXPECT_TRUE(slots(*merchant().sell_grid()).empty());
  Array bought = sold;
  bought.push_back(entry("Small Health Potion", 1));
  // One potion bought at 15 brings the 56 gold down to 41.
  deliver("npc_interact_result", Dictionary{{"success", true}, {"gold", 41}, {"items", bought}});
  EXPECT_EQ(names_in(*merchant().sell_grid()), (std::vector<std::string>{"Small Health Potion"}));
  EXPECT_EQ(merchant().gold_label()->text(), "Your gold: 41");
}

TEST_F(MerchantPanelTest, AfterAPickupWithThePanelOpenAPressSellsTheItemItShows) {
  open_shop();
  // The jelly goes in front, which moves the potion from index 0 to index 1. A panel that kept the
  // indexes from when it opened would sell the jelly.
  Array picked{entry("Slime Jelly", 2)};
  for (const Variant& v : spawn_backpack)
    picked.push_back(v);
  deliver("pickup_result", Dictionary{{"ok", true}, {"gold_gained", 0}, {"items", picked}});
  screen->step();
  EXPECT_EQ(names_in(*merchant().sell_grid()),
            (std::vector<std::string>{"Slime Jelly", "Small Health Potion"}));
  click(*slots(*merchant().sell_grid())[1]);
  auto asked = sent("npc_interact_request");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].get("item_index").as_int(), 1); // the potion, not the jelly
}

TEST_F(MerchantPanelTest, MarketOpensForTheLastMerchantAndClosesThePanels) {
  select_npc(NPC_ID, NpcData::NpcType::TRADE);
  select_npc(NPC_ID + 1, NpcData::NpcType::TRADE);
  // The second selection replaces the first without the panel being closed in between.
  EXPECT_EQ(merchant().npc_id(), NPC_ID + 1);
  click(*merchant().market_button());
  EXPECT_FALSE(merchant().visible());
}

TEST(MerchantPrices, AreWholeNumbers) {
  // B rounds to a whole number, 2.5 giving 3; text and a missing name both count as 0; 1e300 is
  // far beyond 64 bits and is held at the largest value instead of overflowing in the conversion.
  Dictionary prices{{"A", 12}, {"B", 2.5}, {"C", "x"}, {"D", 1e300}};
  EXPECT_EQ(MerchantPanel::price_of(prices, "A"), 12);
  EXPECT_EQ(MerchantPanel::price_of(prices, "B"), 3);
  EXPECT_EQ(MerchantPanel::price_of(prices, "C"), 0);
  EXPECT_EQ(MerchantPanel::price_of(prices, "D"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(MerchantPanel::price_of(prices, "missing"), 0);
}

} // namespace
} // namespace kasdor::testing
