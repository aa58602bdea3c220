// Floor scenes from any bytes: the reader and the grid built from what it accepts must never
// crash, hang or leave a region beyond the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/log.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/movement_system.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    kasdor::Log::set_sink([](kasdor::Log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kasdor::FloorSceneLoadResult r = kasdor::FloorSceneLoader::parse(text, "maps/fuzz");
  if (!r.scene)
    return 0;
  kasdor::MorkaAStarGrid2D grid = kasdor::MovementSystem::new_grid();
  kasdor::FloorGridBuilder(*r.scene, grid).run_to_end();
  const kasdor::Rect2i region = grid.region();
  if (region.size.x > kasdor::MovementSystem::MAX_REGION_SIDE_TILES ||
      region.size.y > kasdor::MovementSystem::MAX_REGION_SIDE_TILES) {
    std::abort();
  }
  for (const auto& sp : r.scene->monster_spawns) {
    (void)kasdor::MovementSystem::find_path(sp.position, r.scene->player_anchor_position, &grid);
  }
  return 0;
}
