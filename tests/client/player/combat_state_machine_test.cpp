// The local player's walk and fight: what each path assignment sends, tile steps and their
// timing, keyboard steps, blocked tiles, chase and attack pace, the server's corrections and
// the death lock. Time moves only by stepping frames with the fake clock.

#include "client/player/combat_state_machine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/screen.hpp"
#include "platform/clock.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/fake_combat_body.hpp"

namespace kasdor {
namespace {

using State = CombatStateMachine::State;
using testing::FakeCombatBody;

// Tiles are 32 units wide and positions are their centres, so tile (0, 0) gives (16, 16) and tile
// (1, 0) gives (48, 16).
Vector2 centre(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

Dictionary item(const char* name, const char* type, std::int64_t quantity = 1) {
  return Dictionary{{"name", name}, {"weapon_type", type}, {"quantity", quantity}};
}

// Puts a fake body with a real machine at tile (0, 0) on an otherwise empty floor. The members are
// public because the lambdas in the blocked-key rows reach them from outside the class.
class CombatStateMachineTest : public ::testing::Test {
public:
  void SetUp() override { start(true); }

  // Builds the scene from the screen down and ends with empty records, so each test counts only
  // the requests and sounds it causes itself.
  void start(bool with_sprite) {
    screen = Screen::create(Screen::Options{});
    ASSERT_NE(screen, nullptr);
    // The grid hangs on a singleton that outlives the test, so a fresh one is needed before the
    // body takes its place on it.
    MovementSystem::instance().active_grid = MovementSystem::new_grid();
    floor = std::make_shared<Visual>("Floor");
    screen->change_scene(floor);
    body = std::make_shared<FakeCombatBody>(with_sprite);
    body->set_position(centre(0, 0));
    body->indicator = std::make_shared<ClickIndicator>();
    floor->add_child(body->indicator);
    floor->add_child(body);
    machine = std::make_shared<CombatStateMachine>(*body);
    body->machine = machine.get();
    // As a child of the body the machine is stepped with the scene. The fixture's own pointer
    // keeps it alive for the raw pointer the body holds.
    body->add_child(machine);
    // Start-up runs before the records are cleared, so whatever it sends or plays is not counted.
    frames(2);
    body->clear_sent();
    body->sounds.clear();
  }

  void TearDown() override {
    // TearDown also runs when SetUp stopped at its null check, and then there is no screen to
    // release the key on.
    if (screen)
      screen->input_map().action_release("move_right");
    // Drops walls and reserved tiles, which would otherwise stay in the singleton after this test.
    MovementSystem::instance().active_grid = MovementSystem::new_grid();
  }

  // The clock moves before the step, so each frame already sees its new time. At 17 ms a frame, 60
  // frames advance the clock by 1020 ms.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      Clock::advance_ms(17);
      screen->step();
    }
  }
  // Rounds up to whole frames at 60 a second: 0.9 gives 54 frames and 2.9 gives 174.
  void seconds(double s) { frames(static_cast<int>(std::ceil(s * 60.0))); }
  // Both conditions are needed, because a path emptied during a step leaves that step running. It
  // returns before the state has turned to IDLE, so tests of the state or clip step one more
  // frame. At the limit of 1800 frames it gives up silently, and the caller's position check must
  // catch a stuck walk.
  void walk_until_idle(int max_frames = 60 * 30) {
    for (int i = 0;
         i < max_frames && (!machine->current_path().empty() || machine->is_step_running()); ++i)
      frames(1);
  }
  void wall(int x, int y) { MovementSystem::set_solid({x, y}); }
  // The action stays held until it is released, so a test that wants a single tile has to release
  // it before the step ends.
  void press(const char* action) { screen->input_map().action_press(action); }
  void release(const char* action) { screen->input_map().action_release(action); }
  Vector2i body_tile() const { return MovementSystem::world_to_tile(body->position()); }

  // Declared first so that the fake clock is in place before SetUp builds the screen, and is
  // destroyed last, after everything that may read the time.
  ScopedFakeClock clock{100000};
  std::unique_ptr<Screen> screen;
  std::shared_ptr<Visual> floor;
  std::shared_ptr<FakeCombatBody> body;
  std::shared_ptr<CombatStateMachine> machine;
};

// --- the assignment rule ------------------------------------------------------------------------

struct AssignRow {
  const char* name;
  TilePath path;
  // Locks the machine after the first path is set and before the row's path is assigned.
  bool locked;
  std::vector<Vector2> expected_moves;
};

class PathAssignmentTest : public CombatStateMachineTest,
                           public ::testing::WithParamInterface<AssignRow> {};

// No frame runs in this test, so the request must leave inside the assignment itself and not on
// the next step.
TEST_P(PathAssignmentTest, SendsOneMoveRequestToTheEndOfEachNonEmptyPath) {
  const AssignRow& row = GetParam();
  // A path is already there, so the empty row shows a real replacement and not just an untouched
  // empty path.
  machine->set_current_path(TilePath{centre(0, 3)});
  body->clear_sent();
  if (row.locked)
    machine->lock_for_death();
  // Read after the lock, because locking empties the path. Read earlier it would still hold (0, 3)
  // and the locked row would fail.
  const TilePath before = machine->current_path();
  machine->set_current_path(row.path);
  EXPECT_EQ(body->move_targets(), row.expected_moves);
  EXPECT_EQ(machine->current_path(), row.locked ? before : row.path);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PathAssignmentTest,
    ::testing::Values(AssignRow{"one_point_one_request", {centre(1, 0)}, false, {centre(1, 0)}},
                      AssignRow{"only_the_end_travels",
                                {centre(1, 0), centre(2, 0), centre(3, 1)},
                                false,
                                {centre(3, 1)}},
                      AssignRow{"empty_sends_nothing", {}, false, {}},
                      AssignRow{"locked_is_ignored", {centre(5, 5)}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only an assignment announces a path. Emptying it in place changes the local walk and leaves the
// server untold.
TEST_F(CombatStateMachineTest, ChangingThePathInPlaceSendsNothing) {
  machine->set_current_path(TilePath{centre(3, 0), centre(4, 0)});
  body->clear_sent();
  machine->clear_path_in_place();
  EXPECT_TRUE(machine->current_path().empty());
  EXPECT_TRUE(body->move_targets().empty());
}

// --- the stepper --------------------------------------------------------------------------------

TEST_F(CombatStateMachineTest, AStraightTileAtSpeed32TakesOneSecondAndReservesTheTile) {
  machine->set_current_path(TilePath{centre(1, 0)});
  // One frame is enough to start the step. The reservation moves to the new tile at that moment,
  // long before the body gets there.
  frames(1);
  EXPECT_EQ(machine->ultima_coord_grid(), (Vector2i{1, 0})) << "committed as the step starts";
  EXPECT_TRUE(MovementSystem::is_tile_solid({1, 0}));
  EXPECT_FALSE(MovementSystem::is_tile_solid({0, 0}));
  EXPECT_EQ(machine->current_state(), State::FOLLOW_PATH);
  // That makes 56 frames, 952 ms on the clock, so the body is close to the tile's centre but not
  // on it.
  frames(55);
  EXPECT_LT(body->position().x, centre(1, 0).x) << "still walking before one second";
  EXPECT_GT(body->position().x, centre(0, 0).x);
  // Now 62 frames have run, 1054 ms, and the body must stand exactly on the centre and not beyond
  // it.
  frames(6);
  EXPECT_EQ(body->position(), centre(1, 0));
  EXPECT_TRUE(machine->current_path().empty());
  // The path runs out on arrival, but the state turns to IDLE only on a later frame.
  frames(1);
  EXPECT_EQ(machine->current_state(), State::IDLE);
  EXPECT_EQ(body->move_targets().size(), 1u);
}

TEST_F(CombatStateMachineTest, AServerMoveDuringTheWalkDoesNotCorrectIt) {
  machine->set_current_path(
      TilePath{centre(1, 0), centre(2, 0), centre(3, 0), centre(4, 0), centre(5, 0)});
  // After about one tile the body is near (1, 0), so a report of (2, 0) is some 32 units off, well
  // below the distance that gets corrected.
  seconds(1.0);
  // The server reports its own walk one tile ahead of the prediction: within tolerance.
  machine->reconcile_server_position(centre(2, 0));
  // Together 330 frames, 5.5 seconds for five tiles of one second each. A correction would cost
  // time or leave the body elsewhere.
  seconds(4.5);
  EXPECT_EQ(body->position(), centre(5, 0));
  EXPECT_EQ(body->move_targets().size(), 1u);
}

TEST_F(CombatStateMachineTest, ANewPathDuringAStepStartsWhereThatStepEnds) {
  machine->set_current_path(TilePath{centre(1, 0), centre(2, 0)});
  // About a third of the first tile is walked, so the step is still running when the new path
  // comes.
  frames(20);
  // While a step runs, planning starts from the tile being entered and not from the body's
  // position between two tiles.
  EXPECT_EQ(machine->path_origin_position(), centre(1, 0));
  machine->set_current_path(TilePath{centre(1, 1)});
  // The rest of the first step takes about 40 frames and the step down about 60, so 120 frames
  // cover both.
  for (int i = 0; i < 120; ++i) {
    frames(1);
    // Only the second step changes y. Once y grows, x must already be exactly that of (1, 0), or
    // the body cut the corner.
    if (body->position().y > centre(1, 0).y) {
      ASSERT_EQ(body->position().x, centre(1, 0).x) << "turned before the running step ended";
    }
  }
  EXPECT_EQ(body->position(), centre(1, 1));
}

TEST_F(CombatStateMachineTest, FacingIsDownUntilTheFirstStepThenFollowsTheWalk) {
  EXPECT_EQ(machine->get_facing_direction(), (Vector2{0, 1}));
  machine->set_current_path(TilePath{centre(-1, 0)});
  frames(1);
  EXPECT_EQ(machine->get_facing_direction(), (Vector2{-1, 0}));
  EXPECT_EQ(body->sprite()->clip(), "walk_left");
  EXPECT_TRUE(body->sprite()->flip_h()) << "left clips are mirrored";
  walk_until_idle();
  // The idle clip comes with the change of state, one frame after the walk has ended. It keeps the
  // last walking direction.
  frames(1);
  EXPECT_EQ(body->sprite()->clip(), "idle_left");
}

// --- keyboard steps -----------------------------------------------------------------------------

TEST_F(CombatStateMachineTest, AKeyStepsOneTileAndSendsOneRequest) {
  press("move_right");
  frames(1);
  EXPECT_EQ(body->move_targets(), std::vector<Vector2>{centre(1, 0)});
  EXPECT_TRUE(machine->is_moving_by_input);
  EXPECT_EQ(machine->current_state(), State::FOLLOW_PATH);
  // With the first frame this makes 55 frames, still inside the one-second step, so the held key
  // may not ask again yet.
  seconds(0.9);
  EXPECT_EQ(body->move_targets().size(), 1u) << "held keys wait for the running step";
  // At 67 frames the first step is over, and the key, still held, has asked for the next tile.
  seconds(0.2);
  EXPECT_EQ(body->move_targets().size(), 2u) << "the next tile only after the first ran out";
  EXPECT_EQ(body->move_targets().back(), centre(2, 0));
}

struct KeyRow {
  const char* name;
  const char* action;
  // Runs inside the test because the rows are built before a fixture exists. A row can only
  // describe how to block the tile, not hold the puppet or wall itself.
  std::function<void(CombatStateMachineTest&)> arrange;
};

class BlockedKeyTest : public CombatStateMachineTest,
                       public ::testing::WithParamInterface<KeyRow> {};

TEST_P(BlockedKeyTest, AKeyTowardABlockedTileSendsNothing) {
  GetParam().arrange(*this);
  press(GetParam().action);
  // Several frames with the key held, so a request that slips out on a later try is caught too.
  frames(3);
  EXPECT_TRUE(body->move_targets().empty());
  EXPECT_EQ(body->position(), centre(0, 0));
  EXPECT_FALSE(machine->is_moving_by_input);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlockedKeyTest,
    ::testing::Values(KeyRow{"wall", "move_right", [](auto& t) { t.wall(1, 0); }},
                      KeyRow{"outside_the_grid", "move_up",
                             [](auto&) {
                               // Up from (0, 0) leads to (0, -1), outside the region of 10 by 10
                               // tiles that starts at (0, 0).
                               MovementSystem::configure_region(Rect2i{{0, 0}, {10, 10}});
                               MovementSystem::set_solid({0, 0});
                             }},
                      KeyRow{"monster_puppet", "move_down",
                             [](auto& t) {
                               t.body->add_puppet(*t.floor, RemoteEntity::Kind::MONSTER, 7,
                                                  centre(0, 1));
                             }},
                      KeyRow{"text_field_has_focus", "move_left",
                             [](auto& t) { t.body->text_focus = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Puppets block by kind: a monster on the next tile stops a key step, while an item on the ground
// can be walked over.
TEST_F(CombatStateMachineTest, AGroundBagDoesNotBlockAKeyStep) {
  body->add_puppet(*floor, RemoteEntity::Kind::GROUND_ITEM, 9, centre(1, 0));
  press("move_right");
  frames(1);
  EXPECT_EQ(body->move_targets(), std::vector<Vector2>{centre(1, 0)});
}

TEST_F(CombatStateMachineTest, AKeyDuringAClickPathReplacesItAfterTheRunningStep) {
  machine->set_current_path(TilePath{centre(1, 0), centre(2, 0), centre(3, 0)});
  // The step to (1, 0) is about a third done, with two more tiles of the click path to come.
  frames(20);
  body->clear_sent();
  press("move_down");
  frames(1);
  // Released after one frame. A held key would ask for (1, 2) after this step, and the walk would
  // not end at (1, 1).
  release("move_down");
  EXPECT_EQ(body->move_targets(), std::vector<Vector2>{centre(1, 1)})
      << "planned from the tile being entered";
  EXPECT_FALSE(body->indicator->visible());
  // Only the key step moves the body down, so a cut step would already show as a larger y.
  frames(40);
  EXPECT_EQ(body->position().y, centre(1, 0).y) << "the running step is not cut";
  walk_until_idle();
  EXPECT_EQ(body->position(), centre(1, 1));
  EXPECT_FALSE(machine->is_moving_by_input);
}

TEST_F(CombatStateMachineTest, ARefusedKeyStepLeavesTheKeysWorking) {
  // A running click step holds the key step back, so the refusal lands before it starts.
  machine->set_current_path(TilePath{centre(1, 0)});
  frames(10);
  press("move_right");
  frames(1);
  release("move_right");
  // The flag is set as soon as the key step is planned, although the step to (1, 0) is still
  // running.
  ASSERT_TRUE(machine->is_moving_by_input);
  machine->set_current_path(TilePath{}); // the refusal handler's empty path
  EXPECT_FALSE(machine->is_moving_by_input);
  // The empty path does not cut the running step. The body still arrives at (1, 0), which is why
  // the next key asks for (1, -1).
  walk_until_idle();
  body->clear_sent();
  press("move_up");
  frames(1);
  EXPECT_EQ(body->move_targets(), std::vector<Vector2>{centre(1, -1)});
}

TEST_F(CombatStateMachineTest, ABlockedKeyStepNeverWalksToAnOlderClickDestination) {
  // Stands for an earlier click. If the blocked key step were re-planned like a click path, the
  // body would set off for this tile.
  machine->final_destination = centre(8, 8);
  machine->set_current_path(TilePath{centre(1, 0)});
  frames(10);
  press("move_right");
  frames(1);
  release("move_right");
  // A monster steps onto the key step's tile before that step starts.
  body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 5, centre(2, 0));
  // Drops the requests for (1, 0) and (2, 0), so that only what the blocked step sends is counted.
  body->clear_sent();
  walk_until_idle();
  // Long enough for several re-plan intervals of 500 ms, so a late walk toward (8, 8) would show
  // as another request.
  seconds(2);
  // Only the server's walk is ended, where the body stands.
  EXPECT_EQ(body->move_targets(), std::vector<Vector2>{centre(1, 0)});
  EXPECT_EQ(body->position(), centre(1, 0));
  EXPECT_FALSE(machine->is_moving_by_input) << "the keys are free again";
}

// --- blocked paths ------------------------------------------------------------------------------

TEST_F(CombatStateMachineTest, ABlockedClickPathReplansAroundAtMostEvery500Ms) {
  machine->final_destination = centre(4, 0);
  machine->set_current_path(TilePath{centre(1, 0), centre(2, 0), centre(3, 0), centre(4, 0)});
  // The puppet takes the very first tile before any step has begun, and stays there, so the walk
  // has to go round it.
  body->add_puppet(*floor, RemoteEntity::Kind::PLAYER, 3, centre(1, 0));
  body->clear_sent();
  frames(1);
  ASSERT_EQ(body->move_targets().size(), 1u) << "the first re-plan is at once";
  EXPECT_EQ(body->move_targets().back(), centre(4, 0));
  // The detour itself is free. A second request would mean that the machine planned again without
  // need.
  walk_until_idle();
  EXPECT_EQ(body->position(), centre(4, 0));
  EXPECT_EQ(body->move_targets().size(), 1u);
}

TEST_F(CombatStateMachineTest, ABlockedClickPathWithoutRouteWaitsUntilTheTileFrees) {
  // A corridor: walls above and below, a player puppet in the way.
  for (int x = -1; x <= 4; ++x) {
    wall(x, -1);
    wall(x, 1);
  }
  // Closes the end behind the body, so no way leads round the blocker.
  wall(-1, 0);
  machine->final_destination = centre(3, 0);
  auto blocker = body->add_puppet(*floor, RemoteEntity::Kind::NPC, 4, centre(2, 0));
  machine->set_current_path(TilePath{centre(1, 0), centre(2, 0), centre(3, 0)});
  // About one second goes into reaching (1, 0) and the rest into waiting. The limit below is 1 + 3
  // * 1000 / 500 = 7 requests: one for the assigned path and one for each 500 ms.
  seconds(3);
  EXPECT_EQ(body->position(), centre(1, 0));
  // Each re-plan finds the same route through the NPC's tile and re-sends it: at most one a
  // 500 ms, never one a frame.
  EXPECT_LE(body->move_targets().size(), 1u + 3u * 1000u / 500u);
  // Moves the blocker out of the corridor. The walk must go on by itself, without a new click or
  // path.
  blocker->set_position(centre(2, 5));
  walk_until_idle();
  EXPECT_EQ(body->position(), centre(3, 0));
}

TEST_F(CombatStateMachineTest, AClickedTileAMonsterStepsOntoEndsTheWalkBesideIt) {
  // The chased slime takes the clicked tile next to the body before the step starts: the walk
  // ends where it is, the server is told to end its own walk there too, and the slime is fought
  // instead of waited for.
  const Vector2 start = body->position();
  // One tile to the right, so the slime ends up next to the body and within reach of a bare-handed
  // attack.
  const Vector2 clicked = start + Vector2{32, 0};
  machine->final_destination = clicked;
  machine->set_current_path(TilePath{clicked});
  auto slime = body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 12, clicked);
  slime->add_to_group("enemies");
  // Removes the request for the clicked tile. What remains is the one that ends the server's walk
  // at the start tile.
  body->clear_sent();
  frames(1);
  ASSERT_EQ(machine->current_state(), State::FOLLOW_PATH);
  EXPECT_EQ(body->move_targets(), std::vector<Vector2>{start});
  // Then the player clicks the slime, chase on.
  body->chase = true;
  body->set_target_mob(slime.get());
  body->clear_sent();
  // The slime is already in range, so the chase has nothing to walk: the body attacks from where
  // it stands and sends no move.
  seconds(2);
  EXPECT_EQ(body->position(), start);
  EXPECT_EQ(machine->current_state(), State::ATTACK);
  EXPECT_GE(body->attack_count(), 1u);
  EXPECT_TRUE(body->move_targets().empty());
}

// --- reconciliation -----------------------------------------------------------------------------

struct ReconcileRow {
  const char* name;
  Vector2 server;
  // Age of the last path assignment when the report arrives. Up to 500 ms the server may simply
  // not have caught up with it.
  std::int64_t ms_after_path;
  bool corrected;
};

class ReconcileTest : public CombatStateMachineTest,
                      public ::testing::WithParamInterface<ReconcileRow> {};

TEST_P(ReconcileTest, OnlyFarPositionsAfterTheGraceAreCorrected) {
  const ReconcileRow& row = GetParam();
  // An empty path counts as the assignment the age is measured from, and it sends nothing and
  // moves nothing.
  machine->set_current_path(TilePath{});
  Clock::advance_ms(row.ms_after_path);
  body->clear_sent();
  machine->reconcile_server_position(row.server);
  // A correction shows at once as a path, before any frame has run.
  EXPECT_EQ(!machine->current_path().empty(), row.corrected);
  walk_until_idle();
  EXPECT_TRUE(body->move_targets().empty()) << "a correction is never announced";
  if (row.corrected)
    EXPECT_EQ(body->position(), MovementSystem::snap_to_tile_center(row.server));
  else
    EXPECT_EQ(body->position(), centre(0, 0));
}

// The body stands at (16, 16). The report (81, 16) lies on tile (2, 0), whose centre (80, 16) is
// exactly 64 units away, and is ignored. The report (81, 48) has its tile centre at (80, 48),
// about 71.6 units away, and is corrected. The report (176, 176) is far beyond that but comes
// after only 400 ms.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReconcileTest,
    ::testing::Values(ReconcileRow{"forty_units_ignored", {56, 16}, 600, false},
                      ReconcileRow{"sixty_four_units_ignored", {81, 16}, 600, false},
                      ReconcileRow{"seventy_two_units_walks_back", {81, 48}, 600, true},
                      ReconcileRow{"within_500_ms_ignored", {176, 176}, 400, false},
                      ReconcileRow{"far_diagonal_walks_back", {112, 112}, 600, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatStateMachineTest, ABodyMidStep65UnitsFromTheServerWalksBackUnannounced) {
  machine->set_current_path(TilePath{centre(-1, 0)});
  // Two frames move the body about one unit to the left, which is just enough to lift the distance
  // from 64 to about 65.
  frames(2);
  ASSERT_NEAR(MovementSystem::distance(body->position(), centre(2, 0)), 65.0, 0.5);
  // Moves the clock past the 500 ms without running a frame, so the body stays where the distance
  // was measured.
  Clock::advance_ms(600);
  body->clear_sent();
  machine->reconcile_server_position({81, 16});
  EXPECT_FALSE(machine->is_step_running()) << "the step is cancelled";
  EXPECT_EQ(body->position(), centre(-1, 0)) << "put on the tile it was entering";
  // The way back is planned from (-1, 0), where the cancelled step left the body, so it begins
  // with the tile the body had just left.
  EXPECT_EQ(machine->current_path(), (TilePath{centre(0, 0), centre(1, 0), centre(2, 0)}));
  walk_until_idle();
  EXPECT_EQ(body->position(), centre(2, 0));
  EXPECT_TRUE(body->move_targets().empty());
}

// The eight walls form a closed ring round (5, 5). With no route to walk, the correction sets the
// body down there and moves its reservation along.
TEST_F(CombatStateMachineTest, AnUnreachableServerPositionIsTakenByTeleport) {
  for (int x = 4; x <= 6; ++x)
    for (int y = 4; y <= 6; ++y)
      if (x != 5 || y != 5)
        wall(x, y);
  Clock::advance_ms(1000);
  machine->reconcile_server_position({170, 170});
  EXPECT_EQ(body->position(), centre(5, 5));
  EXPECT_EQ(machine->ultima_coord_grid(), (Vector2i{5, 5}));
  EXPECT_TRUE(MovementSystem::is_tile_solid({5, 5}));
  EXPECT_FALSE(MovementSystem::is_tile_solid({0, 0}));
  EXPECT_TRUE(body->move_targets().empty());
}

TEST_F(CombatStateMachineTest, SnapReleasesTheOldTileUnlessAFloorChangeKeepsIt) {
  // The position is snapped to its tile: 100 / 32 is a little over 3, so the body lands on the
  // centre of (3, 3).
  machine->snap_to_position({100, 100});
  EXPECT_EQ(body->position(), centre(3, 3));
  EXPECT_TRUE(MovementSystem::is_tile_solid({3, 3}));
  EXPECT_FALSE(MovementSystem::is_tile_solid({0, 0}));
  // Here 200 / 32 gives 6 and 40 / 32 gives 1. The last argument turns off the release of the old
  // tile.
  machine->snap_to_position({200, 40}, false);
  EXPECT_EQ(machine->ultima_coord_grid(), (Vector2i{6, 1}));
  EXPECT_TRUE(MovementSystem::is_tile_solid({6, 1}));
  EXPECT_TRUE(MovementSystem::is_tile_solid({3, 3})) << "the old tile is not released";
}

TEST_F(CombatStateMachineTest, AFloorChangeStopsTheStepAndTheKeyboardStep) {
  press("move_right");
  frames(10);
  // Released before the stop, so that no held key can start another step.
  release("move_right");
  machine->stop_for_floor_change();
  EXPECT_EQ(body->position(), centre(1, 0)) << "put on the tile being entered";
  EXPECT_TRUE(machine->current_path().empty());
  EXPECT_FALSE(machine->is_moving_by_input);
  EXPECT_EQ(machine->current_state(), State::IDLE);
}

// --- chase and attack ---------------------------------------------------------------------------

struct ChaseRow {
  const char* name;
  Dictionary weapon;
  Vector2 target;
  // The tile where the walk must end, which is also the one the server is asked for: the request
  // names this tile and not the target's.
  Vector2 stop;
};

class ChaseTest : public CombatStateMachineTest, public ::testing::WithParamInterface<ChaseRow> {};

TEST_P(ChaseTest, AChaseStopsAtTheFirstTileInRange) {
  const ChaseRow& row = GetParam();
  if (!row.weapon.empty())
    body->equipment.set("weapon", row.weapon);
  body->equipment.set("ammo", item("arrow", "", 50));
  auto slime = body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 11, row.target);
  slime->add_to_group("enemies");
  body->chase = true;
  body->set_target_mob(slime.get());
  frames(1);
  EXPECT_EQ(machine->current_state(), State::CHASE);
  ASSERT_FALSE(body->move_targets().empty());
  EXPECT_EQ(body->move_targets().back(), row.stop);
  walk_until_idle();
  // Gives the machine time to turn from the ended walk to the attack.
  frames(2);
  EXPECT_EQ(body->position(), row.stop);
  EXPECT_EQ(machine->current_state(), State::ATTACK);
  EXPECT_GE(body->attack_count(), 1u);
}

// Melee reaches the neighbouring tiles, diagonals included, so a target at (3, 3) is fought from
// (2, 2). The bow reaches five tiles, so a target at (9, 0) is shot from (4, 0).
INSTANTIATE_TEST_SUITE_P(
    Rows, ChaseTest,
    ::testing::Values(ChaseRow{"melee_straight", {}, centre(4, 0), centre(3, 0)},
                      ChaseRow{"melee_diagonal_neighbour", {}, centre(3, 3), centre(2, 2)},
                      ChaseRow{"bow_within_five", item("bow", "distance"), centre(9, 0),
                               centre(4, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

struct PaceRow {
  const char* name;
  Dictionary weapon;
  // A null value stands for no ammunition at all, which differs from a stack whose quantity is 0.
  // Both must keep a bow from shooting.
  Variant ammo;
  Vector2 target;
  std::size_t max_attacks; // over three seconds
  // Equal to the maximum in the rows below, so each row fixes the exact number: 3 at one attack a
  // second, or 0.
  std::size_t min_attacks;
};

class AttackPaceTest : public CombatStateMachineTest,
                       public ::testing::WithParamInterface<PaceRow> {};

TEST_P(AttackPaceTest, AttacksLeaveAtTheWeaponsPaceOnlyInRange) {
  const PaceRow& row = GetParam();
  if (!row.weapon.empty())
    body->equipment.set("weapon", row.weapon);
  body->equipment.set("ammo", row.ammo);
  auto slime = body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 12, row.target);
  // Chase is not turned on in this test, so a target out of range stays out of range and must draw
  // no attack.
  body->set_target_mob(slime.get());
  seconds(3);
  EXPECT_LE(body->attack_count(), row.max_attacks);
  EXPECT_GE(body->attack_count(), row.min_attacks);
  for (const Dictionary& p : body->sent(NetworkProtocol::ATTACK_REQUEST))
    EXPECT_EQ(p.get("target_id").to_int(), 12);
}

// Range is counted along the longer axis. The target at (5, 5) is about 7 tiles away in a straight
// line, yet it is within the bow's five, while (6, 0) is not.
INSTANTIATE_TEST_SUITE_P(
    Rows, AttackPaceTest,
    ::testing::Values(
        PaceRow{"no_weapon_at_most_one_a_second", {}, Variant(), centre(1, 0), 3, 3},
        PaceRow{"melee_reaches_the_diagonal", item("sword", "sword"), Variant(), centre(1, 1), 3,
                3},
        PaceRow{"melee_not_two_tiles_away", item("sword", "sword"), Variant(), centre(2, 0), 0, 0},
        PaceRow{"bow_without_arrows_none", item("bow", "distance"), Variant(), centre(3, 0), 0, 0},
        PaceRow{"bow_arrows_at_zero_none", item("bow", "distance"), Variant(item("arrow", "", 0)),
                centre(3, 0), 0, 0},
        PaceRow{"bow_within_five", item("bow", "distance"), Variant(item("arrow", "", 9)),
                centre(5, 5), 3, 3},
        PaceRow{"bow_not_at_six", item("bow", "distance"), Variant(item("arrow", "", 9)),
                centre(6, 0), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatStateMachineTest, AFasterWeaponAttacksMoreOften) {
  body->attacks_per_second = 2.0;
  auto slime = body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 12, centre(1, 0));
  body->set_target_mob(slime.get());
  // At one attack every half second, six fit into 2.9 seconds only if the first does not wait: 0,
  // 0.5, 1, 1.5, 2 and 2.5. Waiting first would put the sixth at 3 seconds.
  seconds(2.9);
  EXPECT_EQ(body->attack_count(), 6u);
  EXPECT_EQ(std::count(body->sounds.begin(), body->sounds.end(), "attack"), 6);
}

TEST_F(CombatStateMachineTest, ATargetInRangeIsNotAttackedWhileAPathIsWalked) {
  // The slime at (1, 1) touches (0, 0), (1, 0) and (2, 0), so it stays within melee reach while
  // the body passes, without standing on the path.
  auto slime = body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 12, centre(1, 1));
  body->set_target_mob(slime.get());
  machine->set_current_path(TilePath{centre(1, 0), centre(2, 0), centre(3, 0)});
  // Three tiles take three seconds, so the body is still on its last step when the state is
  // checked.
  seconds(2.5);
  EXPECT_EQ(machine->current_state(), State::FOLLOW_PATH);
  EXPECT_EQ(body->attack_count(), 0u);
}

TEST_F(CombatStateMachineTest, AVanishedTargetIsClearedAndTheBodyGoesIdle) {
  auto slime = body->add_puppet(*floor, RemoteEntity::Kind::MONSTER, 12, centre(1, 0));
  body->set_target_mob(slime.get());
  frames(2);
  ASSERT_EQ(machine->current_state(), State::ATTACK);
  // The test still holds the slime, so the object outlives its removal from the scene. The machine
  // has to notice the removal itself, not wait for the object to be destroyed.
  slime->queue_free();
  frames(2);
  EXPECT_EQ(body->target_mob(), nullptr);
  EXPECT_EQ(machine->current_state(), State::IDLE);
}

TEST_F(CombatStateMachineTest, FootstepsRunWhileWalkingOrChasingOnly) {
  machine->set_current_path(TilePath{centre(1, 0)});
  frames(1);
  walk_until_idle();
  frames(1);
  // One entry for each change: the sound is switched when the walk starts and ends, not on each
  // frame of it.
  EXPECT_EQ(body->sounds, (std::vector<std::string>{"footsteps on", "footsteps off"}));
}

// --- death and the missing sprite ---------------------------------------------------------------

TEST_F(CombatStateMachineTest, WhileLockedNothingMovesAndUnlockingGoesIdle) {
  machine->set_current_path(TilePath{centre(1, 0), centre(2, 0)});
  frames(10);
  machine->lock_for_death();
  // The lock does not leave the body between two tiles. It is put on the one it was entering, with
  // no frame run.
  EXPECT_EQ(body->position(), centre(1, 0));
  EXPECT_TRUE(machine->current_path().empty());
  EXPECT_EQ(body->sprite()->clip(), "die");
  body->clear_sent();
  machine->set_current_path(TilePath{centre(5, 5)});
  // A path, a direct change of state and a key are all tried, because each of them could set the
  // body moving again.
  machine->enter_state(State::CHASE);
  press("move_down");
  seconds(2);
  // Released before unlocking, so that the machine does not find a held key when it is free again.
  release("move_down");
  EXPECT_TRUE(body->move_targets().empty());
  EXPECT_TRUE(machine->current_path().empty());
  // The lock keeps the state it found, here the interrupted walk. Only unlocking changes it to
  // IDLE.
  EXPECT_EQ(machine->current_state(), State::FOLLOW_PATH);
  machine->unlock_after_death();
  EXPECT_EQ(machine->current_state(), State::IDLE);
  EXPECT_EQ(body->sprite()->clip(), "idle_right");
}

// Builds its own scene because the fixture's SetUp gives the body a sprite. Without one the
// machine stays inactive, so neither a path nor a key may move the body.
TEST(CombatStateMachineNoSprite, WithoutItsSpriteThePlayerCannotWalk) {
  ScopedFakeClock clock{1000};
  auto screen = Screen::create(Screen::Options{});
  ASSERT_NE(screen, nullptr);
  MovementSystem::instance().active_grid = MovementSystem::new_grid();
  auto floor = std::make_shared<Visual>("Floor");
  screen->change_scene(floor);
  auto body = std::make_shared<FakeCombatBody>(false);
  body->set_position(centre(0, 0));
  floor->add_child(body);
  auto machine = std::make_shared<CombatStateMachine>(*body);
  body->add_child(machine);
  screen->step_frames(2);
  EXPECT_FALSE(machine->is_active());
  machine->set_current_path(TilePath{centre(1, 0)});
  screen->input_map().action_press("move_right");
  screen->step_frames(120);
  screen->input_map().action_release("move_right");
  EXPECT_EQ(body->position(), centre(0, 0));
}

} // namespace
} // namespace kasdor
