#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/entities/market_record.hpp"

namespace kasdor {

// What one executed trade pays: the seller receives seller_net, the fee leaves the game.
struct MarketTradeResult {
  std::int64_t total = 0;
  std::int64_t fee = 0;
  std::int64_t seller_net = 0;
};

// Rules of the world's one market board (a MarketRecord); offers are never matched by
// themselves, only taken by a player. Nothing here sends, stores or reads a clock: the caller
// passes the time.
class MarketSystem {
public:
  static constexpr std::string_view OFFER_TYPE_SELL = "sell";
  static constexpr std::string_view OFFER_TYPE_BUY = "buy";
  // The only status that is listed and stored.
  static constexpr std::string_view STATUS_ACTIVE = MarketOffer::STATUS_ACTIVE;
  static constexpr std::string_view STATUS_COMPLETED = "completed";
  static constexpr std::string_view STATUS_CANCELLED = "cancelled";
  static constexpr std::string_view STATUS_EXPIRED = "expired";
  static constexpr std::int64_t FEE_PERCENT = 5;
  static constexpr std::int64_t FEE_MIN = 1;
  static constexpr std::int64_t FEE_MAX = 1000000;
  static constexpr std::int64_t OFFER_DURATION_SEC = 7 * 24 * 3600;
  static constexpr std::int64_t MAX_OFFERS_PER_PLAYER = 100;
  static constexpr std::int64_t MAX_QUANTITY_PER_OFFER = 10000;
  static constexpr std::int64_t MIN_UNIT_PRICE = 1;
  static constexpr std::int64_t MAX_UNIT_PRICE = 100000000;
  static constexpr std::size_t MAX_HISTORY_ENTRIES = 500;
  static constexpr std::array<std::string_view, 4> EXTRA_MARKETABLE_ITEMS = {
      "Small Health Potion", "Small Mana Potion", "Slime Jelly", "Bronze Gloves"};
  static constexpr std::array<std::string_view, 0> NON_MARKETABLE_ITEMS = {};

  // No offers, no history, next_offer_id 1.
  static MarketRecord default_state();
  // The equipment catalogue and the extra names, non-marketable ones left out, byte order.
  static const std::vector<std::string>& marketable_catalog();
  static bool is_marketable(std::string_view item_name);
  // 5 % of the total, rounded down, within 1..1 000 000.
  static std::int64_t calculate_fee(std::int64_t total);
  // One unit: the catalogue's entry of that name, else a bare {name, quantity 1}.
  static Dictionary item_template(std::string_view item_name);
  // Every entry of that name, `quantity` 1 when absent; saturates instead of wrapping.
  static std::int64_t count_items_by_name(const Array& items, std::string_view item_name);
  // All or nothing, taken from the last entries first.
  static bool remove_quantity(Array& items, std::string_view item_name, std::int64_t quantity);

  // "" or the first failing reason code.
  static std::string validate_new_offer(const MarketRecord& market, std::string_view owner_name,
                                        std::string_view offer_type, std::string_view item_name,
                                        std::int64_t quantity, std::int64_t unit_price);
  // The same for an owner who has own_active_offers active offers listed.
  static std::string validate_new_offer(std::int64_t own_active_offers, std::string_view offer_type,
                                        std::string_view item_name, std::int64_t quantity,
                                        std::int64_t unit_price);
  // Appends the new offer; the caller has validated it and taken the escrow.
  static MarketOffer create_offer(MarketRecord& market, std::string_view owner_name,
                                  std::string_view offer_type, std::string_view item_name,
                                  std::int64_t quantity, std::int64_t unit_price, double now);
  // The first listed offer with that id, else nullptr.
  static const MarketOffer* find_offer(const MarketRecord& market, std::int64_t offer_id);
  static void remove_offer(MarketRecord& market, std::int64_t offer_id);
  static std::vector<MarketOffer> active_offers(const MarketRecord& market);
  // The owner's active offers, letter case ignored.
  static std::vector<MarketOffer> offers_by_owner(const MarketRecord& market,
                                                  std::string_view owner_name);
  // The offers lapsed at `now` (expires_at <= now), status "expired", taken off the list; the
  // most recently listed first.
  static std::vector<MarketOffer> sweep_expired(MarketRecord& market, double now);
  // The caller guarantees a listed active offer (by id) and 1 <= quantity <= remaining.
  static MarketTradeResult execute_trade(MarketRecord& market, std::int64_t offer_id,
                                         std::int64_t quantity, std::string_view buyer_name,
                                         std::string_view seller_name, double now);
  // The character's trades as buyer or seller, letter case ignored, newest first, at most
  // `limit` of them.
  static Array history_for(const MarketRecord& market, std::string_view name,
                           std::size_t limit = MAX_HISTORY_ENTRIES);

  // Escrow of an active offer: units for a sell offer, gold for a buy offer.
  static std::int64_t escrow_units(const MarketOffer& offer);
  static std::int64_t escrow_gold(const MarketOffer& offer);
};

} // namespace kasdor
