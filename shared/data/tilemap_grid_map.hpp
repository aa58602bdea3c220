#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/monster_spawn_point.hpp"
#include "shared/data/npc_spawn_point.hpp"
#include "shared/data/tile_layer.hpp"

namespace kasdor {

// A rectangular collision shape of an area, relative to the area's position.
struct RectShape {
  Vector2 offset;
  Vector2 size;
};

// A trigger area of a floor scene. One that carries a transition_id is a transition trigger
// (the stairs): its tiles are walkable on every grid built from the scene.
struct TriggerArea {
  std::string name;
  std::string kind; // the object's class in the scene, e.g. "entrada_subsolo"
  Vector2 position;
  std::vector<RectShape> shapes;
  std::optional<std::string> transition_id;
};

// A clickable area that leads into the training room (entrance) or out of it (exit).
struct TrainingPortal {
  std::string name;
  Vector2 position;
  std::vector<RectShape> shapes;
  bool is_entrance = true;
};

// Where the image of a layer's tile ids comes from.
struct TileSetRef {
  std::uint32_t firstgid = 1;
  std::string source; // resource path of the tile set file
  std::string image;  // resource path of its image; empty when the tile set was not read
  std::int64_t columns = 0;
  std::int64_t tile_count = 0;
  Vector2i tile_size{TileGridConfig::TILE_SIZE, TileGridConfig::TILE_SIZE};
};

// One floor scene, as client and server read it: the root's label and minimap colours, the
// tile layers under "YSort", the trigger areas, training portals, spawn markers and the
// player anchor.
struct TilemapGridMap {
  static constexpr std::array<std::string_view, 4> SOLID_LAYER_NAMES = {"ParedesLayer", "Water",
                                                                        "Objetos", "ObjetosLayer2"};
  static constexpr std::string_view GROUND_LAYER = "ChaoLayer";
  static constexpr std::string_view PROTECTION_LAYER = "ProtectionZone";
  static constexpr std::string_view TRAINING_LAYER = "TrainingRoom";

  std::string root = "TilemapGridMap"; // the floor root variant: "mapa", "mapa_subsolo", ...
  std::string map_label = "mapa";
  Color minimap_floor_color{0.82f, 0.78f, 0.66f, 1.0f};
  Color minimap_wall_color{0.45f, 0.38f, 0.3f, 1.0f};

  bool has_ysort = false;
  std::vector<TileLayer> layers; // the tile layers under "YSort", in scene order
  std::vector<TileSetRef> tilesets;
  std::vector<TriggerArea> triggers; // depth first, in scene order
  std::vector<TrainingPortal> training_portals;
  std::vector<MonsterSpawnPoint> monster_spawns; // depth first: spawn order
  std::vector<NpcSpawnPoint> npc_spawns;
  bool has_player_anchor = false;
  Vector2 player_anchor_position;
  std::string player_anchor_parent; // the group that holds it ("YSort"); empty: the root
  Vector2i tile_size{TileGridConfig::TILE_SIZE, TileGridConfig::TILE_SIZE};

  // Label and colours of a floor root variant; false for an unknown name.
  bool apply_root_defaults(std::string_view root_name);

  const TileLayer* find_layer(std::string_view name) const;
  // The solid layers that exist, in the order walls, water, objects, second objects.
  std::vector<const TileLayer*> solid_layers() const;
};

} // namespace kasdor
