/*
 * Applies the rules of a market board to a MarketRecord that the caller owns; the one thing kept
 * between calls is the catalogue of names, built once. An offer passes validate_new_offer, is
 * appended by create_offer with the next id, and leaves the list when execute_trade uses it up,
 * sweep_expired finds it lapsed or remove_offer drops it. No gold or items change hands in the
 * board functions: they return totals, lapsed offers and escrow amounts, and the item helpers work
 * on whatever list they are given. Pointers into the offers list last only until an offer is added
 * or removed.
 */
#include "shared/systems/market_system.hpp"

#include <algorithm>
#include <limits>

#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {

namespace {

constexpr std::int64_t INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();

// The text of a field without copying it; empty when absent or not text.
std::string_view text_of(const Dictionary& d, std::string_view key) {
  const Variant* v = d.find(key);
  return v != nullptr && v->is_string() ? std::string_view(v->as_string()) : std::string_view();
}

// List elements that are not dictionaries come back as nullptr, so loops can skip them instead of
// failing.
const Dictionary* as_offer(const Variant& v) {
  return v.is_dictionary() ? &v.as_dictionary() : nullptr;
}

// With the list empty, as it is now, this is false for every name; the checks built on it take
// effect once a name is added.
bool is_non_marketable(std::string_view name) {
  return std::find(MarketSystem::NON_MARKETABLE_ITEMS.begin(),
                   MarketSystem::NON_MARKETABLE_ITEMS.end(),
                   name) != MarketSystem::NON_MARKETABLE_ITEMS.end();
}

std::int64_t entry_quantity(const Dictionary& entry) {
  return readers::read_int(entry, "quantity", 1);
}

} // namespace

MarketRecord MarketSystem::default_state() { return MarketRecord{}; }

const std::vector<std::string>& MarketSystem::marketable_catalog() {
  // Built at the first call and then shared, so later changes to the equipment catalogue do not
  // show up here. The returned reference stays valid.
  static const std::vector<std::string> catalog = [] {
    std::vector<std::string> names;
    for (const Dictionary& row : WeaponData::equipment_catalog()) {
      std::string name = readers::read_string(row, "name");
      // The linear search keeps each name once, even if several rows or the extra list repeat it.
      if (!is_non_marketable(name) && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
    }
    for (std::string_view extra : EXTRA_MARKETABLE_ITEMS) {
      if (!is_non_marketable(extra) && std::find(names.begin(), names.end(), extra) == names.end())
        names.emplace_back(extra);
    }
    std::sort(names.begin(), names.end());
    return names;
  }();
  return catalog;
}

bool MarketSystem::is_marketable(std::string_view item_name) {
  if (is_non_marketable(item_name))
    return false;
  // An empty template means that the equipment catalogue does not know the name; only then do the
  // extra names decide.
  if (!WeaponData::get_equipment_template(item_name).empty())
    return true;
  return std::find(EXTRA_MARKETABLE_ITEMS.begin(), EXTRA_MARKETABLE_ITEMS.end(), item_name) !=
         EXTRA_MARKETABLE_ITEMS.end();
}

std::int64_t MarketSystem::calculate_fee(std::int64_t total) {
  // Past FEE_MAX * 20 the clamp holds anyway; dividing first keeps the product in range.
  const std::int64_t fee =
      total > FEE_MAX * 100 / FEE_PERCENT ? FEE_MAX : total * FEE_PERCENT / 100;
  // A total of 250 gives 12, and a total of 10 gives 0, which is raised to 1. At 20 000 000 the
  // product still yields exactly 1 000 000, and larger totals take the branch above.
  return std::clamp(fee, FEE_MIN, FEE_MAX);
}

Dictionary MarketSystem::item_template(std::string_view item_name) {
  Dictionary entry = WeaponData::get_equipment_template(item_name);
  if (entry.empty())
    return Dictionary{{"name", item_name}, {"quantity", 1}};
  // Overrides whatever quantity the catalogue row carries, so the result is a single unit.
  entry.set("quantity", 1);
  return entry;
}

std::int64_t MarketSystem::count_items_by_name(const Array& items, std::string_view item_name) {
  std::int64_t count = 0;
  for (const Variant& v : items) {
    const Dictionary* entry = as_offer(v);
    if (entry == nullptr || text_of(*entry, "name") != item_name)
      continue;
    const std::int64_t q = entry_quantity(*entry);
    // Zero and negative quantities must not lower the sum; skipping them also keeps count
    // non-negative, so the subtraction below cannot overflow.
    if (q <= 0)
      continue;
    count = q > INT64_MAX_VALUE - count ? INT64_MAX_VALUE : count + q;
  }
  return count;
}

bool MarketSystem::remove_quantity(Array& items, std::string_view item_name,
                                   std::int64_t quantity) {
  // Counting first means a shortage is refused before any entry is touched.
  if (quantity <= 0 || quantity > count_items_by_name(items, item_name))
    return false;
  std::int64_t left = quantity;
  // Walking backwards makes erasing safe: it shifts only entries already visited. Removing 6 from
  // stacks of 5, 3 and 4 erases the 4, cuts the 3 to 1 and leaves the 5 alone.
  for (std::size_t i = items.size(); i-- > 0 && left > 0;) {
    if (!items[i].is_dictionary())
      continue;
    Dictionary& entry = items[i].as_dictionary();
    if (readers::read_string(entry, "name") != item_name)
      continue;
    const std::int64_t have = entry_quantity(entry);
    if (have <= 0)
      continue;
    const std::int64_t take = std::min(have, left);
    left -= take;
    if (have - take <= 0)
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    else
      entry.set("quantity", have - take);
  }
  return true;
}

std::string MarketSystem::validate_new_offer(const MarketRecord& market,
                                             std::string_view owner_name,
                                             std::string_view offer_type,
                                             std::string_view item_name, std::int64_t quantity,
                                             std::int64_t unit_price) {
  std::int64_t own = 0;
  for (const MarketOffer& offer : market.offers) {
    // Counting can stop at the limit, because the overload below only asks whether the limit is
    // reached.
    if (offer.is_active() && text::equals_ignoring_case(offer.owner_name, owner_name) &&
        ++own >= MAX_OFFERS_PER_PLAYER) {
      break;
    }
  }
  return validate_new_offer(own, offer_type, item_name, quantity, unit_price);
}

std::string MarketSystem::validate_new_offer(std::int64_t own_active_offers,
                                             std::string_view offer_type,
                                             std::string_view item_name, std::int64_t quantity,
                                             std::int64_t unit_price) {
  if (offer_type != OFFER_TYPE_SELL && offer_type != OFFER_TYPE_BUY)
    return "invalid_offer_type";
  if (item_name.empty())
    return "invalid_item";
  if (is_non_marketable(item_name))
    return "item_not_marketable";
  // Only buy offers need a known name; a sell offer passes with any non-empty name that is not
  // excluded.
  if (offer_type == OFFER_TYPE_BUY && !is_marketable(item_name))
    return "item_not_marketable";
  if (quantity < 1 || quantity > MAX_QUANTITY_PER_OFFER)
    return "invalid_quantity";
  // Together with the quantity limit this caps an offer's value at 10 000 * 100 000 000 = 10^12,
  // far inside the 64-bit range.
  if (unit_price < MIN_UNIT_PRICE || unit_price > MAX_UNIT_PRICE)
    return "invalid_price";
  if (own_active_offers >= MAX_OFFERS_PER_PLAYER)
    return "too_many_offers";
  return "";
}

MarketOffer MarketSystem::create_offer(MarketRecord& market, std::string_view owner_name,
                                       std::string_view offer_type, std::string_view item_name,
                                       std::int64_t quantity, std::int64_t unit_price, double now) {
  // A stored counter of zero or below still yields id 1. Raising the counter with each offer keeps
  // new ids in list order.
  const std::int64_t id = std::max<std::int64_t>(1, market.next_offer_id);
  market.next_offer_id = id + 1;
  MarketOffer offer;
  offer.offer_id = id;
  offer.owner_name = owner_name;
  offer.offer_type = offer_type;
  offer.item_name = item_name;
  offer.quantity = quantity;
  offer.remaining = quantity;
  offer.unit_price = unit_price;
  offer.created_at = now;
  offer.expires_at = now + static_cast<double>(OFFER_DURATION_SEC);
  offer.status = STATUS_ACTIVE;
  market.offers.push_back(offer);
  // The caller gets a separate copy; changing it does not change the listed offer.
  return offer;
}

const MarketOffer* MarketSystem::find_offer(const MarketRecord& market, std::int64_t offer_id) {
  for (const MarketOffer& offer : market.offers) {
    // The status is not looked at, so an inactive offer still on the list is found too.
    if (offer.offer_id == offer_id)
      return &offer;
  }
  return nullptr;
}

// Takes out the first match only and does nothing for an unknown id. Any escrow is left to the
// caller.
void MarketSystem::remove_offer(MarketRecord& market, std::int64_t offer_id) {
  auto it = std::find_if(market.offers.begin(), market.offers.end(),
                         [&](const MarketOffer& offer) { return offer.offer_id == offer_id; });
  if (it != market.offers.end())
    market.offers.erase(it);
}

std::vector<MarketOffer> MarketSystem::active_offers(const MarketRecord& market) {
  std::vector<MarketOffer> out;
  for (const MarketOffer& offer : market.offers) {
    if (offer.is_active())
      out.push_back(offer);
  }
  return out;
}

std::vector<MarketOffer> MarketSystem::offers_by_owner(const MarketRecord& market,
                                                       std::string_view owner_name) {
  std::vector<MarketOffer> out;
  for (const MarketOffer& offer : market.offers) {
    if (offer.is_active() && text::equals_ignoring_case(offer.owner_name, owner_name))
      out.push_back(offer);
  }
  return out;
}

std::vector<MarketOffer> MarketSystem::sweep_expired(MarketRecord& market, double now) {
  std::vector<MarketOffer> lapsed;
  std::vector<MarketOffer> kept;
  kept.reserve(market.offers.size());
  // Going from the back puts the latest listing first in lapsed, but also reverses kept, hence the
  // reverse afterwards. With offers 1 to 4, of which 1 and 3 have lapsed, it returns 3, 1 and the
  // board keeps 2, 4.
  for (std::size_t i = market.offers.size(); i-- > 0;) {
    MarketOffer& offer = market.offers[i];
    if (offer.is_active() && offer.expires_at <= now) {
      // Set before the move, so that the returned offer carries the new status.
      offer.status = STATUS_EXPIRED;
      lapsed.push_back(std::move(offer));
    } else {
      kept.push_back(std::move(offer));
    }
  }
  std::reverse(kept.begin(), kept.end());
  market.offers = std::move(kept);
  return lapsed;
}

MarketTradeResult MarketSystem::execute_trade(MarketRecord& market, std::int64_t offer_id,
                                              std::int64_t quantity, std::string_view buyer_name,
                                              std::string_view seller_name, double now) {
  MarketTradeResult result;
  auto it = std::find_if(market.offers.begin(), market.offers.end(),
                         [&](const MarketOffer& offer) { return offer.offer_id == offer_id; });
  // An unknown id changes nothing and returns zeros throughout.
  if (it == market.offers.end())
    return result;
  MarketOffer& offer = *it;
  // Three units at 50 make a total of 150, a fee of 7 and 143 for the seller. A total of 1 goes
  // entirely to the minimum fee.
  result.total = quantity * offer.unit_price;
  result.fee = calculate_fee(result.total);
  result.seller_net = result.total - result.fee;
  // Built before the offer can be erased, since it reads fields through a reference that the erase
  // invalidates.
  Dictionary entry(Dictionary::DISTINCT, {{"offer_id", offer_id},
                                          {"item_name", offer.item_name},
                                          {"quantity", quantity},
                                          {"unit_price", offer.unit_price},
                                          {"total", result.total},
                                          {"fee", result.fee},
                                          {"buyer_name", buyer_name},
                                          {"seller_name", seller_name},
                                          {"timestamp", now}});
  offer.remaining -= quantity;
  if (offer.remaining <= 0) {
    offer.status = STATUS_COMPLETED;
    market.offers.erase(it);
  }
  // New trades go to the front, so cutting the tail drops the oldest, and history_for reads newest
  // first without sorting.
  market.history.insert(market.history.begin(), std::move(entry));
  if (market.history.size() > MAX_HISTORY_ENTRIES)
    market.history.resize(MAX_HISTORY_ENTRIES);
  return result;
}

Array MarketSystem::history_for(const MarketRecord& market, std::string_view name,
                                std::size_t limit) {
  Array out;
  for (const Variant& v : market.history) {
    // Tested before each addition, so a limit of 0 gives an empty list.
    if (out.size() >= limit)
      break;
    const Dictionary* entry = as_offer(v);
    if (entry != nullptr && (text::equals_ignoring_case(text_of(*entry, "buyer_name"), name) ||
                             text::equals_ignoring_case(text_of(*entry, "seller_name"), name))) {
      out.push_back(v);
    }
  }
  return out;
}

// Counts what is still untraded, not the original quantity; a buy offer holds no units.
std::int64_t MarketSystem::escrow_units(const MarketOffer& offer) {
  return offer.offer_type == OFFER_TYPE_SELL ? std::max<std::int64_t>(0, offer.remaining) : 0;
}

std::int64_t MarketSystem::escrow_gold(const MarketOffer& offer) {
  if (offer.offer_type != OFFER_TYPE_BUY)
    return 0;
  const std::int64_t remaining = std::max<std::int64_t>(0, offer.remaining);
  const std::int64_t price = std::max<std::int64_t>(0, offer.unit_price);
  std::int64_t total = 0;
  // A product too large for 64 bits becomes the maximum instead of wrapping. Normally it is plain
  // multiplication: 20 units left at 15 hold 300 gold.
  return __builtin_mul_overflow(remaining, price, &total) ? INT64_MAX_VALUE : total;
}

} // namespace kasdor
