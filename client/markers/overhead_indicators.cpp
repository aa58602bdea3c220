/*
 * Builds the skull sprite and the two state dots, and maps a combat state to whether the skull
 * shows and in which tint. Each make function places its widget and hides it, so nothing appears
 * until a caller shows it. The skull gets its scale later, when it enters the tree.
 */
#include "client/markers/overhead_indicators.hpp"

#include "engine/painter.hpp"
#include "shared/systems/player_state_system.hpp"

namespace kasdor {

namespace {
using State = PlayerStateSystem::PlayerCombatState;

// Scales itself to the display width once its image is known.
class SkullSprite : public Sprite {
public:
  SkullSprite() : Sprite(SkullIndicator::SKULL_ICON_TEXTURE, "SkullIndicator") {}

protected:
  void on_enter_tree() override {
    Vector2 fs = frame_size();
    // With no width known the division is skipped and the scale stays as it was; a frame 28 wide
    // gives k = 14 / 28 = 0.5 on both axes.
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
  return state == State::PZ_BLOCK_PVP || state == State::PK_WHITE || state == State::PK_RED ||
         state == State::PK_BLACK;
}

Color SkullIndicator::tint_for(int state) {
  if (state == State::PK_BLACK)
    return {0.25f, 0.25f, 0.25f, 1};
  if (state == State::PK_RED)
    return {1.0f, 0.25f, 0.25f, 1};
  // The white skull, the PvP block and states without a skull all end here, so the tint alone does
  // not tell whether to show it.
  return {1, 1, 1, 1};
}

void StateDot::draw(Painter& p) {
  // Half of the 9-unit DISPLAY_SIZE that both dot indicators declare.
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
