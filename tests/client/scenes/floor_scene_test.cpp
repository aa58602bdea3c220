#include "client/scenes/floor_scene.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "client/scenes/floor_tile_layer.hpp"
#include "client/scenes/stairs_trigger.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "engine/shape.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

std::shared_ptr<const TilemapGridMap> load_floor(const std::string& floor_id) {
  auto def = MapRegistry::instance().get_data(floor_id);
  if (!def)
    return nullptr;
  auto loaded = FloorSceneLoader::load(def->scene_path);
  if (!loaded.scene)
    return nullptr;
  return std::make_shared<const TilemapGridMap>(std::move(*loaded.scene));
}

// The tile set image's pixels, to tell which tile a screen pixel shows.
class TileImage {
public:
  TileImage() {
    auto file = ResourcePaths::resolve("assets/tiles/kasdor_tiles.png");
    if (!file)
      return;
    SDL_Surface* loaded = IMG_Load(file->c_str());
    if (!loaded)
      return;
    _img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
  }
  ~TileImage() {
    if (_img)
      SDL_FreeSurface(_img);
  }
  bool ok() const { return _img != nullptr; }
  // Every colour of one tile (gid counted from 1, 8 tiles a row of 32 px).
  std::set<Uint32> colours(std::uint32_t gid) const {
    std::set<Uint32> out;
    const int local = static_cast<int>(gid) - 1;
    const int x0 = (local % 8) * 32, y0 = (local / 8) * 32;
    for (int y = y0; y < y0 + 32; ++y)
      for (int x = x0; x < x0 + 32; ++x)
        out.insert(pixel(x, y));
    return out;
  }

private:
  Uint32 pixel(int x, int y) const {
    const auto* px = static_cast<const Uint32*>(_img->pixels);
    return px[y * (_img->pitch / 4) + x];
  }
  SDL_Surface* _img = nullptr;
};

Uint32 pack(Color c) {
  auto b = [](float v) {
    return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  // SDL_PIXELFORMAT_RGBA32 is R, G, B, A in byte order.
  Uint32 out = 0;
  auto* bytes = reinterpret_cast<Uint8*>(&out);
  bytes[0] = static_cast<Uint8>(b(c.r));
  bytes[1] = static_cast<Uint8>(b(c.g));
  bytes[2] = static_cast<Uint8>(b(c.b));
  bytes[3] = static_cast<Uint8>(b(c.a));
  return out;
}

// The gid drawn topmost at a cell among the drawn layers (0: none).
std::uint32_t top_gid(const TilemapGridMap& data, Vector2i cell, std::string* layer_name) {
  std::uint32_t gid = 0;
  for (const TileLayer& l : data.layers) {
    if (l.name == TilemapGridMap::PROTECTION_LAYER || l.name == TilemapGridMap::TRAINING_LAYER)
      continue;
    for (const TileLayerCell& c : l.cells) {
      if (c.cell == cell) {
        gid = c.gid;
        *layer_name = l.name;
      }
    }
  }
  return gid;
}

struct ShotCase {
  const char* name;
  const char* floor_id;
  const char* png;
};

// A player's view of each floor at 1280 by 720 (a 640 by 360 canvas, two pixels a unit), with a
// stand-in local player on the anchor. Kept in the build folder for a reviewer.
class FloorScreenshot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(FloorScreenshot, DrawsTheFloorAroundThePlayer) {
  const ShotCase& c = GetParam();
  auto data = load_floor(c.floor_id);
  ASSERT_NE(data, nullptr);
  TileImage tiles;
  ASSERT_TRUE(tiles.ok());

  Screen::Options o;
  o.canvas_width = 640;
  o.canvas_height = 360;
  o.pixel_width = 1280;
  o.pixel_height = 720;
  o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
  auto screen = Screen::create(o);
  ASSERT_NE(screen, nullptr);
  auto floor = FloorScene::instantiate(data);
  screen->change_scene(floor);

  Node* anchor = floor->find_child("PlayerAnchor");
  ASSERT_NE(anchor, nullptr);
  auto& player = anchor->parent()->add<Shape>(Shape::Kind::CIRCLE, "Player");
  player.set_circle({0, 0}, 6);
  player.set_fill({1, 0.1f, 0.8f, 1});
  player.set_z_index(29);
  player.set_position(data->player_anchor_position);
  player.add_to_group("player");
  // The world view hangs under the floor root; its puppets draw over every tile layer.
  auto sync = std::make_shared<WorldSync>();
  floor->add_child(sync);
  const Vector2 monster_at = data->player_anchor_position + Vector2{96, 0};
  sync->on_monster_spawned(Dictionary{{"entity_id", 1}, {"position", monster_at}});
  screen->step_frames(3);

  const std::filesystem::path png =
      std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / c.png;
  ASSERT_TRUE(screen->save_screenshot(png));

  // The camera is on the player: the anchor is at the picture's centre.
  const Vector2 centre = screen->world_to_canvas(player.global_position());
  EXPECT_NEAR(centre.x, 320.0f, 0.5f);
  EXPECT_NEAR(centre.y, 180.0f, 0.5f);

  // The monster stands on its tile centre, drawn as a green slime.
  ASSERT_EQ(sync->puppets.count(1), 1u);
  const Vector2 monster_px = screen->world_to_canvas(sync->puppets.at(1)->global_position());
  const Color monster =
      screen->pixel_at(static_cast<int>(monster_px.x * 2), static_cast<int>(monster_px.y * 2));
  EXPECT_GT(monster.g, 0.7f);
  EXPECT_LT(monster.r, 0.65f);
  EXPECT_LT(monster.b, 0.65f);

  // Only the tiles in view are drawn.
  auto* ground = floor->tile_layer(TilemapGridMap::GROUND_LAYER);
  ASSERT_NE(ground, nullptr);
  EXPECT_GT(ground->tiles_drawn_last_frame(), 0u);
  EXPECT_LE(ground->tiles_drawn_last_frame(), 21u * 12u + 21u + 12u + 1u);

  auto pixel_of_cell = [&](Vector2i cell) {
    const Vector2 world{cell.x * 32.0f + 16.0f, cell.y * 32.0f + 16.0f};
    const Vector2 canvas = screen->world_to_canvas(world);
    return pack(screen->pixel_at(static_cast<int>(canvas.x * 2), static_cast<int>(canvas.y * 2)));
  };
  auto in_view = [&](Vector2i cell) {
    const Vector2 canvas =
        screen->world_to_canvas({cell.x * 32.0f + 16.0f, cell.y * 32.0f + 16.0f});
    return canvas.x > 24 && canvas.x < 616 && canvas.y > 24 && canvas.y < 336 &&
           (std::abs(canvas.x - 320) > 24 || std::abs(canvas.y - 180) > 24);
  };

  // A wall (else water or an object) in view shows its own tile's colours at its pixel.
  bool wall_checked = false;
  for (std::string_view want : TilemapGridMap::SOLID_LAYER_NAMES) {
    const TileLayer* layer = data->find_layer(want);
    if (!layer || wall_checked)
      continue;
    for (const TileLayerCell& cell : layer->cells) {
      std::string top;
      if (!in_view(cell.cell) || top_gid(*data, cell.cell, &top) != cell.gid || top != want)
        continue;
      EXPECT_TRUE(tiles.colours(cell.gid).count(pixel_of_cell(cell.cell)))
          << want << " at " << cell.cell.x << "," << cell.cell.y;
      wall_checked = true;
      break;
    }
  }
  EXPECT_TRUE(wall_checked);

  // A protection tile in view shows the ground drawn there, never the zone's marker tile.
  const TileLayer* zone = data->find_layer(TilemapGridMap::PROTECTION_LAYER);
  ASSERT_NE(zone, nullptr);
  bool zone_checked = false;
  for (const TileLayerCell& cell : zone->cells) {
    std::string top;
    const std::uint32_t gid = top_gid(*data, cell.cell, &top);
    if (!in_view(cell.cell) || gid == 0 || top != TilemapGridMap::GROUND_LAYER)
      continue;
    const Uint32 shown = pixel_of_cell(cell.cell);
    EXPECT_TRUE(tiles.colours(gid).count(shown));
    zone_checked = true;
    break;
  }
  EXPECT_TRUE(zone_checked);
  EXPECT_EQ(floor->ysort()->find_child(TilemapGridMap::PROTECTION_LAYER, false), nullptr);
  EXPECT_EQ(floor->ysort()->find_child(TilemapGridMap::TRAINING_LAYER, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Floors, FloorScreenshot,
    ::testing::Values(ShotCase{"overworld", "overworld", "client_floor_overworld.png"},
                      ShotCase{"subsolo", "subsolo_1", "client_floor_subsolo.png"},
                      ShotCase{"training", "training_area", "client_floor_training.png"}),
    [](const auto& info) { return std::string(info.param.name); });

class FloorSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    Screen::Options o;
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    ASSERT_NE(screen, nullptr);
  }
  FloorScene& show(std::shared_ptr<const TilemapGridMap> data) {
    auto floor = FloorScene::instantiate(std::move(data));
    screen->change_scene(floor);
    return *floor;
  }
  std::unique_ptr<Screen> screen;
};

// Over several frames the shown floor's grid comes out as the server's one-pass build.
TEST_F(FloorSceneTest, GridBuiltOverFramesEqualsOnePassGrid) {
  std::shared_ptr<const TilemapGridMap> largest;
  std::size_t most = 0;
  for (const std::string& id : MapRegistry::instance().all_floor_ids()) {
    auto d = load_floor(id);
    ASSERT_NE(d, nullptr) << id;
    std::size_t cells = 0;
    for (const TileLayer* l : d->solid_layers())
      cells += l->cells.size();
    if (cells > most) {
      most = cells;
      largest = d;
    }
  }
  ASSERT_NE(largest, nullptr);
  MorkaAStarGrid2D server = MovementSystem::new_grid();
  FloorGridBuilder one_pass(*largest, server);
  ASSERT_TRUE(one_pass.run_to_end());

  FloorScene& floor = show(largest);
  EXPECT_FALSE(floor.grid_build_done()); // a frame after it is shown, not at once
  for (int i = 0; i < 600 && !floor.grid_build_done(); ++i)
    screen->step();
  ASSERT_TRUE(floor.grid_build_done());
  MorkaAStarGrid2D& client = floor.active_grid();
  ASSERT_EQ(client.region(), server.region());
  EXPECT_EQ(client.solid_count(), server.solid_count());
  const Rect2i r = server.region();
  for (int y = r.position.y; y < r.position.y + r.size.y; ++y)
    for (int x = r.position.x; x < r.position.x + r.size.x; ++x)
      ASSERT_EQ(client.is_point_solid({x, y}), server.is_point_solid({x, y})) << x << "," << y;
}

// A floor without any solid layer keeps the grid the player had.
TEST_F(FloorSceneTest, GroundOnlyFloorLeavesTheGridAlone) {
  auto data = std::make_shared<TilemapGridMap>();
  data->has_ysort = true;
  TileLayer ground;
  ground.name = "ChaoLayer";
  ground.cells = {{{0, 0}, 1}, {{1, 0}, 1}};
  data->layers.push_back(ground);
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  grid.set_region({{-5, -5}, {10, 10}});
  grid.set_point_solid({2, 2}, true);
  auto floor = FloorScene::instantiate(data);
  floor->set_active_grid(&grid);
  screen->root().add_child(floor);
  screen->step_frames(3);
  EXPECT_FALSE(floor->grid_build_done());
  EXPECT_EQ(grid.region(), (Rect2i{{-5, -5}, {10, 10}}));
  EXPECT_TRUE(grid.is_point_solid({2, 2}));
}

// The stairs ask for their transition at every entry of the local player, never for others.
TEST_F(FloorSceneTest, StairsRequestAtEachEntryOfThePlayerOnly) {
  std::vector<std::string> asked;
  StairsTrigger::set_requester([&](const std::string& id) { asked.push_back(id); });
  auto data = load_floor("overworld");
  ASSERT_NE(data, nullptr);
  FloorScene& floor = show(data);
  auto stairs = screen->nodes_in_group("map_stairs");
  ASSERT_EQ(stairs.size(), 1u);
  auto* trigger = static_cast<StairsTrigger*>(stairs[0]);
  // The area is centred on the stairs tile, as the grids read it.
  const Vector2 on_stairs = trigger->global_position();
  ASSERT_EQ(on_stairs, MovementSystem::snap_to_tile_center(on_stairs));

  auto& puppet = floor.ysort()->add<Visual>("Puppet");
  puppet.set_global_position(on_stairs);
  auto& player = floor.ysort()->add<Visual>("Player");
  player.add_to_group("player");
  screen->step_frames(3);
  EXPECT_TRUE(asked.empty());

  // The tile beside the stairs is no way down.
  player.set_global_position(on_stairs + Vector2{32, 32});
  screen->step_frames(3);
  EXPECT_TRUE(asked.empty());

  player.set_global_position(on_stairs);
  screen->step_frames(3);
  player.set_global_position({0, 0});
  screen->step_frames(2);
  player.set_global_position(on_stairs);
  screen->step_frames(2);
  EXPECT_EQ(asked, (std::vector<std::string>{trigger->transition_id(), trigger->transition_id()}));
  EXPECT_EQ(trigger->transition_id(), "overworld_to_subsolo_1");
  StairsTrigger::set_requester({});

  auto portals = screen->nodes_in_group("training_portals");
  ASSERT_EQ(portals.size(), 1u);
  EXPECT_TRUE(static_cast<TrainingPortalArea*>(portals[0])->is_entrance());
}

} // namespace
} // namespace kasdor
