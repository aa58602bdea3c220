/*
 * Looks up a floor root's label and minimap colours in a fixed table, and finds a scene's tile
 * layers by name.
 */
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

bool TilemapGridMap::apply_root_defaults(std::string_view root_name) {
  struct Root {
    std::string_view name;
    std::string_view label;
    Color floor;
    Color wall;
  };
  static const Root ROOTS[] = {
      {"TilemapGridMap", "mapa", {0.82f, 0.78f, 0.66f, 1.0f}, {0.45f, 0.38f, 0.3f, 1.0f}},
      {"mapa", "mapa", {0.55f, 0.62f, 0.32f, 1.0f}, {0.33f, 0.28f, 0.2f, 1.0f}},
      {"mapa_subsolo", "SUBSOLO", {0.5f, 0.48f, 0.46f, 1.0f}, {0.22f, 0.21f, 0.2f, 1.0f}},
      {"mapa_training", "TRAINING", {0.6f, 0.55f, 0.4f, 1.0f}, {0.35f, 0.3f, 0.22f, 1.0f}},
  };
  for (const Root& r : ROOTS) {
    // The match is exact and case-sensitive. For an unknown name the loop ends without touching
    // any field.
    if (r.name == root_name) {
      root = std::string(r.name);
      map_label = std::string(r.label);
      minimap_floor_color = r.floor;
      minimap_wall_color = r.wall;
      return true;
    }
  }
  return false;
}

const TileLayer* TilemapGridMap::find_layer(std::string_view name) const {
  for (const TileLayer& l : layers) {
    // The first layer with the name wins. The pointer leads into layers, so adding or removing
    // layers can invalidate it.
    if (l.name == name)
      return &l;
  }
  return nullptr;
}

std::vector<const TileLayer*> TilemapGridMap::solid_layers() const {
  std::vector<const TileLayer*> out;
  // Walking the names, not the layers, gives a fixed order whatever the scene's own.
  for (std::string_view name : SOLID_LAYER_NAMES) {
    if (const TileLayer* l = find_layer(name))
      out.push_back(l);
  }
  return out;
}

} // namespace kasdor
