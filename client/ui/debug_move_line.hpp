#pragma once

#include <memory>
#include <vector>

#include "engine/visual.hpp"

namespace kasdor {

// The planned path drawn from its owner (the player) through each point. It reads the very list
// the player walks, so the line shortens as the steps are taken.
class DebugMoveLine : public Visual {
public:
  static constexpr Color COR{1.0f, 0.3f, 1.0f, 0.85f};
  static constexpr float ESPESSURA = 1.5f;
  static constexpr float DOT_RADIUS = 3.0f;

  DebugMoveLine();
  // The walked path in world positions; shared with the walker, read every frame.
  std::shared_ptr<const std::vector<Vector2>> path_points;

  void draw(Painter& p) override;
};

} // namespace kasdor
