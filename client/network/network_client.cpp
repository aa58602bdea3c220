/*
 * Runs the client's side of the game connection: opens and closes the link, pings while connected,
 * and turns incoming bytes into signals. Each call of update() drives the ServerLink, which
 * reports back through on_connected, on_link_lost and dispatch. dispatch decodes a packet, looks
 * its type up in a map built from the INBOUND table and emits the signal that row names, so
 * routing is data and not a chain of branches. Requests travel the other way through _send, which
 * encodes them and hands them to the current peer. A ping's stamp and the reading of its echo use
 * the same clock, and their difference becomes ping_ms.
 */
#include "client/network/network_client.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "client/network/secret_wipe.hpp"
#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

using P = NetworkProtocol;

// The size is written here and in the header: an extra row does not compile until both are raised,
// while a removed row would leave a blank entry with an empty type and a null signal, which
// dispatch would treat as a ping echo. PING_RESULT has nullptr on purpose, as that null selects
// the round-trip branch. Row order has no effect, since lookup goes through a map.
const std::array<NetworkClient::InboundRoute, 79> NetworkClient::INBOUND = {{
    {NetworkProtocol::MOVE_RESULT, &NetworkClient::move_result_received},
    {NetworkProtocol::MOVE_UNREACHABLE, &NetworkClient::move_unreachable_received},
    {NetworkProtocol::ATTACK_RESULT, &NetworkClient::attack_result_received},
    {NetworkProtocol::SPELL_RESULT, &NetworkClient::spell_result_received},
    {NetworkProtocol::EQUIP_RESULT, &NetworkClient::equip_result_received},
    {NetworkProtocol::USE_ITEM_RESULT, &NetworkClient::use_item_result_received},
    {NetworkProtocol::VOCATION_RESULT, &NetworkClient::vocation_result_received},
    {NetworkProtocol::OUTFIT_RESULT, &NetworkClient::outfit_result_received},
    {NetworkProtocol::PLAYER_OUTFIT_UPDATE, &NetworkClient::player_outfit_update_received},
    {NetworkProtocol::RESPAWN_RESULT, &NetworkClient::respawn_result_received},
    {NetworkProtocol::MAP_TRANSITION_RESULT, &NetworkClient::map_transition_result_received},
    {NetworkProtocol::PICKUP_RESULT, &NetworkClient::pickup_result_received},
    {NetworkProtocol::ERROR_RESULT, &NetworkClient::error_received},
    {NetworkProtocol::MONSTER_ATTACK_RESULT, &NetworkClient::monster_attack_received},
    {NetworkProtocol::CONDITION_TICK_RESULT, &NetworkClient::condition_tick_received},
    {NetworkProtocol::QUEST_EVENTS_PUSH, &NetworkClient::quest_events_received},
    {NetworkProtocol::STATS_UPDATE, &NetworkClient::stats_update_received},
    {NetworkProtocol::SKILLS_UPDATE, &NetworkClient::skills_update_received},
    {NetworkProtocol::NPC_INTERACT_RESULT, &NetworkClient::npc_interact_result_received},
    {NetworkProtocol::QUEST_ACTION_RESULT, &NetworkClient::quest_action_result_received},
    {NetworkProtocol::DEPOT_CONTENT, &NetworkClient::depot_content_received},
    {NetworkProtocol::DEPOT_UPDATE, &NetworkClient::depot_update_received},
    {NetworkProtocol::DEPOT_ERROR, &NetworkClient::depot_error_received},
    {NetworkProtocol::MARKET_DATA, &NetworkClient::market_data_received},
    {NetworkProtocol::MARKET_ERROR, &NetworkClient::market_error_received},
    {NetworkProtocol::CREATE_GUILD_RESULT, &NetworkClient::create_guild_result_received},
    {NetworkProtocol::GUILD_INFO_RESULT, &NetworkClient::guild_info_result_received},
    {NetworkProtocol::GUILD_INVITATION, &NetworkClient::guild_invitation_received},
    {NetworkProtocol::GUILD_UPDATE, &NetworkClient::guild_update_received},
    {NetworkProtocol::GUILD_ERROR, &NetworkClient::guild_error_received},
    {NetworkProtocol::PLAYER_GUILD_STATE, &NetworkClient::player_guild_state_received},
    {NetworkProtocol::SHOP_PURCHASE_RESULT, &NetworkClient::shop_purchase_result_received},
    {NetworkProtocol::PLAYER_SUPPORTER_STATE, &NetworkClient::player_supporter_state_received},
    {NetworkProtocol::HUNT_HELPER_PURCHASE_RESULT,
     &NetworkClient::hunt_helper_purchase_result_received},
    {NetworkProtocol::HUNT_HELPER_UPDATE, &NetworkClient::hunt_helper_update_received},
    {NetworkProtocol::TRADE_REQUEST_RECEIVED, &NetworkClient::trade_request_received},
    {NetworkProtocol::TRADE_STATE, &NetworkClient::trade_state_received},
    {NetworkProtocol::TRADE_CANCELLED, &NetworkClient::trade_cancelled_received},
    {NetworkProtocol::TRADE_COMPLETED, &NetworkClient::trade_completed_received},
    {NetworkProtocol::TRADE_ERROR, &NetworkClient::trade_error_received},
    {NetworkProtocol::PARTY_INVITATION, &NetworkClient::party_invitation_received},
    {NetworkProtocol::PARTY_UPDATE, &NetworkClient::party_update_received},
    {NetworkProtocol::PARTY_ERROR, &NetworkClient::party_error_received},
    {NetworkProtocol::PLAYER_PARTY_STATE, &NetworkClient::player_party_state_received},
    {NetworkProtocol::RANKING_RESULT, &NetworkClient::ranking_result_received},
    {NetworkProtocol::FRIEND_LIST_UPDATE, &NetworkClient::friend_list_update_received},
    {NetworkProtocol::FRIEND_ERROR, &NetworkClient::friend_error_received},
    {NetworkProtocol::FRIEND_STATUS_UPDATE, &NetworkClient::friend_status_update_received},
    {NetworkProtocol::PRIVATE_MESSAGE, &NetworkClient::private_message_received},
    {NetworkProtocol::PRIVATE_MESSAGE_ERROR, &NetworkClient::private_message_error_received},
    {NetworkProtocol::AUTH_RESULT, &NetworkClient::auth_result_received},
    {NetworkProtocol::PING_RESULT, nullptr},
    {NetworkProtocol::STAMINA_UPDATE, &NetworkClient::stamina_update_received},
    {NetworkProtocol::TRAINING_UPDATE, &NetworkClient::training_update_received},
    {NetworkProtocol::PLAYER_STATE_UPDATE, &NetworkClient::player_state_update_received},
    {NetworkProtocol::LOGOUT_RESULT, &NetworkClient::logout_result_received},
    {NetworkProtocol::LOGOUT_READY, &NetworkClient::logout_ready_received},
    {NetworkProtocol::LOGOUT_CANCELLED, &NetworkClient::logout_cancelled_received},
    {NetworkProtocol::PLAYER_PZ_STATE, &NetworkClient::player_pz_state_received},
    {NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE,
     &NetworkClient::player_login_protect_state_received},
    {NetworkProtocol::PK_MODE_TOGGLE_RESULT, &NetworkClient::pk_mode_toggle_result_received},
    {NetworkProtocol::PVP_ATTACK_RESULT, &NetworkClient::pvp_attack_result_received},
    {NetworkProtocol::ALLY_HEAL_RESULT, &NetworkClient::ally_heal_result_received},
    {NetworkProtocol::WORLD_SNAPSHOT, &NetworkClient::world_snapshot_received},
    {NetworkProtocol::SPAWN_PLAYER, &NetworkClient::player_spawned},
    {NetworkProtocol::SPAWN_MONSTER, &NetworkClient::monster_spawned},
    {NetworkProtocol::SPAWN_NPC, &NetworkClient::npc_spawned},
    {NetworkProtocol::SPAWN_GROUND_ITEM, &NetworkClient::ground_item_spawned},
    {NetworkProtocol::ENTITY_MOVED, &NetworkClient::entity_moved_received},
    {NetworkProtocol::ENTITY_DAMAGED, &NetworkClient::entity_damaged_received},
    {NetworkProtocol::DESPAWN_ENTITY, &NetworkClient::entity_removed_received},
    {NetworkProtocol::PLAYER_DIED, &NetworkClient::player_died_received},
    {NetworkProtocol::ENTITY_ATTACK, &NetworkClient::entity_attack_received},
    {NetworkProtocol::ENTITY_PROJECTILE, &NetworkClient::entity_projectile_received},
    {NetworkProtocol::ENTITY_SPELL_EFFECT, &NetworkClient::entity_spell_effect_received},
    {NetworkProtocol::ENTITY_TARGET, &NetworkClient::entity_target_received},
    {NetworkProtocol::CHAT_MESSAGE, &NetworkClient::chat_message_received},
    {NetworkProtocol::SYSTEM_MESSAGE, &NetworkClient::system_message_received},
    {NetworkProtocol::CHAT_HISTORY, &NetworkClient::chat_history_received},
}};

namespace {

// Which development line a message type gets: none for steady traffic.
enum class DevLine { NONE, RECEIVED, SPAWN };

// Both members are settled when the map is built, so a packet costs one hash lookup and no
// comparison against the logged types.
struct RouteInfo {
  // Points at a row of the static INBOUND array, not at a copy.
  const NetworkClient::InboundRoute* route;
  DevLine dev;
};

// One lookup per packet: its row of the inbound table and its development line.
const RouteInfo* find_route(std::string_view type) {
  // Built by the first call and kept; later calls only search it. The keys are views of the same
  // text the table rows view, so that text has to live as long as the map.
  static const std::unordered_map<std::string_view, RouteInfo> by_type = [] {
    std::unordered_map<std::string_view, RouteInfo> m;
    for (const auto& r : NetworkClient::INBOUND) {
      DevLine dev = DevLine::NONE;
      // Rows outside these two groups keep NONE: SPAWN_NPC and SPAWN_GROUND_ITEM, for instance,
      // are routed without a development line.
      if (r.type == P::AUTH_RESULT || r.type == P::WORLD_SNAPSHOT || r.type == P::ERROR_RESULT)
        dev = DevLine::RECEIVED;
      else if (r.type == P::SPAWN_PLAYER || r.type == P::SPAWN_MONSTER ||
               r.type == P::DESPAWN_ENTITY)
        dev = DevLine::SPAWN;
      // emplace keeps the first entry for a key, so a type listed twice would never reach its
      // later row. The loop variable has to be a reference: the address of a copy would dangle
      // once the loop moved on.
      m.emplace(r.type, RouteInfo{&r, dev});
    }
    return m;
  }();
  auto it = by_type.find(type);
  // Null means a type without a row, which dispatch announces through packet_received and then
  // drops.
  return it == by_type.end() ? nullptr : &it->second;
}

} // namespace

// The callbacks, in the order connected, lost, packet, hold this, so the object must stay at one
// address for as long as the link can call them.
NetworkClient::NetworkClient(TransportFactory make_transport, LogHooks log)
    : Node("NetworkClient"), _log(std::move(log)),
      _link("NetworkClient", std::move(make_transport),
            {[this] { on_connected(); }, [this] { on_link_lost(); },
             [this](std::string& bytes) { dispatch(bytes); }}) {}

NetworkClient::~NetworkClient() = default;

void NetworkClient::log_message(std::string_view m) const { _log.write_message(m); }

void NetworkClient::log_dev(std::string_view m) const { _log.write_dev(m); }

// An id of 57 comes back as 57, while a missing peer or an id of 0 comes back as 1, so callers do
// not see 0.
std::int64_t NetworkClient::own_peer_id() const {
  const ClientTransport* p = _link.peer();
  const std::int64_t id = p ? p->own_peer_id() : 0;
  return id != 0 ? id : UNKNOWN_OWN_PEER_ID;
}

bool NetworkClient::connect_to_server(const std::string& address, int port) {
  log_message("Connecting to world...");
  // Address and port go to the development line only; the status line above does without them.
  log_dev("NetworkClient: Connecting to game server at " + server_address_text(address, port) +
          "...");
  // A retried sign-in must not leave the earlier attempt open on the server: it is closed
  // first, silently (no line, no signal).
  _ping_accum = 0.0;
  if (!_link.open(address, port)) {
    log_message("Server unavailable.");
    // The failed peer stays: it reports itself disconnected, so the next frame runs the
    // lost-link handler.
    return false;
  }
  return true;
}

void NetworkClient::disconnect_from_server() {
  log_dev("NetworkClient: Disconnecting from game server.");
  // Raised before the close, so that a lost-link handler running from here on finds it set and
  // emits no server_disconnected: that signal is for losses nobody asked for.
  _disconnect_requested = true;
  _link.close();
}

void NetworkClient::on_connected() {
  log_message("Connected to world.");
  connected_to_server.emit();
}

// Also runs for an attempt that failed to open, so server_disconnected can arrive without a
// connected_to_server before it.
void NetworkClient::on_link_lost() {
  log_message("Connection lost.");
  bool requested = _disconnect_requested;
  // Closed before the signal goes out: a listener may call connect_to_server from its handler, and
  // closing afterwards would end the new attempt.
  _link.close();
  if (!requested)
    server_disconnected.emit();
}

void NetworkClient::update(double delta) {
  if (!_link.peer())
    return;
  if (_link.connected()) {
    // Only connected frames add up, and connect_to_server zeroes the sum, so time spent connecting
    // does not bring the first ping forward.
    _ping_accum += delta;
    if (_ping_accum >= PING_INTERVAL_SEC) {
      // Set to zero, not reduced by the interval: frames of 0.4 s reach 1.2 on the third, one ping
      // goes out and the extra 0.2 is dropped. A single frame of 5 s likewise sends one ping, not
      // five.
      _ping_accum = 0.0;
      send_ping_request(Clock::now_ms());
    }
  }
  // Listeners can run inside this call and close or reopen the link, so link state read above must
  // not be relied on after it.
  _link.update();
}

// A packet ends in one of three ways: nothing decoded, no signal; unknown type, packet_received
// alone; known type, packet_received and then the signal for that type.
void NetworkClient::dispatch(std::string_view bytes) {
  Dictionary envelope = P::decode(bytes);
  if (envelope.empty())
    return;
  const std::string& type = envelope.get("type").as_string();
  // The envelope is a local, so a listener that wants the type or payload after its handler
  // returns has to copy it.
  const Dictionary& payload = envelope.get("payload").as_dictionary();
  const RouteInfo* info = find_route(type);
  if (info != nullptr && info->dev == DevLine::RECEIVED)
    log_dev("NetworkClient: Received packet '" + type + "'");
  else if (info != nullptr && info->dev == DevLine::SPAWN)
    log_dev("NetworkClient: Spawn/Despawn event '" + type + "'");
  // Emitted ahead of the route check, so listeners also hear of types that have no row.
  packet_received.emit(type);
  if (info == nullptr)
    return;
  const InboundRoute* route = info->route;
  if (route->signal == nullptr) {
    // A ping stamped 10200 and read at 10250 gives 50. Without a usable client_time_ms the round
    // trip stays 0, and that 0 is still stored and emitted.
    std::optional<std::int64_t> sent = readers::opt_int(payload, "client_time_ms");
    std::int64_t rtt = 0;
    // The echo comes from the network: a value far from our clock must not overflow.
    if (sent && __builtin_sub_overflow(Clock::now_ms(), *sent, &rtt))
      rtt = 0;
    // The difference has 64 bits and ping_ms is an int, so it is limited before the cast:
    // 3000000000 becomes 2147483647. The field is set before the signal, so a listener that reads
    // it sees the value it was handed.
    ping_ms = static_cast<int>(std::clamp<std::int64_t>(rtt, INT32_MIN, INT32_MAX));
    ping_result_received.emit(ping_ms);
    return;
  }
  (this->*(route->signal)).emit(payload);
}

// The caller gets no result, and a request dropped for want of a peer leaves no log line. Only the
// presence of a peer is tested here, not whether the connection is up.
void NetworkClient::_send(std::string_view type, const Dictionary& payload) {
  ClientTransport* peer = _link.peer();
  if (!peer)
    return;
  // Moves and pings are left out as steady traffic. The line names the type alone, which keeps the
  // payload, and with it the sign-in token, out of the log.
  if (type != P::MOVE_REQUEST && type != P::PING_REQUEST)
    log_dev("NetworkClient: Sending request '" + std::string(type) + "'");
  std::string bytes = P::encode(type, payload);
  peer->send(bytes);
  // The transport has its own copy; the hand-off token must not linger in ours.
  if (type == P::AUTH_REQUEST)
    wipe_secret(bytes);
}

} // namespace kasdor
