/*
 * Drives a real game server through real clients, from sign-in to shutdown. Sign-in spends a
 * token, loads the character's records and places it on a floor; the tests follow that path and
 * break it at each stage. Later ones cover requests in play, then what a dropped connection leaves
 * behind. Clients run server frames while they wait, and those frames move no world time, so
 * anything that depends on time needs an explicit clock advance. Replies come in order, which lets
 * a ping prove that earlier requests went unanswered.
 */
#include "server/network/game_server.hpp"

#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/services/database_service.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/player_state_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/server/services/store_files.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

// A missing reply turns into "<nothing>", so the comparison fails with a readable text instead of
// dereferencing an empty optional.
std::string reason(const std::optional<EnvelopeClient::Message>& m) {
  return m ? m->payload.get("reason").to_string() : "<nothing>";
}

class GameServerTest : public ::testing::Test {
protected:
  // Built anew for each test, so every one has its own world, store and server on a free port.
  GameServerFixture f;
};

TEST_F(GameServerTest, SignInRefusals) {
  EnvelopeClient c = f.client();
  struct Case {
    const char* what;
    Dictionary payload;
    const char* reason;
  } cases[] = {
      {"never issued", Dictionary{{"token", std::string(64, 'a')}}, "invalid_token"},
      {"empty", Dictionary{{"token", ""}}, "invalid_token"},
      {"missing", Dictionary{}, "invalid_token"},
      {"not a text", Dictionary{{"token", 42}}, "invalid_token"},
  };
  // The same peer sends every bad token, which also shows that a refusal does not disconnect it.
  for (const Case& k : cases) {
    auto r = c.request(P::AUTH_REQUEST, k.payload);
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->type, P::AUTH_RESULT) << k.what;
    EXPECT_EQ(r->payload, (Dictionary{{"ok", false}, {"reason", k.reason}})) << k.what;
  }

  const std::string expired = f.token_for("acc_old", "Oldie");
  // Only the unix time moves here, so the age of a token is measured on that clock.
  Clock::advance_unix(61.0);
  EXPECT_EQ(reason(c.request(P::AUTH_REQUEST, Dictionary{{"token", expired}})), "token_expired");
  // The late attempt above already used the token up, so the reason changes from expired to
  // unknown.
  EXPECT_EQ(reason(c.request(P::AUTH_REQUEST, Dictionary{{"token", expired}})), "invalid_token");

  // Tokens are spent at the first presentation, even when the sign-in fails afterwards.
  const std::string once = f.token_for("acc_once", "Once");
  // `c` stays in the world as Once from here on; the refusal of Twice below depends on it.
  EXPECT_TRUE(c.request(P::AUTH_REQUEST, Dictionary{{"token", once}})->payload.get("ok").to_bool());
  EnvelopeClient other = f.client();
  EXPECT_EQ(reason(other.request(P::AUTH_REQUEST, Dictionary{{"token", once}})), "invalid_token");
  // A second character of the same account is refused and names the one in the world.
  auto second =
      other.request(P::AUTH_REQUEST, Dictionary{{"token", f.token_for("acc_once", "Twice")}});
  EXPECT_EQ(second->payload, (Dictionary{{"ok", false},
                                         {"reason", "character_already_logged_in"},
                                         {"character_name", "Once"}}));
  // The failed peer stays connected and may sign in with another account.
  EXPECT_TRUE(other.request(P::AUTH_REQUEST, Dictionary{{"token", f.token_for("acc_b", "Bee")}})
                  ->payload.get("ok")
                  .to_bool());
}

TEST_F(GameServerTest, ASecondSignInOnOnePeerSpendsNothingAndChangesNothing) {
  EnvelopeClient c = f.signed_in("acc_a", "Aldo");
  const std::string unused = f.token_for("acc_c", "Cleo");
  const std::size_t registered = f.wf.world.connections.size();
  // The check for a peer that is already signed in has to come before the token is looked up, or
  // this request would use up Cleo's token.
  auto r = c.request(P::AUTH_REQUEST, Dictionary{{"token", unused}});
  EXPECT_EQ(r->payload, (Dictionary{{"ok", false}, {"reason", "already_authenticated"}}));
  EXPECT_EQ(f.wf.world.connections.size(), registered);
  EXPECT_EQ(f.connection_of("Aldo")->session->display_name, "Aldo");
  EXPECT_FALSE(f.connection_of("Cleo"));
  // The token was not consumed.
  EnvelopeClient d = f.client();
  EXPECT_TRUE(
      d.request(P::AUTH_REQUEST, Dictionary{{"token", unused}})->payload.get("ok").to_bool());
}

// Covers the three records without which a character may not enter. Going in with defaults instead
// would let the next save overwrite what is left of the player's data.
TEST_F(GameServerTest, AnUnreadableCharacterIsRefusedAndKept) {
  const struct {
    std::string_view table;
    const char* name;
  } cases[] = {{PersistenceService::PLAYERS_TABLE, "Broken"},
               {PersistenceService::DEPOT_TABLE, "Nodepot"},
               {PersistenceService::FRIENDS_TABLE, "Nofriends"}};
  for (const auto& k : cases) {
    // Issue the token before damaging the file: this call also stores the character, and would
    // replace the broken bytes if it came later.
    const std::string token = f.token_for(std::string("acc_") + k.name, k.name);
    const auto file = f.wf.store.record_file(k.table, k.name);
    store_files::write_bytes(file, "\x81\xa2hp"); // cut short
    ScopedLogCapture log;
    EnvelopeClient c = f.client();
    EXPECT_EQ(reason(c.request(P::AUTH_REQUEST, Dictionary{{"token", token}})),
              "character_load_failed")
        << k.name;
    EXPECT_TRUE(log.contains("GameServer: unreadable " + std::string(k.table) + " record '" +
                             k.name + "' -- sign-in refused."))
        << k.name;
    // The damaged file must be byte for byte the same, so that it can still be examined or
    // recovered by hand.
    EXPECT_EQ(store_files::read_bytes(file), "\x81\xa2hp") << k.name;
    EXPECT_EQ(f.wf.world.connections.size(), 0u) << k.name;
  }
}

// Unlike the records above, a lost location costs the player little, so the sign-in goes ahead at
// the default tile.
TEST_F(GameServerTest, AnUnreadableLocationIsRepairedAndNamedInTheLog) {
  // Stored at tile (2, 2), centre (80, 80), so a spawn at (16, 16) can't come from the old
  // position.
  const std::string token = f.token_for("acc_lost", "Lost", tile_centre(2, 2));
  store_files::write_bytes(f.wf.store.record_file(PersistenceService::LOCATIONS_TABLE, "Lost"),
                           "\xc1");
  // The capture has to be open before the sign-in, since the repair is logged during it.
  ScopedLogCapture log;
  EnvelopeClient c = f.client();
  c.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  auto spawn = c.next_of(P::SPAWN_PLAYER);
  ASSERT_TRUE(spawn);
  EXPECT_EQ(spawn->payload.get("position"), Variant(Vector2{16, 16}));
  EXPECT_TRUE(log.contains("GameServer: 'Lost' tinha localização salva inválida (unreadable "
                           "player_locations record 'Lost') -- resetando pro overworld default."));
  // The repair is written back too, so the next sign-in reads a valid record.
  EXPECT_EQ(PersistenceService::load_player_location("Lost").value,
            (Dictionary{{"map_id", "overworld"}, {"position", Vector2{16, 16}}}));
}

TEST_F(GameServerTest, StoredLocationsAreSnappedOrRepaired) {
  // Tile (3, 3) has to be solid before the "Solid" case signs in; that case is stored at its
  // centre, (112, 112).
  MovementSystem::set_solid({3, 3}, &f.wf.floor()->movement_grid);
  // Tiles are 32 units wide. "Walkable" is stored at (40, 70), which is tile (1, 2), so it enters
  // at that tile's centre: 1 * 32 + 16 = 48 and 2 * 32 + 16 = 80. The other three can't be entered
  // where they were stored and fall back to (16, 16), the centre of tile (0, 0).
  struct Case {
    const char* name;
    std::string floor;
    Vector2 stored;
    Vector2 entered;
    const char* logged; // "" when no repair
  } cases[] = {
      {"Walkable", "overworld", {40, 70}, {48, 80}, ""},
      {"Solid",
       "overworld",
       tile_centre(3, 3),
       {16, 16},
       "GameServer: 'Solid' tinha localização salva inválida (posição (112, 112) (tile (3, 3)) não "
       "é "
       "andável no floor 'overworld') -- resetando pro overworld default."},
      {"Outside", "overworld", {9000, 9000}, {16, 16}, "não é andável no floor 'overworld'"},
      {"Nowhere",
       "gone_floor",
       {48, 48},
       {16, 16},
       "GameServer: 'Nowhere' tinha localização salva inválida (floor 'gone_floor' não está "
       "registrado) -- resetando pro overworld default."},
  };
  for (const Case& k : cases) {
    // A capture for each case, so that one case's repair message can't count for another.
    ScopedLogCapture log;
    EnvelopeClient c = f.client();
    c.send(P::AUTH_REQUEST, Dictionary{{"token", f.token_for(std::string("acc_") + k.name, k.name,
                                                             k.stored, k.floor)}});
    auto spawn = c.next_of(P::SPAWN_PLAYER);
    ASSERT_TRUE(spawn) << k.name;
    EXPECT_EQ(spawn->payload.get("position"), Variant(k.entered)) << k.name;
    if (std::string(k.logged).empty()) {
      // "resetando" appears in every repair message, so its absence means that no repair took
      // place.
      EXPECT_FALSE(log.contains("resetando")) << k.name;
      // Snapping affects only where the player enters; signing in leaves the stored (40, 70) as it
      // was.
      EXPECT_EQ(PersistenceService::load_player_location(k.name).value.get("position"),
                Variant(k.stored));
    } else {
      EXPECT_TRUE(log.contains(k.logged)) << k.name;
      EXPECT_EQ(PersistenceService::load_player_location(k.name).value,
                (Dictionary{{"map_id", "overworld"}, {"position", Vector2{16, 16}}}))
          << k.name;
    }
  }
}

TEST_F(GameServerTest, ADeadCharacterEntersWithFullHealthAndManaWhereItLay) {
  const std::string token = f.token_for("acc_dead", "Dead", tile_centre(4, 4));
  // token_for has already stored the character, so this loads that record, changes it and saves it
  // back before the sign-in reads it.
  auto dead = PersistenceService::load_player("Dead").value;
  dead->hp = 0;
  dead->mana = 3;
  dead->pvp_kill_count = 10;
  PersistenceService::save_player(*dead, "Dead");
  EnvelopeClient c = f.client();
  c.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  auto spawn = c.next_of(P::SPAWN_PLAYER);
  ASSERT_TRUE(spawn);
  EXPECT_EQ(spawn->payload.get("position"), Variant(tile_centre(4, 4)));
  EXPECT_EQ(spawn->payload.get("hp"), spawn->payload.get("max_hp"));
  // The ten kills survive the revival: only health and mana are restored, not the PK standing.
  EXPECT_EQ(spawn->payload.get("combat_state"), Variant(PlayerStateSystem::PK_RED));
  EXPECT_EQ(spawn->payload.get("login_protected"), Variant(true));
  const auto& entity = *f.connection_of("Dead")->session->entity;
  // Mana is read from the live entity, where the stored 3 must have given way to the maximum.
  EXPECT_EQ(entity.mana, entity.max_mana);
}

TEST_F(GameServerTest, ProtocolAnswersAndGarbage) {
  EnvelopeClient anon = f.client();
  // Whether the game server knows the type makes no difference yet: LOGIN_REQUEST gets the same
  // answer as a ping, so the sign-in check comes before the type is looked up.
  for (std::string_view type : {P::PING_REQUEST, P::MOVE_REQUEST, P::LOGIN_REQUEST}) {
    auto r = anon.request(type, Dictionary{});
    EXPECT_EQ(r->type, P::ERROR_RESULT) << type;
    EXPECT_EQ(r->payload, (Dictionary{{"ok", false}, {"reason", "not_authenticated"}})) << type;
  }

  EnvelopeClient c = f.signed_in("acc_p", "Pinger");
  EnvelopeClient bystander = f.signed_in("acc_q", "Bystander", tile_centre(10, 10));
  c.drain(); // the bystander's arrival
  // Garbage, an envelope without payload and a payload of the wrong kind get nothing.
  c.send_raw(std::string("\x01\x02\x03", 3));
  c.send_raw(MessagePackCodec::encode(Dictionary{{"type", "ping_request"}}));
  c.send_raw(MessagePackCodec::encode(Dictionary{{"type", "ping_request"}, {"payload", Array{1}}}));
  // Had any of the three packets above been answered, that answer would arrive here ahead of the
  // ping's result and fail the type check.
  auto ping = c.request(P::PING_REQUEST, Dictionary{{"client_time_ms", 12345}});
  EXPECT_EQ(ping->type, P::PING_RESULT);
  EXPECT_EQ(ping->payload, (Dictionary{{"client_time_ms", 12345}}));

  // Now that the peer is signed in, a login request is as unknown here as an invented type:
  // signing in with a password belongs to the login server.
  for (std::string_view type : {P::LOGIN_REQUEST, std::string_view("no_such_request")}) {
    auto r = c.request(type, Dictionary{});
    EXPECT_EQ(r->type, P::ERROR_RESULT);
    EXPECT_EQ(reason(r), "unknown_request_type") << type;
  }
  // Wrongly typed fields read as missing: a move to where the player stands.
  auto move = c.request(P::MOVE_REQUEST, Dictionary{{"target_position", "east"}, {"seq", "x"}});
  EXPECT_EQ(move->payload, (Dictionary{{"ok", true}, {"position", tile_centre(0, 0)}, {"seq", 0}}));
  // NaN, infinity and 3e38 have no defined conversion to an integer in C++, so they must end as
  // "no_path" and not as a tile index. The seq comes back even in a refusal, so the client can
  // match it to its move.
  for (Vector2 absurd : {Vector2{std::nanf(""), 0}, Vector2{INFINITY, 5}, Vector2{3e38f, 3e38f}}) {
    auto r = c.request(P::MOVE_REQUEST, Dictionary{{"target_position", absurd}, {"seq", 4}});
    EXPECT_EQ(r->payload, (Dictionary{{"ok", false}, {"reason", "no_path"}, {"seq", 4}}));
  }
  EXPECT_TRUE(bystander.request(P::PING_REQUEST, Dictionary{})) << "the server stopped serving";
}

TEST_F(GameServerTest, SnapshotRequestsAreThrottled) {
  EnvelopeClient c = f.signed_in("acc_s", "Snap");
  // The snapshot sent at sign-in does not count towards the throttle: this request comes at the
  // same fake time and is still answered.
  EXPECT_EQ(c.request(P::SNAPSHOT_REQUEST, {})->type, P::WORLD_SNAPSHOT); // first always answered
  Clock::advance_ms(500);
  c.send(P::SNAPSHOT_REQUEST, {});
  // 500 + 1499 = 1999 ms since the answered request, one short of the 2000 ms interval.
  Clock::advance_ms(1499);
  c.send(P::SNAPSHOT_REQUEST, {});
  // Neither is answered: the ping's reply is the next message.
  EXPECT_EQ(c.request(P::PING_REQUEST, {})->type, P::PING_RESULT);
  // At exactly 2000 ms the request is answered. The two ignored ones did not restart the interval,
  // which runs from the last answer.
  Clock::advance_ms(1);
  EXPECT_EQ(c.request(P::SNAPSHOT_REQUEST, {})->type, P::WORLD_SNAPSHOT);
}

TEST_F(GameServerTest, AnAcceptedTransitionIsFollowedByTheNewFloorsSnapshot) {
  f.wf.floor("gs_below");
  MapRegistry::instance().register_transition(
      MapTransitionDefinition{"gs_down", "overworld", "gs_below", tile_centre(1, 1)});
  MapRegistry::instance().register_transition(
      MapTransitionDefinition{"gs_up", "gs_below", "overworld", tile_centre(0, 0)});
  EnvelopeClient c = f.signed_in("acc_t", "Stairs");
  // "gs_up" starts on the floor below, where the player is not yet. It gets a result but no
  // snapshot, so the single snapshot expected further down belongs to "gs_down".
  c.send(P::MAP_TRANSITION_REQUEST, Dictionary{{"transition_id", "gs_up"}});
  c.send(P::MAP_TRANSITION_REQUEST, Dictionary{{"transition_id", "gs_down"}});
  c.send(P::PING_REQUEST, {});
  std::vector<std::string> replies;
  // The ping's result ends the loop; the limit of eight keeps a missing one from being waited for
  // without end.
  for (int i = 0; i < 8; ++i) {
    auto m = c.next();
    ASSERT_TRUE(m);
    // Spawns and despawns caused by the change of floor are left out, since only the order of the
    // replies matters here.
    if (m->type != P::DESPAWN_ENTITY && m->type != P::SPAWN_PLAYER)
      replies.push_back(m->type);
    if (m->type == P::PING_RESULT)
      break;
  }
  EXPECT_EQ(f.connection_of("Stairs")->session->map_id, "gs_below");
  EXPECT_EQ(replies, (std::vector<std::string>{"map_transition_result", "map_transition_result",
                                               "world_snapshot", "ping_result"}));
}

// A plain TEST with its own fixture, because the shared one always hands the server a simulation.
// Here the server gets a null pointer and must answer these requests with an error instead of
// using it.
TEST(GameServerWithoutSimulation, AttacksAndSpellsAreNotWired) {
  GameServerFixture f(false);
  EnvelopeClient c = f.signed_in("acc_w", "Wired");
  for (std::string_view type : {P::ATTACK_REQUEST, P::CAST_SPELL_REQUEST}) {
    auto r = c.request(type, Dictionary{{"target_id", 1}});
    EXPECT_EQ(r->type, P::ERROR_RESULT);
    EXPECT_EQ(r->payload, (Dictionary{{"ok", false}, {"reason", "simulation_not_wired"}}));
  }
}

TEST_F(GameServerTest, DropsOutsideAndInsideAPlayerFight) {
  EnvelopeClient watcher = f.signed_in("acc_w", "Watcher");
  EnvelopeClient calm = f.signed_in("acc_calm", "Calm", tile_centre(1, 0));
  EnvelopeClient fighter = f.signed_in("acc_fight", "Fighter", tile_centre(2, 0));
  // Clears the arrivals, so that what is drained later comes from the two drops alone.
  watcher.drain();
  // Read while Calm is still connected; afterwards the connection can't be found by name.
  const std::int64_t calm_id = f.connection_of("Calm")->session->entity_id;
  // Holding the pointer keeps the connection available for the ghost checks after the server has
  // taken it off its list.
  auto fighter_connection = f.connection_of("Fighter");
  // Sets the fight block directly, 60 s ahead, instead of staging a fight; this is the only thing
  // that makes Fighter's drop differ from Calm's.
  fighter_connection->session->pz_block_pvp_expires_at_ms = Clock::now_ms() + 60'000;

  calm.disconnect();
  fighter.disconnect();
  std::vector<std::string> notices;
  bool calm_despawned = false;
  for (const auto& m : watcher.drain()) {
    if (m.type == P::SYSTEM_MESSAGE)
      notices.push_back(m.payload.get("text").to_string());
    calm_despawned |= m.type == P::DESPAWN_ENTITY && m.payload.get("entity_id").to_int() == calm_id;
  }
  // Exactly one notice: Fighter's drop is not announced, because the character is still in the
  // world.
  EXPECT_EQ(notices, (std::vector<std::string>{"Calm left."}));
  EXPECT_TRUE(calm_despawned);
  EXPECT_TRUE(PersistenceService::load_player_location("Calm").found());

  // The fighter stays as a ghost: on its floor, not among the connections, blocking its account.
  EXPECT_TRUE(fighter_connection->session->is_ghost);
  EXPECT_FALSE(f.wf.world.connections.contains(fighter_connection->peer_id));
  EXPECT_TRUE(f.wf.floor()->players.contains(fighter_connection->peer_id));
  EXPECT_TRUE(f.wf.world.entity_registry.is_registered(fighter_connection->session->entity_id));
  EnvelopeClient again = f.client();
  // Both reasons stem from the same ghost: returning as Fighter reports the ghost fight, while
  // another character of the account is refused with Fighter's name.
  EXPECT_EQ(reason(again.request(P::AUTH_REQUEST,
                                 Dictionary{{"token", f.token_for("acc_fight", "Fighter")}})),
            "character_in_ghost_combat");
  auto other_char =
      again.request(P::AUTH_REQUEST, Dictionary{{"token", f.token_for("acc_fight", "Second")}});
  EXPECT_EQ(other_char->payload.get("character_name"), Variant("Fighter"));
}

TEST_F(GameServerTest, ADropEndsAPendingLogoutCountdown) {
  EnvelopeClient c = f.signed_in("acc_l", "Leaver");
  auto r = c.request(P::LOGOUT_REQUEST, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, P::LOGOUT_RESULT);
  EXPECT_EQ(r->payload.get("reason"), Variant("pending_logout"));
  // The handle has to be read before the drop, as the session can't be looked up by name
  // afterwards.
  const int handle = f.connection_of("Leaver")->session->pending_logout_id;
  ASSERT_TRUE(f.simulation.scheduler().is_scheduled(handle));
  c.disconnect();
  // A countdown left running would later try to log out a player who is no longer there.
  EXPECT_FALSE(f.simulation.scheduler().is_scheduled(handle));
}

TEST_F(GameServerTest, PacketsOfAPeerThatHasGoneSignNobodyIn) {
  // Calls the server's handlers directly with a made-up peer id, which gives the exact order
  // wanted: connect, disconnect, then a packet that arrives late.
  f.server.handle_peer_connected(90001);
  f.server.handle_peer_disconnected(90001);
  const std::string token = f.token_for("acc_late", "Late");
  f.server.handle_packet(90001,
                         NetworkProtocol::encode(P::AUTH_REQUEST, Dictionary{{"token", token}}));
  EXPECT_EQ(f.wf.world.connections.size(), 0u);
  EXPECT_TRUE(f.wf.floor()->players.empty());
  // Signing in with the same token shows that the late packet did not use it up.
  EnvelopeClient c = f.client();
  EXPECT_TRUE(
      c.request(P::AUTH_REQUEST, Dictionary{{"token", token}})->payload.get("ok").to_bool());
}

TEST_F(GameServerTest, SavingEveryoneAtShutdownKeepsLiveAndGhostCharacters) {
  EnvelopeClient a = f.signed_in("acc_1", "Uno", tile_centre(3, 0));
  EnvelopeClient b = f.signed_in("acc_2", "Dos", tile_centre(4, 0));
  // With the block still running, the disconnect below leaves a ghost instead of removing the
  // character.
  f.connection_of("Dos")->session->pz_block_pvp_expires_at_ms = Clock::now_ms() + 60'000;
  b.disconnect(); // a ghost now
  // A ghost is no longer among the connections, so going through those alone would miss Dos; the
  // floor has to end up empty of both.
  f.server.save_and_remove_everyone();
  EXPECT_EQ(PersistenceService::load_player_location("Uno").value.get("position"),
            Variant(tile_centre(3, 0)));
  EXPECT_EQ(PersistenceService::load_player_location("Dos").value.get("position"),
            Variant(tile_centre(4, 0)));
  EXPECT_TRUE(f.wf.floor()->players.empty());
  EXPECT_FALSE(f.server.is_listening());
}

} // namespace
} // namespace kasdor
