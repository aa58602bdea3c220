/*
 * Runs trades between two players from the invitation to the swap or the cancellation. Offered
 * goods are held in the trade session as escrow, and every way out either gives them back or
 * passes them to the other side. Handlers find the sender's trade by entity id, let TradeSystem
 * apply its rules and push the new state to both sides. The second confirmation triggers the swap,
 * which works on copies and takes effect only by a committed ChangeSet. A periodic walk ends
 * trades that timed out or whose players have left, died or moved apart.
 */
#include "server/managers/trade_manager.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/change_set.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/ai/ai_system.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/entities/trade_session.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/gold_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/trade_system.hpp"

namespace kasdor {

namespace {

using State = TradeSession::State;
using Connection = std::shared_ptr<ClientConnection>;

// The connection an entity id resolves to, a ghost's included.
Connection resolved(const World& world, std::int64_t entity_id) {
  // The callers read session and entity without asking, so a connection lacking either counts as
  // not found.
  Connection c = world.get_player_connection(entity_id);
  return c && c->session && c->session->entity ? c : nullptr;
}

// Online, for trade: resolved and not a ghost.
Connection online(const World& world, std::int64_t entity_id) {
  Connection c = resolved(world, entity_id);
  return c && !c->session->is_ghost ? c : nullptr;
}

// Returns the refusal's code, or an empty view when the two may trade. Used at the invitation, the
// acceptance, the swap and on each tick, so one rule holds all through a trade. Both entities must
// be there.
std::string_view validate_pair(const PlayerSession& a, const PlayerSession& b) {
  if (a.entity->is_dead() || b.entity->is_dead())
    return "player_dead";
  if (a.map_id != b.map_id)
    return "different_map";
  // Distance is judged by tile, so small steps within a tile never break a trade.
  if (!AiSystem::is_tile_adjacent(MovementSystem::world_to_tile(a.position),
                                  MovementSystem::world_to_tile(b.position))) {
    return "too_far";
  }
  return "";
}

// The trade seen from one side: with gold_a 50 and gold_b 20, side a reads mine 50 and theirs 20,
// side b the reverse. The last two entries are what the character itself holds at the moment.
Dictionary state_payload(const TradeSession& trade, std::string_view side,
                         const PlayerEntity& own) {
  const bool a = side == "a";
  return Dictionary{{"session_id", trade.session_id},
                    {"other_name", a ? trade.player_b_name : trade.player_a_name},
                    {"items_mine", a ? trade.items_a : trade.items_b},
                    {"items_theirs", a ? trade.items_b : trade.items_a},
                    {"gold_mine", a ? trade.gold_a : trade.gold_b},
                    {"gold_theirs", a ? trade.gold_b : trade.gold_a},
                    {"confirmed_mine", a ? trade.confirmed_a : trade.confirmed_b},
                    {"confirmed_theirs", a ? trade.confirmed_b : trade.confirmed_a},
                    {"items", own.items},
                    {"gold", own.gold}};
}

// A push goes to a side only while its entity id resolves to a connection.
template <class Build>
void push_to_both(World& world, const TradeSession& trade, std::string_view type, Build build) {
  // The payload is built separately for each side, from that side's own entity. A missing side is
  // skipped and does not keep the other from hearing the news.
  for (std::string_view side : {std::string_view("a"), std::string_view("b")}) {
    const std::int64_t id = side == "a" ? trade.player_a_entity_id : trade.player_b_entity_id;
    if (Connection c = resolved(world, id))
      world.push_to(c->peer_id, type, build(side, *c->session->entity));
  }
}

void push_state(World& world, const TradeSession& trade) {
  push_to_both(world, trade, NetworkProtocol::TRADE_STATE,
               [&](std::string_view side, const PlayerEntity& own) {
                 return state_payload(trade, side, own);
               });
}

// For the log only: if a side cannot be given its escrow, this records what it consisted of.
std::string describe_escrow(const TradeSession& trade, std::string_view side) {
  const bool a = side == "a";
  return "items=" + to_debug_string(Variant(a ? trade.items_a : trade.items_b)) +
         " gold=" + std::to_string(a ? trade.gold_a : trade.gold_b);
}

// Who takes a side's escrow back at cancellation. The disconnect order keeps every participant
// in the world until its trade ends. Should one be gone from the registry anyway, its own
// session, still in the world under its name (a ghost), takes it back. Failing that the escrow
// is already in its stored record: every save of a character in a trade writes what it owns,
// offer and escrow included, so giving it back again would duplicate it. Null then.
std::shared_ptr<PlayerEntity> receiver_for(World& world, const TradeSession& trade,
                                           std::string_view side) {
  const bool a = side == "a";
  const std::int64_t id = a ? trade.player_a_entity_id : trade.player_b_entity_id;
  const std::string& name = a ? trade.player_a_name : trade.player_b_name;
  // The normal case, ghosts included: a player who lost the connection still gets the goods back.
  if (Connection c = resolved(world, id))
    return c->session->entity;
  const std::string what = "[Trade] session=" + std::to_string(trade.session_id) + " entity " +
                           std::to_string(id) + " ('" + name + "') no longer resolves; ";
  for (const Connection& c : world.all_player_connections()) {
    // Id and name must both match, so that the escrow cannot end up with a different character.
    if (c->session->entity_id == id && c->session->display_name == name && c->session->entity) {
      Log::error(what + "its escrow goes back to its session");
      return c->session->entity;
    }
  }
  Log::error(what + "its stored record already holds " + describe_escrow(trade, side));
  return nullptr;
}

// The single way by which a trade ends without a swap. Callers pass a shared pointer of their own,
// so the trade stays readable for the log and the pushes after it has left active_trades.
void cancel_and_notify(World& world, const std::shared_ptr<TradeSession>& trade,
                       std::string_view reason) {
  std::shared_ptr<PlayerEntity> a = receiver_for(world, *trade, "a");
  std::shared_ptr<PlayerEntity> b = receiver_for(world, *trade, "b");
  // Stand in for a side without a receiver: TradeSystem::cancel needs two entities, and whatever
  // lands in these is dropped with them, because the stored record already has it.
  PlayerEntity stored_a;
  PlayerEntity stored_b;
  TradeSystem::cancel(*trade, a ? *a : stored_a, b ? *b : stored_b);
  // Taken out only after the escrow has been returned. From here on both players are free for a
  // new trade.
  world.active_trades.erase(trade->session_id);
  Log::info("[Trade] session=" + std::to_string(trade->session_id) + " " + trade->player_a_name +
            "<->" + trade->player_b_name + " resultado=cancelled reason=" + std::string(reason));
  // Pushed after the return, so items and gold already include what came back.
  push_to_both(world, *trade, NetworkProtocol::TRADE_CANCELLED,
               [&](std::string_view, const PlayerEntity& own) {
                 return Dictionary{{"reason", reason}, {"items", own.items}, {"gold", own.gold}};
               });
}

// The swap. Both characters change only once the group holding both is committed; any failure
// leaves them as they were, for the cancellation to give the escrow back.
std::string_view execute_trade(World& world, TradeSession& trade) {
  // Looked up afresh, since the first confirmation may lie some time back and either player may
  // have dropped out or walked off since.
  Connection ca = online(world, trade.player_a_entity_id);
  Connection cb = online(world, trade.player_b_entity_id);
  if (!ca || !cb)
    return "player_offline";
  if (std::string_view code = validate_pair(*ca->session, *cb->session); !code.empty())
    return code;
  ChangeSet change(world);
  // The entities inside these are copies to work on; the live characters are not touched before
  // the commit.
  ChangeSet::Character& a = change.connected(*ca);
  ChangeSet::Character& b = change.connected(*cb);
  // The copies hold the trade's outcome; no offer is laid back onto them.
  a.settles_trade = b.settles_trade = true;
  // The goods cross over: a's copy receives what b offered. Gold that cannot be credited is
  // refused with the same code as items that do not fit.
  if (!TradeSystem::try_transfer_into(trade.items_b, a.entity.items, a.entity.capacity) ||
      !GoldSystem::credit(a.entity.gold, trade.gold_b)) {
    return "no_space_a";
  }
  // If this side fails, a's copy has already been filled, but it is dropped with the uncommitted
  // ChangeSet, so a gains nothing.
  if (!TradeSystem::try_transfer_into(trade.items_a, b.entity.items, b.entity.capacity) ||
      !GoldSystem::credit(b.entity.gold, trade.gold_a)) {
    return "no_space_b";
  }
  // Marks both characters as altered, which has to be done before the commit.
  a.entity_changed = b.entity_changed = true;
  // Both sides are committed as one group, so a storage failure cannot leave one player with the
  // goods and the other without.
  if (!change.commit())
    return "storage_error";

  // Logged before the offers are emptied below, as the counts and gold are read from them.
  const std::string& na = trade.player_a_name;
  const std::string& nb = trade.player_b_name;
  Log::info("[Trade] session=" + std::to_string(trade.session_id) + " " + na + "<->" + nb +
            " items_from_" + na + "=" + std::to_string(trade.items_a.size()) + " gold_from_" + na +
            "=" + std::to_string(trade.gold_a) + " items_from_" + nb + "=" +
            std::to_string(trade.items_b.size()) + " gold_from_" + nb + "=" +
            std::to_string(trade.gold_b) + " resultado=completed");
  // The goods now belong to the characters, so the escrow must go, or it would exist twice. It may
  // not go sooner: on a failure the cancellation gives back exactly what lies here.
  trade.items_a.clear();
  trade.items_b.clear();
  trade.gold_a = 0;
  trade.gold_b = 0;
  trade.state = State::COMPLETED;
  // Built from the live entities after the commit, so each client receives its inventory as the
  // swap left it.
  push_to_both(world, trade, NetworkProtocol::TRADE_COMPLETED,
               [](std::string_view, const PlayerEntity& own) {
                 return Dictionary{{"items", own.items}, {"gold", own.gold}};
               });
  return "";
}

// The sender's trade and side; the handlers below refuse when there is none.
struct Involvement {
  // A share of its own, so a handler can go on using the trade after a cancellation has erased it
  // from active_trades.
  std::shared_ptr<TradeSession> trade;
  std::string_view side;
};

// Without a session, an entity or a trade the result holds a null trade, which is the one thing
// handlers need to test.
Involvement involvement(const World& world, const ClientConnection& connection) {
  if (!connection.session || !connection.session->entity)
    return {};
  const std::int64_t id = connection.session->entity_id;
  std::shared_ptr<TradeSession> trade = world.find_trade_for_entity(id);
  if (!trade)
    return {};
  return {trade, TradeSystem::side_for(*trade, id)};
}

// One offer change: the rule's refusal as the reply, else both sides see the new state.
template <class Rule>
Dictionary change_offer(World& world, ClientConnection& connection, Rule rule) {
  // Only a missing trade is refused here; everything about the offer itself is left to the rule.
  // The sender's entity can be read below because involvement has tested it.
  Involvement in = involvement(world, connection);
  if (!in.trade)
    return RequestResult::refuse("no_active_trade");
  // The rule gets the sender's entity by reference, so goods can move between the character and
  // the escrow in one call.
  Dictionary result = rule(*in.trade, in.side, *connection.session->entity, Clock::now_ms());
  if (!readers::read_bool(result, "success"))
    return RequestResult::refuse(readers::read_string(result, "reason"));
  // Sent only after a change that succeeded: a refused one concerns the sender alone and comes
  // back as the reply.
  push_state(world, *in.trade);
  return RequestResult::ok();
}

} // namespace

Dictionary TradeManager::handle_request_send(World& world, ClientConnection& connection,
                                             const Dictionary& payload) {
  if (!connection.session || !connection.session->entity)
    return RequestResult::refuse("target_not_found");
  PlayerSession& sender = *connection.session;
  const std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  // Tested before any lookup: a trade with oneself would put the same entity on both sides.
  if (target_id == sender.entity_id)
    return RequestResult::refuse("invalid_target");
  // Together with the target's test below, this keeps each player to one trade at a time, on which
  // finding a trade by entity id depends. An invitation not yet answered counts as well.
  if (world.find_trade_for_entity(sender.entity_id))
    return RequestResult::refuse("already_trading");
  // Ghosts are refused here, as nobody is there to answer.
  Connection target = online(world, target_id);
  if (!target)
    return RequestResult::refuse("target_not_found");
  if (world.find_trade_for_entity(target_id))
    return RequestResult::refuse("target_busy");
  if (std::string_view code = validate_pair(sender, *target->session); !code.empty())
    return RequestResult::refuse(code);

  const std::int64_t id = world.next_trade_session_id();
  // Registered before the push, so an answer to the invitation finds its trade. The sender becomes
  // side a and the target side b.
  world.active_trades.set(id, std::make_shared<TradeSession>(TradeSystem::create_session(
                                  id, sender.entity_id, sender.display_name, target_id,
                                  target->session->display_name, Clock::now_ms())));
  // Only the invited player is pushed to; the sender gets the session id in the reply.
  world.push_to(target->peer_id, NetworkProtocol::TRADE_REQUEST_RECEIVED,
                Dictionary{{"session_id", id},
                           {"from_entity_id", sender.entity_id},
                           {"from_name", sender.display_name}});
  return RequestResult::ok({{"session_id", id}});
}

Dictionary TradeManager::handle_accept(World& world, ClientConnection& connection,
                                       const Dictionary&) {
  Involvement in = involvement(world, connection);
  // Refuses a second acceptance too, because the trade is no longer in REQUESTED by then.
  if (!in.trade || in.trade->state != State::REQUESTED)
    return RequestResult::refuse("no_pending_request");
  // Side a sent the invitation and cannot accept it on the other's behalf.
  if (in.side != "b")
    return RequestResult::refuse("not_recipient");
  // Only the requester is looked up: the recipient is the sender of this message, and involvement
  // has tested its entity.
  Connection a = online(world, in.trade->player_a_entity_id);
  if (!a) {
    cancel_and_notify(world, in.trade, "requester_offline");
    return RequestResult::refuse("requester_offline");
  }
  // A pair that no longer qualifies loses the invitation altogether, instead of keeping it for
  // another try once they stand together again.
  if (std::string_view code = validate_pair(*a->session, *connection.session); !code.empty()) {
    cancel_and_notify(world, in.trade, code);
    return RequestResult::refuse(code);
  }
  TradeSystem::accept(*in.trade, Clock::now_ms());
  push_state(world, *in.trade);
  return RequestResult::ok();
}

// Open to both sides and in any state, so a requester can withdraw an invitation this way as well.
Dictionary TradeManager::handle_decline(World& world, ClientConnection& connection,
                                        const Dictionary&) {
  Involvement in = involvement(world, connection);
  if (!in.trade)
    return RequestResult::refuse("no_active_trade");
  cancel_and_notify(world, in.trade, "declined");
  return RequestResult::ok();
}

// Does the same as a decline and differs only in the reason that both players and the log receive.
Dictionary TradeManager::handle_cancel(World& world, ClientConnection& connection,
                                       const Dictionary&) {
  Involvement in = involvement(world, connection);
  if (!in.trade)
    return RequestResult::refuse("no_active_trade");
  cancel_and_notify(world, in.trade, "cancelled_by_player");
  return RequestResult::ok();
}

Dictionary TradeManager::handle_add_item(World& world, ClientConnection& connection,
                                         const Dictionary& payload) {
  // A missing index or quantity reads as -1 and 0, and the judgement on these values is left to
  // TradeSystem::add_item.
  const std::int64_t index = readers::read_int(payload, "item_index", -1);
  const std::int64_t quantity = readers::read_int(payload, "quantity", 0);
  return change_offer(
      world, connection,
      [&](TradeSession& trade, std::string_view side, PlayerEntity& own, std::int64_t now) {
        // Receives the character's own item list, as the item leaves it for the offer.
        return TradeSystem::add_item(trade, side, own.items, index, quantity, now);
      });
}

Dictionary TradeManager::handle_remove_item(World& world, ClientConnection& connection,
                                            const Dictionary& payload) {
  // Offered items are named by their trade_uid and not by their place in the list, unlike when
  // they are added.
  const std::int64_t uid = readers::read_int(payload, "trade_uid", -1);
  return change_offer(
      world, connection,
      [&](TradeSession& trade, std::string_view side, PlayerEntity& own, std::int64_t now) {
        return TradeSystem::remove_item(trade, side, own.items, uid, now);
      });
}

Dictionary TradeManager::handle_offer_gold(World& world, ClientConnection& connection,
                                           const Dictionary& payload) {
  const std::int64_t amount = readers::read_int(payload, "amount", 0);
  return change_offer(
      world, connection,
      [&](TradeSession& trade, std::string_view side, PlayerEntity& own, std::int64_t now) {
        // Takes the whole entity and not its item list, since the amount comes out of the
        // character's gold.
        return TradeSystem::offer_gold(trade, side, own, amount, now);
      });
}

Dictionary TradeManager::handle_confirm(World& world, ClientConnection& connection,
                                        const Dictionary&) {
  Involvement in = involvement(world, connection);
  // An invitation not yet accepted cannot be confirmed: it must have reached TRADING first.
  if (!in.trade || in.trade->state != State::TRADING)
    return RequestResult::refuse("no_active_trade");
  TradeSystem::confirm(*in.trade, in.side, Clock::now_ms());
  // The first confirmation only shows both sides who has confirmed; the one that completes the
  // pair goes on to the swap within the same call.
  if (!TradeSystem::both_confirmed(*in.trade)) {
    push_state(world, *in.trade);
    return RequestResult::ok();
  }
  // Any failure ends the whole trade and returns both offers. It does not go back to bargaining,
  // so the players have to start again with an invitation.
  if (std::string_view code = execute_trade(world, *in.trade); !code.empty()) {
    cancel_and_notify(world, in.trade, code);
    return RequestResult::refuse(code);
  }
  // execute_trade empties the escrow but leaves the entry, so it is removed here. Both players
  // could not trade again otherwise.
  world.active_trades.erase(in.trade->session_id);
  return RequestResult::ok();
}

// Watches the trades nobody acts on. The time comes from the caller, so all trades in one walk are
// judged at the same moment.
void TradeManager::tick_active_trades(World& world, std::int64_t now_ms) {
  if (world.active_trades.empty())
    return;
  // A snapshot: cancellations remove trades as the walk goes.
  for (std::int64_t id : world.active_trades.keys()) {
    // The list of ids may be older than the map: an entry erased since it was taken comes back
    // null and is passed over.
    std::shared_ptr<TradeSession> trade = world.active_trades.get(id);
    if (!trade || (trade->state != State::REQUESTED && trade->state != State::TRADING))
      continue;
    // Asked before the state is told apart, so an unanswered invitation runs out too and does not
    // keep its two players busy for good.
    if (TradeSystem::is_timed_out(*trade, now_ms, TRADE_TIMEOUT_MS)) {
      cancel_and_notify(world, trade, "timeout");
      continue;
    }
    // A pending invitation is only tested when it is accepted.
    if (trade->state == State::REQUESTED)
      continue;
    // Open trades must stay valid the whole time: a player who disconnects, dies, changes map or
    // steps away ends the trade at the next walk.
    Connection a = online(world, trade->player_a_entity_id);
    Connection b = online(world, trade->player_b_entity_id);
    if (!a || !b) {
      cancel_and_notify(world, trade, "player_offline");
      continue;
    }
    if (std::string_view code = validate_pair(*a->session, *b->session); !code.empty())
      cancel_and_notify(world, trade, code);
  }
}

// Does nothing for an entity without a trade, so callers need not ask first. Works in any state,
// pending invitations included.
void TradeManager::cancel_trade_for_entity(World& world, std::int64_t entity_id,
                                           std::string_view reason) {
  if (std::shared_ptr<TradeSession> trade = world.find_trade_for_entity(entity_id))
    cancel_and_notify(world, trade, reason);
}

void TradeManager::cancel_open_trade_on_death(World& world, std::int64_t entity_id) {
  std::shared_ptr<TradeSession> trade = world.find_trade_for_entity(entity_id);
  // Only an open trade ends with a death. A pending invitation stays, and is refused at acceptance
  // if one of the two is still dead then.
  if (trade && trade->state == TradeSession::State::TRADING)
    cancel_and_notify(world, trade, "player_dead");
}

} // namespace kasdor
