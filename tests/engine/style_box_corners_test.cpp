#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

const Color CLEAR{0, 0, 0, 1};
const Color FILL{1, 0, 0, 1};
const Color EDGE{0, 0, 1, 1};

// A 40 by 20 box at (10, 10) of the 320 by 180 canvas, drawn at `pixel_width` pixels across.
struct BoxScreen {
  BoxScreen(int pixel_width, const StyleBox& style) {
    screen = make_canvas_screen(pixel_width);
    if (!screen)
      return;
    screen->clear_color = CLEAR;
    auto& box = screen->root().add<Layer>(1, "Hud").add<Panel>("Box");
    box.set_style(style);
    box.set_rect({10, 10, 40, 20});
    screen->draw();
  }
  float scale() const { return screen->pixel_size().x / screen->canvas_size().x; }
  // The pixel under a canvas point.
  Color at(float x, float y) const {
    return screen->pixel_at(static_cast<int>(x * scale()), static_cast<int>(y * scale()));
  }
  std::unique_ptr<Screen> screen;
};

StyleBox rounded(Color bg, Color border, float radius) {
  StyleBox b = StyleBox::filled(bg, border, 1, 3);
  b.corner_radius = radius;
  return b;
}

struct Scale {
  const char* name;
  int pixel_width;
};

class StyleBoxCorners : public ::testing::TestWithParam<Scale> {};

// A rounded box leaves its corners to what lies below, keeps its border along the edges and
// around the corners, and its background inside; a square one fills its corners.
TEST_P(StyleBoxCorners, RoundedCornersLeaveTheCornerToWhatLiesBelow) {
  BoxScreen square(GetParam().pixel_width, rounded(FILL, EDGE, 0));
  ASSERT_NE(square.screen, nullptr);
  EXPECT_EQ(square.at(10.2f, 10.2f), EDGE);

  BoxScreen round(GetParam().pixel_width, rounded(FILL, EDGE, 4));
  EXPECT_EQ(round.at(10.2f, 10.2f), CLEAR) << "top left";
  EXPECT_EQ(round.at(49.8f, 29.8f), CLEAR) << "bottom right";
  EXPECT_EQ(round.at(30, 10.5f), EDGE) << "top edge";
  EXPECT_EQ(round.at(10.5f, 20), EDGE) << "left edge";
  EXPECT_EQ(round.at(11.3f, 11.3f), EDGE) << "on the corner's curve";
  EXPECT_EQ(round.at(30, 20), FILL);
  EXPECT_EQ(round.at(12.8f, 12.8f), FILL) << "inside the curve";
}

// A see-through rounded box blends every one of its pixels once: no row or seam is darker or
// lighter than the rest, and the corners narrow the first rows.
TEST_P(StyleBoxCorners, ASeeThroughRoundedBoxBlendsEachPixelOnce) {
  StyleBox glass = rounded({1, 1, 1, 0.5f}, {0, 0, 0, 0}, 4);
  BoxScreen s(GetParam().pixel_width, glass);
  ASSERT_NE(s.screen, nullptr);
  const Color inside = s.at(30, 20);
  EXPECT_NEAR(inside.r, 0.5f, 0.02f);
  const int k = static_cast<int>(s.scale());
  int first_row = 0, middle_row = 0;
  for (int y = 10 * k; y < 30 * k; ++y) {
    for (int x = 10 * k; x < 50 * k; ++x) {
      const Color c = s.screen->pixel_at(x, y);
      ASSERT_TRUE(c == inside || c == CLEAR) << x << "," << y;
      first_row += y == 10 * k && c == inside ? 1 : 0;
      middle_row += y == 20 * k && c == inside ? 1 : 0;
    }
  }
  EXPECT_EQ(middle_row, 40 * k);
  EXPECT_LE(first_row, middle_row - 4 * k);
}

INSTANTIATE_TEST_SUITE_P(Scales, StyleBoxCorners,
                         ::testing::Values(Scale{"OnePixelAUnit", 320},
                                           Scale{"FourPixelsAUnit", 1280}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor
