#include "engine/tooltip_placement.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

// A tooltip lies above the pointer, clear of the control it explains, inside the canvas with a
// margin; below them only when there is no room above.
TEST(TooltipPlacement, AboveThePointerClearOfItsControlInsideTheCanvas) {
  const Vector2 canvas{320, 180};
  const float gap = TooltipPlacement::GAP, margin = TooltipPlacement::MARGIN;
  struct Row {
    const char* name;
    Vector2 pointer;
    Rect2 control;
    Rect2 expected;
  } rows[] = {
      {"room above: centred over the pointer, above the control",
       {100, 100},
       {90, 95, 20, 10},
       {100 - 20, 95 - gap - 12, 40, 12}},
      {"a button in the lower right corner: above it, inside the canvas",
       {310, 172},
       {296, 164, 22, 14},
       {320 - margin - 40, 164 - gap - 12, 40, 12}},
      {"no room above: below the control", {60, 6}, {50, 2, 20, 10}, {40, 12 + gap, 40, 12}},
      {"at the left edge: moved in by the margin",
       {3, 100},
       {0, 96, 10, 10},
       {margin, 96 - gap - 12, 40, 12}},
      {"nothing explained: above the pointer", {100, 50}, {}, {80, 50 - gap - 12, 40, 12}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Rect2 at = TooltipPlacement::place({40, 12}, r.pointer, r.control, canvas);
    EXPECT_EQ(at, r.expected);
    EXPECT_FALSE(at.intersects(r.control)) << "over the control it explains";
    EXPECT_GE(at.x, margin);
    EXPECT_GE(at.y, margin);
    EXPECT_LE(at.x + at.w, canvas.x - margin);
    EXPECT_LE(at.y + at.h, canvas.y - margin);
  }
  // Taller than the room on either side of its control: still inside the canvas.
  const Rect2 tall = TooltipPlacement::place({40, 170}, {100, 90}, {90, 80, 20, 20}, canvas);
  EXPECT_EQ(tall.y, canvas.y - margin - 170);
}

} // namespace
} // namespace kasdor
