/*
 * Keeps a tile outline under the pointer while enabled and colours it by walkability. Each frame
 * turns the pointer into a tile and stops there if it is the tile of the frame before.
 */
#include "client/markers/sqm_selecionado.hpp"

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {
constexpr float TILE = TileGridConfig::TILE_SIZE;
}

SQMSelecionado::SQMSelecionado() : Visual("SQMSelecionado") { hide(); }

void SQMSelecionado::process(double) {
  if (!enabled) {
    if (visible()) {
      hide();
      // Forgotten so that enabling it again over the same tile places and shows the outline anew.
      _last = NO_TILE;
    }
    return;
  }
  Vector2 at =
      mouse_world ? mouse_world() : screen()->canvas_to_world(screen()->pointer_position());
  Vector2i tile = MovementSystem::world_to_tile(at);
  if (tile == _last)
    return;
  // Stored before the bounds check, so a tile outside the map is also tested only once.
  _last = tile;
  if (!MovementSystem::is_tile_in_bounds(tile)) {
    hide();
    return;
  }
  show();
  set_position({tile.x * TILE, tile.y * TILE});
  _color = MovementSystem::is_tile_walkable(tile) ? COLOR_LIVRE : COLOR_BLOQUEADO;
}

void SQMSelecionado::draw(Painter& p) { p.rect_outline({0, 0, TILE, TILE}, _color, BORDER_WIDTH); }

} // namespace kasdor
