#include "client/markers/click_indicator.hpp"

#include <functional>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/tween.hpp"
#include "shared/config/tile_grid_config.hpp"

namespace kasdor {

ClickIndicator::ClickIndicator() : Visual("ClickIndicator") {
  set_z_index(1);
  hide();
}

void ClickIndicator::on_enter_tree() {
  if (_pulsing)
    return;
  _pulsing = true;
  // One beat out and in, then the next: a pulse that runs for the marker's whole life.
  auto beat = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weak = beat;
  *beat = [this, weak] {
    // A beat that ends after the marker left its floor stops; entering a floor starts it again.
    Screen* on = screen();
    if (!on) {
      _pulsing = false;
      return;
    }
    auto set = [this](float s) { set_scale({s, s}); };
    Tween& t = on->create_tween(lifetime());
    t.tween_float(scale().x, 1.15f, 0.4, set, Ease::SINE_IN_OUT);
    t.chain().tween_float(1.15f, 0.9f, 0.4, set, Ease::SINE_IN_OUT);
    t.chain().callback([weak] {
      if (auto again = weak.lock())
        (*again)();
    });
  };
  _beat = beat;
  (*beat)();
}

void ClickIndicator::draw(Painter& p) {
  p.ring({0, 0}, TileGridConfig::TILE_SIZE / 2.0f - 2, COR, 2.0f, 24);
  p.ring({0, 0}, 7, COR, 1.5f, 16);
}

} // namespace kasdor
