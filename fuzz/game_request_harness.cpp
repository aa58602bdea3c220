/*
 * Runs a world, its simulation, a game server and one network client together in a single thread,
 * and pushes one generated request at a time through them. Setting up fakes the clock, starts the
 * world before the simulation and server that use it, then connects and signs in. A run hands the
 * request to the server, advances clock and simulation by the same step, and then checks that the
 * server still answers and that the numbers are finite. World state carries over from one run to
 * the next, so a failure may depend on earlier inputs.
 */
#include "fuzz/game_request_harness.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_payload.hpp"
#include "platform/clock.hpp"
#include "platform/enet_client.hpp"
#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/network/game_server.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/simulation/simulation.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/stored_character.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Every type the game server routes, its own two, the sign-in and one it does not know.
const std::vector<std::string_view> TYPES = {"move_request",
                                             "map_transition_request",
                                             "respawn_request",
                                             "training_portal_request",
                                             "attack_request",
                                             "cast_spell_request",
                                             "set_vocation_request",
                                             "set_outfit_request",
                                             "pk_mode_toggle_request",
                                             "logout_request",
                                             "npc_interact_request",
                                             "quest_action_request",
                                             "equip_request",
                                             "unequip_request",
                                             "use_item_request",
                                             "pickup_request",
                                             "depot_open",
                                             "depot_deposit_request",
                                             "depot_withdraw_request",
                                             "market_open",
                                             "market_create_offer_request",
                                             "trade_request_send",
                                             "trade_accept_request",
                                             "party_invite_send",
                                             "create_guild_request",
                                             "chat_message_request",
                                             "friend_add_request",
                                             "private_message_request",
                                             "ping_request",
                                             "snapshot_request",
                                             "auth_request",
                                             "login_request"};
// The field names the handlers read.
const std::vector<std::string_view> FIELDS = {
    "target_position", "seq",       "target_id",      "spell_name",  "direction",
    "is_entrance",     "npc_id",    "quest_id",       "action",      "topic",
    "vocation",        "outfit",    "transition_id",  "destination", "amount",
    "item_index",      "item_name", "target_name",    "message",     "token",
    "client_time_ms",  "hours",     "character_name", "channel"};

bool vector_ok(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

// Members are destroyed in reverse order: client, server and simulation go before the world they
// work with, and the store goes last.
struct GameRequestHarness::Parts {
  TempStore store;
  World world;
  Simulation simulation;
  GameServer server;
  EnetClient client;
  int peer_id = 0;
  std::int64_t pings = 0;
  int sign_ins = 0;

  // Server and client share this thread, so neither makes progress unless this is called; the
  // loops that wait for something call it repeatedly and give up after a fixed number of rounds.
  void pump() {
    server.poll();
    client.wait(1);
    client.poll();
  }

  // Signs the client in (again, after a logout); false when the server will not have it.
  bool sign_in() {
    // The letter repeats after 26 sign-ins but the number does not: when sign_ins is 27, the name
    // is "Fuzzerb" and the other argument "fuzz_27".
    const std::string name = "Fuzzer" + std::string(1, static_cast<char>('a' + sign_ins % 26));
    const std::string token =
        testing::store_character_and_issue_token("fuzz_" + std::to_string(sign_ins), name);
    ++sign_ins;
    // Counted before the request goes out, so growth of the map is the sign that the server let
    // the client in.
    const std::size_t before = world.connections.size();
    client.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", token}}));
    client.flush();
    for (int i = 0; i < 2000 && world.connections.size() == before; ++i)
      pump();
    // Keeps the last id in the map, which is the right one only because the harness has a single
    // client.
    for (const auto& [id, connection] : world.connections)
      peer_id = id;
    return world.connections.size() > before;
  }

  // The ping enters the server directly, but its answer has to come back over the connection, so
  // this covers the sending side too. The number grows with each ping, so a late answer to an
  // earlier one is not taken for this one.
  bool answers_ping() {
    const std::int64_t n = ++pings;
    server.handle_packet(peer_id, P::encode(P::PING_REQUEST, Dictionary{{"client_time_ms", n}}));
    for (int i = 0; i < 2000; ++i) {
      pump();
      // Drains what has arrived, dropping other packets such as replies to the fuzzed request.
      while (auto bytes = client.take_packet()) {
        Dictionary env = P::decode(*bytes);
        if (env.get("type") == Variant(P::PING_RESULT) &&
            env.get("payload").as_dictionary().get("client_time_ms") == Variant(n)) {
          return true;
        }
      }
    }
    return false;
  }

  // Names the first non-finite value found, or returns an empty string when there is none.
  // Positions are checked on all map instances, the full player record through its dictionary
  // form, and last the snapshot built for the client.
  std::string non_finite() {
    for (const auto& [floor, instance] : world.map_instances) {
      for (const auto& [id, m] : instance->monsters) {
        if (!vector_ok(m->position) || !vector_ok(m->spawn_position) ||
            !vector_ok(m->wander_direction)) {
          return "monster " + std::to_string(id) + " on " + floor;
        }
      }
      for (const auto& [id, npc] : instance->npcs) {
        if (!vector_ok(npc->position))
          return "npc " + std::to_string(id);
      }
      for (const auto& [id, bag] : instance->ground_items) {
        if (!vector_ok(bag->position))
          return "ground bag " + std::to_string(id);
      }
      for (const auto& [id, c] : instance->players) {
        if (!vector_ok(c->session->position))
          return "player position of peer " + std::to_string(id);
        if (FuzzPayload::has_non_finite(Variant(c->session->entity->to_dict())))
          return "player record of peer " + std::to_string(id);
      }
    }
    // A snapshot needs a connection, so this check is passed over when the client has none.
    if (auto c = world.connections.get(peer_id)) {
      if (FuzzPayload::has_non_finite(Variant(WorldSyncService::build_snapshot(world, *c))))
        return "snapshot";
    }
    return {};
  }
};

GameRequestHarness::GameRequestHarness() : _parts(std::make_unique<Parts>()) {
  // Log sink and clock are process-wide, so two harnesses alive at once would disturb each other.
  Log::set_sink([](Log::Level, std::string_view) {});
  Clock::use_fake(1'000'000);
  MapRegistry::instance();
  Parts& p = *_parts;
  p.world.start();
  p.simulation.start(p.world);
  // Port 0 asks the system for a free port, and the client then connects to the one reported.
  if (!p.server.start(p.world, 0, &p.simulation, "127.0.0.1") ||
      !p.client.connect("127.0.0.1", p.server.port())) {
    std::abort();
  }
  for (int i = 0; i < 5000 && !p.client.is_connected(); ++i)
    p.pump();
  if (!p.client.is_connected() || !p.sign_in())
    std::abort();
}

GameRequestHarness::~GameRequestHarness() {
  // The client closes while the server still exists, and the parts are gone before real time and
  // normal logging return.
  _parts->client.close();
  _parts->server.stop();
  _parts.reset();
  Clock::use_real();
  Log::set_sink({});
}

std::string GameRequestHarness::run(std::span<const std::uint8_t> bytes) {
  Parts& p = *_parts;
  // An earlier input may have ended the session, and the request needs a valid peer id.
  if (!p.world.connections.contains(p.peer_id) && !p.sign_in())
    return "the server no longer signs the client in";
  FuzzPayload fuzz(bytes);
  // Handed over under the client's peer id without passing through the socket.
  p.server.handle_packet(p.peer_id, fuzz.envelope(TYPES, FIELDS));
  Clock::advance_both_ms(100);
  // 0.1 seconds matches the 100 ms the clock just moved, keeping frame time and clock in step.
  p.simulation.process_frame(0.1);
  // This request may itself have ended the session, as a logout does. Without a new sign-in the
  // ping would go out under a stale peer id and report a failure that is none.
  if (!p.world.connections.contains(p.peer_id) && !p.sign_in())
    return "the server no longer signs the client in";
  if (!p.answers_ping())
    return "no answer to a ping";
  return p.non_finite();
}

} // namespace kasdor
