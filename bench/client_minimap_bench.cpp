// The minimap at its widest side (160) and smallest zoom (0.05) over the overworld, fully
// explored, on the software renderer (offscreen driver), 1280 by 720. Goal (Release): one draw of
// the widget under 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/bench_screen.hpp"
#include "bench/bench_stats.hpp"
#include "client/ui/panels/minimap.hpp"
#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

// Only the widget's own draw is timed: it is called directly on the screen's painter, and neither
// the screen nor the tree is stepped between iterations, so every iteration draws the same state.
void BM_MinimapDrawWidestFullyExplored(benchmark::State& state) {
  Screen::Options o;
  o.pixel_width = 1280;
  o.pixel_height = 720;
  o.assets_dir = (ResourcePaths::root() / "assets").string();
  auto screen = Screen::create(o);
  if (!screen) {
    state.SkipWithError("no screen");
    return;
  }
  auto def = MapRegistry::instance().get_data("overworld");
  // An unknown map gives an empty result here, so the one check below covers both a missing
  // definition and a failed load.
  auto loaded = def ? FloorSceneLoader::load(def->scene_path) : FloorSceneLoadResult{};
  if (!loaded.scene) {
    state.SkipWithError("no overworld");
    return;
  }
  // The active grid is shared by the whole process; it must be filled before its region is read
  // for the exploring loop.
  MovementSystem::instance().active_grid = MovementSystem::new_grid();
  FloorGridBuilder(*loaded.scene, MovementSystem::instance().active_grid).run_to_end();
  const Rect2i region = MovementSystem::instance().active_grid.region();
  std::filesystem::path file = std::filesystem::temp_directory_path() / "kasdor-minimap-bench.cfg";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the widget is built.
  std::ofstream(file) << "[geral]\nzoom = 0.05\nwidget_size = 160.0\n";
  Minimap::Options mo;
  mo.save_path = file;
  auto map = std::make_shared<Minimap>(mo);
  screen->root().add<Layer>(1, "Hud").add_child(map);
  // Marks every fourth tile each way, relying on each mark to uncover the tiles between. The
  // region's origin need not be zero, so both loops start from it.
  for (int y = region.position.y; y < region.position.y + region.size.y; y += 4)
    for (int x = region.position.x; x < region.position.x + region.size.x; x += 4)
      map->mark_explored_around(MovementSystem::tile_to_world_center({x, y}));
  Painter& painter = *screen->painter();
  screen->step();

  using Clock = std::chrono::steady_clock;
  std::vector<double> draws;
  for (auto _ : state) {
    auto t0 = Clock::now();
    map->draw(painter);
    auto t1 = Clock::now();
    draws.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  // With 500 samples the nearest rank below picks sorted index 249 here (0.5 * 499 = 249.5) and
  // 494 for p99, so five slower draws lie beyond it.
  state.counters["p50_ms"] = percentile(draws, 0.5);
  state.counters["p99_ms"] = percentile(draws, 0.99);
  state.counters["cells"] = static_cast<double>(map->explored_count(""));
  map->queue_free();
  screen->step();
  std::filesystem::remove(file);
  // Leaves a fresh grid, not the overworld's, to whatever runs next in this process.
  MovementSystem::instance().active_grid = MovementSystem::new_grid();
}
BENCHMARK(BM_MinimapDrawWidestFullyExplored)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
} // namespace kasdor
