#include "shared/systems/market_system.hpp"

#include <algorithm>
#include <limits>

#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {

namespace {

constexpr std::int64_t INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();

// A market read from anywhere keeps its lists as arrays; anything else reads as empty.
Array& array_field(Dictionary& market, std::string_view key) {
  Variant& field = market[key];
  if (!field.is_array())
    field = Array{};
  return field.as_array();
}

// The text of a field without copying it; empty when absent or not text.
std::string_view text_of(const Dictionary& d, std::string_view key) {
  const Variant* v = d.find(key);
  return v != nullptr && v->is_string() ? std::string_view(v->as_string()) : std::string_view();
}

const Dictionary* as_offer(const Variant& v) {
  return v.is_dictionary() ? &v.as_dictionary() : nullptr;
}

bool is_active(const Dictionary& offer) {
  return text_of(offer, "status") == MarketSystem::STATUS_ACTIVE;
}

bool is_non_marketable(std::string_view name) {
  return std::find(MarketSystem::NON_MARKETABLE_ITEMS.begin(),
                   MarketSystem::NON_MARKETABLE_ITEMS.end(),
                   name) != MarketSystem::NON_MARKETABLE_ITEMS.end();
}

std::int64_t entry_quantity(const Dictionary& entry) {
  return readers::read_int(entry, "quantity", 1);
}

} // namespace

Dictionary MarketSystem::default_state() {
  return Dictionary{{"offers", Array{}}, {"history", Array{}}, {"next_offer_id", 1}};
}

const std::vector<std::string>& MarketSystem::marketable_catalog() {
  static const std::vector<std::string> catalog = [] {
    std::vector<std::string> names;
    for (const Dictionary& row : WeaponData::equipment_catalog()) {
      std::string name = readers::read_string(row, "name");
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
  if (!WeaponData::get_equipment_template(item_name).empty())
    return true;
  return std::find(EXTRA_MARKETABLE_ITEMS.begin(), EXTRA_MARKETABLE_ITEMS.end(), item_name) !=
         EXTRA_MARKETABLE_ITEMS.end();
}

std::int64_t MarketSystem::calculate_fee(std::int64_t total) {
  // Past FEE_MAX * 20 the clamp holds anyway; dividing first keeps the product in range.
  const std::int64_t fee =
      total > FEE_MAX * 100 / FEE_PERCENT ? FEE_MAX : total * FEE_PERCENT / 100;
  return std::clamp(fee, FEE_MIN, FEE_MAX);
}

Dictionary MarketSystem::item_template(std::string_view item_name) {
  Dictionary entry = WeaponData::get_equipment_template(item_name);
  if (entry.empty())
    return Dictionary{{"name", item_name}, {"quantity", 1}};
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
    if (q <= 0)
      continue;
    count = q > INT64_MAX_VALUE - count ? INT64_MAX_VALUE : count + q;
  }
  return count;
}

bool MarketSystem::remove_quantity(Array& items, std::string_view item_name,
                                   std::int64_t quantity) {
  if (quantity <= 0 || quantity > count_items_by_name(items, item_name))
    return false;
  std::int64_t left = quantity;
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

std::string MarketSystem::validate_new_offer(const Dictionary& market, std::string_view owner_name,
                                             std::string_view offer_type,
                                             std::string_view item_name, std::int64_t quantity,
                                             std::int64_t unit_price) {
  std::int64_t own = 0;
  for (const Variant& v : readers::read_array(market, "offers")) {
    const Dictionary* offer = as_offer(v);
    if (offer != nullptr && is_active(*offer) &&
        text::equals_ignoring_case(text_of(*offer, "owner_name"), owner_name) &&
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
  if (offer_type == OFFER_TYPE_BUY && !is_marketable(item_name))
    return "item_not_marketable";
  if (quantity < 1 || quantity > MAX_QUANTITY_PER_OFFER)
    return "invalid_quantity";
  if (unit_price < MIN_UNIT_PRICE || unit_price > MAX_UNIT_PRICE)
    return "invalid_price";
  if (own_active_offers >= MAX_OFFERS_PER_PLAYER)
    return "too_many_offers";
  return "";
}

Dictionary MarketSystem::create_offer(Dictionary& market, std::string_view owner_name,
                                      std::string_view offer_type, std::string_view item_name,
                                      std::int64_t quantity, std::int64_t unit_price, double now) {
  const std::int64_t id = std::max<std::int64_t>(1, readers::read_int(market, "next_offer_id", 1));
  market.set("next_offer_id", id + 1);
  Dictionary offer{{"offer_id", id},
                   {"owner_name", owner_name},
                   {"offer_type", offer_type},
                   {"item_name", item_name},
                   {"quantity", quantity},
                   {"remaining", quantity},
                   {"unit_price", unit_price},
                   {"created_at", now},
                   {"expires_at", now + static_cast<double>(OFFER_DURATION_SEC)},
                   {"status", STATUS_ACTIVE}};
  array_field(market, "offers").push_back(offer);
  return offer;
}

Dictionary MarketSystem::find_offer(const Dictionary& market, std::int64_t offer_id) {
  for (const Variant& v : readers::read_array(market, "offers")) {
    const Dictionary* offer = as_offer(v);
    if (offer != nullptr && readers::read_int(*offer, "offer_id", -1) == offer_id)
      return *offer;
  }
  return Dictionary{};
}

void MarketSystem::remove_offer(Dictionary& market, std::int64_t offer_id) {
  Array& offers = array_field(market, "offers");
  auto it = std::find_if(offers.begin(), offers.end(), [&](const Variant& v) {
    const Dictionary* offer = as_offer(v);
    return offer != nullptr && readers::read_int(*offer, "offer_id", -1) == offer_id;
  });
  if (it != offers.end())
    offers.erase(it);
}

Array MarketSystem::active_offers(const Dictionary& market) {
  Array out;
  for (const Variant& v : readers::read_array(market, "offers")) {
    const Dictionary* offer = as_offer(v);
    if (offer != nullptr && is_active(*offer))
      out.push_back(v);
  }
  return out;
}

Array MarketSystem::offers_by_owner(const Dictionary& market, std::string_view owner_name) {
  Array out;
  for (const Variant& v : readers::read_array(market, "offers")) {
    const Dictionary* offer = as_offer(v);
    if (offer != nullptr && is_active(*offer) &&
        text::equals_ignoring_case(text_of(*offer, "owner_name"), owner_name)) {
      out.push_back(v);
    }
  }
  return out;
}

Array MarketSystem::sweep_expired(Dictionary& market, double now) {
  Array lapsed;
  Array& offers = array_field(market, "offers");
  Array kept;
  kept.reserve(offers.size());
  for (std::size_t i = offers.size(); i-- > 0;) {
    const Dictionary* offer = as_offer(offers[i]);
    if (offer != nullptr && is_active(*offer) && readers::read_real(*offer, "expires_at") <= now) {
      Dictionary ended = *offer;
      ended.set("status", STATUS_EXPIRED);
      lapsed.push_back(std::move(ended));
    } else {
      kept.push_back(std::move(offers[i]));
    }
  }
  std::reverse(kept.begin(), kept.end());
  offers = std::move(kept);
  return lapsed;
}

MarketTradeResult MarketSystem::execute_trade(Dictionary& market, std::int64_t offer_id,
                                              std::int64_t quantity, std::string_view buyer_name,
                                              std::string_view seller_name, double now) {
  MarketTradeResult result;
  Array& offers = array_field(market, "offers");
  for (std::size_t i = 0; i < offers.size(); ++i) {
    if (!offers[i].is_dictionary())
      continue;
    Dictionary& offer = offers[i].as_dictionary();
    if (readers::read_int(offer, "offer_id", -1) != offer_id)
      continue;
    const std::int64_t unit_price = readers::read_int(offer, "unit_price");
    result.total = quantity * unit_price;
    result.fee = calculate_fee(result.total);
    result.seller_net = result.total - result.fee;
    Dictionary entry{
        {"offer_id", offer_id},     {"item_name", readers::read_string(offer, "item_name")},
        {"quantity", quantity},     {"unit_price", unit_price},
        {"total", result.total},    {"fee", result.fee},
        {"buyer_name", buyer_name}, {"seller_name", seller_name},
        {"timestamp", now}};
    const std::int64_t remaining = readers::read_int(offer, "remaining") - quantity;
    offer.set("remaining", remaining);
    if (remaining <= 0) {
      offer.set("status", STATUS_COMPLETED);
      offers.erase(offers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Array& history = array_field(market, "history");
    history.insert(history.begin(), std::move(entry));
    if (history.size() > MAX_HISTORY_ENTRIES)
      history.resize(MAX_HISTORY_ENTRIES);
    break;
  }
  return result;
}

Array MarketSystem::history_for(const Dictionary& market, std::string_view name,
                                std::size_t limit) {
  Array out;
  for (const Variant& v : readers::read_array(market, "history")) {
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

std::int64_t MarketSystem::escrow_units(const Dictionary& offer) {
  return readers::read_string(offer, "offer_type") == OFFER_TYPE_SELL
             ? std::max<std::int64_t>(0, readers::read_int(offer, "remaining"))
             : 0;
}

std::int64_t MarketSystem::escrow_gold(const Dictionary& offer) {
  if (readers::read_string(offer, "offer_type") != OFFER_TYPE_BUY)
    return 0;
  const std::int64_t remaining = std::max<std::int64_t>(0, readers::read_int(offer, "remaining"));
  const std::int64_t price = std::max<std::int64_t>(0, readers::read_int(offer, "unit_price"));
  std::int64_t total = 0;
  return __builtin_mul_overflow(remaining, price, &total) ? INT64_MAX_VALUE : total;
}

} // namespace kasdor
