// A* cost on the largest shipped floor (a long walk, and a search that fails only after it has
// explored everything reachable) and on a grid of the largest allowed region, 2000 x 2000,
// with the memory the grid holds reported as a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

struct ShippedFloor {
  TilemapGridMap scene;
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
};

// The floor with the most tiles in its region, built as the server builds it.
ShippedFloor& largest_floor() {
  static ShippedFloor* floor = [] {
    auto* best = new ShippedFloor();
    std::int64_t best_area = -1;
    for (const std::string& id : MapRegistry::instance().all_floor_ids()) {
      FloorSceneLoadResult r =
          FloorSceneLoader::load(MapRegistry::instance().get_data(id)->scene_path);
      if (!r.scene)
        continue;
      ShippedFloor f;
      f.scene = std::move(*r.scene);
      FloorGridBuilder(f.scene, f.grid).run_to_end();
      const std::int64_t area =
          static_cast<std::int64_t>(f.grid.region().size.x) * f.grid.region().size.y;
      if (area > best_area) {
        best_area = area;
        *best = std::move(f);
      }
    }
    if (best_area < 0) {
      std::fprintf(stderr, "no shipped floor could be loaded\n");
      std::abort();
    }
    return best;
  }();
  return *floor;
}

// The two walkable tiles of the region that lie farthest apart along its diagonal.
std::pair<Vector2, Vector2> far_corners(const MorkaAStarGrid2D& grid) {
  const Rect2i r = grid.region();
  Vector2i a = r.position, b{r.position.x + r.size.x - 1, r.position.y + r.size.y - 1};
  while (!grid.is_walkable(a))
    a = {a.x + 1, a.y + 1};
  while (!grid.is_walkable(b))
    b = {b.x - 1, b.y - 1};
  return {MovementSystem::tile_to_world_center(a), MovementSystem::tile_to_world_center(b)};
}

OccupancyMap ring_around(Vector2 goal) {
  const Vector2i g = MovementSystem::world_to_tile(goal);
  OccupancyMap ring;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0)
        ring[{g.x + dx, g.y + dy}] = OCCUPANT_FLAG;
    }
  }
  return ring;
}

void report(benchmark::State& state, const MorkaAStarGrid2D& grid, std::size_t path_points) {
  state.counters["path_points"] = static_cast<double>(path_points);
  state.counters["grid_bytes"] = static_cast<double>(grid.memory_bytes());
  state.counters["tiles"] =
      static_cast<double>(grid.region().size.x) * static_cast<double>(grid.region().size.y);
}

void BM_ShippedFloorLongPath(benchmark::State& state) {
  ShippedFloor& f = largest_floor();
  const auto [from, to] = far_corners(f.grid);
  std::size_t points = 0;
  for (auto _ : state) {
    auto path = MovementSystem::find_path(from, to, &f.grid);
    points = path.size();
    benchmark::DoNotOptimize(path);
  }
  report(state, f.grid, points);
}
BENCHMARK(BM_ShippedFloorLongPath)->Unit(benchmark::kMicrosecond);

void BM_ShippedFloorFailingSearch(benchmark::State& state) {
  ShippedFloor& f = largest_floor();
  const auto [from, to] = far_corners(f.grid);
  const OccupancyMap ring = ring_around(to);
  std::size_t points = 0;
  for (auto _ : state) {
    auto path = MovementSystem::find_path(from, to, &f.grid, ring);
    points = path.size();
    benchmark::DoNotOptimize(path);
  }
  report(state, f.grid, points);
}
BENCHMARK(BM_ShippedFloorFailingSearch)->Unit(benchmark::kMicrosecond);

MorkaAStarGrid2D& big_grid() {
  static MorkaAStarGrid2D grid = [] {
    MorkaAStarGrid2D g = MovementSystem::new_grid();
    const int side = MovementSystem::MAX_REGION_SIDE_TILES;
    MovementSystem::configure_region(Rect2i{{-side / 2, -side / 2}, {side, side}}, &g);
    // Walls every 50 columns with a gap that alternates between top and bottom, so the long
    // path winds instead of running straight.
    for (int x = -side / 2 + 50; x < side / 2; x += 50) {
      const bool gap_at_top = ((x / 50) % 2) == 0;
      for (int y = -side / 2; y < side / 2; ++y) {
        const bool gap = gap_at_top ? y < -side / 2 + 3 : y >= side / 2 - 3;
        if (!gap)
          g.set_point_solid({x, y}, true);
      }
    }
    return g;
  }();
  return grid;
}

void BM_MaxRegionLongPath(benchmark::State& state) {
  MorkaAStarGrid2D& g = big_grid();
  const auto [from, to] = far_corners(g);
  std::size_t points = 0;
  for (auto _ : state) {
    auto path = MovementSystem::find_path(from, to, &g);
    points = path.size();
    benchmark::DoNotOptimize(path);
  }
  report(state, g, points);
}
BENCHMARK(BM_MaxRegionLongPath)->Unit(benchmark::kMillisecond);

// Open ground: the estimate leads the search straight along the diagonal.
void BM_MaxRegionOpenDiagonal(benchmark::State& state) {
  static MorkaAStarGrid2D g = [] {
    MorkaAStarGrid2D grid = MovementSystem::new_grid();
    const int side = MovementSystem::MAX_REGION_SIDE_TILES;
    MovementSystem::configure_region(Rect2i{{-side / 2, -side / 2}, {side, side}}, &grid);
    return grid;
  }();
  const auto [from, to] = far_corners(g);
  std::size_t points = 0;
  for (auto _ : state) {
    auto path = MovementSystem::find_path(from, to, &g);
    points = path.size();
    benchmark::DoNotOptimize(path);
  }
  report(state, g, points);
}
BENCHMARK(BM_MaxRegionOpenDiagonal)->Unit(benchmark::kMillisecond);

void BM_MaxRegionFailingSearch(benchmark::State& state) {
  MorkaAStarGrid2D& g = big_grid();
  const auto [from, to] = far_corners(g);
  const OccupancyMap ring = ring_around(to);
  std::size_t points = 0;
  for (auto _ : state) {
    auto path = MovementSystem::find_path(from, to, &g, ring);
    points = path.size();
    benchmark::DoNotOptimize(path);
  }
  report(state, g, points);
}
BENCHMARK(BM_MaxRegionFailingSearch)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
