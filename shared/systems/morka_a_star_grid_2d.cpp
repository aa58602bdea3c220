#include "shared/systems/morka_a_star_grid_2d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shared/config/tile_grid_config.hpp"

namespace kasdor {

namespace {

constexpr double SQRT2 = 1.4142135623730951;

// Lowest f first; on equal f the entry nearer the goal, then the lower index, so that a
// search is reproducible.
struct OpenOrder {
  template <typename OpenEntry> bool operator()(const OpenEntry& a, const OpenEntry& b) const {
    if (a.f != b.f)
      return a.f > b.f;
    if (a.h != b.h)
      return a.h > b.h;
    return a.index > b.index;
  }
};

struct Step {
  int dx;
  int dy;
  double cost;
};

constexpr Step STEPS[8] = {{1, 0, 1.0},   {-1, 0, 1.0},    {0, 1, 1.0},    {0, -1, 1.0},
                           {1, 1, SQRT2}, {-1, -1, SQRT2}, {1, -1, SQRT2}, {-1, 1, SQRT2}};

} // namespace

MorkaAStarGrid2D::MorkaAStarGrid2D() : cell_size(TileGridConfig::TILE_SIZE) {
  set_region(Rect2i{});
}

void MorkaAStarGrid2D::set_region(Rect2i region) {
  region.size.x = std::max(region.size.x, 0);
  region.size.y = std::max(region.size.y, 0);
  _region = region;
  const std::size_t cells =
      static_cast<std::size_t>(region.size.x) * static_cast<std::size_t>(region.size.y);
  _solid.assign(cells, 0);
  _nodes.clear();
  _nodes.shrink_to_fit();
  _search_id = 0;
  _flood_marks.clear();
  _flood_marks.shrink_to_fit();
  _flood_id = 0;
}

std::size_t MorkaAStarGrid2D::index_of(Vector2i tile) const {
  return static_cast<std::size_t>(static_cast<std::int64_t>(tile.y) - _region.position.y) *
             static_cast<std::size_t>(_region.size.x) +
         static_cast<std::size_t>(static_cast<std::int64_t>(tile.x) - _region.position.x);
}

Vector2i MorkaAStarGrid2D::tile_at(std::size_t index) const {
  const auto w = static_cast<std::size_t>(_region.size.x);
  return Vector2i{
      static_cast<std::int32_t>(_region.position.x + static_cast<std::int64_t>(index % w)),
      static_cast<std::int32_t>(_region.position.y + static_cast<std::int64_t>(index / w))};
}

bool MorkaAStarGrid2D::is_point_solid(Vector2i tile) const {
  return is_in_bounds(tile) && _solid[index_of(tile)] != 0;
}

void MorkaAStarGrid2D::set_point_solid(Vector2i tile, bool solid) {
  if (is_in_bounds(tile))
    _solid[index_of(tile)] = solid ? 1 : 0;
}

bool MorkaAStarGrid2D::is_walkable(Vector2i tile) const {
  return is_in_bounds(tile) && _solid[index_of(tile)] == 0;
}

std::size_t MorkaAStarGrid2D::solid_count() const {
  return static_cast<std::size_t>(std::count(_solid.begin(), _solid.end(), 1));
}

double MorkaAStarGrid2D::octile(Vector2i a, Vector2i b) {
  const double dx = std::abs(static_cast<double>(a.x) - b.x);
  const double dy = std::abs(static_cast<double>(a.y) - b.y);
  return std::max(dx, dy) + (SQRT2 - 1.0) * std::min(dx, dy);
}

double MorkaAStarGrid2D::estimate(Vector2i t) const {
  const double cross =
      (static_cast<double>(t.x) - goal_tile.x) * (static_cast<double>(start_tile.y) - goal_tile.y) -
      (static_cast<double>(start_tile.x) - goal_tile.x) * (static_cast<double>(t.y) - goal_tile.y);
  return octile(t, goal_tile) + 0.001 * std::abs(cross);
}

// Every step between two walkable tiles can be taken both ways (the diagonal rule looks at the
// same two tiles), and a step out of the start needs only what the step back would need. So the
// tiles a search can reach from the start are exactly those a flood reaches, and a flood from
// either end that runs out of tiles without touching the other end proves there is no path.
bool MorkaAStarGrid2D::walled_apart(std::uint32_t start, std::uint32_t goal) {
  if (_flood_marks.size() != _solid.size())
    _flood_marks.assign(_solid.size(), 0);
  if (_flood_id >= 0x7ffffffeu) {
    std::fill(_flood_marks.begin(), _flood_marks.end(), 0);
    _flood_id = 0;
  }
  ++_flood_id;
  const std::uint32_t mark[2] = {2 * _flood_id, 2 * _flood_id + 1};
  const std::int64_t w = _region.size.x;
  const std::int64_t height = _region.size.y;
  std::size_t head[2] = {0, 0};
  bool unbounded[2] = {false, false};
  for (int side = 0; side < 2; ++side) {
    _flood_queue[side].clear();
    const std::uint32_t origin = side == 0 ? start : goal;
    _flood_queue[side].push_back(origin);
    _flood_marks[origin] = mark[side];
  }
  // One tile from each side in turn, so that the smaller pocket closes first.
  for (;;) {
    for (int side = 0; side < 2; ++side) {
      if (unbounded[side])
        continue;
      std::vector<std::uint32_t>& queue = _flood_queue[side];
      if (head[side] == queue.size())
        return true; // closed without meeting the other side
      const std::uint32_t index = queue[head[side]++];
      const std::int64_t lx = static_cast<std::int64_t>(index % w);
      const std::int64_t ly = static_cast<std::int64_t>(index / w);
      bool solid_at[8]; // the flags the search reads for the diagonal rule
      bool enter_at[8]; // whether the search could stand on the tile
      for (int k = 0; k < 8; ++k) {
        const std::int64_t nx = lx + STEPS[k].dx, ny = ly + STEPS[k].dy;
        const bool in = nx >= 0 && ny >= 0 && nx < w && ny < height;
        const auto ni = static_cast<std::size_t>(ny * w + nx);
        solid_at[k] = !in || closed_to_search(ni);
        enter_at[k] = in && (!solid_at[k] || ni == start);
      }
      for (int k = 0; k < 8; ++k) {
        if (!enter_at[k])
          continue;
        const Step& s = STEPS[k];
        if (k >= 4 && (solid_at[s.dx > 0 ? 0 : 1] || solid_at[s.dy > 0 ? 2 : 3]))
          continue;
        const auto ni = static_cast<std::uint32_t>((ly + s.dy) * w + (lx + s.dx));
        const std::uint32_t seen = _flood_marks[ni];
        if (seen == mark[1 - side])
          return false; // the two floods met: the full search decides
        if (seen == mark[side])
          continue;
        _flood_marks[ni] = mark[side];
        queue.push_back(ni);
      }
      if (queue.size() >= POCKET_LIMIT)
        unbounded[side] = true;
    }
    if (unbounded[0] && unbounded[1])
      return false;
  }
}

std::vector<Vector2i> MorkaAStarGrid2D::search(Vector2i from, Vector2i to) {
  return search(from, to, nullptr, -1);
}

std::vector<Vector2i> MorkaAStarGrid2D::search(Vector2i from, Vector2i to,
                                               const std::int64_t* occupants,
                                               std::int64_t ignore_id) {
  _met_occupant = false;
  if (!is_in_bounds(from) || !is_in_bounds(to))
    return {};
  _occupants = occupants;
  _ignore_id = ignore_id;
  _search_start = index_of(from);
  _search_goal = index_of(to);
  struct Done {
    const std::int64_t*& occupants;
    ~Done() { occupants = nullptr; }
  } done{_occupants};
  ++_search_count;
  if (from == to)
    return {from};
  if (_fast_path) {
    const auto start = static_cast<std::uint32_t>(index_of(from));
    const auto goal = static_cast<std::uint32_t>(index_of(to));
    // A solid goal is never entered; a closed pocket around either end is never left.
    if (_solid[goal] != 0 || walled_apart(start, goal))
      return {};
  }

  if (_nodes.size() != _solid.size())
    _nodes.assign(_solid.size(), Node{});
  if (_search_id >= 0x7ffffffeu) {
    std::fill(_nodes.begin(), _nodes.end(), Node{});
    _search_id = 0;
  }
  ++_search_id;
  const std::uint32_t seen = 2 * _search_id;
  const std::uint32_t closed = seen + 1;

  const auto start = static_cast<std::uint32_t>(index_of(from));
  const auto goal = static_cast<std::uint32_t>(index_of(to));
  // A binary heap on a vector (what a priority queue does), kept for the next search.
  std::vector<OpenEntry> local;
  std::vector<OpenEntry>& open = _fast_path ? _open : local;
  open.clear();
  open.reserve(256);
  const OpenOrder order;
  const auto push = [&](OpenEntry e) {
    open.push_back(e);
    std::push_heap(open.begin(), open.end(), order);
  };
  _nodes[start] = Node{0.0, -1, seen};
  const double h0 = estimate(from);
  push({h0, h0, start});

  const std::int64_t w = _region.size.x;
  const std::int64_t height = _region.size.y;
  bool found = false;
  std::size_t peak = 1;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), order);
    const OpenEntry top = open.back();
    open.pop_back();
    Node& node = _nodes[top.index];
    if (node.stamp == closed)
      continue;
    node.stamp = closed;
    if (top.index == goal) {
      found = true;
      break;
    }
    // Local coordinates: one bounds test per neighbour, no index arithmetic on tiles.
    const std::int64_t lx = static_cast<std::int64_t>(top.index % w);
    const std::int64_t ly = static_cast<std::int64_t>(top.index / w);
    bool open_at[8];
    for (int k = 0; k < 8; ++k) {
      const std::int64_t nx = lx + STEPS[k].dx, ny = ly + STEPS[k].dy;
      open_at[k] = nx >= 0 && ny >= 0 && nx < w && ny < height &&
                   !closed_to_search(static_cast<std::size_t>(ny * w + nx));
    }
    for (int k = 0; k < 8; ++k) {
      if (!open_at[k])
        continue;
      const Step& s = STEPS[k];
      // Diagonal k >= 4 needs both orthogonal tiles beside it: +-x is 0/1, +-y is 2/3.
      if (k >= 4 && (!open_at[s.dx > 0 ? 0 : 1] || !open_at[s.dy > 0 ? 2 : 3]))
        continue;
      const auto ni = static_cast<std::uint32_t>((ly + s.dy) * w + (lx + s.dx));
      Node& n = _nodes[ni];
      if (n.stamp == closed)
        continue;
      const double g = node.g + s.cost;
      if (n.stamp == seen && g >= n.g)
        continue;
      n = Node{g, static_cast<std::int32_t>(top.index), seen};
      const double h =
          estimate(Vector2i{static_cast<std::int32_t>(_region.position.x + lx + s.dx),
                            static_cast<std::int32_t>(_region.position.y + ly + s.dy)});
      push({g + h, h, ni});
      peak = std::max(peak, open.size());
    }
  }
  _heap_capacity_bytes = std::max(_heap_capacity_bytes, peak * sizeof(OpenEntry));
  if (!found)
    return {};

  std::vector<Vector2i> path;
  for (std::int64_t i = goal; i >= 0; i = _nodes[static_cast<std::size_t>(i)].parent) {
    path.push_back(tile_at(static_cast<std::size_t>(i)));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::size_t MorkaAStarGrid2D::memory_bytes() const {
  return _solid.capacity() * sizeof(std::uint8_t) + _nodes.capacity() * sizeof(Node) +
         _heap_capacity_bytes;
}

} // namespace kasdor
