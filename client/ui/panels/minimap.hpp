#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/control.hpp"
#include "engine/screen.hpp"
#include "shared/data/tile_types.hpp"

namespace kasdor {

class MapManager;
class MorkaAStarGrid2D;
class NetworkSession;
class PlayerScene;

// A small square map on the HUD: the explored part of the current floor around the player,
// revealed in cells of 4 by 4 tiles as the player walks and remembered per floor across floor
// changes and runs, walls and ground in the floor's colours, and dots for stairs, NPCs, other
// players and (when wanted) monsters. A click plans a path to the clicked point and hands it to
// the local player like a click in the world; a right click switches an edit mode that moves
// and resizes the widget. Settings and explored cells live in minimap_explored.cfg.
class Minimap : public Control {
public:
  static constexpr float DEFAULT_WIDGET_SIZE = 72.0f;
  static constexpr float MIN_WIDGET_SIZE = 48.0f, MAX_WIDGET_SIZE = 160.0f;
  static constexpr float DEFAULT_ZOOM = 0.15f;
  static constexpr float MIN_ZOOM = 0.05f, MAX_ZOOM = 0.35f;
  static constexpr float ZOOM_STEP = 1.15f;
  static constexpr int EXPLORE_CELL_TILES = 4;
  static constexpr int EXPLORE_RADIUS_TILES = 8;
  static constexpr double SAVE_INTERVAL_SEC = 30.0;
  static constexpr float CLICK_MARKER_ARRIVAL_DIST = 12.0f;
  // The widget's right edge sits 5 units left of x 292, 16 from the top.
  static constexpr float ANCHOR_RIGHT_X = 292.0f - 5.0f;
  static constexpr float TOP_Y = 16.0f;

  static constexpr Color PLAYER_COLOR{0.3f, 0.9f, 1.0f, 1};
  static constexpr Color MONSTER_COLOR{0.95f, 0.25f, 0.25f, 1};
  static constexpr Color NPC_COLOR{0.3f, 0.9f, 0.4f, 1};
  static constexpr Color OTHER_PLAYER_COLOR{1.0f, 0.85f, 0.2f, 1};
  static constexpr Color STAIR_COLOR{0.45f, 0.15f, 0.65f, 1};
  static constexpr Color WALL_COLOR_FALLBACK{0.62f, 0.5f, 0.36f, 1};
  static constexpr Color FLOOR_COLOR_FALLBACK{0.82f, 0.78f, 0.66f, 1};
  static constexpr Color BG_COLOR{0.07f, 0.05f, 0.03f, 0.88f};
  static constexpr Color CLICK_MARKER_COLOR{1, 1, 1, 0.95f};
  static constexpr Color BORDER_COLOR{0.75f, 0.58f, 0.22f, 0.9f};
  static constexpr Color EDIT_BORDER_COLOR{1.0f, 0.87f, 0.35f, 1};

  struct Options {
    std::filesystem::path save_path;   // empty: minimap_explored.cfg in the client's data folder
    MapManager* map_manager = nullptr; // null: MapManager::instance()
    NetworkSession* session = nullptr; // null: NetworkSession::instance()
  };

  // A cell of 4 by 4 tiles.
  using Cell = Vector2i;
  static std::filesystem::path default_save_path();
  // Floor division, so tile -1 lies in cell -1.
  static Cell cell_of_tile(Vector2i tile);

  Minimap();
  explicit Minimap(Options options);
  ~Minimap() override;

  void set_minimap_visible(bool value);
  void set_show_enemies(bool value);
  bool is_showing_enemies() const { return _show_enemies; }

  float zoom() const { return _zoom; }
  float widget_size() const { return _widget_size; }
  bool is_edit_mode() const { return _edit_mode; }
  bool has_click_marker() const { return _has_click_marker; }
  Vector2 click_marker_world_pos() const { return _click_marker_world_pos; }
  const std::filesystem::path& save_path() const { return _save_path; }

  // The floor shown now (the map manager's current floor).
  std::string current_floor() const;
  bool is_explored(const std::string& floor, Cell cell) const;
  std::size_t explored_count(const std::string& floor) const;
  bool has_floor_entry(const std::string& floor) const { return _explored.count(floor) > 0; }

  // Marks the cells around a world position on the current floor (once per new cell).
  void mark_explored_around(Vector2 world_pos);
  // A left click at a point of the widget, outside edit mode: a path on the shown floor's grid.
  void move_by_click(Vector2 local);
  // Writes every key and every floor; false when the write failed.
  bool save() const;

  void on_map_loaded(const std::string& map_id);
  void on_map_unloading(const std::string& map_id);

  void draw(Painter& painter) override;
  bool gui_input(InputEvent& event) override;

protected:
  void on_ready() override;
  void on_exit_tree() override;
  void process(double delta) override;

private:
  using CellSet = std::unordered_set<std::uint64_t>;
  static std::uint64_t key_of(Cell c);
  PlayerScene* local_player() const;
  Vector2 player_position() const;
  MapManager* map_manager() const;
  MorkaAStarGrid2D* grid() const;
  NetworkSession* session() const;
  void set_widget_size(float side);
  void update_click_marker();
  void load();
  void draw_tiles(Painter& p, Vector2 player_pos);
  void draw_dots(Painter& p, Vector2 player_pos);
  void draw_frame(Painter& p);

  Options _options;
  std::filesystem::path _save_path;
  float _zoom = DEFAULT_ZOOM;
  float _widget_size = DEFAULT_WIDGET_SIZE;
  bool _show_enemies = true;
  std::map<std::string, CellSet> _explored;
  Cell _last_marked_cell{-999999, -999999};
  bool _has_click_marker = false;
  Vector2 _click_marker_world_pos{0, 0};
  bool _edit_mode = false;
  bool _left_held = false;
  bool _right_held = false;
  std::optional<Screen::TimerId> _save_timer;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
