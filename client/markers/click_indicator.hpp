#pragma once

#include <functional>
#include <memory>

#include "engine/visual.hpp"

namespace kasdor {

// Where a click-to-move walk ends: two pulsing rings, drawn above the floor. The player scene
// and click targeting move and show it; it only draws and pulses.
class ClickIndicator : public Visual {
public:
  static constexpr Color COR{1, 0.95f, 0.4f, 0.9f};

  ClickIndicator();
  void draw(Painter& p) override;

protected:
  void on_enter_tree() override;

private:
  bool _pulsing = false;
  std::shared_ptr<std::function<void()>> _beat;
};

} // namespace kasdor
