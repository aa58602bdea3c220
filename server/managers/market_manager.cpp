#include "server/managers/market_manager.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/change_set.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/depot_system.hpp"
#include "shared/systems/gold_system.hpp"
#include "shared/systems/inventory_system.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {

namespace {

using M = MarketSystem;

bool signed_in(const ClientConnection& connection) {
  return connection.session && connection.session->entity;
}

std::string format_count_item(const char* pattern, std::int64_t count, const std::string& item) {
  char line[512];
  std::snprintf(line, sizeof line, pattern, static_cast<long long>(count), item.c_str());
  return line;
}

// The units as they are handed out: one stack for an item without a slot or with "ammo", else
// that many single pieces, always fresh from the template.
std::vector<Dictionary> handed_out(const std::string& item, std::int64_t quantity) {
  Dictionary shape = M::item_template(item);
  const std::string slot = readers::read_string(shape, "slot");
  if (slot.empty() || slot == "ammo") {
    shape.set("quantity", quantity);
    return {std::move(shape)};
  }
  return std::vector<Dictionary>(static_cast<std::size_t>(std::max<std::int64_t>(0, quantity)),
                                 shape);
}

using Character = ChangeSet::Character;

// The party's depot, read once; false (logged) when its stored record cannot be read.
bool read_depot(ChangeSet& change, Character& party) {
  if (change.depot(party))
    return true;
  Log::error("MarketManager: " +
             DatabaseService::unreadable_record(PersistenceService::DEPOT_TABLE, party.found.key));
  return false;
}

bool add_to_depot(ChangeSet& change, Character& party, const std::string& item,
                  std::int64_t quantity) {
  if (!read_depot(change, party))
    return false;
  for (const Dictionary& entry : handed_out(item, quantity))
    DepotSystem::add_item_direct(party.depot, entry);
  party.depot_changed = true;
  return true;
}

// Backpack first, each refused entry to the depot.
bool deliver_to_session(ChangeSet& change, Character& party, const std::string& item,
                        std::int64_t quantity) {
  for (const Dictionary& entry : handed_out(item, quantity)) {
    if (InventorySystem::add_item(party.entity.items, party.entity.capacity, entry)) {
      party.entity_changed = true;
      continue;
    }
    if (!read_depot(change, party))
      return false;
    DepotSystem::add_item_direct(party.depot, entry);
    party.depot_changed = true;
  }
  return true;
}

// False when the sum would pass the 64-bit range (the change must not be made).
bool add_gold(Character& party, std::int64_t amount) {
  if (!GoldSystem::credit(party.entity.gold, amount))
    return false;
  party.entity_changed = true;
  return true;
}

// The notice, when there is one, then the owner's market data as the committed change leaves it.
void notify_owner(ChangeSet& change, Character& party, std::string text) {
  change.notify(party, [text = std::move(text)](World& world, const ClientConnection& to) {
    if (!text.empty()) {
      world.push_to(to.peer_id, NetworkProtocol::SYSTEM_MESSAGE,
                    Dictionary{{"text", text}, {"level", "system"}});
    }
    world.push_to(to.peer_id, NetworkProtocol::MARKET_DATA,
                  MarketManager::build_data(world, *to.session));
  });
}

// A credit to an owner; an owner without any save loses it, as logged.
bool credit_gold(ChangeSet& change, Character& party, std::int64_t amount, std::string notice) {
  if (amount <= 0)
    return true;
  if (party.found.where == FoundCharacter::Where::MISSING) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "MarketManager: '%s' não tem mais save -- %lld gold de Market descartado.",
                  party.found.key.c_str(), static_cast<long long>(amount));
    Log::warn(line);
    return true;
  }
  if (!add_gold(party, amount))
    return false;
  if (party.online())
    notify_owner(change, party, std::move(notice));
  return true;
}

// Units bought by a buy offer's owner.
bool deliver(ChangeSet& change, Character& party, const std::string& item, std::int64_t quantity,
             std::string notice) {
  if (party.online()) {
    if (!deliver_to_session(change, party, item, quantity))
      return false;
    notify_owner(change, party, std::move(notice));
    return true;
  }
  return add_to_depot(change, party, item, quantity);
}

// The escrow still open of an ended offer goes back to its owner; false when it must wait.
bool refund(ChangeSet& change, const MarketOffer& offer) {
  const std::int64_t remaining = offer.remaining;
  if (remaining <= 0)
    return true;
  const std::string& item = offer.item_name;
  const bool expired = offer.status == M::STATUS_EXPIRED;
  std::string notice = format_count_item("Market: your offer for %lldx %s ", remaining, item) +
                       (expired ? "expired." : "was cancelled.");
  Character* party = change.find(offer.owner_name);
  if (party == nullptr)
    return false;
  if (offer.offer_type == M::OFFER_TYPE_SELL) {
    if (!add_to_depot(change, *party, item, remaining))
      return false;
    if (party->online())
      notify_owner(change, *party, std::move(notice));
    return true;
  }
  return credit_gold(change, *party, M::escrow_gold(offer), std::move(notice));
}

// The market as the change leaves it, written in the same group as every changed character;
// once committed, the world's board is replaced and the owners' notices are queued.
bool commit(World& world, ChangeSet& change, MarketRecord market) {
  // The offer list is joined once, for the save and for the replies after it.
  EncodedValue offers = market.encoded_offers();
  change.write(PersistenceService::market_write(market, offers));
  return change.commit([&] { world.market_state.replace(std::move(market), std::move(offers)); });
}

// The world's market, read from the store by the first request. An unreadable record is kept
// and every request answers "storage_error" until it is mended.
bool ensure_loaded(World& world) {
  if (world.market_state.loaded())
    return true;
  Loaded<MarketRecord> stored = PersistenceService::load_market();
  if (stored.unreadable()) {
    Log::error("MarketManager: " +
               DatabaseService::unreadable_record(PersistenceService::MARKET_TABLE,
                                                  PersistenceService::MARKET_KEY));
    return false;
  }
  world.market_state.replace(std::move(stored.value));
  return true;
}

// A listed, active offer whose time has not run out (a lapsed one may still be listed while
// its owner's records cannot be read).
bool is_open(const MarketOffer* offer, double now) {
  return offer != nullptr && offer->is_active() && offer->expires_at > now;
}

// An offer's id as the list's order knows it: a hand-made entry without a whole-number id
// counts as 0 there.
std::int64_t listed_id(const MarketOffer& offer) {
  return offer.stored_form ? offer.stored_form->get("offer_id").to_int() : offer.offer_id;
}

// Lapsed offers go back to their owners in one group. An offer whose owner's records cannot be
// read stays listed, for a later sweep; no request can take it meanwhile (see is_open).
bool sweep(World& world) {
  const double now = Clock::unix_seconds();
  // Most requests find nothing lapsed (the earliest expiry is still ahead); only then is the
  // market copied.
  if (!world.market_state.any_lapsed(now))
    return true;
  ChangeSet change(world);
  MarketRecord market = world.market_state.record();
  std::vector<MarketOffer> lapsed = M::sweep_expired(market, now);
  if (lapsed.empty())
    return true;
  std::vector<MarketOffer> waiting;
  for (MarketOffer& offer : lapsed) {
    if (!refund(change, offer)) {
      offer.status = M::STATUS_ACTIVE;
      waiting.push_back(std::move(offer));
    }
  }
  if (!waiting.empty()) {
    // Back in creation order, before the offers that had not lapsed.
    std::vector<MarketOffer>& offers = market.offers;
    offers.insert(offers.begin(), std::make_move_iterator(waiting.rbegin()),
                  std::make_move_iterator(waiting.rend()));
    std::stable_sort(offers.begin(), offers.end(), [](const MarketOffer& a, const MarketOffer& b) {
      return listed_id(a) < listed_id(b);
    });
  }
  return commit(world, change, std::move(market));
}

Dictionary load_and_sweep(World& world) {
  if (!ensure_loaded(world) || !sweep(world))
    return SuccessResult::refuse("storage_error");
  return {};
}

} // namespace

Dictionary MarketManager::build_data(const World& world, const PlayerSession& session) {
  Dictionary counts;
  for (const Variant& v : session.depot_items) {
    if (!v.is_dictionary())
      continue;
    const std::string name = readers::read_string(v.as_dictionary(), "name");
    const std::int64_t q = readers::read_int(v.as_dictionary(), "quantity", 1);
    std::int64_t sum = 0;
    if (__builtin_add_overflow(readers::read_int(counts, name), q, &sum))
      sum = std::numeric_limits<std::int64_t>::max();
    counts.set(name, sum);
  }
  const MarketBoard& board = world.market_state;
  const std::vector<const MarketOffer*> own = board.offers_by_owner(session.display_name);
  Array mine;
  mine.reserve(own.size());
  for (const MarketOffer* offer : own)
    mine.push_back(offer->to_dict());
  return SuccessResult::ok(
      {{"offers", board.listed_offers()},
       {"my_offers", std::move(mine)},
       {"history", M::history_for(board.record(), session.display_name, HISTORY_SHOWN)},
       {"gold", session.entity->gold},
       {"items", session.entity->items},
       {"depot_counts", std::move(counts)}});
}

Dictionary MarketManager::handle_open(World& world, ClientConnection& connection,
                                      const Dictionary& payload) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  std::shared_ptr<ServerNpc> npc = world.get_npc(readers::read_int(payload, "npc_id", -1));
  if (!npc || npc->map_id != connection.session->map_id ||
      npc->data.type != NpcData::NpcType::TRADE) {
    return SuccessResult::refuse("npc_not_found");
  }
  if (Dictionary refused = load_and_sweep(world); !refused.empty())
    return refused;
  return build_data(world, *connection.session);
}

Dictionary MarketManager::handle_create_offer(World& world, ClientConnection& connection,
                                              const Dictionary& payload) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  if (Dictionary refused = load_and_sweep(world); !refused.empty())
    return refused;
  PlayerSession& session = *connection.session;
  const std::string type = readers::read_string(payload, "offer_type");
  const std::string item(text::trim_whitespace(readers::read_string(payload, "item_name")));
  const std::int64_t quantity = readers::read_int(payload, "quantity");
  const std::int64_t unit_price = readers::read_int(payload, "unit_price");
  const std::int64_t own = world.market_state.active_offer_count(session.display_name);
  if (std::string code = M::validate_new_offer(own, type, item, quantity, unit_price);
      !code.empty()) {
    return SuccessResult::refuse(code);
  }
  ChangeSet change(world);
  MarketRecord market = world.market_state.record();
  Character& me = change.connected(connection);
  if (type == M::OFFER_TYPE_SELL) {
    read_depot(change, me);
    if (!M::remove_quantity(me.depot.items, item, quantity))
      return SuccessResult::refuse("not_enough_items");
    me.depot_changed = true;
  } else {
    const std::int64_t total = quantity * unit_price;
    if (me.entity.gold < total)
      return SuccessResult::refuse("insufficient_gold");
    me.entity.gold -= total;
  }
  me.entity_changed = true;
  M::create_offer(market, session.display_name, type, item, quantity, unit_price,
                  Clock::unix_seconds());
  if (!commit(world, change, std::move(market)))
    return SuccessResult::refuse("storage_error");
  return build_data(world, session);
}

Dictionary MarketManager::handle_cancel_offer(World& world, ClientConnection& connection,
                                              const Dictionary& payload) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  if (Dictionary refused = load_and_sweep(world); !refused.empty())
    return refused;
  PlayerSession& session = *connection.session;
  const std::int64_t id = readers::read_int(payload, "offer_id", -1);
  const MarketOffer* listed = world.market_state.find_offer(id);
  if (!is_open(listed, Clock::unix_seconds()))
    return SuccessResult::refuse("offer_not_found");
  if (!text::equals_ignoring_case(listed->owner_name, session.display_name))
    return SuccessResult::refuse("not_your_offer");
  MarketOffer offer = *listed;
  ChangeSet change(world);
  MarketRecord market = world.market_state.record();
  change.connected(connection);
  offer.status = M::STATUS_CANCELLED;
  M::remove_offer(market, id);
  if (!refund(change, offer) || !commit(world, change, std::move(market)))
    return SuccessResult::refuse("storage_error");
  return build_data(world, session);
}

Dictionary MarketManager::handle_accept_offer(World& world, ClientConnection& connection,
                                              const Dictionary& payload) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  if (Dictionary refused = load_and_sweep(world); !refused.empty())
    return refused;
  PlayerSession& session = *connection.session;
  const std::int64_t id = readers::read_int(payload, "offer_id", -1);
  const double now = Clock::unix_seconds();
  const MarketOffer* listed = world.market_state.find_offer(id);
  if (!is_open(listed, now))
    return SuccessResult::refuse("offer_not_found");
  // A copy: the board is replaced when the change is committed.
  const MarketOffer offer = *listed;
  const std::string& owner_name = offer.owner_name;
  if (text::equals_ignoring_case(owner_name, session.display_name))
    return SuccessResult::refuse("own_offer");
  const std::int64_t quantity = readers::read_int(payload, "quantity");
  if (quantity < 1 || quantity > offer.remaining)
    return SuccessResult::refuse("invalid_quantity");
  const std::string& item = offer.item_name;
  std::int64_t total = 0;
  if (__builtin_mul_overflow(quantity, offer.unit_price, &total) || total < 0)
    return SuccessResult::refuse("invalid_quantity");

  ChangeSet change(world);
  MarketRecord market = world.market_state.record();
  Character& me = change.connected(connection);
  me.entity_changed = true;
  if (offer.offer_type == M::OFFER_TYPE_SELL) {
    if (me.entity.gold < total)
      return SuccessResult::refuse("insufficient_gold");
    me.entity.gold -= total;
    if (!deliver_to_session(change, me, item, quantity))
      return SuccessResult::refuse("storage_error");
    const MarketTradeResult trade =
        M::execute_trade(market, id, quantity, session.display_name, owner_name, now);
    Character* seller = change.find(owner_name);
    if (seller == nullptr ||
        !credit_gold(change, *seller, trade.seller_net,
                     format_count_item("Market: you sold %lldx %s", quantity, item) + " for " +
                         std::to_string(trade.total) + " gold (fee " + std::to_string(trade.fee) +
                         ").")) {
      return SuccessResult::refuse("storage_error");
    }
  } else {
    if (!read_depot(change, me))
      return SuccessResult::refuse("storage_error");
    if (!M::remove_quantity(me.depot.items, item, quantity))
      return SuccessResult::refuse("not_enough_items");
    me.depot_changed = true;
    const MarketTradeResult trade =
        M::execute_trade(market, id, quantity, owner_name, session.display_name, now);
    if (!add_gold(me, trade.seller_net))
      return SuccessResult::refuse("storage_error");
    Character* buyer = change.find(owner_name);
    if (buyer == nullptr ||
        !deliver(change, *buyer, item, quantity,
                 format_count_item("Market: you bought %lldx %s", quantity, item) + " for " +
                     std::to_string(trade.total) + " gold.")) {
      return SuccessResult::refuse("storage_error");
    }
  }
  if (!commit(world, change, std::move(market)))
    return SuccessResult::refuse("storage_error");
  return build_data(world, session);
}

} // namespace kasdor
