/*
 * Holds the message names and the two ports, and declares the functions that pack and unpack a
 * {type, payload} envelope. A sender passes a name to encode; a receiver gets the dictionary from
 * decode and can test its type with is_known_type, which searches ALL. The functions are static
 * and the class keeps no changing state, so no object is needed and no call has to come before
 * another. Each name stands in two places, its own constant and ALL, and both have to be kept in
 * step.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// The catalogue of every message type, and the one place that turns an envelope
// ({type, payload}) into packet bytes and back.
class NetworkProtocol {
public:
  // Both servers on the same address: they listen here unless told otherwise, and the client
  // connects here.
  static constexpr std::uint16_t PORT_LOGIN = 9998;
  // Has to differ from PORT_LOGIN, since the two servers listen on the same address. The type
  // holds 0 to 65535; a constant of 70000 would wrap to 4464.
  static constexpr std::uint16_t PORT_GAME = 9999;

  // Each text is its constant's identifier in lower case, and it is the text that travels as the
  // envelope's `type`. Renaming a constant is a local matter, but changing its text means a peer
  // built with the old one no longer recognises the message. Static constexpr members are
  // implicitly inline, so many sources can include this header without a separate definition.
  static constexpr std::string_view AUTH_REQUEST = "auth_request";
  static constexpr std::string_view PING_REQUEST = "ping_request";
  static constexpr std::string_view SNAPSHOT_REQUEST = "snapshot_request";
  static constexpr std::string_view LOGOUT_REQUEST = "logout_request";
  static constexpr std::string_view MOVE_REQUEST = "move_request";
  static constexpr std::string_view MAP_TRANSITION_REQUEST = "map_transition_request";
  static constexpr std::string_view RESPAWN_REQUEST = "respawn_request";
  static constexpr std::string_view TRAINING_PORTAL_REQUEST = "training_portal_request";
  static constexpr std::string_view ATTACK_REQUEST = "attack_request";
  // The matching name among the results is SPELL_RESULT; there is no cast_spell_result.
  // SET_VOCATION_REQUEST with VOCATION_RESULT and SET_OUTFIT_REQUEST with OUTFIT_RESULT differ in
  // the same manner, so a result's name cannot be derived by swapping the ending.
  static constexpr std::string_view CAST_SPELL_REQUEST = "cast_spell_request";
  static constexpr std::string_view SET_VOCATION_REQUEST = "set_vocation_request";
  static constexpr std::string_view SET_OUTFIT_REQUEST = "set_outfit_request";
  static constexpr std::string_view PK_MODE_TOGGLE_REQUEST = "pk_mode_toggle_request";
  static constexpr std::string_view NPC_INTERACT_REQUEST = "npc_interact_request";
  static constexpr std::string_view QUEST_ACTION_REQUEST = "quest_action_request";
  static constexpr std::string_view EQUIP_REQUEST = "equip_request";
  static constexpr std::string_view UNEQUIP_REQUEST = "unequip_request";
  static constexpr std::string_view USE_ITEM_REQUEST = "use_item_request";
  static constexpr std::string_view PICKUP_REQUEST = "pickup_request";
  // Carries no `_request` ending, and neither do MARKET_OPEN, PARTY_LEAVE or GUILD_KICK, so a test
  // on that ending does not find every action.
  static constexpr std::string_view DEPOT_OPEN = "depot_open";
  static constexpr std::string_view DEPOT_DEPOSIT_REQUEST = "depot_deposit_request";
  static constexpr std::string_view DEPOT_WITHDRAW_REQUEST = "depot_withdraw_request";
  static constexpr std::string_view TRADE_REQUEST_SEND = "trade_request_send";
  static constexpr std::string_view TRADE_ACCEPT_REQUEST = "trade_accept_request";
  static constexpr std::string_view TRADE_DECLINE_REQUEST = "trade_decline_request";
  static constexpr std::string_view TRADE_ADD_ITEM_REQUEST = "trade_add_item_request";
  static constexpr std::string_view TRADE_REMOVE_ITEM_REQUEST = "trade_remove_item_request";
  static constexpr std::string_view TRADE_OFFER_GOLD_REQUEST = "trade_offer_gold_request";
  static constexpr std::string_view TRADE_CONFIRM_REQUEST = "trade_confirm_request";
  static constexpr std::string_view TRADE_CANCEL_REQUEST = "trade_cancel_request";
  static constexpr std::string_view MARKET_OPEN = "market_open";
  static constexpr std::string_view MARKET_CREATE_OFFER_REQUEST = "market_create_offer_request";
  static constexpr std::string_view MARKET_CANCEL_OFFER_REQUEST = "market_cancel_offer_request";
  static constexpr std::string_view MARKET_ACCEPT_OFFER_REQUEST = "market_accept_offer_request";
  static constexpr std::string_view SHOP_PURCHASE_REQUEST = "shop_purchase_request";
  static constexpr std::string_view HUNT_HELPER_PURCHASE_REQUEST = "hunt_helper_purchase_request";
  static constexpr std::string_view HUNT_HELPER_CONFIG_REQUEST = "hunt_helper_config_request";
  // chat_message_request and CHAT_MESSAGE are separate types although one text begins with the
  // other, and the same holds for the private_message pair. Handlers have to compare the whole
  // text, not a prefix.
  static constexpr std::string_view CHAT_MESSAGE_REQUEST = "chat_message_request";
  static constexpr std::string_view PRIVATE_MESSAGE_REQUEST = "private_message_request";
  static constexpr std::string_view FRIEND_ADD_REQUEST = "friend_add_request";
  static constexpr std::string_view FRIEND_REMOVE_REQUEST = "friend_remove_request";
  static constexpr std::string_view FRIEND_LIST_REQUEST = "friend_list_request";
  static constexpr std::string_view PARTY_INVITE_SEND = "party_invite_send";
  static constexpr std::string_view PARTY_INVITE_ACCEPT = "party_invite_accept";
  static constexpr std::string_view PARTY_INVITE_REJECT = "party_invite_reject";
  static constexpr std::string_view PARTY_LEAVE = "party_leave";
  static constexpr std::string_view PARTY_KICK = "party_kick";
  static constexpr std::string_view PARTY_PASS_LEADERSHIP = "party_pass_leadership";
  static constexpr std::string_view PARTY_TOGGLE_SHARED_EXP = "party_toggle_shared_exp";
  // The verb comes first here, so a test for texts that begin with `guild_` misses this one, as it
  // does CREATE_GUILD_RESULT and PLAYER_GUILD_STATE.
  static constexpr std::string_view CREATE_GUILD_REQUEST = "create_guild_request";
  static constexpr std::string_view GUILD_INFO_REQUEST = "guild_info_request";
  static constexpr std::string_view GUILD_INVITE_SEND = "guild_invite_send";
  static constexpr std::string_view GUILD_INVITE_ACCEPT = "guild_invite_accept";
  static constexpr std::string_view GUILD_INVITE_REJECT = "guild_invite_reject";
  static constexpr std::string_view GUILD_LEAVE = "guild_leave";
  static constexpr std::string_view GUILD_KICK = "guild_kick";
  static constexpr std::string_view GUILD_PROMOTE = "guild_promote";
  static constexpr std::string_view GUILD_DEMOTE = "guild_demote";
  static constexpr std::string_view GUILD_TRANSFER_LEADERSHIP = "guild_transfer_leadership";
  static constexpr std::string_view GUILD_DISBAND = "guild_disband";
  static constexpr std::string_view RANKING_REQUEST = "ranking_request";
  static constexpr std::string_view GOOGLE_LOGIN_REQUEST = "google_login_request";
  static constexpr std::string_view REGISTER_REQUEST = "register_request";
  static constexpr std::string_view LOGIN_REQUEST = "login_request";
  static constexpr std::string_view CREATE_CHARACTER_REQUEST = "create_character_request";
  static constexpr std::string_view SELECT_CHARACTER_REQUEST = "select_character_request";
  // From here to the last constant no text ends in `_request`. The endings are mixed, with
  // `_result`, `_error`, `_update`, `_state` and plain event names side by side, so `_result`
  // alone does not mark this half of the list.
  static constexpr std::string_view REGISTER_RESULT = "register_result";
  static constexpr std::string_view LOGIN_RESULT = "login_result";
  static constexpr std::string_view CREATE_CHARACTER_RESULT = "create_character_result";
  static constexpr std::string_view SELECT_CHARACTER_RESULT = "select_character_result";
  // Not the only error type: the depot, market, trade, friend, private message, party and guild
  // names each have an `_error` text of their own. A receiver that handles just this one does not
  // see those.
  static constexpr std::string_view ERROR_RESULT = "error_result";
  static constexpr std::string_view AUTH_RESULT = "auth_result";
  static constexpr std::string_view PING_RESULT = "ping_result";
  static constexpr std::string_view WORLD_SNAPSHOT = "world_snapshot";
  static constexpr std::string_view LOGOUT_RESULT = "logout_result";
  static constexpr std::string_view MOVE_RESULT = "move_result";
  static constexpr std::string_view MAP_TRANSITION_RESULT = "map_transition_result";
  static constexpr std::string_view RESPAWN_RESULT = "respawn_result";
  // MONSTER_ATTACK_RESULT and PVP_ATTACK_RESULT end in this same text, so matching on the ending
  // would take all three for one type.
  static constexpr std::string_view ATTACK_RESULT = "attack_result";
  static constexpr std::string_view SPELL_RESULT = "spell_result";
  static constexpr std::string_view VOCATION_RESULT = "vocation_result";
  static constexpr std::string_view OUTFIT_RESULT = "outfit_result";
  static constexpr std::string_view PK_MODE_TOGGLE_RESULT = "pk_mode_toggle_result";
  static constexpr std::string_view NPC_INTERACT_RESULT = "npc_interact_result";
  static constexpr std::string_view QUEST_ACTION_RESULT = "quest_action_result";
  static constexpr std::string_view EQUIP_RESULT = "equip_result";
  static constexpr std::string_view USE_ITEM_RESULT = "use_item_result";
  static constexpr std::string_view PICKUP_RESULT = "pickup_result";
  static constexpr std::string_view DEPOT_CONTENT = "depot_content";
  static constexpr std::string_view DEPOT_UPDATE = "depot_update";
  static constexpr std::string_view DEPOT_ERROR = "depot_error";
  static constexpr std::string_view MARKET_DATA = "market_data";
  static constexpr std::string_view MARKET_ERROR = "market_error";
  static constexpr std::string_view TRADE_ERROR = "trade_error";
  static constexpr std::string_view SHOP_PURCHASE_RESULT = "shop_purchase_result";
  static constexpr std::string_view HUNT_HELPER_PURCHASE_RESULT = "hunt_helper_purchase_result";
  static constexpr std::string_view HUNT_HELPER_UPDATE = "hunt_helper_update";
  static constexpr std::string_view FRIEND_LIST_UPDATE = "friend_list_update";
  static constexpr std::string_view FRIEND_ERROR = "friend_error";
  static constexpr std::string_view PRIVATE_MESSAGE_ERROR = "private_message_error";
  static constexpr std::string_view PARTY_ERROR = "party_error";
  static constexpr std::string_view GUILD_ERROR = "guild_error";
  static constexpr std::string_view CREATE_GUILD_RESULT = "create_guild_result";
  static constexpr std::string_view GUILD_INFO_RESULT = "guild_info_result";
  static constexpr std::string_view RANKING_RESULT = "ranking_result";
  // Spawning has one text for each of four kinds, while DESPAWN_ENTITY is the single despawn text.
  // A receiver therefore learns the kind from the type when something appears, but not from the
  // type when it goes.
  static constexpr std::string_view SPAWN_PLAYER = "spawn_player";
  static constexpr std::string_view SPAWN_MONSTER = "spawn_monster";
  static constexpr std::string_view SPAWN_NPC = "spawn_npc";
  static constexpr std::string_view SPAWN_GROUND_ITEM = "spawn_ground_item";
  static constexpr std::string_view DESPAWN_ENTITY = "despawn_entity";
  static constexpr std::string_view ENTITY_MOVED = "entity_moved";
  static constexpr std::string_view MOVE_UNREACHABLE = "move_unreachable";
  static constexpr std::string_view ENTITY_DAMAGED = "entity_damaged";
  static constexpr std::string_view ENTITY_ATTACK = "entity_attack";
  static constexpr std::string_view ENTITY_PROJECTILE = "entity_projectile";
  static constexpr std::string_view ENTITY_SPELL_EFFECT = "entity_spell_effect";
  static constexpr std::string_view ENTITY_TARGET = "entity_target";
  static constexpr std::string_view PLAYER_DIED = "player_died";
  static constexpr std::string_view MONSTER_ATTACK_RESULT = "monster_attack_result";
  static constexpr std::string_view PVP_ATTACK_RESULT = "pvp_attack_result";
  static constexpr std::string_view ALLY_HEAL_RESULT = "ally_heal_result";
  static constexpr std::string_view CONDITION_TICK_RESULT = "condition_tick_result";
  static constexpr std::string_view STATS_UPDATE = "stats_update";
  static constexpr std::string_view SKILLS_UPDATE = "skills_update";
  static constexpr std::string_view STAMINA_UPDATE = "stamina_update";
  static constexpr std::string_view PLAYER_STATE_UPDATE = "player_state_update";
  static constexpr std::string_view PLAYER_OUTFIT_UPDATE = "player_outfit_update";
  // This and the next two player texts end in `_state`, unlike the `_update` names above them.
  // PLAYER_PARTY_STATE and PLAYER_GUILD_STATE follow the same pattern but stand further down,
  // beside the party and guild messages.
  static constexpr std::string_view PLAYER_PZ_STATE = "player_pz_state";
  static constexpr std::string_view PLAYER_LOGIN_PROTECT_STATE = "player_login_protect_state";
  static constexpr std::string_view PLAYER_SUPPORTER_STATE = "player_supporter_state";
  static constexpr std::string_view TRAINING_UPDATE = "training_update";
  static constexpr std::string_view QUEST_EVENTS_PUSH = "quest_events_push";
  static constexpr std::string_view LOGOUT_READY = "logout_ready";
  static constexpr std::string_view LOGOUT_CANCELLED = "logout_cancelled";
  static constexpr std::string_view TRADE_REQUEST_RECEIVED = "trade_request_received";
  static constexpr std::string_view TRADE_STATE = "trade_state";
  // TradeSession has states called CANCELLED and COMPLETED too, but its dictionary stores them as
  // the integers 3 and 2, never as these message texts.
  static constexpr std::string_view TRADE_CANCELLED = "trade_cancelled";
  static constexpr std::string_view TRADE_COMPLETED = "trade_completed";
  static constexpr std::string_view CHAT_MESSAGE = "chat_message";
  static constexpr std::string_view SYSTEM_MESSAGE = "system_message";
  static constexpr std::string_view CHAT_HISTORY = "chat_history";
  static constexpr std::string_view PRIVATE_MESSAGE = "private_message";
  static constexpr std::string_view FRIEND_STATUS_UPDATE = "friend_status_update";
  static constexpr std::string_view PARTY_INVITATION = "party_invitation";
  static constexpr std::string_view PARTY_UPDATE = "party_update";
  static constexpr std::string_view PLAYER_PARTY_STATE = "player_party_state";
  static constexpr std::string_view GUILD_INVITATION = "guild_invitation";
  static constexpr std::string_view GUILD_UPDATE = "guild_update";
  // A constant added after this one stays unknown to is_known_type until it is entered in ALL as
  // well.
  static constexpr std::string_view PLAYER_GUILD_STATE = "player_guild_state";

  // The size is written out and has to follow the list. With 150 names the build fails; with 148
  // it succeeds, but the last element is then an empty string_view and is_known_type("") returns
  // true. Nothing checks for duplicates either, so a name entered twice can hide that another was
  // left out. The order follows the declarations above, which makes the two easy to compare; it
  // does not affect what a lookup returns.
  static constexpr std::array<std::string_view, 149> ALL = {
      AUTH_REQUEST,
      PING_REQUEST,
      SNAPSHOT_REQUEST,
      LOGOUT_REQUEST,
      MOVE_REQUEST,
      MAP_TRANSITION_REQUEST,
      RESPAWN_REQUEST,
      TRAINING_PORTAL_REQUEST,
      ATTACK_REQUEST,
      CAST_SPELL_REQUEST,
      SET_VOCATION_REQUEST,
      SET_OUTFIT_REQUEST,
      PK_MODE_TOGGLE_REQUEST,
      NPC_INTERACT_REQUEST,
      QUEST_ACTION_REQUEST,
      EQUIP_REQUEST,
      UNEQUIP_REQUEST,
      USE_ITEM_REQUEST,
      PICKUP_REQUEST,
      DEPOT_OPEN,
      DEPOT_DEPOSIT_REQUEST,
      DEPOT_WITHDRAW_REQUEST,
      TRADE_REQUEST_SEND,
      TRADE_ACCEPT_REQUEST,
      TRADE_DECLINE_REQUEST,
      TRADE_ADD_ITEM_REQUEST,
      TRADE_REMOVE_ITEM_REQUEST,
      TRADE_OFFER_GOLD_REQUEST,
      TRADE_CONFIRM_REQUEST,
      TRADE_CANCEL_REQUEST,
      MARKET_OPEN,
      MARKET_CREATE_OFFER_REQUEST,
      MARKET_CANCEL_OFFER_REQUEST,
      MARKET_ACCEPT_OFFER_REQUEST,
      SHOP_PURCHASE_REQUEST,
      HUNT_HELPER_PURCHASE_REQUEST,
      HUNT_HELPER_CONFIG_REQUEST,
      CHAT_MESSAGE_REQUEST,
      PRIVATE_MESSAGE_REQUEST,
      FRIEND_ADD_REQUEST,
      FRIEND_REMOVE_REQUEST,
      FRIEND_LIST_REQUEST,
      PARTY_INVITE_SEND,
      PARTY_INVITE_ACCEPT,
      PARTY_INVITE_REJECT,
      PARTY_LEAVE,
      PARTY_KICK,
      PARTY_PASS_LEADERSHIP,
      PARTY_TOGGLE_SHARED_EXP,
      CREATE_GUILD_REQUEST,
      GUILD_INFO_REQUEST,
      GUILD_INVITE_SEND,
      GUILD_INVITE_ACCEPT,
      GUILD_INVITE_REJECT,
      GUILD_LEAVE,
      GUILD_KICK,
      GUILD_PROMOTE,
      GUILD_DEMOTE,
      GUILD_TRANSFER_LEADERSHIP,
      GUILD_DISBAND,
      RANKING_REQUEST,
      GOOGLE_LOGIN_REQUEST,
      REGISTER_REQUEST,
      LOGIN_REQUEST,
      CREATE_CHARACTER_REQUEST,
      SELECT_CHARACTER_REQUEST,
      REGISTER_RESULT,
      LOGIN_RESULT,
      CREATE_CHARACTER_RESULT,
      SELECT_CHARACTER_RESULT,
      ERROR_RESULT,
      AUTH_RESULT,
      PING_RESULT,
      WORLD_SNAPSHOT,
      LOGOUT_RESULT,
      MOVE_RESULT,
      MAP_TRANSITION_RESULT,
      RESPAWN_RESULT,
      ATTACK_RESULT,
      SPELL_RESULT,
      VOCATION_RESULT,
      OUTFIT_RESULT,
      PK_MODE_TOGGLE_RESULT,
      NPC_INTERACT_RESULT,
      QUEST_ACTION_RESULT,
      EQUIP_RESULT,
      USE_ITEM_RESULT,
      PICKUP_RESULT,
      DEPOT_CONTENT,
      DEPOT_UPDATE,
      DEPOT_ERROR,
      MARKET_DATA,
      MARKET_ERROR,
      TRADE_ERROR,
      SHOP_PURCHASE_RESULT,
      HUNT_HELPER_PURCHASE_RESULT,
      HUNT_HELPER_UPDATE,
      FRIEND_LIST_UPDATE,
      FRIEND_ERROR,
      PRIVATE_MESSAGE_ERROR,
      PARTY_ERROR,
      GUILD_ERROR,
      CREATE_GUILD_RESULT,
      GUILD_INFO_RESULT,
      RANKING_RESULT,
      SPAWN_PLAYER,
      SPAWN_MONSTER,
      SPAWN_NPC,
      SPAWN_GROUND_ITEM,
      DESPAWN_ENTITY,
      ENTITY_MOVED,
      MOVE_UNREACHABLE,
      ENTITY_DAMAGED,
      ENTITY_ATTACK,
      ENTITY_PROJECTILE,
      ENTITY_SPELL_EFFECT,
      ENTITY_TARGET,
      PLAYER_DIED,
      MONSTER_ATTACK_RESULT,
      PVP_ATTACK_RESULT,
      ALLY_HEAL_RESULT,
      CONDITION_TICK_RESULT,
      STATS_UPDATE,
      SKILLS_UPDATE,
      STAMINA_UPDATE,
      PLAYER_STATE_UPDATE,
      PLAYER_OUTFIT_UPDATE,
      PLAYER_PZ_STATE,
      PLAYER_LOGIN_PROTECT_STATE,
      PLAYER_SUPPORTER_STATE,
      TRAINING_UPDATE,
      QUEST_EVENTS_PUSH,
      LOGOUT_READY,
      LOGOUT_CANCELLED,
      TRADE_REQUEST_RECEIVED,
      TRADE_STATE,
      TRADE_CANCELLED,
      TRADE_COMPLETED,
      CHAT_MESSAGE,
      SYSTEM_MESSAGE,
      CHAT_HISTORY,
      PRIVATE_MESSAGE,
      FRIEND_STATUS_UPDATE,
      PARTY_INVITATION,
      PARTY_UPDATE,
      PLAYER_PARTY_STATE,
      GUILD_INVITATION,
      GUILD_UPDATE,
      PLAYER_GUILD_STATE,
  };

  // Largest packet we accept from a peer; anything bigger is not an envelope.
  static constexpr std::size_t MAX_PACKET_BYTES = 1024 * 1024;

  // Hands the type and the payload to MessagePackCodec, which builds the bytes of a map with those
  // two entries. Neither argument is checked here: the type is not looked up in ALL, and
  // MAX_PACKET_BYTES, 1048576 bytes, is set as a limit only in decode. Callers should pass one of
  // the constants and keep the payload small enough for the receiving side's limit.
  static std::string encode(std::string_view type, const Dictionary& payload);
  // The envelope dictionary when the bytes hold one value that is a dictionary with both
  // `type` (a text) and `payload` (a dictionary); an empty dictionary otherwise. Never fails.
  static Dictionary decode(std::string_view bytes);

  // Walks ALL from the front and compares whole texts, at most 149 of them, with case counting:
  // "move_request" is found, "Move_Request" and "move" are not. decode does not call this, so an
  // envelope with an unlisted type still comes back from it complete, and a receiver that wants
  // only listed types has to ask here as well. Check first that decode's dictionary is not empty,
  // since an empty one holds no type to ask about.
  static bool is_known_type(std::string_view type);
};

} // namespace kasdor
