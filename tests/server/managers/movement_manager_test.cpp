/*
 * Sends walk, floor-change and respawn requests straight to their handlers and checks both the
 * reply and the state left in the session, the entity and the floors. A walk request stores a path
 * in the session. Transitions and respawns put the player on another floor, and there the reply
 * carries the raw point while the session holds the centre of that point's tile. A refusal is
 * checked by its reason and by state that must stay as it was.
 */
#include "server/managers/movement_manager.hpp"

#include <gtest/gtest.h>

#include "server/managers/map_transition_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

class MovementManagerTest : public ::testing::Test {
protected:
  // A nil target leaves the key out of the payload altogether, so the same helper also covers a
  // request without any target.
  Dictionary move(ClientConnection& c, Variant target, std::int64_t seq = 0) {
    Dictionary p{{"seq", seq}};
    if (!target.is_nil())
      p.set("target_position", target);
    return MovementManager::handle_move(f.world, c, p);
  }
  // GoogleTest builds a new fixture object for each test, so no walk, player or wall carries over
  // to the next one.
  WorldFixture f;
};

TEST_F(MovementManagerTest, PlansAndStoresTheWalk) {
  auto c = f.connect("Walker", tile_centre(0, 0));
  PlayerSession& s = *c->session;
  Dictionary r = move(*c, tile_centre(3, 0), 7);
  EXPECT_EQ(r, (Dictionary{{"ok", true}, {"position", tile_centre(0, 0)}, {"seq", 7}}));
  // The path leaves out the tile the walker stands on: from x = 0 to x = 3 it holds three points,
  // not four. The reply above still gives the starting position.
  EXPECT_EQ(s._cached_path,
            (std::vector<Vector2>{tile_centre(1, 0), tile_centre(2, 0), tile_centre(3, 0)}));
  EXPECT_EQ(s._path_target, std::optional<Vector2>(tile_centre(3, 0)));
  // Exact equality needs the clock to read the same here as it did inside the handler.
  EXPECT_EQ(s._next_path_recalc_ms, Clock::now_ms() + 500);

  // A point inside the own tile gives the one-point path of its centre; so does no target.
  EXPECT_TRUE(move(*c, Vector2{20, 25}).get("ok").to_bool());
  EXPECT_EQ(s._cached_path, (std::vector<Vector2>{tile_centre(0, 0)}));
  EXPECT_TRUE(move(*c, Variant()).get("ok").to_bool());
  EXPECT_EQ(s._cached_path, (std::vector<Vector2>{tile_centre(0, 0)}));
}

TEST_F(MovementManagerTest, NoPathKeepsThePreviousWalk) {
  auto c = f.connect("Walker", tile_centre(0, 0));
  // An assertion that stops the test, because without a stored walk the final comparison would
  // only set one empty path against another.
  ASSERT_TRUE(move(*c, tile_centre(2, 2)).get("ok").to_bool());
  // A copy, not a reference: a reference would follow any overwrite and the check at the end could
  // not fail.
  const std::vector<Vector2> before = c->session->_cached_path;
  const Dictionary no_path{{"ok", false}, {"reason", "no_path"}, {"seq", 3}};
  EXPECT_EQ(move(*c, tile_centre(500, 0), 3), no_path); // outside the floor's grid
  // NaN compares false with everything, so a range check written as "reject if below or above"
  // would let it through.
  EXPECT_EQ(move(*c, Vector2{std::nanf(""), 0}, 3), no_path);
  // Finite, yet far too large for an integer tile index, so a check for NaN and infinity alone
  // would not stop it.
  EXPECT_EQ(move(*c, Vector2{-3e38f, 0}, 3), no_path);
  EXPECT_EQ(c->session->_cached_path, before);
}

TEST_F(MovementManagerTest, ACreatureInACorridorStillGivesAPathOnWallsAlone) {
  // A one-tile corridor along y = 0 from x = 0 to 6, walls on both sides.
  MorkaAStarGrid2D& grid = f.floor()->movement_grid;
  for (int x = -1; x <= 7; ++x) {
    MovementSystem::set_solid({x, -1}, &grid);
    MovementSystem::set_solid({x, 1}, &grid);
  }
  // The end caps matter: with the corridor open, a path could leave it and go round the blocker
  // outside the walls, and the test would no longer show a walk through the occupied tile.
  MovementSystem::set_solid({-1, 0}, &grid);
  MovementSystem::set_solid({7, 0}, &grid);
  auto walker = f.connect("Walker", tile_centre(0, 0));
  f.connect("Blocker", tile_centre(3, 0));
  Dictionary r = move(*walker, tile_centre(6, 0));
  EXPECT_TRUE(r.get("ok").to_bool());
  // Tiles 1 to 6, so the path runs straight through the blocker's tile 3.
  EXPECT_EQ(walker->session->_cached_path.size(), 6u);
}

class TransitionAndRespawnTest : public ::testing::Test {
protected:
  // The floor "below" is set up first as a real destination, while "no_floor" is registered as a
  // destination but never set up. The registry is a single shared instance, so these ids are
  // registered again before each test of this fixture.
  void SetUp() override {
    f.floor("below");
    MapRegistry& maps = MapRegistry::instance();
    maps.register_transition(MapTransitionDefinition{"test_down", "overworld", "below", {100, 37}});
    maps.register_transition(
        MapTransitionDefinition{"test_into_void", "overworld", "no_floor", {0, 0}});
  }
  WorldFixture f;
};

TEST_F(TransitionAndRespawnTest, Transitions) {
  auto c = f.connect("Climber", tile_centre(2, 2));
  auto watcher = f.connect("Watcher", tile_centre(3, 2));
  // Put in view by hand, so that the climber's departure has someone to be announced to.
  watcher->session->visible_entity_ids.insert(c->session->entity_id);
  struct Case {
    const char* what;
    Dictionary payload;
    const char* reason;
  } refusals[] = {
      {"unknown id", Dictionary{{"transition_id", "nope"}}, "unknown_transition"},
      {"missing id", Dictionary{}, "unknown_transition"},
      {"id of the wrong type", Dictionary{{"transition_id", 5}}, "unknown_transition"},
      {"destination floor not in this world", Dictionary{{"transition_id", "test_into_void"}},
       "unknown_transition"},
  };
  for (const Case& k : refusals) {
    EXPECT_EQ(MapTransitionManager::handle_transition(f.world, *c, k.payload),
              (Dictionary{{"ok", false}, {"reason", k.reason}}))
        << k.what;
  }
  EXPECT_EQ(c->session->map_id, "overworld");

  Dictionary r = MapTransitionManager::handle_transition(
      f.world, *c, Dictionary{{"transition_id", "test_down"}});
  EXPECT_EQ(r.get("ok"), Variant(true));
  EXPECT_EQ(r.get("map_id"), Variant("below"));
  EXPECT_EQ(r.get("position"), Variant(Vector2{100, 37})); // as configured
  // Tiles are 32 units wide: 100 lies in column 3, centre 3 * 32 + 16 = 112, and 37 in row 1,
  // centre 32 + 16 = 48.
  EXPECT_EQ(c->session->position, (Vector2{112, 48}));
  EXPECT_EQ(c->session->map_id, "below");
  // A player must be listed on exactly one floor, so arrival and removal are checked together.
  EXPECT_TRUE(f.floor("below")->players.contains(c->peer_id));
  EXPECT_FALSE(f.floor()->players.contains(c->peer_id));
  // The watcher on the old floor sees it go.
  EXPECT_EQ(f.drain_for(watcher->peer_id, P::DESPAWN_ENTITY).size(), 1u);

  // From the wrong floor nothing moves.
  EXPECT_EQ(MapTransitionManager::handle_transition(f.world, *c,
                                                    Dictionary{{"transition_id", "test_down"}}),
            (Dictionary{{"ok", false}, {"reason", "wrong_starting_map"}}));
  // The transition starts on "overworld" and the climber is now on "below", so the second use must
  // leave the position from the first.
  EXPECT_EQ(c->session->position, (Vector2{112, 48}));
}

// The skull decides whether the backpack drops, and the cause decides whether the skull stays.
// Death by a player clears a red or black skull but still costs the backpack; with a black skull
// it also spares the player the single hit point.
TEST_F(TransitionAndRespawnTest, RespawnPenaltiesBySkullAndCause) {
  struct Case {
    const char* what;
    std::int64_t state;
    bool by_player;
    std::int64_t state_after;
    bool backpack_dropped;
    bool one_hp;
  } cases[] = {
      {"no skull, monster", PlayerStateSystem::NORMAL, false, PlayerStateSystem::NORMAL, false,
       false},
      {"white skull keeps the backpack", PlayerStateSystem::PK_WHITE, false,
       PlayerStateSystem::PK_WHITE, false, false},
      {"red skull, monster", PlayerStateSystem::PK_RED, false, PlayerStateSystem::PK_RED, true,
       false},
      {"red skull, player", PlayerStateSystem::PK_RED, true, PlayerStateSystem::NORMAL, true,
       false},
      {"black skull, monster", PlayerStateSystem::PK_BLACK, false, PlayerStateSystem::PK_BLACK,
       true, true},
      {"black skull, player", PlayerStateSystem::PK_BLACK, true, PlayerStateSystem::NORMAL, true,
       false},
  };
  int n = 0;
  for (const Case& k : cases) {
    // A new name for each case keeps the stored characters apart.
    auto c = f.connect("Dier" + std::to_string(n++), tile_centre(5, 5), "below");
    PlayerEntity& e = *c->session->entity;
    e.level = 3;
    e.xp = 10;
    e.max_xp = 300;
    e.combat_state = k.state;
    e.pvp_kill_count = 10;
    e.items = Array{Dictionary{{"name", "dagger"}, {"count", 1}}};
    e.hp = 0;
    c->session->last_death_was_pvp = k.by_player;
    // Bags from earlier cases still lie on the floor, so each case checks the increase rather than
    // the total.
    const std::size_t bags_before = f.floor("below")->ground_items.size();

    Dictionary r = RespawnManager::handle_respawn(f.world, *c, Dictionary{}, &f.scheduler);
    EXPECT_EQ(r.get("ok"), Variant(true)) << k.what;
    EXPECT_EQ(e.combat_state, k.state_after) << k.what;
    // The flag describes one death only; left set, it would make a later monster kill count as a
    // player's.
    EXPECT_FALSE(c->session->last_death_was_pvp) << k.what;
    EXPECT_EQ(f.floor("below")->ground_items.size(), bags_before + (k.backpack_dropped ? 1 : 0))
        << k.what;
    EXPECT_EQ(e.items.empty(), k.backpack_dropped) << k.what;
    EXPECT_EQ(r.get("items"), Variant(e.items)) << k.what;
    EXPECT_EQ(e.hp, k.one_hp ? 1.0 : e.max_hp) << k.what;
    EXPECT_EQ(e.mana, e.max_mana) << k.what;
    EXPECT_EQ(c->session->map_id, "overworld") << k.what;
    EXPECT_EQ(c->session->position, tile_centre(0, 0)) << k.what;
    // The reply has the raw point (0, 0), while the session stands at that tile's centre, (16,
    // 16).
    EXPECT_EQ(r.get("position"), Variant(Vector2{0, 0})) << k.what;
    // The loss of 30 is a tenth of max_xp and more than the 10 xp held, so level 3 cannot be kept.
    EXPECT_EQ(r.get("xp_lost"), Variant(30)) << k.what;
    EXPECT_EQ(r.get("de_leveled"), Variant(true)) << k.what;
    EXPECT_EQ(r.get("old_level"), Variant(3)) << k.what;
    EXPECT_EQ(r.get("new_level"), Variant(e.level)) << k.what;
    EXPECT_TRUE(PersistenceService::load_player(c->session->display_name).found()) << k.what;
  }
  // Dropped backpacks go away after a minute of simulation time.
  f.scheduler.advance(RespawnManager::LOOT_DESPAWN_SEC + 0.1);
  EXPECT_TRUE(f.floor("below")->ground_items.empty());
}

TEST_F(TransitionAndRespawnTest, ALivingPlayerCannotRespawn) {
  auto c = f.connect("Alive", tile_centre(5, 5), "below");
  // One hit point is enough to count as living, and the refusal must leave the player on the same
  // floor.
  c->session->entity->hp = 1;
  EXPECT_EQ(RespawnManager::handle_respawn(f.world, *c, Dictionary{}, nullptr),
            (Dictionary{{"ok", false}, {"reason", "not_dead"}}));
  EXPECT_EQ(c->session->map_id, "below");
}

} // namespace
} // namespace kasdor
