/*
 * Maps each request type string to a route: the handler to run, the type of its reply and how that
 * reply is to be sent. Small builder functions create the routes, and build_routes fills the table
 * that find then serves read-only. Handlers come in several shapes, so adapters bring them to one
 * signature with an optional scheduler. The two routes that cannot run without a scheduler are
 * also listed in needs_scheduler, which a dispatcher can ask before it calls the handler.
 */
#include "server/network/game_request_table.hpp"

#include <string>
#include <unordered_map>

#include "platform/readers.hpp"
#include "server/managers/chat_manager.hpp"
#include "server/managers/combat_manager.hpp"
#include "server/managers/depot_manager.hpp"
#include "server/managers/friend_manager.hpp"
#include "server/managers/guild_manager.hpp"
#include "server/managers/hunt_helper_manager.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/loot_manager.hpp"
#include "server/managers/map_transition_manager.hpp"
#include "server/managers/market_manager.hpp"
#include "server/managers/movement_manager.hpp"
#include "server/managers/npc_manager.hpp"
#include "server/managers/outfit_manager.hpp"
#include "server/managers/party_manager.hpp"
#include "server/managers/pk_mode_manager.hpp"
#include "server/managers/quest_manager.hpp"
#include "server/managers/ranking_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "server/managers/server_inventory_manager.hpp"
#include "server/managers/shop_manager.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/managers/training_manager.hpp"
#include "server/managers/vocation_manager.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Most handlers take no scheduler.
template <Dictionary (*F)(World&, ClientConnection&, const Dictionary&)>
GameRequestRoute::Handler plain() {
  // F is a template argument, so the lambda captures nothing and each handler gets its own
  // adapter. The scheduler pointer is dropped here; a handler that needs it must be wrapped by
  // hand, as the respawn, spell, logout and attack routes are.
  return [](World& w, ClientConnection& c, const Dictionary& p, Scheduler*) { return F(w, c, p); };
}

// The base of the other two builders. It leaves error_reply_type and snapshot_on_ok at their
// defaults, so such a route names a single reply type for success and refusal alike, and the
// client has to tell them apart by the content.
GameRequestRoute reply(GameRequestRoute::Handler handler, std::string_view reply_type) {
  GameRequestRoute r;
  r.handler = std::move(handler);
  r.reply_type = reply_type;
  return r;
}

// A SuccessResult handler: the reply type by its `success`.
GameRequestRoute reply_or(GameRequestRoute::Handler handler, std::string_view reply_type,
                          std::string_view error_reply_type) {
  // Adds a second reply type to the basic route. Use it only for handlers that report through
  // `success`; those built on RequestResult report through "ok" and belong in reply().
  GameRequestRoute r = reply(std::move(handler), reply_type);
  r.error_reply_type = error_reply_type;
  return r;
}

// The reply is followed by a "world_snapshot" of the new floor when it is "ok".
GameRequestRoute reply_then_snapshot(GameRequestRoute::Handler handler,
                                     std::string_view reply_type) {
  GameRequestRoute r = reply(std::move(handler), reply_type);
  r.snapshot_on_ok = true;
  return r;
}

// Each request type may be entered once: emplace keeps the existing entry when the key is already
// there, so a second line for the same type would be ignored without any error. The order of the
// entries has no meaning.
std::unordered_map<std::string, GameRequestRoute> build_routes() {
  std::unordered_map<std::string, GameRequestRoute> r;
  r.emplace(P::MOVE_REQUEST, reply(plain<&MovementManager::handle_move>(), P::MOVE_RESULT));
  // A transition can put the player on another floor, so the client needs the new surroundings
  // right after the result.
  r.emplace(P::MAP_TRANSITION_REQUEST,
            reply_then_snapshot(plain<&MapTransitionManager::handle_transition>(),
                                P::MAP_TRANSITION_RESULT));
  // Wrapped by hand to pass the scheduler on as a pointer. It may be null here, because this type
  // is not listed in needs_scheduler, and handle_respawn has to accept that.
  r.emplace(
      P::RESPAWN_REQUEST,
      reply_then_snapshot([](World& w, ClientConnection& c, const Dictionary& p,
                             Scheduler* s) { return RespawnManager::handle_respawn(w, c, p, s); },
                          P::RESPAWN_RESULT));
  r.emplace(P::CAST_SPELL_REQUEST,
            reply(
                [](World& w, ClientConnection& c, const Dictionary& p, Scheduler* s) {
                  // needs_scheduler() keeps this route from running without a simulation.
                  if (s == nullptr) {
                    return RequestResult::refuse("simulation_not_wired");
                  }
                  // The handler takes a reference, so the null test above must stay in front of
                  // this dereference.
                  return SpellManager::handle_cast_spell(w, c, p, *s);
                },
                P::SPELL_RESULT));
  // Logout reads nothing from the payload, so it is left out of the call. As with respawn, the
  // scheduler is handed on as a pointer and may be null.
  r.emplace(P::LOGOUT_REQUEST,
            reply([](World& w, ClientConnection& c, const Dictionary&,
                     Scheduler* s) { return LogoutManager::handle_request(w, c, s); },
                  P::LOGOUT_RESULT));
  r.emplace(P::ATTACK_REQUEST,
            reply(
                [](World& w, ClientConnection& c, const Dictionary& p, Scheduler* s) {
                  // The dispatcher answers "simulation_not_wired" before a scheduler-less call.
                  if (s == nullptr) {
                    return RequestResult::refuse("simulation_not_wired");
                  }
                  // Dereferenced only after the test above, as in the spell route; a further
                  // handler taking a Scheduler reference needs both that test and an entry in
                  // needs_scheduler.
                  return CombatManager::handle_attack(w, c, p, *s);
                },
                P::ATTACK_RESULT));
  r.emplace(P::PK_MODE_TOGGLE_REQUEST,
            reply(plain<&PkModeManager::handle_toggle>(), P::PK_MODE_TOGGLE_RESULT));
  r.emplace(P::TRAINING_PORTAL_REQUEST,
            reply(
                [](World& w, ClientConnection& c, const Dictionary& p, Scheduler*) {
                  // The handler wants a bool instead of the payload, so the field is read here. A
                  // request without "is_entrance" counts as the entrance, which means a client
                  // must send false explicitly to leave.
                  return TrainingManager::handle_portal_request(
                      w, c, readers::read_bool(p, "is_entrance", true));
                },
                P::ERROR_RESULT));
  r.emplace(P::SET_VOCATION_REQUEST,
            reply(plain<&VocationManager::handle_set_vocation>(), P::VOCATION_RESULT));
  r.emplace(P::SET_OUTFIT_REQUEST,
            reply(plain<&OutfitManager::handle_set_outfit>(), P::OUTFIT_RESULT));
  r.emplace(P::NPC_INTERACT_REQUEST,
            reply(plain<&NpcManager::handle_interact>(), P::NPC_INTERACT_RESULT));
  r.emplace(P::QUEST_ACTION_REQUEST,
            reply(plain<&QuestManager::handle_action>(), P::QUEST_ACTION_RESULT));
  r.emplace(P::EQUIP_REQUEST,
            reply(plain<&ServerInventoryManager::handle_equip>(), P::EQUIP_RESULT));
  // Shares its reply type with the equip route, so a client handles both outcomes in one place.
  r.emplace(P::UNEQUIP_REQUEST,
            reply(plain<&ServerInventoryManager::handle_unequip>(), P::EQUIP_RESULT));
  r.emplace(P::USE_ITEM_REQUEST,
            reply(plain<&ServerInventoryManager::handle_use_item>(), P::USE_ITEM_RESULT));
  // The depot routes use separate types for success and failure. Opening answers with
  // DEPOT_CONTENT, while a deposit or a withdrawal answers with DEPOT_UPDATE; all three fail with
  // DEPOT_ERROR.
  r.emplace(P::DEPOT_OPEN,
            reply_or(plain<&DepotManager::handle_open>(), P::DEPOT_CONTENT, P::DEPOT_ERROR));
  r.emplace(P::DEPOT_DEPOSIT_REQUEST,
            reply_or(plain<&DepotManager::handle_deposit>(), P::DEPOT_UPDATE, P::DEPOT_ERROR));
  r.emplace(P::DEPOT_WITHDRAW_REQUEST,
            reply_or(plain<&DepotManager::handle_withdraw>(), P::DEPOT_UPDATE, P::DEPOT_ERROR));
  // The trade requests all answer with TRADE_ERROR, accepted ones included, so the type alone does
  // not mean failure: the "ok" field decides.
  r.emplace(P::TRADE_REQUEST_SEND,
            reply(plain<&TradeManager::handle_request_send>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_ACCEPT_REQUEST, reply(plain<&TradeManager::handle_accept>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_DECLINE_REQUEST,
            reply(plain<&TradeManager::handle_decline>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_ADD_ITEM_REQUEST,
            reply(plain<&TradeManager::handle_add_item>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_REMOVE_ITEM_REQUEST,
            reply(plain<&TradeManager::handle_remove_item>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_OFFER_GOLD_REQUEST,
            reply(plain<&TradeManager::handle_offer_gold>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_CONFIRM_REQUEST,
            reply(plain<&TradeManager::handle_confirm>(), P::TRADE_ERROR));
  r.emplace(P::TRADE_CANCEL_REQUEST, reply(plain<&TradeManager::handle_cancel>(), P::TRADE_ERROR));
  r.emplace(P::PICKUP_REQUEST, reply(plain<&LootManager::handle_pickup>(), P::PICKUP_RESULT));
  r.emplace(P::HUNT_HELPER_PURCHASE_REQUEST,
            reply(plain<&HuntHelperManager::handle_purchase>(), P::HUNT_HELPER_PURCHASE_RESULT));
  // Answers with HUNT_HELPER_UPDATE rather than a result type of its own, unlike the purchase
  // above.
  r.emplace(P::HUNT_HELPER_CONFIG_REQUEST,
            reply(plain<&HuntHelperManager::handle_config_request>(), P::HUNT_HELPER_UPDATE));
  // The party requests share PARTY_ERROR as their one reply type, whatever the outcome.
  r.emplace(P::PARTY_INVITE_SEND,
            reply(plain<&PartyManager::handle_invite_send>(), P::PARTY_ERROR));
  r.emplace(P::PARTY_INVITE_ACCEPT,
            reply(plain<&PartyManager::handle_invite_accept>(), P::PARTY_ERROR));
  r.emplace(P::PARTY_INVITE_REJECT,
            reply(plain<&PartyManager::handle_invite_reject>(), P::PARTY_ERROR));
  r.emplace(P::PARTY_LEAVE, reply(plain<&PartyManager::handle_leave>(), P::PARTY_ERROR));
  r.emplace(P::PARTY_KICK, reply(plain<&PartyManager::handle_kick>(), P::PARTY_ERROR));
  r.emplace(P::PARTY_PASS_LEADERSHIP,
            reply(plain<&PartyManager::handle_pass_leadership>(), P::PARTY_ERROR));
  r.emplace(P::PARTY_TOGGLE_SHARED_EXP,
            reply(plain<&PartyManager::handle_toggle_shared_exp>(), P::PARTY_ERROR));
  // Creating a guild and asking for its information have their own result types; the remaining
  // guild requests, from the invitation to disbanding, share GUILD_ERROR.
  r.emplace(P::CREATE_GUILD_REQUEST,
            reply(plain<&GuildManager::handle_create>(), P::CREATE_GUILD_RESULT));
  r.emplace(P::GUILD_INFO_REQUEST,
            reply(plain<&GuildManager::handle_info>(), P::GUILD_INFO_RESULT));
  r.emplace(P::GUILD_INVITE_SEND,
            reply(plain<&GuildManager::handle_invite_send>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_INVITE_ACCEPT,
            reply(plain<&GuildManager::handle_invite_accept>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_INVITE_REJECT,
            reply(plain<&GuildManager::handle_invite_reject>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_LEAVE, reply(plain<&GuildManager::handle_leave>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_KICK, reply(plain<&GuildManager::handle_kick>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_PROMOTE, reply(plain<&GuildManager::handle_promote>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_DEMOTE, reply(plain<&GuildManager::handle_demote>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_TRANSFER_LEADERSHIP,
            reply(plain<&GuildManager::handle_transfer_leadership>(), P::GUILD_ERROR));
  r.emplace(P::GUILD_DISBAND, reply(plain<&GuildManager::handle_disband>(), P::GUILD_ERROR));
  r.emplace(P::RANKING_REQUEST, reply(plain<&RankingManager::handle_request>(), P::RANKING_RESULT));
  // Chat has no result type of its own and names ERROR_RESULT, as the training portal does.
  r.emplace(P::CHAT_MESSAGE_REQUEST,
            reply(plain<&ChatManager::handle_chat_message>(), P::ERROR_RESULT));
  r.emplace(P::FRIEND_ADD_REQUEST, reply(plain<&FriendManager::handle_add>(), P::FRIEND_ERROR));
  r.emplace(P::FRIEND_REMOVE_REQUEST,
            reply(plain<&FriendManager::handle_remove>(), P::FRIEND_ERROR));
  // The list request is answered with FRIEND_LIST_UPDATE, whereas adding and removing a friend
  // answer with FRIEND_ERROR.
  r.emplace(P::FRIEND_LIST_REQUEST,
            reply(plain<&FriendManager::handle_list>(), P::FRIEND_LIST_UPDATE));
  r.emplace(P::PRIVATE_MESSAGE_REQUEST,
            reply(plain<&FriendManager::handle_private_message>(), P::PRIVATE_MESSAGE_ERROR));
  // All four market requests name MARKET_DATA for success, so creating, cancelling or accepting an
  // offer is answered under the same type as opening the market.
  r.emplace(P::MARKET_OPEN,
            reply_or(plain<&MarketManager::handle_open>(), P::MARKET_DATA, P::MARKET_ERROR));
  r.emplace(P::MARKET_CREATE_OFFER_REQUEST, reply_or(plain<&MarketManager::handle_create_offer>(),
                                                     P::MARKET_DATA, P::MARKET_ERROR));
  r.emplace(P::MARKET_CANCEL_OFFER_REQUEST, reply_or(plain<&MarketManager::handle_cancel_offer>(),
                                                     P::MARKET_DATA, P::MARKET_ERROR));
  r.emplace(P::MARKET_ACCEPT_OFFER_REQUEST, reply_or(plain<&MarketManager::handle_accept_offer>(),
                                                     P::MARKET_DATA, P::MARKET_ERROR));
  r.emplace(P::SHOP_PURCHASE_REQUEST,
            reply(plain<&ShopManager::handle_purchase>(), P::SHOP_PURCHASE_RESULT));
  return r;
}

} // namespace

// Must agree with the handlers in build_routes that dereference the scheduler, currently attack
// and spell. Respawn and logout are absent on purpose of their signature: they take a pointer and
// can be called with null.
bool GameRequestTable::needs_scheduler(std::string_view type) {
  return type == P::ATTACK_REQUEST || type == P::CAST_SPELL_REQUEST;
}

// Returns null for an unknown type, which the caller has to test before using the route. A
// returned pointer stays valid, since the table is never changed after it is built.
const GameRequestRoute* GameRequestTable::find(std::string_view type) {
  // Built on the first call and shared by later ones; initialisation of a local static runs once
  // even if several threads arrive together.
  static const std::unordered_map<std::string, GameRequestRoute> routes = build_routes();
  // The map is keyed by std::string with the default hash, so the view has to be copied into a
  // string for the lookup.
  auto it = routes.find(std::string(type));
  return it == routes.end() ? nullptr : &it->second;
}

} // namespace kasdor
