// The request builders of NetworkClient: one per request type, keys and defaults fixed by the
// game protocol. They check nothing; the server judges every value.

#include "client/network/network_client.hpp"
#include "client/network/secret_wipe.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

using P = NetworkProtocol;

// The token is copied into a payload of its own, so the caller's string stays untouched and
// remains the caller's to wipe; connect_and_authenticate does that right after this call.
void NetworkClient::send_auth_request(const std::string& token) {
  // The payload needs a name here, unlike in the other builders: a temporary written inside the
  // _send call would be gone before it could be wiped.
  Dictionary payload{{"token", token}};
  _send(P::AUTH_REQUEST, payload);
  // Has to come after _send, which still needs the token in the payload.
  wipe_secret_in(payload, "token");
}
// The time is passed in, not read here, so the caller chooses the clock and must use the same one
// when it works with the answer.
void NetworkClient::send_ping_request(std::int64_t client_time_ms) {
  _send(P::PING_REQUEST, {{"client_time_ms", client_time_ms}});
}
// An empty payload: the message type says it all. try_logout and try_quit wait for the answer on
// logout_result_received; a "pending_logout" answer may be followed by logout_ready_received or
// logout_cancelled_received.
void NetworkClient::send_logout_request() { _send(P::LOGOUT_REQUEST, {}); }
void NetworkClient::send_snapshot_request() { _send(P::SNAPSHOT_REQUEST, {}); }

// The sequence number goes out exactly as given. Nothing here counts or remembers it, so the
// caller has to number its moves.
void NetworkClient::send_move_request(Vector2 target_position, std::int64_t seq) {
  _send(P::MOVE_REQUEST, {{"target_position", target_position}, {"seq", seq}});
}
void NetworkClient::send_map_transition_request(const std::string& transition_id) {
  _send(P::MAP_TRANSITION_REQUEST, {{"transition_id", transition_id}});
}
// One message type serves both cases, and the flag alone tells them apart.
void NetworkClient::send_training_portal_request(bool is_entrance) {
  _send(P::TRAINING_PORTAL_REQUEST, {{"is_entrance", is_entrance}});
}
void NetworkClient::send_respawn_request() { _send(P::RESPAWN_REQUEST, {}); }

void NetworkClient::send_attack_request(std::int64_t target_id) {
  _send(P::ATTACK_REQUEST, {{"target_id", target_id}});
}
// All five keys go out on each cast, whichever of them the spell needs, so the caller must pass
// some value for each. The two Vector2 arguments, like the two strings, can be swapped without a
// compile error: target_position comes before target_name, direction last.
void NetworkClient::send_cast_spell_request(const std::string& spell_name, std::int64_t target_id,
                                            Vector2 target_position, const std::string& target_name,
                                            Vector2 direction) {
  _send(P::CAST_SPELL_REQUEST, {{"spell_name", spell_name},
                                {"target_id", target_id},
                                {"target_position", target_position},
                                {"target_name", target_name},
                                {"direction", direction}});
}
// Carries no wanted state, so two sends ask for two flips. The stored flag in OwnCharacter is not
// changed by sending this; it changes through set_pk_mode_enabled or a private spawn.
void NetworkClient::send_pk_mode_toggle_request() { _send(P::PK_MODE_TOGGLE_REQUEST, {}); }

// An item to equip is named by its index, while unequipping names the slot. The index is sent as
// it stands at the moment of the call, so it should be taken from the current item list.
void NetworkClient::send_equip_request(std::int64_t item_index) {
  _send(P::EQUIP_REQUEST, {{"item_index", item_index}});
}
void NetworkClient::send_unequip_request(const std::string& slot) {
  _send(P::UNEQUIP_REQUEST, {{"slot", slot}});
}
// Goes by item name, where equipping and depositing go by index.
void NetworkClient::send_use_item_request(const std::string& item_name) {
  _send(P::USE_ITEM_REQUEST, {{"item_name", item_name}});
}
void NetworkClient::send_pickup_request(std::int64_t drop_id) {
  _send(P::PICKUP_REQUEST, {{"drop_id", drop_id}});
}
void NetworkClient::send_set_outfit_request(std::int64_t outfit) {
  _send(P::SET_OUTFIT_REQUEST, {{"outfit", outfit}});
}
void NetworkClient::send_set_vocation_request(std::int64_t vocation) {
  _send(P::SET_VOCATION_REQUEST, {{"vocation", vocation}});
}

// Merges the extra parameters of an action into one flat payload, with the named arguments taking
// precedence. For example npc_id 7, action "buy" and params {action: "sell", quantity: 3} send
// npc_id 7, action "buy", quantity 3. Empty params send just the two fixed keys.
void NetworkClient::send_npc_interact_request(std::int64_t npc_id, const std::string& action,
                                              const Dictionary& params) {
  Dictionary payload{{"npc_id", npc_id}, {"action", action}};
  // Walks the entries by position, since the key and the value of one entry share the index.
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string& key = params.key_at(i);
    // The two fixed keys are skipped, so params cannot redirect the request to another NPC or
    // action.
    if (key != "npc_id" && key != "action")
      payload.set(key, params.value_at(i));
  }
  _send(P::NPC_INTERACT_REQUEST, payload);
}
void NetworkClient::send_quest_action_request(const std::string& quest_id,
                                              const std::string& action) {
  _send(P::QUEST_ACTION_REQUEST, {{"quest_id", quest_id}, {"action", action}});
}

// The protocol constant has no _REQUEST ending, unlike the method; the same holds for the market's
// opening message. Search for the constant's own name when following the message.
void NetworkClient::send_depot_open_request(std::int64_t npc_id) {
  _send(P::DEPOT_OPEN, {{"npc_id", npc_id}});
}
// Depositing names the item by item_index, withdrawing by depot_uid. Both are plain 64-bit
// integers, so the compiler will not notice one passed for the other.
void NetworkClient::send_depot_deposit_request(std::int64_t item_index) {
  _send(P::DEPOT_DEPOSIT_REQUEST, {{"item_index", item_index}});
}
void NetworkClient::send_depot_withdraw_request(std::int64_t depot_uid) {
  _send(P::DEPOT_WITHDRAW_REQUEST, {{"depot_uid", depot_uid}});
}
void NetworkClient::send_market_open_request(std::int64_t npc_id) {
  _send(P::MARKET_OPEN, {{"npc_id", npc_id}});
}
// The price is per unit and no total is sent: 5 pieces at 20 each go out as quantity 5 and
// unit_price 20, not as 100. Both pairs of neighbouring arguments share a type, so a swapped order
// still compiles.
void NetworkClient::send_market_create_offer_request(const std::string& offer_type,
                                                     const std::string& item_name,
                                                     std::int64_t quantity,
                                                     std::int64_t unit_price) {
  _send(P::MARKET_CREATE_OFFER_REQUEST, {{"offer_type", offer_type},
                                         {"item_name", item_name},
                                         {"quantity", quantity},
                                         {"unit_price", unit_price}});
}
void NetworkClient::send_market_cancel_offer_request(std::int64_t offer_id) {
  _send(P::MARKET_CANCEL_OFFER_REQUEST, {{"offer_id", offer_id}});
}
// The quantity travels beside the offer's id and is not compared with what the offer holds.
void NetworkClient::send_market_accept_offer_request(std::int64_t offer_id, std::int64_t quantity) {
  _send(P::MARKET_ACCEPT_OFFER_REQUEST, {{"offer_id", offer_id}, {"quantity", quantity}});
}

void NetworkClient::send_trade_request_send(std::int64_t target_id) {
  _send(P::TRADE_REQUEST_SEND, {{"target_id", target_id}});
}
// This and the next three name no trade and no partner, so the payload does not say which trade is
// meant.
void NetworkClient::send_trade_accept_request() { _send(P::TRADE_ACCEPT_REQUEST, {}); }
void NetworkClient::send_trade_decline_request() { _send(P::TRADE_DECLINE_REQUEST, {}); }
void NetworkClient::send_trade_confirm_request() { _send(P::TRADE_CONFIRM_REQUEST, {}); }
void NetworkClient::send_trade_cancel_request() { _send(P::TRADE_CANCEL_REQUEST, {}); }
// Adding takes an item_index and a quantity, while removing takes the trade_uid of an entry; the
// two numbers are not interchangeable.
void NetworkClient::send_trade_add_item_request(std::int64_t item_index, std::int64_t quantity) {
  _send(P::TRADE_ADD_ITEM_REQUEST, {{"item_index", item_index}, {"quantity", quantity}});
}
void NetworkClient::send_trade_remove_item_request(std::int64_t trade_uid) {
  _send(P::TRADE_REMOVE_ITEM_REQUEST, {{"trade_uid", trade_uid}});
}
// The amount is sent unchanged, zero and negative values included.
void NetworkClient::send_trade_offer_gold_request(std::int64_t amount) {
  _send(P::TRADE_OFFER_GOLD_REQUEST, {{"amount", amount}});
}

// Sends both the id and the name of the invited player. They are not checked against each other,
// so the caller should take both from the same target.
void NetworkClient::send_party_invite_send(std::int64_t target_id, const std::string& target_name) {
  _send(P::PARTY_INVITE_SEND, {{"target_id", target_id}, {"target_name", target_name}});
}
void NetworkClient::send_party_invite_accept() { _send(P::PARTY_INVITE_ACCEPT, {}); }
void NetworkClient::send_party_invite_reject() { _send(P::PARTY_INVITE_REJECT, {}); }
void NetworkClient::send_party_leave() { _send(P::PARTY_LEAVE, {}); }
// A flip without a wanted state, like the PK mode toggle: a repeated send asks for the opposite
// again.
void NetworkClient::send_party_toggle_shared_exp() { _send(P::PARTY_TOGGLE_SHARED_EXP, {}); }
void NetworkClient::send_party_kick(std::int64_t target_id) {
  _send(P::PARTY_KICK, {{"target_id", target_id}});
}
void NetworkClient::send_party_pass_leadership(std::int64_t target_id) {
  _send(P::PARTY_PASS_LEADERSHIP, {{"target_id", target_id}});
}

// The colour goes into the payload as a Color value, not as text; OwnCharacter reads its own guild
// colour the same way with read_color.
void NetworkClient::send_create_guild_request(const std::string& name,
                                              const std::string& abbreviation, Color shield_color) {
  _send(P::CREATE_GUILD_REQUEST,
        {{"name", name}, {"abbreviation", abbreviation}, {"shield_color", shield_color}});
}
void NetworkClient::send_guild_info_request() { _send(P::GUILD_INFO_REQUEST, {}); }
void NetworkClient::send_guild_invite_send(std::int64_t target_id, const std::string& target_name) {
  _send(P::GUILD_INVITE_SEND, {{"target_id", target_id}, {"target_name", target_name}});
}
void NetworkClient::send_guild_invite_accept() { _send(P::GUILD_INVITE_ACCEPT, {}); }
void NetworkClient::send_guild_invite_reject() { _send(P::GUILD_INVITE_REJECT, {}); }
void NetworkClient::send_guild_leave() { _send(P::GUILD_LEAVE, {}); }
// Guild members are addressed by name in this and the next three requests, whereas the party
// requests above use target_id.
void NetworkClient::send_guild_kick(const std::string& target_name) {
  _send(P::GUILD_KICK, {{"target_name", target_name}});
}
void NetworkClient::send_guild_promote(const std::string& target_name) {
  _send(P::GUILD_PROMOTE, {{"target_name", target_name}});
}
void NetworkClient::send_guild_demote(const std::string& target_name) {
  _send(P::GUILD_DEMOTE, {{"target_name", target_name}});
}
void NetworkClient::send_guild_transfer_leadership(const std::string& target_name) {
  _send(P::GUILD_TRANSFER_LEADERSHIP, {{"target_name", target_name}});
}
// The typed name is forwarded without comparing it to the guild's name here.
void NetworkClient::send_guild_disband(const std::string& confirm_name) {
  _send(P::GUILD_DISBAND, {{"confirm_name", confirm_name}});
}

void NetworkClient::send_shop_purchase_request(const std::string& package_id) {
  _send(P::SHOP_PURCHASE_REQUEST, {{"package_id", package_id}});
}
void NetworkClient::send_hunt_helper_purchase_request() {
  _send(P::HUNT_HELPER_PURCHASE_REQUEST, {});
}
// The caller's dictionary is the whole payload, so the caller, not this builder, decides its keys.
void NetworkClient::send_hunt_helper_config(const Dictionary& config) {
  _send(P::HUNT_HELPER_CONFIG_REQUEST, config);
}

// Text comes first and channel second, while the private message below takes the recipient first
// and the text second. All are strings, so a mix-up compiles.
void NetworkClient::send_chat_message_request(const std::string& text, const std::string& channel) {
  _send(P::CHAT_MESSAGE_REQUEST, {{"text", text}, {"channel", channel}});
}
void NetworkClient::send_private_message_request(const std::string& target_name,
                                                 const std::string& text) {
  _send(P::PRIVATE_MESSAGE_REQUEST, {{"target_name", target_name}, {"text", text}});
}
void NetworkClient::send_friend_add_request(const std::string& character_name) {
  _send(P::FRIEND_ADD_REQUEST, {{"character_name", character_name}});
}
void NetworkClient::send_friend_remove_request(const std::string& character_name) {
  _send(P::FRIEND_REMOVE_REQUEST, {{"character_name", character_name}});
}
void NetworkClient::send_friend_list_request() { _send(P::FRIEND_LIST_REQUEST, {}); }
void NetworkClient::send_ranking_request() { _send(P::RANKING_REQUEST, {}); }

} // namespace kasdor
