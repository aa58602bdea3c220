/*
 * Sorts a layer's cells into chunks once, at construction, and draws the ones in view each frame.
 * `draw` maps the picture's corners back into layer space to get a range of cells, widens it to a
 * range of chunks, and tests single cells inside those. `source_rect` then finds the tile set and
 * the pixels for a cell's gid.
 */
#include "client/scenes/floor_tile_layer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

namespace {

// Division that rounds down for negative cells too, given a positive `b`. With 16 cells a chunk,
// -1 and -16 give -1 and -17 gives -2; plain `/` would put -1 in chunk 0 with the cells on the
// other side of the origin.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

FloorTileLayer::FloorTileLayer(const TileLayer& layer, std::vector<TileSource> sources)
    : Visual(layer.name), _cell_size(layer.cell_size), _sources(std::move(sources)) {
  // `source_rect` takes the last set whose first gid fits, which is the right one only in
  // ascending order.
  std::sort(_sources.begin(), _sources.end(),
            [](const TileSource& a, const TileSource& b) { return a.firstgid < b.firstgid; });
  // `draw` divides by the cell size, so zero or negative sizes are replaced here.
  if (_cell_size.x <= 0 || _cell_size.y <= 0)
    _cell_size = {TileGridConfig::TILE_SIZE, TileGridConfig::TILE_SIZE};
  for (const TileLayerCell& c : layer.cells) {
    _chunks[{floor_div(c.cell.x, CHUNK_CELLS), floor_div(c.cell.y, CHUNK_CELLS)}].push_back(c);
    ++_cell_count;
  }
  set_visible(layer.visible);
  set_self_modulate({1, 1, 1, static_cast<float>(std::clamp(layer.opacity, 0.0, 1.0))});
}

bool FloorTileLayer::source_rect(std::uint32_t gid, const TileSource** source, Rect2* src) const {
  const TileSource* found = nullptr;
  for (const TileSource& s : _sources) {
    if (s.firstgid <= gid)
      found = &s;
  }
  // A gid below the first set's range finds nothing, and zero columns would divide by zero below.
  if (!found || found->columns <= 0)
    return false;
  // With firstgid 1, 8 columns and 32 by 32 tiles, gid 11 is local 10: column 2, row 1, so the
  // source starts at (64, 32). A tile count of 0 turns the range check off.
  const std::int64_t local = static_cast<std::int64_t>(gid - found->firstgid);
  if (found->tile_count > 0 && local >= found->tile_count)
    return false;
  *source = found;
  *src = {static_cast<float>((local % found->columns) * found->tile_size.x),
          static_cast<float>((local / found->columns) * found->tile_size.y),
          static_cast<float>(found->tile_size.x), static_cast<float>(found->tile_size.y)};
  return true;
}

void FloorTileLayer::draw(Painter& p) {
  _drawn = 0;
  if (!screen())
    return;
  // The part of the layer that lands on the picture, in cells.
  const Transform2& t = p.transform();
  // A zero scale has no inverse, and a negative one would swap the low and high corners.
  if (t.scale.x <= 0 || t.scale.y <= 0)
    return;
  const Vector2 pixels = screen()->pixel_size();
  const Vector2 lo = t.inverse(Vector2{0, 0});
  const Vector2 hi = t.inverse(pixels);
  const int cx0 = static_cast<int>(std::floor(lo.x / _cell_size.x));
  const int cy0 = static_cast<int>(std::floor(lo.y / _cell_size.y));
  const int cx1 = static_cast<int>(std::floor(hi.x / _cell_size.x));
  const int cy1 = static_cast<int>(std::floor(hi.y / _cell_size.y));
  const int kx0 = floor_div(cx0, CHUNK_CELLS), kx1 = floor_div(cx1, CHUNK_CELLS);
  const int ky0 = floor_div(cy0, CHUNK_CELLS), ky1 = floor_div(cy1, CHUNK_CELLS);

  TextureCache& textures = screen()->textures();
  // The map is ordered by chunk column, then row. The walk can therefore stop at the first column
  // past the view, but a row out of range is merely skipped, as the next column may still have
  // rows in view.
  for (auto it = _chunks.lower_bound({kx0, ky0}); it != _chunks.end(); ++it) {
    const auto [kx, ky] = it->first;
    if (kx > kx1)
      break;
    if (ky < ky0 || ky > ky1)
      continue;
    for (const TileLayerCell& c : it->second) {
      if (c.cell.x < cx0 || c.cell.x > cx1 || c.cell.y < cy0 || c.cell.y > cy1)
        continue;
      const TileSource* source = nullptr;
      Rect2 src;
      if (!source_rect(c.gid, &source, &src) || source->image_file.empty())
        continue;
      const Texture* tex = textures.get(source->image_file);
      if (!tex)
        continue;
      // A tile bigger than its cell rises above it, as the editor draws it.
      const Rect2 dst{static_cast<float>(c.cell.x * _cell_size.x),
                      static_cast<float>((c.cell.y + 1) * _cell_size.y - source->tile_size.y),
                      static_cast<float>(source->tile_size.x),
                      static_cast<float>(source->tile_size.y)};
      if (_opaque)
        p.texture_opaque(*tex, src, dst);
      else
        p.texture(*tex, src, dst);
      ++_drawn;
    }
  }
}

} // namespace kasdor
