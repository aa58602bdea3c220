#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/visual.hpp"
#include "shared/data/tilemap_grid_map.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"

namespace kasdor {

class Camera;
class FloorTileLayer;

// The root of a shown floor: its label and minimap colours, "YSort" with the drawn tile layers
// and the player anchor, the stairs and training portals, and a camera on the local player.
// One frame after it is shown it builds the active grid from its layers, a few ms a frame.
class FloorScene : public Visual {
public:
  // Built on the main thread from a parsed scene (shared: the cache keeps the parsed data).
  static std::shared_ptr<FloorScene> instantiate(std::shared_ptr<const TilemapGridMap> data);

  explicit FloorScene(std::shared_ptr<const TilemapGridMap> data);

  const TilemapGridMap& data() const { return *_data; }
  const std::string& map_label() const { return _data->map_label; }
  Color minimap_floor_color() const { return _data->minimap_floor_color; }
  Color minimap_wall_color() const { return _data->minimap_wall_color; }
  Visual* ysort() const { return _ysort; }
  Camera* camera() const { return _camera; }
  FloorTileLayer* tile_layer(std::string_view name) const;

  // The grid the local player walks on; the scene's own one unless the player installs its.
  MorkaAStarGrid2D& active_grid() { return _grid_target ? *_grid_target : _own_grid; }
  void set_active_grid(MorkaAStarGrid2D* grid) { _grid_target = grid; }
  bool grid_build_done() const { return _grid_done; }
  int grid_build_frames() const { return _grid_frames; }

protected:
  void on_enter_tree() override;
  void process(double delta) override;

private:
  void build_nodes();

  std::shared_ptr<const TilemapGridMap> _data;
  Visual* _ysort = nullptr;
  Camera* _camera = nullptr;
  MorkaAStarGrid2D _own_grid;
  MorkaAStarGrid2D* _grid_target = nullptr;
  std::optional<FloorGridBuilder> _builder;
  bool _grid_done = false;
  int _grid_frames = 0;
};

} // namespace kasdor
