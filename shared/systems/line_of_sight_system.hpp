#pragma once

#include "platform/variant.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"

namespace kasdor {

// Sight between two positions: only the grid's solid tiles block it (walls, water, objects),
// creatures never do, and the two end tiles are never tested.
class LineOfSightSystem {
public:
  static bool has_line_of_sight(Vector2 from_pos, Vector2 to_pos, const MorkaAStarGrid2D& grid);
};

} // namespace kasdor
