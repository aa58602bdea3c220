/*
 * Declares the game-server client as a node: signals for what the server sends, builder methods
 * for what the client asks. Users subscribe to the signals, call connect_to_server and let
 * process() run update() each frame, since the pings and the reading of packets depend on it. An
 * incoming packet goes from the link to dispatch, which picks the signal through the INBOUND
 * table; a request goes from its builder to _send and on to the peer. Connection state is asked of
 * the link, so the class itself keeps little more than the ping timer, the last round trip and the
 * disconnect flag.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/network/client_transport.hpp"
#include "client/network/server_link.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

// The client's one link to the game server. Connects, pings once a second (counted in frame
// time), reads every waiting packet once a frame and turns each message into exactly one signal
// carrying the payload as decoded. Keeps no game state. Requests leave only through the
// builders below, all over _send.
class NetworkClient : public Node {
public:
  static constexpr std::int64_t SERVER_PEER_ID = 1;
  // Compared with the frame time summed in update(), so the real spacing is this value rounded up
  // to the end of a frame.
  static constexpr double PING_INTERVAL_SEC = 1.0;
  static constexpr std::int64_t UNKNOWN_OWN_PEER_ID = 1;

  using LogHooks = NetworkLogHooks;

  // A signal of the inbound table, by message type.
  using InboundSignal = Signal<const Dictionary&> NetworkClient::*;
  // The signal is a pointer to member, not to an object: one static table serves every
  // NetworkClient, and dispatch applies the row to its own instance with this->*. A new message
  // type needs a signal member, a row in INBOUND and the array size raised in both places.
  struct InboundRoute {
    // A view, so the text behind it must outlive the table, as a string constant does.
    std::string_view type;
    InboundSignal signal; // null for "ping_result", which carries the round trip instead
  };
  // Public because the lookup that indexes it is a free function outside the class.
  static const std::array<InboundRoute, 79> INBOUND;

  explicit NetworkClient(TransportFactory make_transport = make_enet_transport, LogHooks log = {});
  ~NetworkClient() override;

  // The result tells whether the attempt could be opened, not whether the server has answered;
  // connected_to_server tells that.
  bool connect_to_server(const std::string& address, int port);
  void disconnect_from_server();
  bool is_connected_to_server() const { return _link.connected(); }
  // Wider than is_connected_to_server(): it also holds while an attempt is pending and right after
  // one that failed to open.
  bool has_peer() const { return _link.peer() != nullptr; }
  // on_link_lost reads the same flag to choose between silence and server_disconnected.
  bool disconnect_requested() const { return _disconnect_requested; }
  // -1 until the first round trip has been measured.
  int ping_ms = -1;

  // One frame: ping, link state, poll, then the drain of what was waiting.
  void update(double delta);

  Signal<> connected_to_server;
  // The link is already closed when this fires, so a handler may reconnect at once.
  Signal<> server_disconnected;
  // Carries the type without the payload, ahead of the signal for that type. The string reference
  // is good only during the handler.
  Signal<const std::string&> packet_received;
  // Carries the same number as ping_ms, in milliseconds; an echo that cannot be measured yields 0.
  Signal<int> ping_result_received;
  // From here down, signals are reached through their rows in INBOUND and not emitted by name, so
  // one added without a row compiles but stays silent.
  Signal<const Dictionary&> move_result_received;
  Signal<const Dictionary&> move_unreachable_received;
  Signal<const Dictionary&> attack_result_received;
  Signal<const Dictionary&> spell_result_received;
  Signal<const Dictionary&> equip_result_received;
  Signal<const Dictionary&> use_item_result_received;
  Signal<const Dictionary&> vocation_result_received;
  Signal<const Dictionary&> outfit_result_received;
  Signal<const Dictionary&> player_outfit_update_received;
  Signal<const Dictionary&> respawn_result_received;
  Signal<const Dictionary&> map_transition_result_received;
  Signal<const Dictionary&> pickup_result_received;
  // Fed by ERROR_RESULT alone. Depot, market, guild, trade, party, friend and private message
  // errors have signals of their own, so listening here does not cover them.
  Signal<const Dictionary&> error_received;
  Signal<const Dictionary&> monster_attack_received;
  Signal<const Dictionary&> condition_tick_received;
  Signal<const Dictionary&> quest_events_received;
  Signal<const Dictionary&> stats_update_received;
  Signal<const Dictionary&> skills_update_received;
  Signal<const Dictionary&> npc_interact_result_received;
  Signal<const Dictionary&> quest_action_result_received;
  Signal<const Dictionary&> depot_content_received;
  Signal<const Dictionary&> depot_update_received;
  Signal<const Dictionary&> depot_error_received;
  Signal<const Dictionary&> market_data_received;
  Signal<const Dictionary&> market_error_received;
  Signal<const Dictionary&> create_guild_result_received;
  Signal<const Dictionary&> guild_info_result_received;
  Signal<const Dictionary&> guild_invitation_received;
  Signal<const Dictionary&> guild_update_received;
  Signal<const Dictionary&> guild_error_received;
  Signal<const Dictionary&> player_guild_state_received;
  Signal<const Dictionary&> shop_purchase_result_received;
  Signal<const Dictionary&> player_supporter_state_received;
  Signal<const Dictionary&> hunt_helper_purchase_result_received;
  Signal<const Dictionary&> hunt_helper_update_received;
  Signal<const Dictionary&> trade_request_received;
  Signal<const Dictionary&> trade_state_received;
  Signal<const Dictionary&> trade_cancelled_received;
  Signal<const Dictionary&> trade_completed_received;
  Signal<const Dictionary&> trade_error_received;
  Signal<const Dictionary&> party_invitation_received;
  Signal<const Dictionary&> party_update_received;
  Signal<const Dictionary&> party_error_received;
  Signal<const Dictionary&> player_party_state_received;
  Signal<const Dictionary&> ranking_result_received;
  Signal<const Dictionary&> friend_list_update_received;
  Signal<const Dictionary&> friend_error_received;
  Signal<const Dictionary&> friend_status_update_received;
  Signal<const Dictionary&> private_message_received;
  Signal<const Dictionary&> private_message_error_received;
  Signal<const Dictionary&> auth_result_received;
  Signal<const Dictionary&> stamina_update_received;
  Signal<const Dictionary&> training_update_received;
  Signal<const Dictionary&> player_state_update_received;
  Signal<const Dictionary&> logout_result_received;
  Signal<const Dictionary&> logout_ready_received;
  Signal<const Dictionary&> logout_cancelled_received;
  Signal<const Dictionary&> player_pz_state_received;
  Signal<const Dictionary&> player_login_protect_state_received;
  Signal<const Dictionary&> pk_mode_toggle_result_received;
  Signal<const Dictionary&> pvp_attack_result_received;
  Signal<const Dictionary&> ally_heal_result_received;
  Signal<const Dictionary&> world_snapshot_received;
  Signal<const Dictionary&> player_spawned;
  Signal<const Dictionary&> monster_spawned;
  Signal<const Dictionary&> npc_spawned;
  Signal<const Dictionary&> ground_item_spawned;
  Signal<const Dictionary&> entity_moved_received;
  Signal<const Dictionary&> entity_damaged_received;
  // Fed by DESPAWN_ENTITY: the table row, not a likeness of names, ties a signal to its message
  // type.
  Signal<const Dictionary&> entity_removed_received;
  Signal<const Dictionary&> player_died_received;
  Signal<const Dictionary&> entity_attack_received;
  Signal<const Dictionary&> entity_projectile_received;
  Signal<const Dictionary&> entity_spell_effect_received;
  Signal<const Dictionary&> entity_target_received;
  Signal<const Dictionary&> chat_message_received;
  Signal<const Dictionary&> system_message_received;
  Signal<const Dictionary&> chat_history_received;

  // Request builders: one per request type, each key always present.
  void send_auth_request(const std::string& token);
  // dispatch subtracts the echoed stamp from Clock::now_ms(), so it has to come from that clock or
  // ping_ms means nothing. update() sends these by itself while connected.
  void send_ping_request(std::int64_t client_time_ms);
  void send_logout_request();
  void send_snapshot_request();
  void send_move_request(Vector2 target_position, std::int64_t seq = 0);
  void send_map_transition_request(const std::string& transition_id);
  void send_training_portal_request(bool is_entrance);
  void send_respawn_request();
  void send_attack_request(std::int64_t target_id);
  // Arguments left out still go into the payload with their defaults, such as -1 for target_id,
  // because no key is omitted.
  void send_cast_spell_request(const std::string& spell_name, std::int64_t target_id = -1,
                               Vector2 target_position = {}, const std::string& target_name = {},
                               Vector2 direction = {});
  void send_pk_mode_toggle_request();
  // Items are named differently from request to request: equip takes an index, use takes a name
  // and pickup a drop id. Index and drop id share a type, so the compiler does not catch a mix-up.
  void send_equip_request(std::int64_t item_index);
  void send_unequip_request(const std::string& slot);
  void send_use_item_request(const std::string& item_name);
  void send_pickup_request(std::int64_t drop_id);
  void send_set_outfit_request(std::int64_t outfit);
  void send_set_vocation_request(std::int64_t vocation);
  // The parameters never override `npc_id` or `action`.
  void send_npc_interact_request(std::int64_t npc_id, const std::string& action,
                                 const Dictionary& params = {});
  void send_quest_action_request(const std::string& quest_id, const std::string& action);
  void send_depot_open_request(std::int64_t npc_id);
  void send_depot_deposit_request(std::int64_t item_index);
  // Takes the depot's uid for the entry, not the item_index that the deposit uses; both are plain
  // integers.
  void send_depot_withdraw_request(std::int64_t depot_uid);
  void send_market_open_request(std::int64_t npc_id);
  // Quantity comes before unit price, and swapped values compile: ten pieces at 250 each end in
  // 10, 250.
  void send_market_create_offer_request(const std::string& offer_type, const std::string& item_name,
                                        std::int64_t quantity, std::int64_t unit_price);
  void send_market_cancel_offer_request(std::int64_t offer_id);
  void send_market_accept_offer_request(std::int64_t offer_id, std::int64_t quantity);
  void send_trade_request_send(std::int64_t target_id);
  void send_trade_accept_request();
  void send_trade_decline_request();
  void send_trade_confirm_request();
  void send_trade_cancel_request();
  void send_trade_add_item_request(std::int64_t item_index, std::int64_t quantity = 0);
  // As with the depot, an item goes in by item_index and comes out by another number, here
  // trade_uid.
  void send_trade_remove_item_request(std::int64_t trade_uid);
  void send_trade_offer_gold_request(std::int64_t amount);
  // The defaults allow a call by name alone, as (-1, name). Kicking and passing leadership have no
  // such form and need the id.
  void send_party_invite_send(std::int64_t target_id = -1, const std::string& target_name = {});
  void send_party_invite_accept();
  void send_party_invite_reject();
  void send_party_leave();
  void send_party_toggle_shared_exp();
  void send_party_kick(std::int64_t target_id);
  void send_party_pass_leadership(std::int64_t target_id);
  // The full name comes first and the abbreviation second; both are strings, so a swap goes
  // unnoticed by the compiler.
  void send_create_guild_request(const std::string& name, const std::string& abbreviation,
                                 Color shield_color);
  void send_guild_info_request();
  void send_guild_invite_send(std::int64_t target_id = -1, const std::string& target_name = {});
  void send_guild_invite_accept();
  void send_guild_invite_reject();
  void send_guild_leave();
  // Guild members are addressed by name from here on, where the party requests take an id.
  void send_guild_kick(const std::string& target_name);
  void send_guild_promote(const std::string& target_name);
  void send_guild_demote(const std::string& target_name);
  void send_guild_transfer_leadership(const std::string& target_name);
  void send_guild_disband(const std::string& confirm_name);
  void send_shop_purchase_request(const std::string& package_id);
  void send_hunt_helper_purchase_request();
  // The configuration dictionary is the payload, unchanged.
  void send_hunt_helper_config(const Dictionary& config);
  // Text comes first here, while send_private_message_request takes the recipient first and the
  // text second. All of them are strings, so the wrong order compiles.
  void send_chat_message_request(const std::string& text, const std::string& channel = "global");
  void send_private_message_request(const std::string& target_name, const std::string& text);
  void send_friend_add_request(const std::string& character_name);
  void send_friend_remove_request(const std::string& character_name);
  void send_friend_list_request();
  void send_ranking_request();

  // The one sending routine: dropped without a peer.
  void _send(std::string_view type, const Dictionary& payload);

  // The transport of the current attempt (the launcher reads it for its status line).
  ClientTransport* peer() const { return _link.peer(); }
  // The link's own id for the status line: the transport's, or UNKNOWN_OWN_PEER_ID when there
  // is no peer or it has no id to tell.
  std::int64_t own_peer_id() const;

protected:
  // Lets the node's frame call drive the client. Calling update() by hand as well would add the
  // same delta twice and bring pings forward.
  void process(double delta) override { update(delta); }

private:
  // Receives one packet's bytes from the link; the view is not kept after the call.
  void dispatch(std::string_view bytes);
  void on_connected();
  void on_link_lost();
  void log_message(std::string_view m) const;
  // For detail such as the server address and packet types, which the lines of log_message leave
  // out.
  void log_dev(std::string_view m) const;

  LogHooks _log;
  // Declared after the signals and _log, hence destroyed before them: a callback made while the
  // link is torn down would still find them alive.
  ServerLink _link;
  bool _disconnect_requested = false;
  // Connected seconds since the last ping or the last connect_to_server; below PING_INTERVAL_SEC
  // whenever update() has returned.
  double _ping_accum = 0.0;
};

} // namespace kasdor
