/*
 * Turns parsed floor data into a node tree, then fills the walking grid from the same data.
 * `instantiate` builds the nodes at once, so layers, triggers and camera exist before the scene is
 * shown. Entering the tree resets the grid build and schedules its start for a frame later;
 * `process` then carries it on until the builder reports that it is done. `process` also moves the
 * camera.
 */
#include "client/scenes/floor_scene.hpp"

#include <algorithm>

#include "client/markers/click_indicator.hpp"
#include "client/markers/sqm_selecionado.hpp"
#include "client/scenes/floor_tile_layer.hpp"
#include "client/scenes/stairs_trigger.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "engine/screen.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {

// Drawn on the floor; the protection and training-room layers only mark tiles for the rules.
bool is_drawn_layer(std::string_view name) {
  return name == TilemapGridMap::GROUND_LAYER || name == "ParedesLayer" || name == "Water" ||
         name == "Objetos" || name == "ObjetosLayer2";
}

// A set whose image can't be resolved stays in the list with an empty file name. Its gid range
// must still be known, or its gids could be taken for tiles of the set before it.
std::vector<FloorTileLayer::TileSource> tile_sources(const TilemapGridMap& data) {
  std::vector<FloorTileLayer::TileSource> out;
  for (const TileSetRef& ts : data.tilesets) {
    FloorTileLayer::TileSource s;
    s.firstgid = ts.firstgid;
    s.columns = ts.columns;
    s.tile_count = ts.tile_count;
    s.tile_size = ts.tile_size;
    if (!ts.image.empty()) {
      if (auto file = ResourcePaths::resolve(ts.image))
        s.image_file = file->string();
    }
    out.push_back(std::move(s));
  }
  return out;
}

} // namespace

std::shared_ptr<FloorScene> FloorScene::instantiate(std::shared_ptr<const TilemapGridMap> data) {
  auto scene = std::make_shared<FloorScene>(std::move(data));
  scene->build_nodes();
  return scene;
}

// The base class is initialised before the members, so the root name is read before `data` is
// moved from. Null data becomes an empty map, which is why the rest of the class uses `_data`
// without a check.
FloorScene::FloorScene(std::shared_ptr<const TilemapGridMap> data)
    : Visual(data && !data->root.empty() ? data->root : "TilemapGridMap"),
      _data(data ? std::move(data) : std::make_shared<const TilemapGridMap>()),
      _own_grid(MovementSystem::new_grid()) {}

void FloorScene::build_nodes() {
  auto& ysort = add<Visual>("YSort");
  ysort.set_y_sort_enabled(true);
  _ysort = &ysort;
  const auto sources = tile_sources(*_data);
  for (const TileLayer& layer : _data->layers) {
    if (!is_drawn_layer(layer.name))
      continue;
    auto& drawn = ysort.add<FloorTileLayer>(layer, sources);
    drawn.set_opaque(layer.name == TilemapGridMap::GROUND_LAYER);
  }
  auto& anchor =
      (_data->player_anchor_parent.empty() ? static_cast<Node&>(*this) : static_cast<Node&>(ysort))
          .add<Visual>("PlayerAnchor");
  anchor.set_position(_data->player_anchor_position);
  // Without an anchor in the map data the camera has nothing to fall back on and stays where it is
  // until a player appears.
  if (!_data->has_player_anchor)
    remove_child(anchor);

  auto& triggers = add<Visual>("Triggers");
  for (const TriggerArea& t : _data->triggers) {
    // An area without a transition id gets no node here.
    if (t.transition_id)
      triggers.add<StairsTrigger>(t);
  }
  for (const TrainingPortal& p : _data->training_portals)
    triggers.add<TrainingPortalArea>(p);

  // Drawn over the floor's tiles, under the puppets.
  add<ClickIndicator>();
  add<SQMSelecionado>().set_z_index(1);

  auto& cam = add<Camera>("Camera");
  _camera = &cam;
}

// Looks among the direct children of "YSort". The result is null before the nodes are built, for
// an unknown or undrawn layer, and for a child of another type.
FloorTileLayer* FloorScene::tile_layer(std::string_view name) const {
  if (!_ysort)
    return nullptr;
  return dynamic_cast<FloorTileLayer*>(_ysort->find_child(name, false));
}

void FloorScene::on_enter_tree() {
  _grid_done = false;
  _grid_frames = 0;
  _builder.reset();
  // One frame later, so that the player and the rest of the scene are in place.
  screen()->wait_frames(*this, 1, [this] {
    // The target grid is chosen at this moment: a call to `set_active_grid` has to come before it
    // for the build to fill that grid.
    _builder.emplace(*_data, active_grid());
    // When the builder can't start it is dropped, so `process` does no grid work and
    // `grid_build_done` stays false.
    if (!_builder->start()) {
      _builder.reset();
      return;
    }
    ++_grid_frames;
    _grid_done = _builder->run_frame();
  });
}

void FloorScene::process(double) {
  if (_builder && !_grid_done) {
    ++_grid_frames;
    _grid_done = _builder->run_frame();
  }
  if (_camera && screen()) {
    if (auto* player = dynamic_cast<Visual*>(screen()->first_in_group("player")))
      _camera->set_global_position(player->global_position());
    else if (Node* anchor = find_child("PlayerAnchor"))
      _camera->set_global_position(static_cast<Visual*>(anchor)->global_position());
  }
}

} // namespace kasdor
