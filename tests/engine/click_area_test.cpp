/*
 * Checks which click areas lie under a world point, in what order they come, and which of them a
 * mouse press reaches. The tests build visuals that carry a 32 by 32 area centred on them, then
 * either query a point directly or send presses through the screen. Direct queries use world
 * coordinates, while presses use canvas coordinates that the camera maps to the world.
 */
#include "engine/click_area.hpp"

#include <gtest/gtest.h>

#include "engine/control.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

constexpr std::uint32_t CLICK_LAYER = 4;

class ClickAreas : public ScreenTest {
protected:
  // A scene object at `at` with a 32 by 32 area on `layer`.
  Visual& object(std::string name, Vector2 at, std::uint32_t layer = CLICK_LAYER, int z = 0) {
    auto& o = screen->root().add<Visual>(std::move(name));
    o.set_position(at);
    o.set_z_index(z);
    auto& a = o.add<ClickArea>();
    a.set_collision_layer(layer);
    return o;
  }
  // Finds the area by its default name, so it works for visuals whose area was added without a
  // name, as object() does.
  static ClickArea& area_of(Visual& o) { return *o.get_node_as<ClickArea>("ClickArea"); }
  // Keeps the order of the query, topmost first. An entry is null when the area has no owner left.
  std::vector<Node*> owners_at(Vector2 world, std::uint32_t mask = CLICK_LAYER) {
    std::vector<Node*> out;
    for (ClickArea* a : click_areas_at(*screen, world, mask))
      out.push_back(a->owner());
    return out;
  }
};

TEST_F(ClickAreas, AQueryFindsTheAreasUnderAPointTopmostFirst) {
  Visual& bag = object("Bag", {100, 100}, CLICK_LAYER, 5);
  Visual& monster = object("Monster", {110, 100}, CLICK_LAYER, 29);
  object("Elsewhere", {300, 300});
  object("OtherLayer", {100, 100}, 1, 40);

  // Bag covers x from 84 to 116 and Monster from 94 to 126, so 105 lies in both and 90 in Bag
  // alone. OtherLayer has the highest z index but shares no bit with the mask.
  EXPECT_EQ(owners_at({105, 100}), (std::vector<Node*>{&monster, &bag}));
  EXPECT_EQ(owners_at({90, 100}), (std::vector<Node*>{&bag}));
  EXPECT_TRUE(owners_at({200, 200}).empty());
  // Rectangles are half-open: the right edge belongs to the neighbour.
  EXPECT_EQ(owners_at({116, 100}), (std::vector<Node*>{&monster}));
}

TEST_F(ClickAreas, AmongEqualLayersTheLaterDrawnIsOnTop) {
  auto& sorter = screen->root().add<Visual>("Sorter");
  sorter.set_y_sort_enabled(true);
  // Added first on purpose: by tree order alone Upper would be on top, so only the y sort can give
  // the expected result.
  auto& lower = sorter.add<Visual>("Lower");
  lower.set_position({100, 110});
  lower.add<ClickArea>().set_collision_layer(CLICK_LAYER);
  auto& upper = sorter.add<Visual>("Upper");
  upper.set_position({100, 100});
  upper.add<ClickArea>().set_collision_layer(CLICK_LAYER);
  // Drawn by y: the one further down is drawn later, so it is on top.
  EXPECT_EQ(owners_at({100, 105}), (std::vector<Node*>{&lower, &upper}));
}

TEST_F(ClickAreas, ScaleHidingAndOwnerShapeWhatIsFound) {
  Visual& boss = object("Boss", {0, 0});
  area_of(boss).set_scale({1.6f, 1.6f});
  EXPECT_EQ(owners_at({25, 0}).size(), 1u); // 16 * 1.6 = 25.6
  EXPECT_TRUE(owners_at({26, 0}).empty());

  Visual& mirrored = object("Mirrored", {200, 0});
  // The area still covers 184 to 216 when its width is mirrored.
  mirrored.set_scale({-1, 1});
  EXPECT_EQ(owners_at({190, 0}), (std::vector<Node*>{&mirrored}));

  auto& keeper = screen->root().add<Node>("Keeper");
  area_of(boss).set_owner(keeper);
  EXPECT_EQ(owners_at({0, 0}), (std::vector<Node*>{&keeper}));
  // The area is still found after its owner leaves the tree, but reports none.
  screen->root().remove_child(keeper);
  EXPECT_EQ(owners_at({0, 0}), (std::vector<Node*>{nullptr}));

  boss.hide();
  EXPECT_TRUE(owners_at({0, 0}).empty());
}

TEST_F(ClickAreas, AnUnhandledPressGoesToTheTopmostPickableAreaOnly) {
  auto& cam = screen->root().add<Camera>("Camera");
  cam.set_position({1000, 1000});
  Visual& bag = object("Bag", {1000, 1000}, CLICK_LAYER, 5);
  Visual& cover = object("Cover", {1000, 1000}, CLICK_LAYER, 29);
  area_of(cover).set_input_pickable(false);
  std::vector<int> bag_buttons;
  int cover_presses = 0;
  area_of(bag).input_event.connect([&](InputEvent& e) { bag_buttons.push_back(e.button); });
  area_of(cover).input_event.connect([&](InputEvent&) { ++cover_presses; });

  screen->mouse_press({160, 90}, 3); // the camera centre is the canvas centre
  screen->mouse_release({160, 90}, 3);
  // This is the world point (850, 930), far outside the areas around (1000, 1000).
  screen->mouse_press({10, 10}, 3); // nothing there
  EXPECT_EQ(bag_buttons, (std::vector<int>{3}));
  EXPECT_EQ(cover_presses, 0);

  // A control of the interface over the world takes the press first.
  auto& button = hud->add<Control>("Blocker");
  button.set_rect({150, 80, 20, 20});
  button.set_mouse_filter(Control::MouseFilter::STOP);
  screen->mouse_press({160, 90}, 3);
  EXPECT_EQ(bag_buttons.size(), 1u);
}

} // namespace
} // namespace kasdor
