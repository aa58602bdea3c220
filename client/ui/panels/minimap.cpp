/*
 * Draws a player-centred map of the explored part of the current floor and turns clicks on it into
 * walking paths. On each process call the cells around the player are added to _explored, which is
 * keyed by floor id, and a finished click marker is dropped; draw reads the same cells together
 * with the floor's grid. Input changes zoom, size and position, which save writes along with the
 * cells and load restores in on_ready. Saving runs on a timer, before a floor is unloaded, on
 * leaving the tree, when edit mode ends and when a visibility setting changes.
 */
#include "client/ui/panels/minimap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "client/entities/remote_entity.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_scene.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/world/world_sync.hpp"
#include "engine/painter.hpp"
#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/settings_file.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {

constexpr const char* FILE_NAME = "minimap_explored.cfg";
constexpr const char* GENERAL = "geral";
constexpr const char* EXPLORED = "explored";
constexpr float SEAM = 0.3f;
// Division rounded up, so the radius is covered in whole cells: (8 + 4 - 1) / 4 = 2, which reveals
// a block of 5 by 5 cells.
constexpr int REVEAL_CELLS =
    (Minimap::EXPLORE_RADIUS_TILES + Minimap::EXPLORE_CELL_TILES - 1) / Minimap::EXPLORE_CELL_TILES;

// C++ division cuts toward zero, which would put tiles -3 to 3 all in cell 0. When there is a
// remainder and the signs differ, one is taken off: -1 / 4 gives 0 with remainder -1, so the
// result is -1, while -4 / 4 stays -1. b must not be zero.
std::int32_t floor_div(std::int32_t a, std::int32_t b) {
  std::int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

float distance(Vector2 a, Vector2 b) {
  Vector2 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Coordinates read from the settings file are checked with this before they are narrowed;
// otherwise 4294967296 would wrap to 0 and mark a cell nobody visited.
bool fits_int32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

std::filesystem::path Minimap::default_save_path() { return DataDir::current() / FILE_NAME; }

Minimap::Cell Minimap::cell_of_tile(Vector2i tile) {
  return {floor_div(tile.x, EXPLORE_CELL_TILES), floor_div(tile.y, EXPLORE_CELL_TILES)};
}

// Packs x into the high 32 bits and y into the low ones. The cast through uint32 keeps a negative
// y from spreading its sign bits over x: cell {0, -1} becomes 0x00000000FFFFFFFF. save() takes the
// key apart again in the same layout.
std::uint64_t Minimap::key_of(Cell c) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) |
         static_cast<std::uint32_t>(c.y);
}

Minimap::Minimap() : Minimap(Options{}) {}

// _save_path is declared after _options, so its initializer reads the member that is already
// filled, not an empty one.
Minimap::Minimap(Options options)
    : Control("Minimap"), _options(std::move(options)),
      _save_path(_options.save_path.empty() ? default_save_path() : _options.save_path) {}

Minimap::~Minimap() = default;

MapManager* Minimap::map_manager() const {
  return _options.map_manager ? _options.map_manager : MapManager::instance();
}

NetworkSession* Minimap::session() const {
  return _options.session ? _options.session : NetworkSession::instance();
}

// The shown floor's grid, the one the local player walks on; the process-wide active grid
// when no floor is shown.
MorkaAStarGrid2D* Minimap::grid() const {
  MapManager* m = map_manager();
  FloorScene* scene = m ? m->current_map_node() : nullptr;
  return scene ? &scene->active_grid() : nullptr;
}

// Without a map manager the id is empty, and cells marked meanwhile collect under the empty key.
std::string Minimap::current_floor() const {
  MapManager* m = map_manager();
  return m ? m->current_map_id : std::string{};
}

// The order matters. The default rectangle comes first, because load() keeps the present position
// for keys the file lacks: right edge 287 minus side 72 puts the widget at x 215. load() only
// assigns _widget_size, so set_widget_size afterwards gives the control its real size.
void Minimap::on_ready() {
  set_rect({ANCHOR_RIGHT_X - DEFAULT_WIDGET_SIZE, TOP_Y, DEFAULT_WIDGET_SIZE, DEFAULT_WIDGET_SIZE});
  set_mouse_filter(MouseFilter::STOP);
  load();
  set_widget_size(_widget_size);
  if (MapManager* m = map_manager()) {
    m->map_loaded.connect(LifetimeToken(_life),
                          [this](const std::string& id) { on_map_loaded(id); });
    m->map_unloading.connect(LifetimeToken(_life),
                             [this](const std::string& id) { on_map_unloading(id); });
  }
  if (Screen* s = screen())
    _save_timer = s->every(SAVE_INTERVAL_SEC, lifetime(), [this] { save(); });
}

// Leaving the tree also covers quitting: the screen takes every node out before it closes.
void Minimap::on_exit_tree() { save(); }

// Looked up afresh on each call, so no pointer to a player is held between frames. The result is
// null outside a screen or when the first node of the group is not a PlayerScene.
PlayerScene* Minimap::local_player() const {
  Screen* s = screen();
  return s ? dynamic_cast<PlayerScene*>(s->first_in_group("player")) : nullptr;
}

Vector2 Minimap::player_position() const {
  PlayerScene* p = local_player();
  return p ? p->global_position() : Vector2{0, 0};
}

void Minimap::process(double) {
  if (PlayerScene* p = local_player()) {
    mark_explored_around(p->global_position());
    update_click_marker();
  }
}

// The field and the control's size have to change together: drawing takes its edges from
// _widget_size but its centre from size().
void Minimap::set_widget_size(float side) {
  _widget_size = std::clamp(side, MIN_WIDGET_SIZE, MAX_WIDGET_SIZE);
  set_size({_widget_size, _widget_size});
}

void Minimap::mark_explored_around(Vector2 world_pos) {
  Cell cell = cell_of_tile(MovementSystem::world_to_tile(world_pos));
  // Work is done only when the player enters another cell. The start value of _last_marked_cell
  // lies far off the map, so the first call gets through.
  if (cell == _last_marked_cell)
    return;
  _last_marked_cell = cell;
  // Creates the floor's entry on its first mark. A player in cell (3, 5) then adds x 1 to 5 and y
  // 3 to 7, 25 keys; those already in the set change nothing.
  CellSet& set = _explored[current_floor()];
  for (int dy = -REVEAL_CELLS; dy <= REVEAL_CELLS; ++dy)
    for (int dx = -REVEAL_CELLS; dx <= REVEAL_CELLS; ++dx)
      set.insert(key_of({cell.x + dx, cell.y + dy}));
}

// Uses find rather than [], so asking about an unknown floor adds no entry.
bool Minimap::is_explored(const std::string& floor, Cell cell) const {
  auto it = _explored.find(floor);
  return it != _explored.end() && it->second.count(key_of(cell)) > 0;
}

std::size_t Minimap::explored_count(const std::string& floor) const {
  auto it = _explored.find(floor);
  return it == _explored.end() ? 0 : it->second.size();
}

// The marker goes when the walk is over in whatever way: no player or state machine, no path left,
// or the player within 12 units of the marked point.
void Minimap::update_click_marker() {
  if (!_has_click_marker)
    return;
  PlayerScene* p = local_player();
  CombatStateMachine* machine = p ? p->combat_state_machine : nullptr;
  if (!p || !machine || machine->current_path().empty() ||
      distance(p->global_position(), _click_marker_world_pos) <= CLICK_MARKER_ARRIVAL_DIST)
    _has_click_marker = false;
}

void Minimap::move_by_click(Vector2 local) {
  PlayerScene* p = local_player();
  if (!p || !p->targeting_manager)
    return;
  Vector2 from = p->global_position();
  Vector2 centre = size() * 0.5f;
  // The inverse of to_local in draw_dots: a click 15 units right of the centre at zoom 0.15 lies
  // 15 / 0.15 = 100 world units right of the player. The lower zoom limit keeps the divisor away
  // from zero.
  Vector2 target = from + (local - centre) * (1.0f / _zoom);
  auto path = std::make_shared<TilePath>(MovementSystem::find_path(from, target, grid()));
  // Read before the path handler takes the path over (it drops the tile the player is on).
  _has_click_marker = !path->empty();
  // The marker takes the last point of the path, not the clicked point, because
  // update_click_marker measures arrival there and the path may end elsewhere.
  if (_has_click_marker)
    _click_marker_world_pos = path->back();
  // Taken by the player's path handler like a click in the world, also when empty.
  p->targeting_manager->path_found.emit(path);
}

// Forces the next mark. Otherwise a player who arrives on the new floor in the same cell
// coordinates as before would reveal nothing until stepping into another cell.
void Minimap::on_map_loaded(const std::string&) { _last_marked_cell = {-999999, -999999}; }

void Minimap::on_map_unloading(const std::string&) { save(); }

// The visibility is changed first because save() reads it back from visible().
void Minimap::set_minimap_visible(bool value) {
  set_visible(value);
  save();
}

void Minimap::set_show_enemies(bool value) {
  _show_enemies = value;
  save();
}

// Button, wheel and motion events over the widget are all reported as handled, even when they
// change nothing; other kinds are passed on.
bool Minimap::gui_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON) {
    if (e.button == 3) {
      // The press that switches edit mode on also starts the hold, so the widget can be dragged in
      // that same movement. The next right press ends the mode and saves the new place and size.
      _right_held = e.pressed;
      if (e.pressed) {
        _edit_mode = !_edit_mode;
        if (!_edit_mode)
          save();
      }
      return true;
    }
    if (e.button == 1) {
      // In edit mode a left press only starts a resize; no path is planned.
      _left_held = e.pressed;
      if (e.pressed && !_edit_mode)
        move_by_click(e.position);
      return true;
    }
    return true;
  }
  // Steps are multiplicative, so one notch up and one down cancel out unless a limit was hit: 0.15
  // goes to 0.1725 and back. The new zoom is not saved here and waits for the next save.
  if (e.kind == InputEvent::Kind::MOUSE_WHEEL) {
    if (e.wheel.y > 0)
      _zoom = std::clamp(_zoom * ZOOM_STEP, MIN_ZOOM, MAX_ZOOM);
    else if (e.wheel.y < 0)
      _zoom = std::clamp(_zoom / ZOOM_STEP, MIN_ZOOM, MAX_ZOOM);
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION && _edit_mode) {
    // The side grows by the mean of both axes, since the widget stays square: a drag of (10, 6)
    // adds 8. With both buttons held, resizing wins over moving.
    if (_left_held)
      set_widget_size(_widget_size + (e.relative.x + e.relative.y) / 2);
    else if (_right_held)
      set_position(position() + e.relative);
    return true;
  }
  return e.kind == InputEvent::Kind::MOUSE_MOTION;
}

void Minimap::draw(Painter& p) {
  // Read once, so tiles and dots are placed around the same centre.
  const Vector2 player_pos = player_position();
  p.fill_rect({0, 0, _widget_size, _widget_size}, BG_COLOR);
  // Tiles and dots both stay inside the widget.
  p.push_clip({0, 0, _widget_size, _widget_size});
  draw_tiles(p, player_pos);
  draw_dots(p, player_pos);
  p.pop_clip();
  // Drawn after the clip is lifted, because the corner diamonds reach one unit past the widget:
  // centre 2 minus half-diagonal 3 is -1.
  draw_frame(p);
}

void Minimap::draw_tiles(Painter& p, Vector2 player_pos) {
  const std::string floor = current_floor();
  // The lookup adds an empty entry for a floor with nothing marked yet, so has_floor_entry can be
  // true while explored_count is 0.
  const CellSet& cells = _explored[floor];
  Color wall = WALL_COLOR_FALLBACK, ground = FLOOR_COLOR_FALLBACK;
  if (MapManager* m = map_manager())
    if (FloorScene* scene = m->current_map_node()) {
      wall = scene->minimap_wall_color();
      ground = scene->minimap_floor_color();
    }
  const float tile_px = static_cast<float>(TileGridConfig::TILE_SIZE) * _zoom;
  // Tiles needed from the centre to the edge, rounded up, plus one because the player is seldom
  // exactly on a tile centre. With a side of 72 and tiles 5 pixels wide: 36 / 5 = 7.2, up to 8,
  // plus 1 gives 9. The clip cuts what sticks out.
  const int half_w = static_cast<int>(std::ceil(_widget_size / 2 / tile_px)) + 1;
  const int half_h = half_w;
  const Vector2i centre_tile = MovementSystem::world_to_tile(player_pos);
  const Vector2 centre = size() * 0.5f;
  MorkaAStarGrid2D* tiles = grid();
  const float half_tile = TileGridConfig::TILE_SIZE / 2.0f;
  // Per row: the explored tiles as one ground rectangle per unbroken run, the walls as runs
  // over it; a cell's membership is looked up once for its four tiles.
  const float left =
      centre.x + (MovementSystem::tile_to_world_center({centre_tile.x - half_w, 0}).x - half_tile -
                  player_pos.x) *
                     _zoom;
  // Kept outside the row loop so its storage is reused.
  std::vector<std::pair<int, int>> walls;
  for (int ty = centre_tile.y - half_h; ty <= centre_tile.y + half_h; ++ty) {
    const float y =
        centre.y +
        (MovementSystem::tile_to_world_center({0, ty}).y - half_tile - player_pos.y) * _zoom;
    const std::int32_t cell_y = floor_div(ty, EXPLORE_CELL_TILES);
    // Stands for "no cell looked up yet"; a tile coordinate divided by 4 can't reach this value.
    std::int32_t cached_cell_x = std::numeric_limits<std::int32_t>::min();
    bool cached_explored = false;
    int ground_from = 0, wall_from = 0;
    bool in_ground = false, in_wall = false;
    auto x_of = [&](int tx) {
      return left + static_cast<float>(tx - (centre_tile.x - half_w)) * tile_px;
    };
    // A hair taller and wider than the tiles: rows at fractional pixels leave no seams.
    auto fill = [&](int from, int to, Color c) {
      p.fill_rect({x_of(from), y, static_cast<float>(to - from) * tile_px + SEAM, tile_px + SEAM},
                  c);
    };
    walls.clear();
    // Runs one tile past the right edge, where shown and solid stay false, so a run still open
    // there is closed by the same code. Ends are exclusive: tiles 3, 4 and 5 shown and 6 not gives
    // fill(3, 6), three tiles wide.
    for (int tx = centre_tile.x - half_w; tx <= centre_tile.x + half_w + 1; ++tx) {
      bool shown = false, solid = false;
      if (tx <= centre_tile.x + half_w) {
        const std::int32_t cell_x = floor_div(tx, EXPLORE_CELL_TILES);
        if (cell_x != cached_cell_x) {
          cached_cell_x = cell_x;
          cached_explored = cells.count(key_of({cell_x, cell_y})) > 0;
        }
        shown = cached_explored && MovementSystem::is_tile_in_bounds({tx, ty}, tiles);
        // Solid implies shown, so walls on unexplored tiles stay hidden and each wall run lies on
        // ground already painted.
        solid = shown && MovementSystem::is_tile_solid({tx, ty}, tiles);
      }
      if (shown && !in_ground)
        ground_from = tx;
      if (!shown && in_ground)
        fill(ground_from, tx, ground);
      in_ground = shown;
      if (solid && !in_wall)
        wall_from = tx;
      // Walls are only collected here. The ground run around them is painted when it ends, which
      // can be later in the row, and would cover walls drawn at once.
      if (!solid && in_wall)
        walls.emplace_back(wall_from, tx);
      in_wall = solid;
    }
    for (const auto& [from, to] : walls)
      fill(from, to, wall);
  }
}

void Minimap::draw_dots(Painter& p, Vector2 player_pos) {
  const Vector2 centre = size() * 0.5f;
  const Rect2 bounds{0, 0, _widget_size, _widget_size};
  auto to_local = [&](Vector2 world) { return centre + (world - player_pos) * _zoom; };
  auto dot = [&](Vector2 world, float radius, Color c) {
    Vector2 at = to_local(world);
    // The test is on the dot's centre: a dot disappears once its centre leaves the widget, and the
    // clip trims one that overlaps the edge.
    if (bounds.contains(at))
      p.circle(at, radius, c, 12);
  };
  if (Screen* s = screen())
    for (Node* n : s->nodes_in_group("map_stairs"))
      if (auto* v = dynamic_cast<Visual*>(n))
        dot(v->global_position(), 2.5f, STAIR_COLOR);
  // The session holds the world sync weakly; the locked pointer keeps it alive for the length of
  // the loop.
  if (NetworkSession* sess = session())
    if (auto view = std::dynamic_pointer_cast<WorldSync>(sess->active_world_sync.lock()))
      for (const auto& [id, puppet] : view->puppets) {
        // An entity on its way out can still be in the map and gets no dot.
        if (!puppet || puppet->is_queued_for_deletion())
          continue;
        switch (puppet->kind()) {
        case RemoteEntity::Kind::NPC:
          dot(puppet->global_position(), 2.0f, NPC_COLOR);
          break;
        case RemoteEntity::Kind::PLAYER:
          dot(puppet->global_position(), 2.0f, OTHER_PLAYER_COLOR);
          break;
        case RemoteEntity::Kind::MONSTER:
          if (_show_enemies)
            dot(puppet->global_position(), 2.0f, MONSTER_COLOR);
          break;
        default:
          break;
        }
      }
  if (_has_click_marker) {
    Vector2 at = to_local(_click_marker_world_pos);
    if (bounds.contains(at)) {
      p.line(at + Vector2{-3.5f, -3.5f}, at + Vector2{3.5f, 3.5f}, CLICK_MARKER_COLOR, 1.5f);
      p.line(at + Vector2{-3.5f, 3.5f}, at + Vector2{3.5f, -3.5f}, CLICK_MARKER_COLOR, 1.5f);
    }
  }
  // Drawn last, so the player's own dot lies over the others. It is always the centre, because all
  // else is placed relative to the player.
  p.circle(centre, 3.0f, PLAYER_COLOR, 16);
}

void Minimap::draw_frame(Painter& p) {
  const float s = _widget_size;
  Color frame = _edit_mode ? EDIT_BORDER_COLOR : BORDER_COLOR;
  Color inner = frame;
  // Only the inner line is fainter: the normal border's alpha of 0.9 becomes 0.45.
  inner.a *= 0.5f;
  p.rect_outline({1, 1, s - 2, s - 2}, frame, 2.0f);
  p.rect_outline({4, 4, s - 8, s - 8}, inner, 1.0f);
  const float d = 3.0f;
  for (Vector2 c : {Vector2{2, 2}, Vector2{s - 2, 2}, Vector2{2, s - 2}, Vector2{s - 2, s - 2}})
    p.polygon({{c.x, c.y - d}, {c.x + d, c.y}, {c.x, c.y + d}, {c.x - d, c.y}}, frame);
  TextStyle style = text_style();
  style.size = 11;
  style.outline = 1;
  struct Letter {
    const char* text;
    Vector2 at;
  };
  const Letter letters[] = {
      {"N", {s / 2, 14}}, {"S", {s / 2, s - 14}}, {"E", {s - 14, s / 2}}, {"W", {14, s / 2}}};
  for (const Letter& l : letters) {
    // Measured so that each letter is centred on its point; at side 72 the N is centred on (36,
    // 14).
    Vector2 m = p.fonts().measure(style, l.text);
    p.text({l.at.x - m.x / 2, l.at.y - m.y / 2}, style, l.text, frame);
  }
}

// Starts from an empty SettingsFile and sets every value again from memory. Only a failed write
// gives false; a floor whose name is refused is logged and left out while the rest is still saved.
bool Minimap::save() const {
  SettingsFile f;
  f.set_real(GENERAL, "zoom", _zoom);
  f.set_real(GENERAL, "widget_size", _widget_size);
  f.set_bool(GENERAL, "visivel", visible());
  f.set_bool(GENERAL, "mostrar_inimigos", _show_enemies);
  f.set_real(GENERAL, "posicao_x", position().x);
  f.set_real(GENERAL, "posicao_y", position().y);
  for (const auto& [floor, cells] : _explored) {
    // Cells seen before any floor was shown belong to none.
    if (floor.empty())
      continue;
    std::vector<SettingsFile::IntPair> list;
    list.reserve(cells.size());
    // Undoes key_of; the cast from uint32 to int32 brings negative coordinates back, so a low half
    // of 0xFFFFFFFF is y -1 again.
    for (std::uint64_t k : cells)
      list.emplace_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 32)),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(k)));
    // The hash set has no fixed order; sorting makes the same cells give the same list.
    std::sort(list.begin(), list.end());
    if (!f.set_int_pairs(EXPLORED, floor, list))
      Log::warn("Minimap: andar sem nome valido para o arquivo: " + floor);
  }
  if (!f.save(_save_path)) {
    Log::warn("Minimap: nao foi possivel salvar " + _save_path.string());
    return false;
  }
  return true;
}

// Zoom and side are brought into their ranges; a value of the wrong type counts as missing.
void Minimap::load() {
  // Without a readable file the members keep their defaults. The present values also serve as the
  // fallback for each missing key below.
  auto f = SettingsFile::load(_save_path);
  if (!f)
    return;
  _zoom = std::clamp(static_cast<float>(f->get_real(GENERAL, "zoom", _zoom)), MIN_ZOOM, MAX_ZOOM);
  _widget_size = std::clamp(static_cast<float>(f->get_real(GENERAL, "widget_size", _widget_size)),
                            MIN_WIDGET_SIZE, MAX_WIDGET_SIZE);
  set_visible(f->get_bool(GENERAL, "visivel", visible()));
  _show_enemies = f->get_bool(GENERAL, "mostrar_inimigos", _show_enemies);
  Vector2 at = position();
  at.x = static_cast<float>(f->get_real(GENERAL, "posicao_x", at.x));
  at.y = static_cast<float>(f->get_real(GENERAL, "posicao_y", at.y));
  set_position(at);
  if (!f->has_section(EXPLORED))
    return;
  for (const std::string& floor : f->keys(EXPLORED)) {
    auto cells = f->get_int_pairs(EXPLORED, floor);
    if (!cells)
      continue;
    // Cells from the file are added to what the floor already has; nothing is removed.
    CellSet& set = _explored[floor];
    for (const auto& [x, y] : *cells)
      if (fits_int32(x) && fits_int32(y))
        set.insert(key_of({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}));
  }
}

} // namespace kasdor
