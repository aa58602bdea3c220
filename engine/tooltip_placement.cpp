#include "engine/tooltip_placement.hpp"

#include <algorithm>

namespace kasdor {

Rect2 TooltipPlacement::place(Vector2 size, Vector2 pointer, Rect2 explained, Vector2 canvas) {
  const bool has_control = explained.w > 0 && explained.h > 0;
  const float top = has_control ? std::min(pointer.y, explained.y) : pointer.y;
  const float bottom = has_control ? std::max(pointer.y, explained.y + explained.h) : pointer.y;
  float y = top - GAP - size.y;
  if (y < MARGIN)
    y = bottom + GAP;
  // Taller than the room on either side: inside the canvas all the same.
  y = std::clamp(y, MARGIN, std::max(MARGIN, canvas.y - MARGIN - size.y));
  const float x =
      std::clamp(pointer.x - size.x / 2, MARGIN, std::max(MARGIN, canvas.x - MARGIN - size.x));
  return {x, y, size.x, size.y};
}

} // namespace kasdor
