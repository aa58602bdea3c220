#include <gtest/gtest.h>

#include <vector>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// An image drawn scaled (and mirrored, and faded) over red, the same way every frame.
class ScaledIcon : public Visual {
public:
  ScaledIcon(Vector2 at, bool flip, float alpha) : Visual("Icon"), _flip(flip), _alpha(alpha) {
    set_position(at);
  }
  void draw(Painter& p) override {
    p.fill_rect({0, 0, 48, 48}, {1, 0, 0, 1});
    if (const Texture* tex = screen()->textures().get("Icon/Pk Skull Icon.png"))
      p.texture(*tex, {}, {0, 0, 48, 48}, {1, 1, 1, _alpha}, _flip);
  }

private:
  bool _flip;
  float _alpha;
};

class PainterScaled : public ScreenTest {
protected:
  std::vector<Color> samples() {
    std::vector<Color> out;
    for (int y = 0; y < 48; y += 3)
      for (int x = 0; x < 48; x += 3)
        for (int col = 0; col < 3; ++col)
          out.push_back(screen->pixel_at(col * 60 + x, y));
    return out;
  }
};

// Once a cell is drawn often at one size it comes from a copy made at that size: what is seen
// stays the same, the tint and the mirroring included.
TEST_F(PainterScaled, ACellDrawnOftenLooksTheSameFromItsScaledCopy) {
  ASSERT_NE(screen->textures().get("Icon/Pk Skull Icon.png"), nullptr);
  make<ScaledIcon>(*hud, Vector2{0, 0}, false, 1.0f);
  make<ScaledIcon>(*hud, Vector2{60, 0}, true, 1.0f);
  make<ScaledIcon>(*hud, Vector2{120, 0}, false, 0.5f);
  screen->draw();
  const std::vector<Color> first = samples();
  for (int i = 0; i < 5; ++i)
    screen->draw();
  const std::vector<Color> later = samples();
  ASSERT_EQ(first.size(), later.size());
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Color a = first[i], b = later[i];
    if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f)
      ++differing;
  }
  // Nearest-pixel sampling may land a pixel apart on an edge; the picture is the same.
  EXPECT_LE(differing, static_cast<int>(first.size()) / 50);
  // The mirrored one is the mirror of the plain one.
  const Color left = screen->pixel_at(10, 24), mirrored = screen->pixel_at(60 + 47 - 10, 24);
  EXPECT_NEAR(left.r, mirrored.r, 0.05f);
  EXPECT_NEAR(left.g, mirrored.g, 0.05f);
}

} // namespace
} // namespace kasdor
