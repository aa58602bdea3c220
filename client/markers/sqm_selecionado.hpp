#pragma once

#include <functional>

#include "engine/visual.hpp"
#include "shared/data/tile_types.hpp"

namespace kasdor {

// The debug highlight of the tile under the mouse: a green outline on a walkable tile, red on a
// blocked one. Walkability is read only when the mouse enters a new tile.
class SQMSelecionado : public Visual {
public:
  static constexpr float BORDER_WIDTH = 2.0f;
  static constexpr Color COLOR_LIVRE{0, 1, 0, 0.9f};
  static constexpr Color COLOR_BLOQUEADO{1, 0, 0, 0.9f};
  static constexpr Vector2i NO_TILE{-99999, -99999};

  SQMSelecionado();

  bool enabled = false;
  // Where the mouse points in the world; the screen's pointer by default (tests set it).
  std::function<Vector2()> mouse_world;

  Vector2i last_tile() const { return _last; }
  Color border_color() const { return _color; }
  void draw(Painter& p) override;

protected:
  void process(double delta) override;

private:
  Vector2i _last = NO_TILE;
  Color _color = COLOR_LIVRE;
};

} // namespace kasdor
