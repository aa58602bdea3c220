// The item panels as a player sees them over the game, saved for a reviewer to
// screenshots/backpack_equipment.png, depot.png and merchant.png in the build folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "client/managers/gold_wallet.hpp"
#include "client/ui/kit/tooltip_manager.hpp"
#include "engine/scroll_area.hpp"
#include "engine/visual.hpp"
#include "platform/clock.hpp"
#include "tests/client/ui/items/item_panels_fixture.hpp"

namespace kasdor::testing {
namespace {

// The same scene and scripted replies as the other panel tests, with a fuller backpack, a floor
// behind the panels and a fixed clock. The pictures are for the eye; what can be measured, such as
// panels reaching over an edge, is checked by expect_inside().
class ItemPanelsScreenshot : public ItemPanelsTest {
protected:
  ItemPanelsScreenshot() {
    // Set in the constructor because the scene is built later, in SetUp(), and before_ready()
    // hands spawn_backpack over at that point; a later change would not reach the character. At 4
    // pixels a unit the canvas of 320 by 180 becomes 1280 by 720.
    pixels_per_unit = 4;
    spawn_backpack = Array{entry("Small Health Potion", 12),
                           entry("Small Mana Potion", 7),
                           gear("Bronze Sword"),
                           gear("Leather Legs"),
                           entry("Slime Jelly", 23),
                           gear("Wooden Shield"),
                           gear("Blue Backpack"),
                           entry("Gold Coin", 3),
                           entry("Mystery Stone"),
                           gear("Bow")};
  }
  void SetUp() override {
    // The base comes first: the floor and the bank gold need the scene it builds.
    ItemPanelsTest::SetUp();
    lay_grass_floor();
    scene->own_character().set_bank_gold(1250);
    screen->step();
  }
  void save(const char* file) {
    // Two frames pass so that the picture has the latest changes laid out and drawn.
    screen->step_frames(2);
    auto png = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / file;
    std::filesystem::create_directories(png.parent_path());
    ASSERT_TRUE(screen->save_screenshot(png));
  }
  // The rate lines read a known time.
  ScopedFakeClock clock{100000};

  // Every control of the panel lies inside it, and the panel inside the canvas.
  static void expect_inside(const Control& panel) {
    Rect2 p = panel.global_rect();
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.w, 320);
    EXPECT_LE(p.y + p.h, 180);
    // Only the panel's direct children are measured, not what lies deeper, such as the slots
    // within a grid.
    for (const auto& c : panel.children()) {
      auto* control = dynamic_cast<Control*>(c.get());
      // Children that are not controls have no rectangle to measure, and hidden ones do not show
      // in the picture.
      if (!control || !control->visible())
        continue;
      Rect2 r = control->global_rect();
      // Half a unit of tolerance on the right and lower edges allows for fractions in the layout.
      EXPECT_LE(r.x + r.w, p.x + p.w + 0.5f) << control->name();
      EXPECT_LE(r.y + r.h, p.y + p.h + 0.5f) << control->name();
    }
  }
};

TEST_F(ItemPanelsScreenshot, BackpackAndEquipment) {
  Dictionary worn = PlayerEntity::empty_equipment();
  worn.set("helmet", gear("Leather Helmet"));
  worn.set("armor", gear("Bronze Armor"));
  worn.set("boots", gear("Leather Boots"));
  worn.set("weapon", gear("Spike Sword"));
  worn.set("backpack", gear("Green Backpack"));
  // The template describes a single piece, so the quantity is set on this copy to make a stack of
  // 86.
  Dictionary arrows = gear("Arrow");
  arrows.set("quantity", 86);
  worn.set("ammo", arrows);
  equipment().set_equipment(worn);
  // Half an hour, 1,800,000 milliseconds, passes before the gains arrive, which gives the rate
  // lines a span to divide by: 500 gold in that time is 1000 an hour, and 2400 experience is 4800.
  Clock::advance_ms(30 * 60 * 1000);
  deliver("pickup_result", Dictionary{{"ok", true},
                                      {"gold_gained", 500},
                                      {"gold", 1750},
                                      {"items", spawn_backpack},
                                      {"message", ""}});
  scene->gold_wallet->gain_xp_progress(2400);
  open_backpack();
  expect_inside(*items->inventory_panel());
  expect_inside(*items->equipment_panel());
  EXPECT_EQ(slots(item_grid()).size(), 10u);
  save("backpack_equipment.png");
}

TEST_F(ItemPanelsScreenshot, Depot) {
  select_npc(41, NpcData::NpcType::DEPOT);
  Array stored;
  std::int64_t uid = 1;
  for (const char* name : {"Bronze Armor", "Bronze Helmet", "Bronze Legs", "Mace", "Battle Axe",
                           "Small Health Potion", "Slime Jelly"}) {
    // The jelly is always a stack of 40; the other names are tried as gear first.
    Dictionary d = name == std::string("Slime Jelly") ? entry(name, 40) : gear(name);
    // A name without an equipment template comes back as an empty dictionary and becomes a plain
    // stack of 9.
    if (d.empty())
      d = entry(name, 9);
    d.set("_depot_uid", uid++);
    stored.push_back(d);
  }
  deliver("depot_content",
          Dictionary{{"success", true}, {"items", spawn_backpack}, {"depot_items", stored}});
  // The same lists once more, as an update: the content alone leaves the message line empty, and
  // only this answer writes the "OK." that the picture should show.
  deliver("depot_update",
          Dictionary{{"success", true}, {"items", spawn_backpack}, {"depot_items", stored}});
  EXPECT_EQ(depot().message_label()->text(), "OK.");
  screen->step();
  expect_inside(depot());
  save("depot.png");
}

TEST_F(ItemPanelsScreenshot, Merchant) {
  select_npc(52, NpcData::NpcType::TRADE);
  // Each sell price names something in the backpack, while other carried items, such as the bow,
  // have none.
  deliver("npc_interact_result", Dictionary{{"success", true},
                                            {"reason", ""},
                                            {"buy_prices", Dictionary{{"Small Health Potion", 15},
                                                                      {"Small Mana Potion", 20},
                                                                      {"Arrow", 40},
                                                                      {"Spike Sword", 120},
                                                                      {"Wooden Shield", 60},
                                                                      {"Leather Helmet", 45}}},
                                            {"sell_prices", Dictionary{{"Small Health Potion", 6},
                                                                       {"Slime Jelly", 3},
                                                                       {"Bronze Sword", 80},
                                                                       {"Leather Legs", 12}}}});
  // A refusal after the prices, without any lists, so that the picture also has a sentence in the
  // message line.
  deliver("npc_interact_result", Dictionary{{"success", false}, {"reason", "insufficient_gold"}});
  screen->step();
  expect_inside(merchant());
  save("merchant.png");
}

// An item's tooltip in the merchant's grid: opaque over the next rows, above the slot it
// explains and inside the window.
class MerchantTooltipScreenshot : public ItemPanelsScreenshot {
protected:
  // The game's tooltip node, there before the panels are built, as the hotkeys feature adds it.
  void before_ready(PlayerScene& s) override {
    // The base adds the item panels' component and the manager follows; both must be in place
    // before the scene becomes ready.
    ItemPanelsScreenshot::before_ready(s);
    s.tooltip_manager = &s.add<TooltipManager>();
  }
};

TEST_F(MerchantTooltipScreenshot, MerchantItemTooltip) {
  select_npc(52, NpcData::NpcType::TRADE);
  deliver("npc_interact_result",
          Dictionary{{"success", true},
                     {"reason", ""},
                     {"buy_prices", Dictionary{{"Small Health Potion", 15},
                                               {"Arrow", 40},
                                               {"Spike Sword", 120},
                                               {"Wooden Shield", 60},
                                               {"Leather Helmet", 45}}},
                     {"sell_prices", Dictionary{{"Bronze Sword", 80}, {"Leather Legs", 12}}}});
  screen->step_frames(2);
  GridBox* grid = merchant().buy_grid();
  ASSERT_NE(grid, nullptr);
  // Counted in the reply's order the potion is 0, the arrows 1 and the sword 2.
  auto* sword = dynamic_cast<Control*>(grid->child(2));
  ASSERT_NE(sword, nullptr);
  // Kept from before the pointer moves, both to aim at the slot's middle and to compare with the
  // tooltip's box below.
  const Rect2 slot = sword->global_rect();
  screen->mouse_move({slot.x + slot.w / 2, slot.y + slot.h / 2});
  // Enough frames to outlast the tooltip's delay; until then current_tooltip() is null.
  screen->step_frames(24);
  Layer* tip = scene->tooltip_manager->current_tooltip();
  ASSERT_NE(tip, nullptr);
  // Saved before the checks on the box, so a failing layout still leaves a picture to look at.
  save("merchant_tooltip.png");
  auto* panel = dynamic_cast<Panel*>(tip->find_child("TooltipPanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->style().bg.a, 1.0f) << "the rows below must not show through";
  const Rect2 box = panel->global_rect();
  // The tooltip must keep clear of the whole slot, or it would hide the item being pointed at.
  EXPECT_FALSE(box.intersects(slot)) << "over the slot it explains";
  // The same 320 by 180 canvas as in expect_inside(), here for a box that is placed next to a slot
  // and could run over an edge.
  EXPECT_GE(box.x, 0);
  EXPECT_GE(box.y, 0);
  EXPECT_LE(box.x + box.w, 320);
  EXPECT_LE(box.y + box.h, 180);
}

} // namespace
} // namespace kasdor::testing
