/*
 * Covers walking, per-player upkeep, the choice of floors to simulate and the removal of ghosts,
 * partly through single functions and partly through whole ticks. A step puts the walker on the
 * next tile centre at once and then blocks further steps until its duration has passed, so
 * position and time are checked separately. Walk tests set the session's path fields as a move
 * request would, run ticks and read the position and the queued messages. Ticks normally advance
 * the fake clock by 100 ms, but a test can hold it still and move it by hand.
 */
#include "server/simulation/world_tick.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "shared/systems/condition_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

TEST(CommitStep, TimesAStepAndPutsTheWalkerOnTheNextCentreAtOnce) {
  struct Case {
    const char* what;
    Vector2 to;
    double speed;
    double seconds;
  };
  const Case cases[] = {
      {"straight step at 20", tile_centre(1, 0), 20.0, 1.6},
      {"diagonal step is longer", tile_centre(1, 1), 20.0, 32.0 * std::sqrt(2.0) / 20.0},
      {"speed 0 counts as 1", tile_centre(1, 0), 0.0, 32.0},
  };
  for (const Case& c : cases) {
    PlayerSession walker(2, "Ana");
    walker.position = tile_centre(0, 0);
    const double d = WorldTick::commit_step(walker, c.to, 1000, c.speed);
    EXPECT_NEAR(d, c.seconds, 1e-4) << c.what;
    EXPECT_EQ(walker.position, c.to) << c.what;
    // The ready time drops the fraction of a millisecond: the diagonal's 2262.7 ms become 2262.
    const auto ms = static_cast<std::int64_t>(d * 1000.0);
    EXPECT_EQ(walker._next_step_ready_ms, 1000 + ms) << c.what;
    // The step is in progress up to the last millisecond before the ready time. At the ready time
    // itself the next step may start.
    EXPECT_TRUE(WorldTick::is_step_in_progress(walker, 1000 + ms - 1)) << c.what;
    EXPECT_FALSE(WorldTick::is_step_in_progress(walker, 1000 + ms)) << c.what;
  }
}

TEST(CommitStep, ManyStepsAlongARowStayOnTileCentres) {
  ServerMonster walker(1, "slime", tile_centre(0, 0));
  std::int64_t now = 0;
  for (int x = 1; x <= 49; ++x) {
    WorldTick::commit_step(walker, tile_centre(x, 0), now, 20.0);
    // Starts each step exactly when the last one ends, so 49 steps follow without a gap and any
    // rounding error in the position would add up.
    now = walker._next_step_ready_ms;
    ASSERT_EQ(walker.position, MovementSystem::snap_to_tile_center(walker.position));
  }
  EXPECT_EQ(walker.position, tile_centre(49, 0));
}

// A session that has been told to walk to a tile, as the move request leaves it.
void walk_to(ClientConnection& c, Vector2 target) {
  c.session->_path_target = target;
  // Drops the old path so the walker cannot follow it to an earlier target. The recalculation time
  // lies 500 ms ahead, yet an empty path is filled on the next tick, as the one-tile walk below
  // shows.
  c.session->_cached_path.clear();
  c.session->_next_path_recalc_ms = Clock::now_ms() + 500;
  c.session->_blocked_step_streak = 0;
}

TEST(Walking, OneTileAtSpeedTwentyTakesOnePointSixSeconds) {
  WorldFixture f;
  auto ana = f.connect("Ana", {16, 16});
  ana->session->entity->speed = 20.0;
  walk_to(*ana, {48, 16});

  // The second argument is how far the clock moves, so 0 keeps it where it is and lets the test
  // set the times itself.
  f.tick(1, 0); // the step is committed at once...
  EXPECT_EQ(ana->session->position, (Vector2{48, 16}));
  // The target is cleared together with the last step, although that step still has 1.6 s to run.
  EXPECT_FALSE(ana->session->_path_target.has_value());
  const auto moved = f.drain_for(ana->peer_id, "entity_moved");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].payload.get("entity_id").to_int(), ana->session->entity_id);
  EXPECT_EQ(moved[0].payload.get("position").as_vector2(), (Vector2{48, 16}));
  EXPECT_NEAR(moved[0].payload.get("duration").to_real(), 1.6, 1e-6);

  // ...and the next one waits for its time.
  walk_to(*ana, {80, 16});
  // One millisecond short of the 1600 the step takes, so the new walk must still wait.
  Clock::advance_ms(1599);
  f.tick(1, 0);
  EXPECT_EQ(ana->session->position, (Vector2{48, 16}));
  Clock::advance_ms(1);
  f.tick(1, 0);
  EXPECT_EQ(ana->session->position, (Vector2{80, 16}));
}

TEST(Walking, TwentyBlockedAttemptsEndTheWalkAndAFreeStepResetsTheCount) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  // A corridor one tile wide: the blocker cannot be walked around.
  TilemapGridMap scene;
  scene.has_ysort = true;
  // Walls on rows -1 and 1 and at x = -1 and x = 6 leave the tiles 0 to 5 of row 0 as the only
  // floor.
  scene.layers.push_back(make_filled_layer("ParedesLayer", -1, -1, 6, -1));
  scene.layers.back().cells.push_back({{-1, 0}, 1});
  for (int x = -1; x <= 6; ++x)
    scene.layers.back().cells.push_back({{x, 1}, 1});
  scene.layers.back().cells.push_back({{6, 0}, 1});
  // The floor is replaced under the same name, so the existing one has to go first.
  f.world.map_instances.erase("overworld");
  {
    ScopedLogCapture quiet;
    f.world.build_floor("overworld", "test", 0, "", scene);
  }
  // Ana joined the floor that was just erased and must be put on the new one by hand. The blocker
  // connects afterwards and needs no such step.
  f.floor()->players.set(ana->peer_id, ana);
  auto blocker = f.connect("Bruno", tile_centre(2, 0));

  walk_to(*ana, tile_centre(4, 0));
  f.tick(1); // first step to (1, 0)
  EXPECT_EQ(ana->session->position, tile_centre(1, 0));
  // Nine of these ticks pass while the step runs, which leaves about eleven blocked attempts, more
  // than none and fewer than the twenty that end a walk.
  f.tick(20); // the step's time runs out, then the blocked attempts begin
  EXPECT_LT(ana->session->_blocked_step_streak, 20);
  const int before = static_cast<int>(f.queued_to(ana->peer_id, "move_unreachable").size());
  EXPECT_EQ(before, 0);
  // Let the blocker step away once: the streak starts again from 0.
  const int streak = ana->session->_blocked_step_streak;
  ASSERT_GT(streak, 0);
  // Beyond Ana's goal at (4, 0) but still inside the corridor, so the tile ahead of her is free.
  blocker->session->position = tile_centre(5, 0);
  f.tick(1);
  EXPECT_EQ(ana->session->position, tile_centre(2, 0));
  EXPECT_EQ(ana->session->_blocked_step_streak, 0);
  // Back in front of Ana, now at (2, 0), so the next attempts are blocked again and must count
  // from 0.
  blocker->session->position = tile_centre(3, 0);

  int ticks = 0;
  // The limit of 200 ends the loop if the message does not come.
  while (f.queued_to(ana->peer_id, "move_unreachable").empty() && ticks < 200) {
    f.tick(1);
    ++ticks;
  }
  // Nine ticks while the free step runs, then exactly 20 blocked attempts.
  EXPECT_EQ(ticks, 9 + 20);
  ASSERT_EQ(f.queued_to(ana->peer_id, "move_unreachable").size(), 1u);
  // The message carries no data, and giving up also clears the target, the path and the count
  // while Ana stays where she is.
  EXPECT_EQ(f.queued_to(ana->peer_id, "move_unreachable")[0].payload(), Dictionary{});
  EXPECT_FALSE(ana->session->_path_target.has_value());
  EXPECT_TRUE(ana->session->_cached_path.empty());
  EXPECT_EQ(ana->session->_blocked_step_streak, 0);
  EXPECT_EQ(ana->session->position, tile_centre(2, 0));
}

TEST(Walking, UnreachableGoalSendsMoveUnreachableAtOnce) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  // No path exists at all, so the walk ends in the first tick without the twenty attempts a
  // blocked step gets.
  walk_to(*ana, tile_centre(500, 500)); // outside the floor's grid
  f.tick(1);
  EXPECT_EQ(f.queued_to(ana->peer_id, "move_unreachable").size(), 1u);
  EXPECT_FALSE(ana->session->_path_target.has_value());
}

TEST(Walking, FrozenPlayerKeepsItsWalkAndTheDeadDoNotStep) {
  WorldFixture f;
  auto frozen = f.connect("Ana", tile_centre(0, 0));
  auto dead = f.connect("Bruno", tile_centre(0, 5));
  ConditionSystem::apply_condition(*frozen->session->entity, ConditionType::FREEZE, 3.0, 0.0, 0.0);
  dead->session->entity->hp = 0.0;
  walk_to(*frozen, tile_centre(3, 0));
  walk_to(*dead, tile_centre(3, 5));
  // Neither player moves, but for different reasons: the frozen one keeps the target and can go on
  // later, while the dead one loses both target and path.
  f.tick(1);
  EXPECT_EQ(frozen->session->position, tile_centre(0, 0));
  EXPECT_TRUE(frozen->session->_path_target.has_value());
  EXPECT_EQ(dead->session->position, tile_centre(0, 5));
  EXPECT_FALSE(dead->session->_path_target.has_value());
  EXPECT_TRUE(dead->session->_cached_path.empty());
  // With the first tick this makes 4.1 s, more than the 3 s of the freeze.
  f.tick(40);
  EXPECT_NE(frozen->session->position, tile_centre(0, 0)); // the root ended, the walk went on
  EXPECT_EQ(dead->session->position, tile_centre(0, 5));
}

TEST(PlayerSteps, ConditionDamageRegenerationAndStaminaReachThePlayer) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  PlayerEntity& e = *ana->session->entity;
  // Poison lasts 2 s and ticks every second for 5, so it is over before the regeneration step at 3
  // s and leaves hit points to restore.
  ConditionSystem::apply_condition(e, ConditionType::POISON, 2.0, 1.0, 5.0);
  ana->session->last_valid_hit_dealt_ms = Clock::now_ms(); // fighting: stamina runs down
  f.tick(31);                                              // regeneration restores every 3 s

  const auto poison = f.queued_to(ana->peer_id, "condition_tick_result");
  ASSERT_FALSE(poison.empty());
  const Dictionary& first = poison[0].payload();
  EXPECT_EQ(first.get("condition_type").to_int(), static_cast<std::int64_t>(ConditionType::POISON));
  EXPECT_EQ(first.get("damage").to_int(), 5);
  EXPECT_DOUBLE_EQ(first.get("player_max_hp").to_real(), e.max_hp);
  EXPECT_LT(first.get("player_hp").to_real(), e.max_hp);
  // The hurt player regenerates and is told; the first stamina change is always sent, and
  // only once per whole minute after that.
  EXPECT_FALSE(f.queued_to(ana->peer_id, "stats_update").empty());
  // 3.1 s of fighting spend only about 0.05 of a minute, too little for a second message here.
  EXPECT_EQ(f.queued_to(ana->peer_id, "stamina_update").size(), 1u);
}

TEST(Floors, OnlyFloorsWithAPlayerAreSimulatedAndAGhostCounts) {
  WorldFixture f;
  f.floor("empty");
  f.floor("haunted");
  auto still = f.world.spawn_monster("slime", tile_centre(4, 4), "empty");
  ConditionSystem::apply_condition(*still->entity, ConditionType::POISON, 5.0, 1.0, 3.0);
  // Taken before the ticks. On a simulated floor 3 s would have counted the poison down and dealt
  // damage, so equal conditions and full hit points show that the floor stood still.
  const Array conditions_before = still->entity->states;
  auto ghost = f.add_ghost("Ghost", tile_centre(0, 0), "haunted");
  walk_to(*ghost, tile_centre(2, 0));

  f.tick(30);
  EXPECT_EQ(still->position, tile_centre(4, 4));
  EXPECT_EQ(still->entity->states, conditions_before);
  EXPECT_DOUBLE_EQ(still->entity->hp, still->entity->max_hp);
  EXPECT_EQ(ghost->session->position, tile_centre(2, 0)); // the ghost walks on
}

TEST(Floors, AFloorOverItsBudgetIsReportedAtMostOnceAMinute) {
  WorldFixture f;
  MapInstance& cave = *f.floor("cave");
  MapInstance& town = *f.floor();
  struct Step {
    const char* what;
    MapInstance* floor;
    std::int64_t elapsed_ms;
    std::int64_t now_ms;
    // The rows run in order on the same two floors, so each depends on the warnings before it. A
    // time of 100 ms is still within the budget. After the warning at 1,000 the next is allowed
    // from 61,000, and the suppressed one at 60,999 does not restart the minute.
    bool warned;
  } steps[] = {
      {"within budget", &cave, 100, 0, false},
      {"over budget", &cave, 101, 1'000, true},
      {"again within the minute", &cave, 400, 60'999, false},
      {"another floor has its own minute", &town, 250, 61'000, true},
      {"a minute after the last line", &cave, 130, 61'000, true},
      {"within budget after that", &cave, 20, 200'000, false},
  };
  for (const Step& s : steps) {
    // A new capture for each row, so the number of lines belongs to that row alone.
    ScopedLogCapture log;
    WorldTick::note_floor_time(*s.floor, s.elapsed_ms, 1234, s.now_ms);
    EXPECT_EQ(log.lines().size(), s.warned ? 1u : 0u) << s.what;
    if (s.warned && !log.lines().empty()) {
      EXPECT_EQ(log.lines()[0].level, Log::Level::WARN) << s.what;
      EXPECT_EQ(log.lines()[0].text,
                "WorldTick: floor '" + s.floor->floor_id + "' took " +
                    std::to_string(s.elapsed_ms) +
                    " ms for one tick (budget 100 ms) with 1234 monsters awake.")
          << s.what;
    }
  }
}

TEST(Ghosts, AGhostLeavesTheWorldWhenItsBlockEndsAndOnlyThoseWhoSawItHearIt) {
  WorldFixture f;
  auto ghost = f.add_ghost("Ghost", tile_centre(0, 0), "overworld", 250);
  auto near = f.connect("Near", tile_centre(2, 0));
  auto far = f.connect("Far", tile_centre(100, 0));
  // Who is told depends on this set: the near player has the ghost in view and the far one does
  // not. The friend list brings the status message as well.
  near->session->visible_entity_ids.insert(ghost->session->entity_id);
  near->session->friends = {"Ghost"};
  const auto ghost_id = ghost->session->entity_id;

  f.tick(2); // 250 ms not yet over
  EXPECT_TRUE(f.world.entity_registry.is_registered(ghost_id));
  // Throws away the earlier messages, so the counts below cover only the two ticks in which the
  // ghost leaves.
  f.drain();
  // These ticks run at 200 and 300 ms after the start, and the second is the first one past the
  // 250 ms block.
  f.tick(2);
  EXPECT_FALSE(f.world.entity_registry.is_registered(ghost_id));
  EXPECT_FALSE(f.floor()->players.contains(ghost->peer_id));
  const auto to_near = f.drain_for(near->peer_id);
  auto count = [&](const char* type) {
    return std::count_if(to_near.begin(), to_near.end(),
                         [&](const SentMessage& m) { return m.type == type; });
  };
  EXPECT_EQ(count("despawn_entity"), 1);
  EXPECT_EQ(count("system_message"), 1);
  EXPECT_TRUE(std::any_of(to_near.begin(), to_near.end(), [](const SentMessage& m) {
    return m.type == "system_message" && m.payload.get("text").to_string() == "Ghost left.";
  }));
  EXPECT_EQ(count("friend_status_update"), 1);
  EXPECT_TRUE(std::none_of(f.sent.begin(), f.sent.end(), [&](const SentMessage& m) {
    return m.peer_id == far->peer_id && m.type == "despawn_entity";
  }));
  // The players ticked after the ghost in the same loop were not disturbed.
  EXPECT_TRUE(f.floor()->players.contains(far->peer_id));
}

TEST(Ghosts, TwoGhostsLeavingInOneTickDoNotDisturbTheFloorLoop) {
  WorldFixture f;
  // A block of 0 ms is over at the first tick, so both ghosts are removed while the floor's
  // players are being stepped through, and the walker behind them must still get its turn.
  auto first = f.add_ghost("First", tile_centre(0, 0), "overworld", 0);
  auto second = f.add_ghost("Second", tile_centre(0, 2), "overworld", 0);
  auto walker = f.connect("Walker", tile_centre(0, 4));
  walk_to(*walker, tile_centre(1, 4));
  f.tick(1);
  EXPECT_FALSE(f.world.entity_registry.is_registered(first->session->entity_id));
  EXPECT_FALSE(f.world.entity_registry.is_registered(second->session->entity_id));
  EXPECT_EQ(f.floor()->players.keys(), (std::vector<int>{walker->peer_id}));
  EXPECT_EQ(walker->session->position, tile_centre(1, 4)); // ticked after both removals
}

TEST(Ghosts, PushesToAGhostGoNowhere) {
  WorldFixture f;
  auto ghost = f.add_ghost("Ghost", tile_centre(0, 0));
  // A ghost is still on the floor but has no client to receive anything, so the push must leave no
  // message behind.
  f.world.push_to(ghost->peer_id, "stats_update", Dictionary{});
  EXPECT_TRUE(f.drain().empty());
}

} // namespace
} // namespace kasdor
