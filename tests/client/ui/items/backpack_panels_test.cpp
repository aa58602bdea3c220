// The backpack grid and the equipment slots inside the game's player scene: what the buttons
// show, what a click sends, how the "equip_result" lands (or does not), and that every new
// backpack list is announced.

#include <gtest/gtest.h>

#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/kit/tooltip_manager.hpp"
#include "tests/client/ui/items/item_panels_fixture.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor::testing {
namespace {

using BackpackPanels = ItemPanelsTest;

// Each slot button carries its picture and number as child controls, and icon_of() and
// quantity_of() return an empty string when that child is missing, so "" stands for "no picture"
// or "no number" here.
TEST_F(BackpackPanels, TheGridShowsEveryEntryInOrderWithItsIconOrAbbreviationAndQuantity) {
  Array many;
  many.push_back(entry("Small Health Potion", 1));
  many.push_back(entry("Small Mana Potion", 2));
  many.push_back(entry("Mystery Stone", 1));
  many.push_back(entry("../../etc/passwd", 1));
  // Tops the four entries above up to 25, so 21 jelly stacks follow and shown[24] is the last
  // slot.
  while (many.size() < 25)
    many.push_back(entry("Slime Jelly", 3));
  inventory().set_items(many);
  inventory().update_ui();
  std::vector<Button*> shown = slots(item_grid());
  ASSERT_EQ(shown.size(), 25u); // whatever the capacity
  EXPECT_EQ(icon_of(*shown[0]), "Itens/Small Health Potion.png");
  EXPECT_EQ(quantity_of(*shown[0]), ""); // a single unit shows no number
  EXPECT_EQ(quantity_of(*shown[1]), "2");
  // Without an image: the first three letters on a raised button; a name that would leave the
  // image folder gets none either.
  EXPECT_EQ(icon_of(*shown[2]), "");
  EXPECT_EQ(shown[2]->text(), "Mys");
  EXPECT_EQ(icon_of(*shown[3]), "");
  // The abbreviation takes the first three characters as they stand, so "../../etc/passwd" gives
  // "../".
  EXPECT_EQ(shown[3]->text(), "../");
  EXPECT_EQ(shown[24]->focus_mode(), Control::FocusMode::NONE);
}

// Nothing here calls set_items(): the three names can only come from spawn_backpack, which the
// fixture's before_ready() puts into the own character's local_spawn_items.
TEST_F(BackpackPanels, TheSpawnsBackpackIsDrawnWhenThePanelsOpen) {
  open_backpack();
  EXPECT_EQ(names_in(item_grid()),
            (std::vector<std::string>{"Small Health Potion", "Spike Sword", "Small Mana Potion"}));
}

TEST_F(BackpackPanels, ClickingTheSwordWearsItAndUnequipBringsItBack) {
  open_backpack();
  // The spawn backpack holds the health potion at 0, the sword at 1 and the mana potion at 2; the
  // request must carry that position.
  click(*slots(item_grid())[1]);
  auto asked = sent("equip_request");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].get("item_index").as_int(), 1);

  Dictionary worn = PlayerEntity::empty_equipment();
  worn.set("weapon", gear("Spike Sword"));
  // The mana potion now stands before the health potion, the reverse of the spawn backpack. A
  // client that merely removed the sword from its own list would show the health potion first and
  // fail below.
  Array left{entry("Small Mana Potion", 2), entry("Small Health Potion", 5)};
  // Zeroed just before the reply, so the single change counted below belongs to the reply and not
  // to the spawn or to opening the panels.
  inventory_changes = 0;
  deliver("equip_result", Dictionary{{"ok", true}, {"equipment", worn}, {"items", left}});
  Button* weapon = equipment().slot_button("weapon");
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(icon_of(*weapon), "Itens/Spike Sword.png");
  // The reply's list in the reply's order.
  EXPECT_EQ(names_in(item_grid()),
            (std::vector<std::string>{"Small Mana Potion", "Small Health Potion"}));
  EXPECT_EQ(inventory_changes, 1);
  EXPECT_DOUBLE_EQ(scene->attack_speed, 1.0);

  screen->step();
  click(*weapon);
  auto off = sent("unequip_request");
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].get("slot").as_string(), "weapon");
  // The sword returns at the end of the server's list, not at its old index 1, and the grid has to
  // follow the list.
  Array back = left;
  back.push_back(gear("Spike Sword"));
  deliver(
      "equip_result",
      Dictionary{{"ok", true}, {"equipment", PlayerEntity::empty_equipment()}, {"items", back}});
  // The button fetched before the second reply is read again here, so the test relies on an
  // equipment change updating the slot's button in place. Picture and text are both checked
  // because a slot without an image falls back to letters.
  EXPECT_EQ(icon_of(*weapon), "");
  EXPECT_EQ(weapon->text(), "");
  EXPECT_EQ(names_in(item_grid()).back(), "Spike Sword");
}

TEST_F(BackpackPanels, ClickingTheEmptyWeaponSlotSendsNothing) {
  open_backpack();
  click(*equipment().slot_button("weapon"));
  EXPECT_TRUE(sent("unequip_request").empty());
  // A click that sends nothing must not be counted as a request under way either, or the count
  // would wait for a reply that never comes.
  EXPECT_EQ(equipment().waiting_replies(), 0);
}

TEST_F(BackpackPanels, ARefusedEquipResultLeavesBothPanelsAsTheyWere) {
  open_backpack();
  click(*slots(item_grid())[1]);
  const std::vector<std::string> before = names_in(item_grid());
  const Dictionary worn_before = equipment().equipment();
  inventory_changes = 0;
  // The refusal carries an empty equipment and an empty list on purpose of the check: a handler
  // that applied either one before reading "ok" would empty the backpack and fail below.
  deliver("equip_result", Dictionary{{"ok", false},
                                     {"reason", "level_too_low"},
                                     {"equipment", PlayerEntity::empty_equipment()},
                                     {"items", Array{}}});
  EXPECT_EQ(names_in(item_grid()), before);
  EXPECT_EQ(equipment().equipment(), worn_before);
  EXPECT_EQ(icon_of(*equipment().slot_button("weapon")), "");
  EXPECT_EQ(inventory().items(), spawn_backpack);
  // A replaced list may be announced only with the next frame, so a count of 0 read before this
  // step would prove little.
  screen->step();
  EXPECT_EQ(inventory_changes, 0);
}

TEST_F(BackpackPanels, APotionAtFullManaSendsNothingAndBelowItAsksToDrinkIt) {
  // Mana equal to its maximum, 40 of 40, is what makes the potion pointless to drink.
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"mana", 40.0}, {"max_mana", 40.0}});
  open_backpack();
  click(*slots(item_grid())[2]);
  EXPECT_TRUE(sent("use_item_request").empty());
  // A potion that is not drunk must not fall through to the request that wears gear.
  EXPECT_TRUE(sent("equip_request").empty());
  // Only the current mana is given this time; 10 lies below the maximum of 40 set above, so the
  // same click now has to ask.
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"mana", 10.0}});
  click(*slots(item_grid())[2]);
  auto drink = sent("use_item_request");
  ASSERT_EQ(drink.size(), 1u);
  // Drinking names the item, whereas wearing sends its index in the backpack.
  EXPECT_EQ(drink[0].get("item_name").as_string(), "Small Mana Potion");
}

TEST_F(BackpackPanels, AnEquipResultAfterTheSceneLeftTheTreeIsIgnored) {
  open_backpack();
  click(*slots(item_grid())[1]);
  // Holding the returned pointer keeps the removed scene alive, since the checks below still read
  // its managers.
  std::shared_ptr<Node> held = floor->remove_child(*scene);
  Dictionary worn = PlayerEntity::empty_equipment();
  worn.set("weapon", gear("Spike Sword"));
  // A successful reply that would change both panels if it were applied: it fills the weapon slot
  // and empties the backpack.
  deliver("equip_result", Dictionary{{"ok", true}, {"equipment", worn}, {"items", Array{}}});
  // A worn piece is a dictionary and an empty slot is not, so this tells whether the sword was put
  // on.
  EXPECT_FALSE(equipment().equipment().get("weapon").is_dictionary());
  EXPECT_EQ(inventory().items(), spawn_backpack);
}

TEST_F(BackpackPanels, EveryNewBackpackListIsAnnouncedOnce) {
  // A replacement that its caller does not announce is announced with the next frame.
  inventory_changes = 0;
  inventory().set_items(Array{entry("Slime Jelly", 2)});
  EXPECT_EQ(inventory_changes, 0);
  screen->step();
  EXPECT_EQ(inventory_changes, 1);
  // A second frame without a new list shows that the pending announcement was used up by the
  // first.
  screen->step();
  EXPECT_EQ(inventory_changes, 1);
  // One the caller announces is not announced twice.
  deliver("pickup_result",
          Dictionary{{"ok", true}, {"gold_gained", 0}, {"items", Array{entry("Slime Jelly", 3)}}});
  // The pickup brings the total from 1 to 2. This frame would make it 3 if the list were still
  // marked as unannounced after its caller had announced it.
  screen->step();
  EXPECT_EQ(inventory_changes, 2);
}

TEST_F(BackpackPanels, PointingAtASlotTellsTheTooltipItsEntryOnceHoweverOftenItWasRedrawn) {
  // One log for both panels, in order: a name for an entry, "nil" for an empty slot, "left" when
  // the pointer goes. A missing control would add " without slot" to the text.
  std::vector<std::string> seen;
  ItemTooltipHooks hooks;
  hooks.entered = [&](const Variant& e, Control* slot) {
    seen.push_back((e.is_dictionary() ? e.as_dictionary().get("name").to_string() : "nil") +
                   (slot ? "" : " without slot"));
  };
  hooks.exited = [&] { seen.push_back("left"); };
  inventory().set_tooltip(hooks);
  equipment().set_tooltip(hooks);
  Dictionary worn = PlayerEntity::empty_equipment();
  worn.set("helmet", gear("Leather Helmet"));
  equipment().set_equipment(worn);
  open_backpack();
  // Repeated redraws before the pointer moves: if each one hooked the slots up again, a single
  // visit would log the same name several times.
  equipment().update_ui();
  equipment().update_ui();
  inventory().update_ui();
  screen->step();
  auto centre = [](const Control& c) {
    Rect2 r = c.global_rect();
    return Vector2{r.x + r.w / 2, r.y + r.h / 2};
  };
  screen->mouse_move(centre(*slots(item_grid())[0]));
  screen->step();
  screen->mouse_move(centre(*equipment().slot_button("helmet")));
  screen->step();
  screen->mouse_move(centre(*equipment().slot_button("legs")));
  screen->step();
  // A point away from the slots, so that the last one visited is left as well.
  screen->mouse_move({1, 170});
  screen->step();
  // Three visits give six records, each entry followed by its exit. The legs slot is empty, and
  // still reports itself, with a nil entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"Small Health Potion", "left", "Leather Helmet", "left",
                                            "nil", "left"}));
}

TEST_F(BackpackPanels, TheScenesItemTooltipShowsTheEntryPointedAt) {
  scene->tooltip_manager = &scene->add<TooltipManager>();
  ItemTooltipHooks hooks = ItemPanelsComponent::tooltip_of(*scene);
  open_backpack();
  Button* sword = slots(item_grid())[1];
  // The hooks are called directly, without the mouse, so this covers only the way from the hooks
  // to the scene's tooltip manager.
  hooks.entered(Variant(gear("Spike Sword")), sword);
  // A tooltip appears only after its delay; the extra 0.1 seconds takes the steps past it.
  step_seconds(TooltipManager::DELAY_SEC + 0.1);
  EXPECT_NE(scene->tooltip_manager->current_tooltip(), nullptr);
  hooks.exited();
  screen->step();
  EXPECT_EQ(scene->tooltip_manager->current_tooltip(), nullptr);
  // An empty slot shows none.
  hooks.entered(Variant(), equipment().slot_button("weapon"));
  // The same wait as for the sword: checked any earlier, the missing tooltip could simply be one
  // that is not due yet.
  step_seconds(TooltipManager::DELAY_SEC + 0.1);
  EXPECT_EQ(scene->tooltip_manager->current_tooltip(), nullptr);
}

TEST_F(BackpackPanels, OpeningAnotherPanelHidesTheBackpackAndTheEquipment) {
  open_backpack();
  // No depot content is delivered, so the panels must change places on the selection alone.
  select_npc(40, NpcData::NpcType::DEPOT);
  EXPECT_FALSE(items->inventory_panel()->visible());
  EXPECT_FALSE(items->equipment_panel()->visible());
  EXPECT_TRUE(depot().visible());
}

// With the HUD's hotkeys too, as in the game: the bag button opens both panels drawn, and a slot
// shows the real item tooltip.
class BackpackWithHotkeys : public ItemPanelsTest {
protected:
  // The hotkeys component goes in ahead of the item panels, and its settings file lies in the
  // temporary store, which keeps the test away from a player's own settings.
  void before_ready(PlayerScene& s) override {
    s.add_component(std::make_shared<HotkeysComponent>(
        HotkeysComponent::Options{store.dir() / "spell_hotkeys.cfg"}));
    ItemPanelsTest::before_ready(s);
  }
  TempStore store;
};

TEST_F(BackpackWithHotkeys, TheBagButtonOpensBothPanelsDrawnAndASlotShowsItsTooltip) {
  auto* bag = scene->get_node_as<Button>("CanvasLayer/InventoryButton");
  ASSERT_NE(bag, nullptr);
  click(*bag);
  EXPECT_TRUE(items->inventory_panel()->visible());
  EXPECT_TRUE(items->equipment_panel()->visible());
  // open_backpack() is not used here, so nothing in the test redraws the grid: the three slots
  // must come from the button's own way of opening the panels.
  ASSERT_EQ(slots(item_grid()).size(), 3u);
  Rect2 r = slots(item_grid())[1]->global_rect();
  screen->mouse_move({r.x + r.w / 2, r.y + r.h / 2});
  step_seconds(TooltipManager::DELAY_SEC + 0.1);
  EXPECT_NE(scene->tooltip_manager->current_tooltip(), nullptr);
  // The same button closes what it opened.
  click(*bag);
  EXPECT_FALSE(items->inventory_panel()->visible());
}

} // namespace
} // namespace kasdor::testing
