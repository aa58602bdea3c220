#include <gtest/gtest.h>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// An icon with a transparent border drawn over red, blended or copied as opaque.
class IconOverRed : public Visual {
public:
  IconOverRed(bool opaque, Vector2 at) : Visual("Icon"), _opaque(opaque) { set_position(at); }
  void draw(Painter& p) override {
    p.fill_rect({0, 0, 64, 64}, {1, 0, 0, 1});
    const Texture* tex = screen()->textures().get("Icon/Pk Skull Icon.png");
    if (!tex)
      return;
    if (_opaque)
      p.texture_opaque(*tex, {}, {0, 0, 64, 64});
    else
      p.texture(*tex, {}, {0, 0, 64, 64});
  }

private:
  bool _opaque;
};

class PainterOpaque : public ScreenTest {};

// The opaque copy replaces what lies below, even where the image is see-through; the image's
// blending is back for the next ordinary draw.
TEST_F(PainterOpaque, CopiesWithoutBlendingAndRestoresTheBlend) {
  ASSERT_NE(screen->textures().get("Icon/Pk Skull Icon.png"), nullptr);
  make<IconOverRed>(*hud, true, Vector2{0, 0});
  make<IconOverRed>(*hud, false, Vector2{100, 0});
  screen->draw();
  const Color blended_corner = screen->pixel_at(101, 1);
  const Color opaque_corner = screen->pixel_at(1, 1);
  EXPECT_GT(blended_corner.r, 0.9f); // the red shows through the transparent border
  EXPECT_LT(opaque_corner.r, 0.5f);
  // Where the image is solid both ways agree.
  const Color a = screen->pixel_at(32, 32), b = screen->pixel_at(132, 32);
  EXPECT_NEAR(a.r, b.r, 0.02f);
  EXPECT_NEAR(a.g, b.g, 0.02f);
  EXPECT_NEAR(a.b, b.b, 0.02f);
}

// Fills in the order given: an opaque fill replaces what lies below, a translucent one after it
// still blends.
class Fills : public Visual {
public:
  Fills() : Visual("Fills") {}
  void draw(Painter& p) override {
    p.fill_rect({0, 0, 40, 20}, {1, 0, 0, 1});
    p.fill_rect({10, 0, 20, 20}, {0, 0, 1, 1});
    p.fill_rect({20, 0, 20, 20}, {0, 1, 0, 0.5f});
  }
};

TEST_F(PainterOpaque, OpaqueFillsReplaceAndTranslucentOnesStillBlend) {
  screen->clear_color = {0, 0, 0, 1};
  make<Fills>(*hud);
  screen->draw();
  Color red = screen->pixel_at(5, 5), blue = screen->pixel_at(15, 5);
  Color blue_green = screen->pixel_at(25, 5), red_green = screen->pixel_at(35, 5);
  EXPECT_NEAR(red.r, 1, 0.01f);
  EXPECT_NEAR(blue.b, 1, 0.01f);
  EXPECT_NEAR(blue.r, 0, 0.01f);
  EXPECT_NEAR(blue_green.b, 0.5f, 0.02f);
  EXPECT_NEAR(blue_green.g, 0.5f, 0.02f);
  EXPECT_NEAR(red_green.r, 0.5f, 0.02f);
  EXPECT_NEAR(red_green.g, 0.5f, 0.02f);
}

} // namespace
} // namespace kasdor
