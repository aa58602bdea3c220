/*
 * Drives the minimap on a headless HUD and checks exploration, click-to-walk, edit mode, zoom,
 * dots and the settings file. Most tests call begin(), which starts the controls and fetches the
 * minimap they hold. Input goes in as clicks, drags and wheel turns at canvas positions; results
 * are read from the minimap, the emitted paths, the sent requests, drawn pixels or the saved file.
 * Floor changes are played by setting the map manager's current id and emitting its signals, then
 * stepping so the new floor gets marked.
 */
#include "client/ui/panels/minimap.hpp"

#include <gtest/gtest.h>

#include "client/entities/remote_npc.hpp"
#include "platform/settings_file.hpp"
#include "shared/data/map_registry.hpp"
#include "tests/client/ui/panels/hud_controls_fixture.hpp"

namespace kasdor {
namespace {

// Each colour channel has to differ by less than the tolerance; alpha is not compared. With 0.08,
// channels of 0.50 and 0.57 match, 0.50 and 0.60 do not.
bool near_color(Color a, Color b, float tolerance = 0.08f) {
  return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
         std::abs(a.b - b.b) < tolerance;
}

class MinimapTest : public HudControlsTest {
protected:
  // Separate from SetUp so that a test can lay walls first; start_controls() keeps the active grid
  // as it is.
  Minimap& begin() {
    start_controls();
    minimap = controls->minimap();
    return *minimap;
  }
  // The minimap's centre on the canvas (one pixel per unit in these tests).
  Vector2 centre() const { return minimap->global_position() + minimap->size() * 0.5f; }
  // Draws anew on each call, so a changed switch shows without a step in between.
  Color pixel(Vector2 at) {
    screen->draw();
    return screen->pixel_at(static_cast<int>(at.x), static_cast<int>(at.y));
  }
  std::size_t moves() const { return sent_of("move_request").size(); }
  // The step carries out the queued free, so the old controls leave the tree before new ones
  // start. The settings folder and map manager belong to the fixture and live on, which lets the
  // new minimap read the old one's file.
  void restart() {
    scene->queue_free();
    screen->step();
    start_controls();
    minimap = controls->minimap();
  }

  // Not owned: it is fetched from controls and stays null until begin(), so centre() must not be
  // called earlier.
  Minimap* minimap = nullptr;
};

TEST_F(MinimapTest, FirstStartWithoutAFile) {
  begin();
  EXPECT_EQ(minimap->position(), (Vector2{215, 16}));
  EXPECT_EQ(minimap->size(), (Vector2{72, 72}));
  EXPECT_FLOAT_EQ(minimap->zoom(), 0.15f);
  EXPECT_TRUE(minimap->visible());
  EXPECT_TRUE(minimap->is_showing_enemies());
  EXPECT_FALSE(minimap->is_edit_mode());
  // The first frame marked the cells around the player, and nothing else.
  EXPECT_EQ(minimap->explored_count("overworld"), 25u);
}

// Cells are four tiles wide and round down, not toward zero: tile -5 gives cell -2, where plain
// integer division would give -1.
TEST(MinimapCells, TilesFallIntoCellsByFloorDivision) {
  struct Row {
    const char* name;
    Vector2i tile, cell;
  } rows[] = {{"origin", {0, 0}, {0, 0}},         {"minus one", {-1, -1}, {-1, -1}},
              {"(4, 3)", {4, 3}, {1, 0}},         {"a cell's last tile", {3, 7}, {0, 1}},
              {"minus four", {-4, -5}, {-1, -2}}, {"minus five", {-5, 8}, {-2, 2}}};
  for (const Row& r : rows)
    EXPECT_EQ(Minimap::cell_of_tile(r.tile), r.cell) << r.name;
}

TEST_F(MinimapTest, WalkingWithinACellMarksNothingAndANewCellMarksItsFiveByFive) {
  begin();
  // The player stands on tile (3, 2): cell (0, 0).
  ASSERT_EQ(Minimap::cell_of_tile(MovementSystem::world_to_tile(scene->global_position())),
            (Vector2i{0, 0}));
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      EXPECT_TRUE(minimap->is_explored("overworld", {x, y}));
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({0, 3}));
  EXPECT_EQ(minimap->explored_count("overworld"), 25u);
  // Tile (4, 2) is in cell (1, 0): one new column of five.
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({4, 2}));
  // Around cell (1, 0) the columns run from -1 to 3; only column 3, rows -2 to 2, is new, so 25 +
  // 5.
  EXPECT_EQ(minimap->explored_count("overworld"), 30u);
  EXPECT_TRUE(minimap->is_explored("overworld", {3, 2}));
  EXPECT_FALSE(minimap->is_explored("overworld", {4, 0}));
}

TEST_F(MinimapTest, AFloorChangeAndBackKeepsBothFloorsCells) {
  begin();
  // Tile (40, 40) is cell (10, 10), so its 25 cells do not overlap those around the player.
  // Marking at the player's position cannot bring them back, so the later counts show that they
  // were kept.
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({40, 40}));
  const std::size_t overworld = minimap->explored_count("overworld");
  maps->map_unloading.emit("overworld");
  EXPECT_TRUE(std::filesystem::exists(minimap->save_path()));
  maps->current_map_id = "dungeon";
  maps->map_loaded.emit("dungeon");
  screen->step();
  EXPECT_EQ(minimap->explored_count("dungeon"), 25u);
  EXPECT_EQ(minimap->explored_count("overworld"), overworld);

  maps->map_unloading.emit("dungeon");
  maps->current_map_id = "overworld";
  maps->map_loaded.emit("overworld");
  screen->step();
  EXPECT_EQ(minimap->explored_count("overworld"), overworld);
  EXPECT_EQ(minimap->explored_count("dungeon"), 25u);
}

TEST_F(MinimapTest, ClickOnAReachablePointWalksThereAndTheMarkerHidesOnArrival) {
  begin();
  // 30 units right of the centre at zoom 0.15 is 200 world units east: six tiles.
  screen->click(centre() + Vector2{30, 0});
  ASSERT_EQ(paths.count, 1);
  ASSERT_FALSE(paths.last.empty());
  const Vector2 goal = paths.last.back();
  // The path ends on a tile centre, so the clicked point is snapped before comparing.
  EXPECT_EQ(goal, MovementSystem::snap_to_tile_center(AT + Vector2{200, 0}));
  auto sent = sent_of("move_request");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(minimap->has_click_marker());
  EXPECT_EQ(minimap->click_marker_world_pos(), goal);
  // The limit of 600 steps makes a walk that never arrives fail the check below instead of looping
  // forever.
  for (int i = 0; i < 600 && minimap->has_click_marker(); ++i)
    screen->step();
  EXPECT_FALSE(minimap->has_click_marker());
  EXPECT_LE(MovementSystem::distance(scene->global_position(), goal),
            Minimap::CLICK_MARKER_ARRIVAL_DIST);
}

TEST_F(MinimapTest, AnUnreachablePointGivesAnEmptyPathAndNoMove) {
  // Wall in the tile 6 east of the player.
  const Vector2i goal = MovementSystem::world_to_tile(AT + Vector2{200, 0});
  // Closes the eight tiles round the goal but leaves the goal open, so the search fails for want
  // of a route, not because the target is solid. The corners are closed too, which rules out a
  // diagonal way in.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy)
        MovementSystem::set_solid({goal.x + dx, goal.y + dy});
  begin();
  screen->click(centre() + Vector2{30, 0});
  // A failed search is still emitted, as an empty path, so the count rises although no move is
  // sent.
  EXPECT_EQ(paths.count, 1);
  EXPECT_TRUE(paths.last.empty());
  EXPECT_EQ(moves(), 0u);
  EXPECT_FALSE(minimap->has_click_marker());
}

TEST_F(MinimapTest, EditModeMovesAndResizesButNeverWalks) {
  begin();
  screen->click(centre(), 3);
  ASSERT_TRUE(minimap->is_edit_mode());
  screen->click(centre() + Vector2{10, 0});
  EXPECT_EQ(paths.count, 0);
  // Left drag: the side grows by the mean of the two movements, the corner stays.
  screen->drag(centre(), centre() + Vector2{10, 6}, 2);
  // (10 + 6) / 2 = 8, added to the starting side of 72.
  EXPECT_FLOAT_EQ(minimap->widget_size(), 80.0f);
  EXPECT_EQ(minimap->position(), (Vector2{215, 16}));
  screen->drag(centre(), centre() + Vector2{400, 400}, 4);
  // 80 + 400 is held at 160, and the next drag, 160 - 400, at 48. centre() is worked out again for
  // each drag because the side has changed.
  EXPECT_FLOAT_EQ(minimap->widget_size(), 160.0f);
  screen->drag(centre(), centre() + Vector2{-400, -400}, 4);
  EXPECT_FLOAT_EQ(minimap->widget_size(), 48.0f);
  // The next right press leaves edit mode, which saves.
  screen->click(centre(), 3);
  EXPECT_FALSE(minimap->is_edit_mode());
  auto f = SettingsFile::load(minimap->save_path());
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->get_real("geral", "widget_size", 0), 48.0f);
  // The press that enters edit mode goes straight on into a right drag, which moves it.
  screen->drag(centre(), centre() + Vector2{-20, 10}, 2, 3);
  EXPECT_TRUE(minimap->is_edit_mode());
  EXPECT_EQ(minimap->position(), (Vector2{195, 26}));
  EXPECT_FLOAT_EQ(minimap->widget_size(), 48.0f);
}

TEST_F(MinimapTest, TheWheelZoomsWithinItsBounds) {
  begin();
  screen->wheel(centre(), 1);
  EXPECT_NEAR(minimap->zoom(), 0.15f * 1.15f, 1e-5);
  // At a factor of 1.15 a notch, 0.15 passes 0.35 on the seventh, so the remaining turns push
  // against the bound.
  for (int i = 0; i < 20; ++i)
    screen->wheel(centre(), 1);
  EXPECT_FLOAT_EQ(minimap->zoom(), 0.35f);
  for (int i = 0; i < 40; ++i)
    screen->wheel(centre(), -1);
  EXPECT_FLOAT_EQ(minimap->zoom(), 0.05f);
}

TEST_F(MinimapTest, DotsByKindAndTheMonsterSwitch) {
  begin();
  // At zoom 0.15, 100 world units come out 15 canvas units from the centre, and 300 come out at
  // 45. The bag joins the view like the others, so its missing dot comes from its kind, not its
  // absence.
  auto& monster = puppet<RemoteMonster>(50, AT + Vector2{100, 0});
  auto& npc = puppet<RemoteNpc>(51, AT + Vector2{-100, 0});
  auto& other = puppet<RemotePlayer>(52, AT + Vector2{0, 100});
  auto& bag = puppet<RemoteGroundItem>(53, AT + Vector2{0, -100});
  auto& far = puppet<RemoteMonster>(54, AT + Vector2{300, 0});
  for (RemoteEntity* p : std::initializer_list<RemoteEntity*>{&monster, &npc, &other, &bag, &far})
    view->puppets[p->entity_id] = std::static_pointer_cast<RemoteEntity>(p->shared());
  screen->step();
  const Vector2 c = centre();
  EXPECT_TRUE(near_color(pixel(c + Vector2{15, 0}), Minimap::MONSTER_COLOR));
  EXPECT_TRUE(near_color(pixel(c + Vector2{-15, 0}), Minimap::NPC_COLOR));
  EXPECT_TRUE(near_color(pixel(c + Vector2{0, 15}), Minimap::OTHER_PLAYER_COLOR));
  // Ground bags are never drawn.
  for (Color dot : {Minimap::MONSTER_COLOR, Minimap::NPC_COLOR, Minimap::OTHER_PLAYER_COLOR})
    EXPECT_FALSE(near_color(pixel(c + Vector2{0, -15}), dot));
  // 45 units out is beyond the widget's edge (36): not drawn there.
  EXPECT_FALSE(near_color(pixel(c + Vector2{45, 0}), Minimap::MONSTER_COLOR));
  EXPECT_TRUE(near_color(pixel(c), Minimap::PLAYER_COLOR));

  minimap->set_show_enemies(false);
  EXPECT_FALSE(near_color(pixel(c + Vector2{15, 0}), Minimap::MONSTER_COLOR));
  EXPECT_TRUE(near_color(pixel(c + Vector2{-15, 0}), Minimap::NPC_COLOR));
  EXPECT_TRUE(near_color(pixel(c + Vector2{0, 15}), Minimap::OTHER_PLAYER_COLOR));
}

TEST_F(MinimapTest, TilesStayInsideTheWidget) {
  begin();
  // A wide explored floor and a wall row running far past the widget's edges.
  for (int x = -60; x < 40; ++x)
    MovementSystem::set_solid({x, 5});
  // With two cells marked either side of cells -5, 0 and 5, the explored columns join up from -7
  // to 7, tiles -28 to 31. The widget reaches only about 7.5 tiles each way (36 / 4.8), so
  // explored walls run on past both edges.
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({-20, 2}));
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({20, 2}));
  minimap->mark_explored_around(AT);
  screen->step();
  const Rect2 r = minimap->global_rect();
  // Row of tile y 5 lies (5 - 2) tiles below the player: inside vertically.
  const float y = centre().y + 3 * 32 * 0.15f + 1;
  // Without a floor scene the walls take the fallback colour.
  EXPECT_TRUE(near_color(pixel({r.x + 10, y}), Minimap::WALL_COLOR_FALLBACK));
  // This point lies 39 units, about eight tiles, west of the centre, where the row is both solid
  // and explored; only clipping at the widget's edge keeps the wall colour away.
  EXPECT_FALSE(near_color(pixel({r.x - 3, y}), Minimap::WALL_COLOR_FALLBACK));
}

TEST_F(MinimapTest, EverythingComesBackAfterASaveAndARestart) {
  begin();
  // Floor division gives cell (-11, 4), so negative cells take part in the round trip.
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({-41, 17}));
  maps->current_map_id = "dungeon";
  maps->map_loaded.emit("dungeon");
  screen->step();
  screen->wheel(centre(), 1);
  screen->drag(centre(), centre() + Vector2{-8, -8}, 2, 3); // enters edit mode and moves
  screen->click(centre(), 3);                               // leaves it
  // Both switches change after leaving edit mode has saved, so they need a later save, at the
  // latest when restart() takes the controls out of the tree.
  minimap->set_show_enemies(false);
  minimap->set_minimap_visible(false);
  const float zoom = minimap->zoom();
  const Vector2 at = minimap->position();
  const std::size_t overworld = minimap->explored_count("overworld");

  restart();
  EXPECT_FLOAT_EQ(minimap->zoom(), zoom);
  EXPECT_EQ(minimap->position(), at);
  EXPECT_FALSE(minimap->visible());
  EXPECT_FALSE(minimap->is_showing_enemies());
  // The map manager still says "dungeon", so the new minimap's first frame marks that floor; these
  // cells can only come from the file.
  EXPECT_EQ(minimap->explored_count("overworld"), overworld);
  EXPECT_TRUE(minimap->is_explored("overworld", Minimap::cell_of_tile({-41, 17})));
  EXPECT_EQ(minimap->explored_count("dungeon"), 25u);
}

TEST_F(MinimapTest, LeavingTheTreeSaves) {
  begin();
  minimap->mark_explored_around(MovementSystem::tile_to_world_center({80, 80}));
  // A file already present here would make the one found below no proof that leaving the tree
  // wrote it.
  ASSERT_FALSE(std::filesystem::exists(minimap->save_path()));
  const std::filesystem::path file = minimap->save_path();
  scene->queue_free();
  screen->step();
  auto f = SettingsFile::load(file);
  ASSERT_TRUE(f);
  auto cells = f->get_int_pairs("explored", "overworld");
  ASSERT_TRUE(cells);
  // 25 around the player and 25 around cell (20, 20), with no overlap.
  EXPECT_EQ(cells->size(), 50u);
}

TEST_F(MinimapTest, HostileFilesGiveDefaultsOrClampsAndAValidNextSave) {
  // Wrong types and non-finite numbers fall back to defaults, while a finite zoom or side out of
  // range is clamped: an infinite side gives 72, but 2.0 gives 48. The position is not clamped, so
  // -500 stays. An oversized cell is dropped and its neighbours kept, yet a file cut off mid-list
  // is refused whole, so even its readable zoom of 0.2 is not used.
  struct Row {
    const char* name;
    const char* text;
    float zoom, side;
    Vector2 at;
    std::size_t overworld_cells; // before the first marking
  } rows[] = {
      {"wrong types",
       "[geral]\nzoom = \"big\"\nwidget_size = true\nvisivel = 3\nposicao_x = \"a\"\n"
       "[explored]\noverworld = \"cells\"\n",
       0.15f,
       72,
       {215, 16},
       0},
      {"non-finite",
       "[geral]\nzoom = nan\nwidget_size = inf\nposicao_x = -inf\n",
       0.15f,
       72,
       {215, 16},
       0},
      {"out of range",
       "[geral]\nzoom = 9.0\nwidget_size = 2.0\nposicao_x = -500.0\n",
       0.35f,
       48,
       {-500, 16},
       0},
      {"cells beyond any tile",
       "[explored]\noverworld = [(1, 2), (99999999999, 0), (3, -4)]\n",
       0.15f,
       72,
       {215, 16},
       2},
      {"truncated",
       "[geral]\nzoom = 0.2\n[explored]\noverworld = [(1, 2), (3",
       0.15f,
       72,
       {215, 16},
       0},
      {"garbage", "\x01\x02\xff]]]=[[[", 0.15f, 72, {215, 16}, 0},
  };
  for (const Row& r : rows) {
    // Opening the file for writing truncates it, so nothing saved in the previous round is left.
    write_text(dir / "minimap_explored.cfg", r.text);
    Minimap::Options o;
    o.save_path = dir / "minimap_explored.cfg";
    o.map_manager = maps.get();
    o.session = session.get();
    // Built directly and checked without a step after joining the tree, so the cell count is what
    // the file alone gave.
    auto m = std::make_shared<Minimap>(o);
    ScreenTest::hud->add_child(m);
    EXPECT_FLOAT_EQ(m->zoom(), r.zoom) << r.name;
    EXPECT_FLOAT_EQ(m->widget_size(), r.side) << r.name;
    EXPECT_EQ(m->position(), r.at) << r.name;
    EXPECT_EQ(m->explored_count("overworld"), r.overworld_cells) << r.name;
    EXPECT_TRUE(m->save()) << r.name;
    EXPECT_TRUE(SettingsFile::load(o.save_path)) << r.name;
    ScreenTest::hud->remove_child(*m);
  }
}

TEST_F(MinimapTest, AFloorIdThatCannotBeAKeyIsLeftOutOfAValidFile) {
  begin();
  // The bracket, quotes and line break would upset the file's syntax as a key. The cells are still
  // held in memory; save() leaves this floor out and succeeds.
  maps->current_map_id = "bad]id = \"x\"\n\xc3\xa7";
  maps->map_loaded.emit(maps->current_map_id);
  screen->step();
  ASSERT_EQ(minimap->explored_count(maps->current_map_id), 25u);
  EXPECT_TRUE(minimap->save());
  auto f = SettingsFile::load(minimap->save_path());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->keys("explored"), (std::vector<std::string>{"overworld"}));
}

// Because save() leaves out a floor whose id is no valid key, a shipped id failing here would lose
// its explored cells on restart.
TEST(MinimapFile, EveryShippedFloorIdIsAValidSettingsKey) {
  auto ids = MapRegistry::instance().all_floor_ids();
  ASSERT_FALSE(ids.empty());
  for (const std::string& id : ids)
    EXPECT_TRUE(SettingsFile::is_valid_name(id)) << id;
}

} // namespace
} // namespace kasdor
