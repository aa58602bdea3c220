#pragma once

#include <functional>
#include <memory>
#include <span>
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

  // Gives the path the walker has still to walk, in world positions; read every frame.
  using PathSource = std::function<std::span<const Vector2>()>;

  DebugMoveLine();
  // The walked path in world positions; shared with the walker, read every frame.
  std::shared_ptr<const std::vector<Vector2>> path_points;
  // Feeds the line from the walker instead of `path_points`, so the overlay needs nothing of the
  // walker but this function.
  void set_path_source(PathSource source) { _source = std::move(source); }
  // The points drawn this frame: the source's, else `path_points`.
  std::span<const Vector2> current_path() const;

  void draw(Painter& p) override;

private:
  PathSource _source;
};

} // namespace kasdor
