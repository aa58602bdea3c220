/*
 * Checks how characters enter, change floor in and leave the game world by calling PresenceManager
 * against a WorldFixture. A test connects sessions, runs an operation, then compares the places
 * that must agree: entity registry, floor player table, connection table, store and outbound
 * queues. Messages wait in the world's queues until they are drained, so traffic from an earlier
 * step has to be emptied before a later count. Departures write the player record and its
 * location, and the arrival tests begin from records placed in that same store.
 */
#include "server/managers/presence_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/player_state_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

// The two moves run on one world in sequence: the first stays on the overworld and must yield a
// single teleport broadcast, the second changes floor and must reach both the old floor's watcher
// and the new floor's resident.
TEST(FloorMoves, SameFloorTeleportsAndAnotherFloorDespawnsThenSpawns) {
  WorldFixture f;
  f.floor("subsolo");
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto watcher = f.connect("Watcher", tile_centre(1, 0));
  auto below = f.connect("Below", tile_centre(1, 1), "subsolo");
  // Puts Ana in the watcher's visible set by hand, so the watcher has an entity to lose when she
  // changes floor.
  watcher->session->visible_entity_ids.insert(ana->session->entity_id);
  ana->session->_path_target = tile_centre(5, 5);
  // The step delay ends five seconds ahead, so reading 0 after the move shows that it was reset
  // and had not simply run out.
  ana->session->_next_step_ready_ms = Clock::now_ms() + 5000;

  // The target is a free point, not a tile centre: {100, 100} must come out as the centre of tile
  // (3, 3).
  PresenceManager::move_player_to_floor(f.world, *ana, "overworld", {100, 100});
  EXPECT_EQ(ana->session->position, tile_centre(3, 3));
  EXPECT_FALSE(ana->session->_path_target.has_value());
  EXPECT_EQ(ana->session->_next_step_ready_ms, 0);
  // Fatal on failure, because the next check indexes element 0 of this queue.
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(),
            (Dictionary{{"entity_id", ana->session->entity_id},
                        {"position", tile_centre(3, 3)},
                        {"teleport", true}}));
  // Empties the queue of the teleport, so the counts below cover the floor change alone.
  f.drain();

  PresenceManager::move_player_to_floor(f.world, *ana, "subsolo", {40, 40});
  EXPECT_EQ(ana->session->map_id, "subsolo");
  EXPECT_FALSE(f.floor("overworld")->players.contains(ana->peer_id));
  EXPECT_TRUE(f.floor("subsolo")->players.contains(ana->peer_id));
  const auto out = f.drain();
  // Counts the drained messages of one type sent to one peer; a count of 1 therefore also rules
  // out duplicates.
  auto got = [&](int peer, const char* type) {
    return std::count_if(out.begin(), out.end(),
                         [&](const SentMessage& m) { return m.peer_id == peer && m.type == type; });
  };
  EXPECT_EQ(got(watcher->peer_id, "despawn_entity"), 1);
  EXPECT_EQ(got(ana->peer_id, "despawn_entity"), 0); // never its own despawn
  EXPECT_EQ(got(ana->peer_id, "spawn_player"), 1);   // its own spawn on the new floor
  EXPECT_EQ(got(below->peer_id, "spawn_player"), 1);

  // An unknown floor changes nothing, the walk included.
  ana->session->_path_target = tile_centre(2, 2);
  // No floor of this name was created. The path target set just above must survive, which shows
  // that the floor is looked up before the walk is cancelled.
  PresenceManager::move_player_to_floor(f.world, *ana, "nowhere", {0, 0});
  EXPECT_EQ(ana->session->map_id, "subsolo");
  EXPECT_TRUE(ana->session->_path_target.has_value());
  EXPECT_TRUE(f.world.outbound_broadcasts.empty());
}

TEST(Departure, RemovalStampsUnregistersAndDespawnsButKeepsTheConnection) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  // Copied before the removal, so the later checks use the id Ana had while she was in the world.
  const auto id = ana->session->entity_id;
  EXPECT_TRUE(PresenceManager::remove_from_world(f.world, *ana, nullptr));
  // Compares with a second reading of the clock, so the check relies on time standing still
  // between the removal and this line.
  EXPECT_DOUBLE_EQ(ana->session->entity->last_seen_at, Clock::unix_seconds());
  EXPECT_FALSE(f.world.entity_registry.is_registered(id));
  EXPECT_FALSE(f.floor()->players.contains(ana->peer_id));
  EXPECT_TRUE(f.world.connections.contains(ana->peer_id));
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(), (Dictionary{{"entity_id", id}}));

  // Reads back from the store, since the stamp on the live entity does not prove that the saved
  // record carries it too.
  const auto stored = PersistenceService::load_player("Ana");
  ASSERT_TRUE(stored.found());
  EXPECT_DOUBLE_EQ(stored.value->last_seen_at, Clock::unix_seconds());
  const auto location = PersistenceService::load_player_location("Ana");
  ASSERT_TRUE(location.found());
  EXPECT_EQ(location.value.get("map_id").to_string(), "overworld");
  EXPECT_EQ(location.value.get("position").as_vector2(), tile_centre(0, 0));
}

// What each way out of the world leaves behind: the character saved and gone (the others and
// its friends told, but at the shutdown) or, after a drop in a fight with players, a ghost that
// nobody hears of yet.
TEST(Departure, EachWayOutSavesOrKeepsAGhostAndTellsWhomItShould) {
  using D = PresenceManager::Departure;
  using Out = PresenceManager::Departed;
  // One row per way out: the state before leaving, the departure asked for, and the result and log
  // text expected.
  struct Case {
    const char* what;
    bool ghost_before; // dropped earlier in a fight with players
    bool blocked;      // a fight with players blocks its logout now
    D departure;
    Out out;
    const char* logged; // "" when no line
  };
  // The fight block turns only a drop into a ghost here: the killed ghost and the shutdown are
  // blocked as well, yet both rows end in SAVED.
  const Case cases[] = {
      {"a drop free to leave", false, false, D::DROP, Out::SAVED,
       "GameServer: 'Ana' left the world (connection lost)."},
      {"a drop in a fight with players", false, true, D::DROP, Out::STAYS_AS_GHOST,
       "GameServer: 'Ana' lost its connection in a fight with players"},
      {"a ghost whose block ran out", true, false, D::GHOST_RELEASED, Out::SAVED,
       "GameServer: 'Ana' left the world (ghost released: its fight with players has ended)."},
      {"a ghost killed", true, true, D::GHOST_KILLED, Out::SAVED,
       "GameServer: 'Ana' left the world (ghost killed in a fight with players)."},
      {"the shutdown", false, true, D::SHUTDOWN, Out::SAVED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture per row keeps rows independent: the second expects no stored record for Ana
    // although the first has just saved her.
    WorldFixture f;
    auto ana = f.connect("Ana", tile_centre(0, 0));
    auto bo = f.connect("Bo", tile_centre(1, 0));
    // Bo is set up as both friend and onlooker, so he can receive the friend notice and the
    // despawn.
    bo->session->friends.push_back("Ana");
    bo->session->visible_entity_ids.insert(ana->session->entity_id);
    const std::int64_t id = ana->session->entity_id;
    if (c.ghost_before)
      f.make_ghost(*ana);
    // Set after make_ghost, so the row has the last word on the block: one minute ahead when
    // blocked, 0 when not.
    ana->session->pz_block_pvp_expires_at_ms = c.blocked ? Clock::now_ms() + 60'000 : 0;
    f.clear_queues();

    ScopedLogCapture log;
    EXPECT_EQ(PresenceManager::leave_world(f.world, *ana, &f.scheduler, c.departure), c.out);
    const bool left = c.out != Out::STAYS_AS_GHOST;
    EXPECT_EQ(f.world.entity_registry.is_registered(id), !left);
    EXPECT_EQ(f.floor()->players.contains(ana->peer_id), !left);
    // The flag is not cleared on leaving: a released or killed ghost still carries it after
    // removal, and a blocked drop has just gained it.
    EXPECT_EQ(ana->session->is_ghost, c.ghost_before || !left);
    // A drop takes the connection; the shutdown leaves the table to the stopping server.
    EXPECT_EQ(f.world.connections.contains(ana->peer_id),
              c.departure == D::SHUTDOWN && !c.ghost_before);
    // Nothing stored Ana earlier in the row, so a found record comes from this departure. A
    // character that stays as a ghost is not saved yet.
    EXPECT_EQ(PersistenceService::load_player("Ana").found(), left);
    if (std::string(c.logged).empty())
      EXPECT_FALSE(log.contains("'Ana'"));
    else
      EXPECT_TRUE(log.contains(c.logged));

    // System messages are kept by their text and others by type, so one vector comparison checks
    // wording, order and the absence of extras.
    std::vector<std::string> to_bo;
    for (const SentMessage& m : f.drain_for(bo->peer_id))
      to_bo.push_back(m.type == "system_message" ? m.payload.get("text").to_string() : m.type);
    // Three outcomes follow: a normal departure gives Bo all three messages, the shutdown gives
    // him the despawn alone, and a new ghost gives him none.
    const bool told = left && c.departure != D::SHUTDOWN;
    EXPECT_EQ(to_bo, told   ? (std::vector<std::string>{"Ana left.", "friend_status_update",
                                                        "despawn_entity"})
                     : left ? std::vector<std::string>{"despawn_entity"}
                            : std::vector<std::string>{});
  }
}

// A sign-in that the store cannot serve is refused before anything of the world changes.
TEST(Arrival, AnUnreadableRecordIsRefusedAndTheWorldStaysAsItWas) {
  WorldFixture f;
  auto bo = f.connect("Bo", tile_centre(1, 0));
  f.clear_queues();
  // Written straight to the record file, so the load meets a record that exists but cannot be
  // read, which must not be treated as a new character.
  store_files::write_bytes(f.store.record_file(PersistenceService::PLAYERS_TABLE, "Ana"),
                           "\x81\xa2hp");
  ScopedLogCapture log;
  const PresenceManager::Arrival arrival = PresenceManager::enter_world(f.world, 9, "Ana", "acc");
  EXPECT_FALSE(arrival.connection);
  EXPECT_TRUE(arrival.replies.empty());
  EXPECT_EQ(arrival.refusal, (Dictionary{{"ok", false}, {"reason", "character_load_failed"}}));
  EXPECT_EQ(f.world.entity_registry.size(), 1u); // Bo alone
  EXPECT_FALSE(f.world.connections.contains(9));
  EXPECT_TRUE(f.world.outbound_events.empty());
  EXPECT_TRUE(f.world.outbound_broadcasts.empty());
}

// An arrival replies in its fixed order and queues the rest: its own state from the store, the
// skull of its kill count, the protection zone it stands in.
TEST(Arrival, AStoredCharacterEntersAliveSkulledAndAnnounced) {
  WorldFixture f;
  // Marks the same tile that is saved below as Ana's location; the is_in_pz check depends on the
  // two matching.
  f.floor()->protection_tiles.insert({2, 2});
  auto bo = f.connect("Bo", tile_centre(1, 2));
  f.clear_queues();
  PlayerEntity stored;
  // Stored dead, so the full health checked below has to come from the arrival itself.
  stored.hp = 0;
  // Exactly the threshold, which pins the comparison as inclusive: this count already earns the
  // black skull.
  stored.pvp_kill_count = PlayerStateSystem::BLACK_SKULL_KILL_THRESHOLD;
  ASSERT_TRUE(PersistenceService::save_player(stored, "Ana"));
  ASSERT_TRUE(PersistenceService::save_player_location("Ana", "overworld", tile_centre(2, 2)));

  const PresenceManager::Arrival arrival = PresenceManager::enter_world(f.world, 9, "Ana", "acc");
  ASSERT_TRUE(arrival.connection);
  const PlayerSession& s = *arrival.connection->session;
  std::vector<std::string> replies;
  for (const SharedMessage& m : arrival.replies)
    replies.push_back(m->type());
  EXPECT_EQ(replies, (std::vector<std::string>{"auth_result", "spawn_player", "world_snapshot"}));
  EXPECT_EQ(arrival.replies[0]->payload(), (Dictionary{{"ok", true}}));
  EXPECT_EQ(f.world.get_player_connection(s.entity_id), arrival.connection);
  EXPECT_EQ(f.world.connections.get(9), arrival.connection);
  EXPECT_TRUE(f.floor()->players.contains(9));
  EXPECT_EQ(s.entity->combat_state, PlayerStateSystem::PK_BLACK);
  // Keeps the next check meaningful, as equal health and maximum would also hold if both were 0.
  EXPECT_GT(s.entity->hp, 0.0);
  EXPECT_EQ(s.entity->hp, s.entity->max_hp);
  EXPECT_TRUE(s.is_in_pz);
  EXPECT_TRUE(PlayerStateSystem::is_login_protected(s, Clock::now_ms()));

  // Events are listed first and broadcasts second, so the expected order is checked within each
  // queue but not between the two.
  std::vector<std::string> queued;
  for (const OutboundEvent& e : f.world.outbound_events)
    queued.push_back(std::to_string(e.peer_id) + " " + e.type());
  for (const OutboundBroadcast& b : f.world.outbound_broadcasts)
    queued.push_back(b.floor_id + " " + b.type());
  const std::string bo_peer = std::to_string(bo->peer_id);
  EXPECT_EQ(queued,
            (std::vector<std::string>{"9 chat_history", bo_peer + " system_message",
                                      "9 system_message", "9 hunt_helper_update",
                                      "overworld player_pz_state", "overworld spawn_player"}));
}

} // namespace
} // namespace kasdor
