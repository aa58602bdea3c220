#include "shared/systems/market_index.hpp"

#include "platform/readers.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {

namespace {

const Array& offers_of(const Dictionary& market) { return readers::read_array(market, "offers"); }

std::string_view text_of(const Dictionary& d, std::string_view key) {
  const Variant* v = d.find(key);
  return v != nullptr && v->is_string() ? std::string_view(v->as_string()) : std::string_view();
}

bool is_active(const Dictionary& offer) {
  return text_of(offer, "status") == MarketSystem::STATUS_ACTIVE;
}

} // namespace

std::string MarketIndex::folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

void MarketIndex::sync(const Dictionary& market) {
  const Array& offers = offers_of(market);
  if (_valid && _data == offers.data() && _size == offers.size())
    return;
  _by_id.clear();
  _by_owner.clear();
  _earliest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < offers.size(); ++i) {
    if (!offers[i].is_dictionary())
      continue;
    const Dictionary& offer = offers[i].as_dictionary();
    _by_id.emplace(readers::read_int(offer, "offer_id", -1), i);
    if (!is_active(offer))
      continue;
    _by_owner[folded(text_of(offer, "owner_name"))].push_back(i);
    _earliest = std::min(_earliest, readers::read_real(offer, "expires_at"));
  }
  _valid = true;
  _data = offers.data();
  _size = offers.size();
}

const Dictionary* MarketIndex::find_offer(const Dictionary& market, std::int64_t offer_id) {
  sync(market);
  auto it = _by_id.find(offer_id);
  return it == _by_id.end() ? nullptr : &offers_of(market)[it->second].as_dictionary();
}

Array MarketIndex::offers_by_owner(const Dictionary& market, std::string_view owner_name) {
  sync(market);
  Array out;
  auto it = _by_owner.find(folded(owner_name));
  if (it == _by_owner.end())
    return out;
  const Array& offers = offers_of(market);
  out.reserve(it->second.size());
  for (std::size_t i : it->second)
    out.push_back(offers[i]);
  return out;
}

std::int64_t MarketIndex::active_offer_count(const Dictionary& market,
                                             std::string_view owner_name) {
  sync(market);
  auto it = _by_owner.find(folded(owner_name));
  return it == _by_owner.end() ? 0 : static_cast<std::int64_t>(it->second.size());
}

bool MarketIndex::any_lapsed(const Dictionary& market, double now) {
  sync(market);
  return _earliest <= now;
}

} // namespace kasdor
