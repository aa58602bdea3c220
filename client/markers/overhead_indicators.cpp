#include "client/markers/overhead_indicators.hpp"

#include "engine/painter.hpp"

namespace kasdor {

namespace {
// Combat states as they travel in `combat_state`.
enum CombatState {
  NORMAL = 0,
  PZ_BLOCK_PVE = 1,
  PZ_BLOCK_PVP = 2,
  PK_WHITE = 3,
  PK_RED = 4,
  PK_BLACK = 5,
  DEAD = 6
};

// Scales itself to the display width once its image is known.
class SkullSprite : public Sprite {
public:
  SkullSprite() : Sprite(SkullIndicator::SKULL_ICON_TEXTURE, "SkullIndicator") {}

protected:
  void on_enter_tree() override {
    Vector2 fs = frame_size();
    if (fs.x > 0) {
      float k = SkullIndicator::DISPLAY_SIZE / fs.x;
      set_scale({k, k});
    }
  }
};
} // namespace

std::shared_ptr<Sprite> SkullIndicator::make(float center_y) {
  auto s = std::make_shared<SkullSprite>();
  s->set_position({CENTER_X, center_y});
  s->hide();
  return s;
}

bool SkullIndicator::should_show(int state) {
  return state == PZ_BLOCK_PVP || state == PK_WHITE || state == PK_RED || state == PK_BLACK;
}

Color SkullIndicator::tint_for(int state) {
  if (state == PK_BLACK)
    return {0.25f, 0.25f, 0.25f, 1};
  if (state == PK_RED)
    return {1.0f, 0.25f, 0.25f, 1};
  return {1, 1, 1, 1};
}

void StateDot::draw(Painter& p) {
  float r = 4.5f;
  p.circle({0, 0}, r, _color, 24);
  p.ring({0, 0}, r, {1, 1, 1, 1}, 1.0f, 24);
}

std::shared_ptr<StateDot> PZIndicator::make(float center_y) {
  auto d = std::make_shared<StateDot>(COLOR, "PZIndicator");
  d->set_position({CENTER_X, center_y});
  d->hide();
  return d;
}

std::shared_ptr<StateDot> LoginProtectIndicator::make(float center_y) {
  auto d = std::make_shared<StateDot>(COLOR, "LoginProtectIndicator");
  d->set_position({CENTER_X, center_y});
  d->hide();
  return d;
}

} // namespace kasdor
