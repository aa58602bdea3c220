// The item panels against a real all-in-one host on 127.0.0.1: a stored character wears and takes
// off its sword by clicks, is refused a piece it cannot wear, keeps its potion at full mana; the
// town's depot takes, gives back and says when the backpack is full; the town's merchant refuses
// a purchase without the gold and buys one jelly of a stack.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/entities/remote_npc.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/map_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/items/depot_panel.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/items/merchant_panel.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "engine/button.hpp"
#include "engine/image_box.hpp"
#include "engine/panel.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "tests/support/character_in_world.hpp"

namespace kasdor {
namespace {

// A plain stack without a "slot" field. Gear comes from the WeaponData templates instead, and a
// test that needs an odd slot sets it by hand.
Dictionary entry(const std::string& name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

// No reply is delivered by hand here: clicks go to the running server and the tests wait with
// f.until() for the answer to show. A step that expects no visible change needs another sign to
// wait for, or a fixed number of frames.
class ItemPanelsHostTest : public testing::CharacterInWorld {
protected:
  // Passes the character's preparation on to the base and then looks up the item panels, which can
  // be found only once there is a player scene.
  void enter(const std::string& name, const std::function<void(PlayerEntity&)>& prepare) {
    ASSERT_TRUE(CharacterInWorld::enter(name, prepare));
    items = player()->find_component<ItemPanelsComponent>();
    ASSERT_NE(items, nullptr);
  }
  void click_npc(NpcData::NpcType type) { ASSERT_TRUE(CharacterInWorld::click_npc(type)); }
  // Clicks the middle of a control by position.
  void click(const Control& c) {
    Rect2 r = c.global_rect();
    world.screen->click({r.x + r.w / 2, r.y + r.h / 2});
    f.frames(1);
  }
  // Keeps the order of the grid's children and skips those that are not buttons, so a slot's index
  // can be matched with its entry's index.
  static std::vector<Button*> slots(Node& grid) {
    std::vector<Button*> out;
    for (const auto& c : grid.children())
      if (auto* b = dynamic_cast<Button*>(c.get()))
        out.push_back(b);
    return out;
  }
  static std::string icon_of(const Control& slot) {
    auto* icon = dynamic_cast<ImageBox*>(slot.find_child("Icon", false));
    return icon ? icon->texture_path() : std::string();
  }
  // The slot shows the item: its image, or without the images folder (the test's working
  // folder decides) its first three letters.
  static bool shows(const Button& slot, const std::string& name) {
    // For "Spike Sword" either the image path or the letters "Spi" will do.
    return icon_of(slot) == "Itens/" + name + ".png" || slot.text() == name.substr(0, 3);
  }
  // Both must be empty, because shows() accepts either of them as a sign of an item.
  static bool empty_slot(const Button& slot) {
    return icon_of(slot).empty() && slot.text().empty();
  }
  InventoryManager& inventory() { return *player()->inventory_manager; }
  EquipmentManager& equipment() { return *player()->equipment_manager; }
  Node& item_grid() { return *inventory().item_grid(); }
  // Reads the manager's list and not the grid, so full names come back whether or not the images
  // are found.
  std::vector<std::string> backpack_names() {
    std::vector<std::string> out;
    for (const Variant& v : inventory().items())
      out.push_back(v.as_dictionary().get("name").to_string());
    return out;
  }

  // Not owned: the component belongs to the player's scene, and enter() sets the pointer.
  ItemPanelsComponent* items = nullptr;
};

TEST_F(ItemPanelsHostTest, TheSwordIsWornAndTakenOffByClicksAndARefusalChangesNothing) {
  enter("Wielder", [](PlayerEntity& p) {
    Dictionary odd = entry("Odd Ring", 1);
    odd.set("slot", "finger");
    // Potion at 0, sword at 1, ring at 2. Once the sword is worn the ring moves up to 1, which is
    // why the same index is clicked twice below with different results.
    p.items = Array{entry("Small Mana Potion", 3),
                    WeaponData::get_equipment_template("Spike Sword"), odd};
    // Full mana is what the potion click further down depends on.
    p.mana = p.max_mana;
  });
  items->inventory_panel()->show();
  items->equipment_panel()->show();
  inventory().update_ui();
  f.frames(2);
  ASSERT_EQ(slots(item_grid()).size(), 3u);

  click(*slots(item_grid())[1]);
  Button* weapon = equipment().slot_button("weapon");
  ASSERT_NE(weapon, nullptr);
  ASSERT_TRUE(f.until([&] { return shows(*weapon, "Spike Sword"); }));
  EXPECT_EQ(backpack_names(), (std::vector<std::string>{"Small Mana Potion", "Odd Ring"}));
  EXPECT_EQ(slots(item_grid()).size(), 2u);

  // A piece that fits no slot: the server refuses, both panels stay.
  click(*slots(item_grid())[1]);
  // A refusal changes nothing on the screen, so the test waits until no reply is outstanding; only
  // then do the unchanged panels mean anything.
  ASSERT_TRUE(f.until([&] { return equipment().waiting_replies() == 0; }));
  EXPECT_EQ(backpack_names(), (std::vector<std::string>{"Small Mana Potion", "Odd Ring"}));
  EXPECT_TRUE(shows(*weapon, "Spike Sword"));

  // Full mana: the potion is not asked for, the stack stays.
  click(*slots(item_grid())[0]);
  // Nothing is expected to happen, so there is no condition to wait for. The 30 frames give a
  // request sent by mistake time to reach the server and lower the stack from 3 to 2.
  f.frames(30);
  EXPECT_EQ(inventory().get_item_count("Small Mana Potion"), 3);

  click(*weapon);
  ASSERT_TRUE(f.until([&] { return empty_slot(*weapon); }));
  // The sword comes back behind the ring, at the end, and not to its old place.
  EXPECT_EQ(backpack_names().back(), "Spike Sword");
}

TEST_F(ItemPanelsHostTest, TheDepotTakesAndGivesBackAndTheStoreAgrees) {
  enter("Keeper", [](PlayerEntity& p) {
    p.items = Array{entry("Slime Jelly", 4), WeaponData::get_equipment_template("Mace")};
  });
  click_npc(NpcData::NpcType::DEPOT);
  DepotPanel& depot = *items->depot_panel();
  ASSERT_TRUE(depot.visible());
  // The panel is visible at once but is filled only when the server's content arrives, hence the
  // wait for both slots.
  ASSERT_TRUE(f.until([&] { return slots(*depot.deposit_grid()).size() == 2; }));

  click(*slots(*depot.deposit_grid())[1]);
  ASSERT_TRUE(f.until([&] { return depot.message_label()->text() == "OK."; }));
  EXPECT_EQ(slots(*depot.withdraw_grid()).size(), 1u);
  EXPECT_EQ(backpack_names(), (std::vector<std::string>{"Slime Jelly"}));
  // Read straight from the store as soon as "OK." shows: the server has to save the depot before
  // it answers, or this would find the old state.
  Loaded<Dictionary> stored = PersistenceService::load_player_depot("Keeper");
  ASSERT_TRUE(stored.found());
  const Array& kept = stored.value.get("items").as_array();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].as_dictionary().get("name").to_string(), "Mace");

  // Without clearing the label the "OK." of the deposit would end the next wait at once, before
  // the withdrawal was answered.
  depot.message_label()->set_text("");
  click(*slots(*depot.withdraw_grid())[0]);
  ASSERT_TRUE(f.until([&] { return depot.message_label()->text() == "OK."; }));
  EXPECT_TRUE(slots(*depot.withdraw_grid()).empty());
  EXPECT_EQ(backpack_names(), (std::vector<std::string>{"Slime Jelly", "Mace"}));
  // Emptying the depot must leave a stored record with an empty list, not remove the record:
  // found() is still required.
  stored = PersistenceService::load_player_depot("Keeper");
  ASSERT_TRUE(stored.found());
  EXPECT_TRUE(stored.value.get("items").as_array().empty());
}

TEST_F(ItemPanelsHostTest, AFullBackpackCannotTakeFromTheDepotAndALongDepotShowsOneHundred) {
  Array many;
  for (int i = 0; i < 150; ++i) {
    Dictionary d = WeaponData::get_equipment_template("Dagger");
    d.set("_depot_uid", i + 1);
    many.push_back(d);
  }
  // Stored before the character enters, so the depot is already full when it is first opened. The
  // uids run from 1 to 150, and 151 is the next one after them.
  ASSERT_TRUE(PersistenceService::save_player_depot("Hoarder", many, 151));
  enter("Hoarder", [](PlayerEntity& p) {
    Array full;
    for (int i = 0; i < 60; ++i)
      full.push_back(WeaponData::get_equipment_template("Mace"));
    p.items = full;
  });
  click_npc(NpcData::NpcType::DEPOT);
  DepotPanel& depot = *items->depot_panel();
  ASSERT_TRUE(f.until([&] { return !slots(*depot.withdraw_grid()).empty(); }));
  // The store holds 150 daggers and the grid stops at 100.
  EXPECT_EQ(slots(*depot.withdraw_grid()).size(), 100u);
  // Wherever the capacity lies, a backpack of 60 pieces has no room left.
  const std::size_t carried = inventory().items().size();
  click(*slots(*depot.withdraw_grid())[0]);
  ASSERT_TRUE(f.until([&] { return depot.message_label()->text() == "No space in backpack."; }))
      << depot.message_label()->text();
  // Compared with the number carried just before the click and not with 60, so the check holds
  // whatever the backpack was loaded with.
  EXPECT_EQ(inventory().items().size(), carried);
}

TEST_F(ItemPanelsHostTest, TheMerchantRefusesWithoutTheGoldAndBuysOneJellyOfFive) {
  enter("Seller", [](PlayerEntity& p) {
    p.gold = 20;
    p.items = Array{entry("Slime Jelly", 5)};
  });
  click_npc(NpcData::NpcType::TRADE);
  MerchantPanel& shop = *items->merchant_panel();
  ASSERT_TRUE(shop.visible());
  // The goods appear only with the server's prices, so the gold label and the sell grid are read
  // after this wait.
  ASSERT_TRUE(f.until([&] { return !slots(*shop.buy_grid()).empty(); }));
  EXPECT_EQ(shop.gold_label()->text(), "Your gold: 20");
  ASSERT_EQ(slots(*shop.sell_grid()).size(), 1u);

  click(*slots(*shop.buy_grid())[0]); // nothing there costs 20 or less
  ASSERT_TRUE(f.until([&] { return shop.message_label()->text() == "Not enough gold in hand."; }));
  EXPECT_EQ(shop.gold_label()->text(), "Your gold: 20");
  EXPECT_EQ(inventory().get_item_count("Slime Jelly"), 5);

  // The price is taken from the list the shop received, so the test does not depend on a fixed
  // figure. It must be above zero, or the gold label could not show that the sale took place.
  const std::int64_t price = MerchantPanel::price_of(shop.sell_prices(), "Slime Jelly");
  ASSERT_GT(price, 0);
  click(*slots(*shop.sell_grid())[0]);
  // The label still holds the refusal from the purchase, so "OK." can only come from the sale and
  // no clearing is needed.
  ASSERT_TRUE(f.until([&] { return shop.message_label()->text() == "OK."; }));
  EXPECT_EQ(shop.gold_label()->text(), "Your gold: " + std::to_string(20 + price));
  // One click sells one unit: the stack goes from 5 to 4 and the gold rises by a single price.
  EXPECT_EQ(inventory().get_item_count("Slime Jelly"), 4);
  // The slot is looked up again after the sale, since the update may have replaced the grid's
  // buttons.
  auto* left =
      dynamic_cast<Label*>(slots(*shop.sell_grid())[0]->find_child("QuantityLabel", false));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->text(), "4");
}

} // namespace
} // namespace kasdor
