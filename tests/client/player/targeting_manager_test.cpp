// Click targeting: which single outcome a click has by what lies under the pointer, the walk
// paths it plans, the cursor, the touch rules and the debug switches with their file.

#include "client/player/targeting_manager.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <system_error>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/entities/target_registry.hpp"
#include "client/markers/debug_move_line.hpp"
#include "engine/click_area.hpp"
#include "engine/screen.hpp"
#include "platform/clock.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/fake_combat_body.hpp"

namespace kasdor {
namespace {

using testing::FakeCombatBody;

// A private folder for the settings file, removed afterwards.
class TempFolder {
public:
  // mkdtemp replaces the six X characters inside the string it is given, so the pattern must be a
  // writable std::string and is only a real folder name after the call. Without a folder no test
  // can run, hence the abort.
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kasdor-targeting-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    _path = pattern;
  }
  ~TempFolder() {
    // The error code overload keeps remove_all from reporting a failure by exception, which would
    // end the program if it left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& path() const { return _path; }

private:
  std::filesystem::path _path;
};

Vector2 centre(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

// World point as text in whole units, so fractions are dropped before two points are compared and
// a failure prints readable coordinates.
std::string at(Vector2 p) {
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// Builds a small live scene: a fake player body on tile (0, 0) with its state machine, click
// indicator and tile highlight, plus the manager under test as a child of the body. Signals and
// cursor changes are written to plain lists, so a test can check both what happened and in which
// order.
class TargetingManagerTest : public ::testing::Test {
public:
  void SetUp() override {
    Clock::use_fake(50000);
    screen = Screen::create(Screen::Options{});
    ASSERT_NE(screen, nullptr);
    // The grid and the target registry are global to the process, so both are reset here and again
    // in TearDown; otherwise walls or targets set by one test would reach the next.
    MovementSystem::instance().active_grid = MovementSystem::new_grid();
    TargetRegistry::clear();
    floor = std::make_shared<Visual>("Floor");
    screen->change_scene(floor);
    body = std::make_shared<FakeCombatBody>();
    body->set_position(centre(0, 0));
    body->indicator = std::make_shared<ClickIndicator>();
    body->highlight = std::make_shared<SQMSelecionado>();
    floor->add_child(body->indicator);
    floor->add_child(body->highlight);
    floor->add_child(body);
    machine = std::make_shared<CombatStateMachine>(*body);
    // The body holds a bare pointer to the machine; the fixture's shared pointer keeps the object
    // alive for as long as the body may use it.
    body->machine = machine.get();
    body->add_child(machine);
    // Comes last because the manager is given the body and joins it as a child, and the body's
    // indicator, highlight and machine are in place by then.
    make_manager(false);
  }
  void TearDown() override {
    TargetRegistry::clear();
    MovementSystem::instance().active_grid = MovementSystem::new_grid();
    Clock::use_real();
  }

  // Replaces the current manager with a fresh one on the same settings file, which is how the
  // debug tests imitate a restart. The hooks and signals must be connected anew each time, since
  // they belong to the manager object. The log and cursor lists are not cleared.
  void make_manager(bool mobile) {
    if (manager)
      manager->queue_free();
    manager = std::make_shared<TargetingManager>(*body, dir.path() / "targeting_debug.cfg");
    manager->mobile = mobile;
    // The pointer position comes from the fixture instead of the mouse, so a test chooses the
    // world point directly.
    manager->pointer_world = [this] { return pointer; };
    manager->apply_cursor = [this](CursorShape c) { cursors.emplace_back(to_string(c)); };
    manager->target_selected.connect([this](Node& n) { log.push_back("target " + n.name()); });
    manager->player_inspect_requested.connect(
        [this](Node& n) { log.push_back("inspect " + n.name()); });
    manager->npc_selected.connect([this](Node& n) { log.push_back("npc " + n.name()); });
    manager->portal_selected.connect([this](Node& n) { log.push_back("portal " + n.name()); });
    manager->loot_selected.connect([this](Node& n) { log.push_back("loot " + n.name()); });
    // Logged by number of points, so "path 0" is a path that was announced but is empty. The
    // shared pointer is kept as well, to let a test check the points and the identity of the list.
    manager->path_found.connect([this](const SharedTilePath& p) {
      log.push_back("path " + std::to_string(p->size()));
      last_path = p;
    });
    body->add_child(manager);
    screen->step_frames(2);
  }

  // A clickable scene object of a group, with its click area on layer 4.
  std::shared_ptr<Visual> clickable(const std::string& name, const std::string& group,
                                    Vector2 where) {
    auto owner = std::make_shared<Visual>(name);
    owner->set_position(where);
    owner->add_to_group(group);
    auto area = std::make_shared<ClickArea>();
    area->set_collision_layer(4);
    owner->add_child(area);
    floor->add_child(owner);
    return owner;
  }
  // Goes straight to handle_tap without a mouse event, so it works the same for desktop and mobile
  // managers.
  void click_at(Vector2 world) {
    pointer = world;
    manager->handle_tap();
  }

  // Declared first and therefore destroyed last: the folder still exists while the manager and the
  // scene are taken down.
  TempFolder dir;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<Visual> floor;
  std::shared_ptr<FakeCombatBody> body;
  std::shared_ptr<CombatStateMachine> machine;
  std::shared_ptr<TargetingManager> manager;
  Vector2 pointer{0, 0};
  std::vector<std::string> log;
  std::vector<std::string> cursors;
  SharedTilePath last_path;
};

// --- outcomes -----------------------------------------------------------------------------------

struct ClickRow {
  const char* name;
  const char* group; // what lies under the pointer; "" for nothing
  // Name of the spell waiting for a click; "" when none is armed.
  const char* armed;
  bool pk_mode;
  // Log entries in the order they must arrive; empty for a cast, which is recorded by the body and
  // not by a signal.
  std::vector<std::string> expected;
  // True for outcomes that end without a walk, false where the indicator must stay visible.
  bool indicator_hidden;
};

class ClickOutcomeTest : public TargetingManagerTest,
                         public ::testing::WithParamInterface<ClickRow> {};

TEST_P(ClickOutcomeTest, AClickHasExactlyOneOutcome) {
  const ClickRow& row = GetParam();
  // Tests the first character, so the empty string places nothing under the pointer.
  if (*row.group)
    clickable("Thing", row.group, centre(3, 0));
  body->armed = row.armed;
  body->pk_mode = row.pk_mode;
  // Shown beforehand so that a hidden indicator afterwards can only be the work of the click.
  body->indicator->show();
  // Off the tile centre on purpose: a cast must keep the exact point (5, 3) away, which a position
  // snapped to the tile would fail.
  click_at(centre(3, 0) + Vector2{5, 3});
  EXPECT_EQ(log, row.expected);
  EXPECT_EQ(!body->indicator->visible(), row.indicator_hidden);
  if (*row.armed) {
    ASSERT_EQ(body->casts.size(), 1u);
    EXPECT_EQ(body->casts[0].name, row.armed);
    EXPECT_EQ(body->casts[0].at, (centre(3, 0) + Vector2{5, 3})) << "cast at the pointer";
    EXPECT_EQ(body->armed, "") << "disarmed by the cast";
  } else {
    EXPECT_TRUE(body->casts.empty());
  }
}

// The path counts include the starting tile: from (0, 0) to (3, 0) the points are tiles 0, 1, 2
// and 3, hence "path 4". A bag is the one row with two signals, and the path must come before the
// loot.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClickOutcomeTest,
    ::testing::Values(
        ClickRow{"armed_spell_beats_a_monster", "enemies", "Fire Storm", false, {}, true},
        ClickRow{"armed_spell_on_an_empty_tile", "", "Fire Storm", false, {}, true},
        ClickRow{"pk_off_inspects_a_player", "pvp_targets", "", false, {"inspect Thing"}, true},
        ClickRow{"pk_on_targets_a_player", "pvp_targets", "", true, {"target Thing"}, true},
        ClickRow{"monster_is_targeted", "enemies", "", false, {"target Thing"}, true},
        ClickRow{"npc_is_talked_to", "npcs", "", false, {"npc Thing"}, true},
        ClickRow{"portal_is_used", "training_portals", "", false, {"portal Thing"}, true},
        ClickRow{"bag_gives_path_then_loot", "loot", "", false, {"path 4", "loot Thing"}, false},
        ClickRow{"empty_tile_walks", "", "", false, {"path 4"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetingManagerTest, TheCurrentTargetClickedAgainIsSelectedAgain) {
  auto slime = clickable("Slime", "enemies", centre(2, 0));
  body->set_target_mob(slime.get());
  click_at(centre(2, 0));
  click_at(centre(2, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"target Slime", "target Slime"}));
}

// Here the area carries the group and names itself as owner, unlike the areas from clickable(), so
// the signal must deliver the area node itself.
TEST_F(TargetingManagerTest, AClickAreaWithoutAnOwnerNodeIsItself) {
  auto portal = std::make_shared<ClickArea>("Portal");
  portal->set_collision_layer(4);
  portal->set_position(centre(4, 4));
  portal->add_to_group("training_portals");
  portal->set_owner(*portal);
  floor->add_child(portal);
  click_at(centre(4, 4));
  EXPECT_EQ(log, std::vector<std::string>{"portal Portal"});
}

TEST_F(TargetingManagerTest, AreasOnOtherLayersAreNotClicked) {
  auto owner = clickable("Deco", "enemies", centre(2, 0));
  // The cast relies on clickable() adding the area as the owner's first child.
  static_cast<ClickArea*>(owner->child(0))->set_collision_layer(1);
  click_at(centre(2, 0));
  // The click falls through to the ground and becomes a walk over tiles 0, 1 and 2, although the
  // owner is in a targetable group.
  EXPECT_EQ(log, std::vector<std::string>{"path 3"});
}

// --- walk paths ---------------------------------------------------------------------------------

TEST_F(TargetingManagerTest, AClickOnTheOwnTileGivesAOnePointPath) {
  // The offset stays within the tile, and the path still holds the tile's centre instead of the
  // clicked point.
  click_at(centre(0, 0) + Vector2{7, -4});
  ASSERT_TRUE(last_path);
  EXPECT_EQ(*last_path, TilePath{centre(0, 0)});
}

// The eight neighbours are solid while the middle tile is free, so the goal is valid but
// unreachable. The empty path is still emitted, which tells listeners that no route exists.
TEST_F(TargetingManagerTest, AWalledInTileGivesAnEmptyPath) {
  for (int x = 4; x <= 6; ++x)
    for (int y = -1; y <= 1; ++y)
      if (x != 5 || y != 0)
        MovementSystem::set_solid({x, y});
  click_at(centre(5, 0));
  EXPECT_EQ(log, std::vector<std::string>{"path 0"});
}

TEST_F(TargetingManagerTest, ATileInsideARingOfMonstersIsReachedThroughThem) {
  // Same ring as the walled tile, but made of puppets. The ids stay distinct because y spans three
  // values against a step of ten for x: 139 to 141, 149 to 151 and 159 to 161.
  for (int x = 4; x <= 6; ++x)
    for (int y = -1; y <= 1; ++y)
      if (x != 5 || y != 0)
        body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 100 + x * 10 + y, centre(x, y));
  click_at(centre(5, 0));
  ASSERT_TRUE(last_path);
  ASSERT_FALSE(last_path->empty());
  // Reaching the middle means crossing the ring, so creatures cannot block the way as solid tiles
  // do.
  EXPECT_EQ(last_path->back(), centre(5, 0));
}

TEST_F(TargetingManagerTest, APathGoesAroundAPuppetWhenItCan) {
  body->add_puppet(*floor, RemoteEntity::Kind::NPC, 3, centre(1, 0));
  click_at(centre(2, 0));
  ASSERT_TRUE(last_path);
  // With open tiles around the puppet a detour exists, so passing through it is not acceptable
  // here.
  for (Vector2 p : *last_path)
    EXPECT_NE(at(p), at(centre(1, 0)));
}

TEST_F(TargetingManagerTest, ALootWalkAimsAtTheBagNotThePointer) {
  clickable("Bag", "loot", centre(3, 2));
  click_at(centre(3, 2) + Vector2{15, 15});
  ASSERT_TRUE(last_path);
  // The path ends on the bag's own position, with nothing left of the 15 unit offset of the
  // pointer.
  EXPECT_EQ(last_path->back(), centre(3, 2));
}

TEST_F(TargetingManagerTest, APathPlannedDuringAStepStartsOnTheTileBeingEntered) {
  // Starts a one-tile step from (0, 0) to (1, 0), and the frames that follow put the body under
  // way before the click.
  machine->set_current_path(TilePath{centre(1, 0)});
  screen->step_frames(10);
  click_at(centre(1, 3));
  ASSERT_TRUE(last_path);
  // Starting from (0, 0) would send the body back to the tile it is leaving.
  EXPECT_EQ(last_path->front(), centre(1, 0));
}

// --- cursor and touch ---------------------------------------------------------------------------

struct CursorRow {
  const char* name;
  const char* group;
  CursorShape shape;
};

class CursorTest : public TargetingManagerTest, public ::testing::WithParamInterface<CursorRow> {};

TEST_P(CursorTest, TheCursorFollowsWhatIsUnderThePointer) {
  if (*GetParam().group)
    clickable("Thing", GetParam().group, centre(2, 2));
  pointer = centre(2, 2);
  // No tap is needed: the cursor is worked out during the frame.
  screen->step_frames(1);
  EXPECT_EQ(manager->current_cursor(), GetParam().shape);
}

// A portal keeps the plain arrow, the same as empty ground, even though it can be clicked.
INSTANTIATE_TEST_SUITE_P(
    Rows, CursorTest,
    ::testing::Values(CursorRow{"monster_crosshair", "enemies", CursorShape::CROSSHAIR},
                      CursorRow{"player_crosshair", "pvp_targets", CursorShape::CROSSHAIR},
                      CursorRow{"npc_help", "npcs", CursorShape::HELP},
                      CursorRow{"bag_hand", "loot", CursorShape::POINTING_HAND},
                      CursorRow{"portal_arrow", "training_portals", CursorShape::ARROW},
                      CursorRow{"nothing_arrow", "", CursorShape::ARROW}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetingManagerTest, TheCursorIsAppliedOnlyWhenItChanges) {
  clickable("Slime", "enemies", centre(2, 2));
  pointer = centre(2, 2);
  screen->step_frames(3);
  pointer = centre(8, 8);
  screen->step_frames(3);
  // Six frames give two entries. The frames run by make_manager add none, as the arrow shown over
  // nothing at the start is no change.
  EXPECT_EQ(cursors, (std::vector<std::string>{"crosshair", "arrow"}));
}

TEST_F(TargetingManagerTest, TheClickActionResolvesOnTheDesktop) {
  screen->mouse_press({100, 100});
  screen->mouse_release({100, 100});
  // One press and release must give one outcome, not one for each event. The screen position only
  // triggers the click; the target point is still the fixture's pointer.
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TargetingManagerTest, OnAMobileDeviceOnlyTapsResolve) {
  make_manager(true);
  // Both switches are on so that the last two checks show the mobile setting overriding them, not
  // merely their default.
  manager->debug_line_enabled = true;
  manager->debug_tile_highlight_enabled = true;
  clickable("Slime", "enemies", centre(2, 2));
  pointer = centre(2, 2);
  screen->mouse_press({100, 100});
  screen->mouse_release({100, 100});
  screen->step_frames(3);
  EXPECT_TRUE(log.empty()) << "the click action does nothing";
  EXPECT_TRUE(cursors.empty()) << "the cursor never changes";
  manager->handle_tap();
  EXPECT_EQ(log, std::vector<std::string>{"target Slime"});
  // Plans a real path, so the debug line would have something to draw.
  click_at(centre(4, 0));
  screen->step_frames(2);
  EXPECT_FALSE(manager->debug_path_line()->visible());
  EXPECT_FALSE(body->highlight->enabled);
}

// --- debug switches -----------------------------------------------------------------------------

TEST_F(TargetingManagerTest, TheDebugLineDrawsTheWalkedPathWhenSwitchedOn) {
  ASSERT_NE(manager->debug_path_line(), nullptr);
  EXPECT_EQ(manager->debug_path_line()->parent(), body.get());
  click_at(centre(3, 0));
  screen->step_frames(1);
  EXPECT_FALSE(manager->debug_path_line()->visible()) << "off by default";
  // Switched on after the click: the line picks up the path already planned, without a new one.
  manager->debug_line_enabled = true;
  screen->step_frames(1);
  EXPECT_TRUE(manager->debug_path_line()->visible());
  // Compares the shared pointers, so an equal copy of the points would fail.
  EXPECT_EQ(manager->debug_path_line()->path_points, last_path) << "the very list emitted";
  MovementSystem::set_solid({9, 9});
  // The goal tile is itself solid along with its neighbours, so the next click yields an empty
  // path while the switch stays on.
  for (int x = 8; x <= 10; ++x)
    for (int y = 8; y <= 10; ++y)
      MovementSystem::set_solid({x, y});
  click_at(centre(9, 9));
  screen->step_frames(1);
  EXPECT_FALSE(manager->debug_path_line()->visible()) << "an empty path draws nothing";
}

TEST_F(TargetingManagerTest, TheTileHighlightFollowsItsSwitch) {
  manager->debug_tile_highlight_enabled = true;
  // The switch reaches the highlight on the next frame, so a frame must run before each check.
  screen->step_frames(1);
  EXPECT_TRUE(body->highlight->enabled);
  manager->debug_tile_highlight_enabled = false;
  screen->step_frames(1);
  EXPECT_FALSE(body->highlight->enabled);
}

// The two switches always hold opposite values and are then swapped, so exchanged keys or a value
// that falls back to its default would show up.
TEST_F(TargetingManagerTest, TheDebugSwitchesSurviveARestart) {
  manager->debug_line_enabled = true;
  manager->debug_tile_highlight_enabled = false;
  ASSERT_TRUE(manager->save_debug_config());
  make_manager(false);
  EXPECT_TRUE(manager->debug_line_enabled);
  EXPECT_FALSE(manager->debug_tile_highlight_enabled);
  manager->debug_line_enabled = false;
  manager->debug_tile_highlight_enabled = true;
  ASSERT_TRUE(manager->save_debug_config());
  make_manager(false);
  EXPECT_FALSE(manager->debug_line_enabled);
  EXPECT_TRUE(manager->debug_tile_highlight_enabled);
}

// The valid line before the broken one must not count either: the file is taken whole or not at
// all.
TEST_F(TargetingManagerTest, AnUnreadableSettingsFileLeavesBothSwitchesOff) {
  std::ofstream(dir.path() / "targeting_debug.cfg")
      << "[geral]\ndebug_line_enabled = true\nnot a line\n";
  make_manager(false);
  EXPECT_FALSE(manager->debug_line_enabled);
  EXPECT_FALSE(manager->debug_tile_highlight_enabled);
}

// Unlike a malformed line, an absent key does not spoil the file, and the key that is present
// still applies.
TEST_F(TargetingManagerTest, AMissingKeyCountsAsOff) {
  std::ofstream(dir.path() / "targeting_debug.cfg")
      << "[geral]\ndebug_tile_highlight_enabled = true\n";
  make_manager(false);
  EXPECT_FALSE(manager->debug_line_enabled);
  EXPECT_TRUE(manager->debug_tile_highlight_enabled);
}

} // namespace
} // namespace kasdor
