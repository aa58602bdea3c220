#pragma once

#include "engine/geometry.hpp"

namespace kasdor {

// Where a tooltip goes: above the pointer and clear of the control it explains, so that it
// never hides that control; below both when there is no room above; always inside the canvas
// with a margin.
class TooltipPlacement {
public:
  // Between the tooltip and the pointer or the control.
  static constexpr float GAP = 3;
  // From the canvas edges.
  static constexpr float MARGIN = 2;

  // The tooltip's box for its `size`, with the pointer at `pointer` over `explained` (canvas
  // coordinates; an empty rectangle when nothing is explained).
  static Rect2 place(Vector2 size, Vector2 pointer, Rect2 explained, Vector2 canvas);
};

} // namespace kasdor
