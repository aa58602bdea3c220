/*
 * Answers market lookups by offer id, by owner and by earliest expiry without scanning the offers
 * each time. Every query first calls sync, which rebuilds the tables when they no longer match the
 * list. The tables hold positions, not copies, so answers are read from the market passed in.
 */
#include "shared/systems/market_index.hpp"

#include <algorithm>

namespace kasdor {

// Changes ASCII letters only, independent of locale. Keys are folded on storing and on lookup
// alike, otherwise an owner would not be found.
std::string MarketIndex::folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

void MarketIndex::sync(const MarketRecord& market) {
  const std::vector<MarketOffer>& offers = market.offers;
  // Address and length are all that is compared. An offer edited in place changes neither, so
  // _valid must be false before such an edit shows up in the tables.
  if (_valid && _data == offers.data() && _size == offers.size())
    return;
  _by_id.clear();
  _by_id.reserve(offers.size());
  _by_owner.clear();
  // Stays infinite when no offer is active, so any_lapsed is then false for every finite now.
  _earliest = std::numeric_limits<double>::infinity();
  bool in_id_order = true;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const MarketOffer& offer = offers[i];
    if (!_by_id.empty() && offer.offer_id < _by_id.back().first)
      in_id_order = false;
    _by_id.emplace_back(offer.offer_id, i);
    // Inactive offers remain findable by id but count neither for their owner nor for the earliest
    // expiry.
    if (!offer.is_active())
      continue;
    _by_owner[folded(offer.owner_name)].push_back(i);
    _earliest = std::min(_earliest, offer.expires_at);
  }
  if (!in_id_order) {
    // Needed for the binary search in find_offer. A stable sort keeps offers with equal ids in
    // list order, so the first listed is found.
    std::stable_sort(_by_id.begin(), _by_id.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  _valid = true;
  _data = offers.data();
  _size = offers.size();
}

// The pointer leads into market.offers and is good only until that vector reallocates or its
// elements move.
const MarketOffer* MarketIndex::find_offer(const MarketRecord& market, std::int64_t offer_id) {
  sync(market);
  auto it = std::lower_bound(_by_id.begin(), _by_id.end(), offer_id,
                             [](const auto& entry, std::int64_t id) { return entry.first < id; });
  return it == _by_id.end() || it->first != offer_id ? nullptr : &market.offers[it->second];
}

std::vector<const MarketOffer*> MarketIndex::offers_by_owner(const MarketRecord& market,
                                                             std::string_view owner_name) {
  sync(market);
  std::vector<const MarketOffer*> out;
  auto it = _by_owner.find(folded(owner_name));
  if (it == _by_owner.end())
    return out;
  out.reserve(it->second.size());
  for (std::size_t i : it->second)
    out.push_back(&market.offers[i]);
  return out;
}

std::int64_t MarketIndex::active_offer_count(const MarketRecord& market,
                                             std::string_view owner_name) {
  sync(market);
  auto it = _by_owner.find(folded(owner_name));
  return it == _by_owner.end() ? 0 : static_cast<std::int64_t>(it->second.size());
}

bool MarketIndex::any_lapsed(const MarketRecord& market, double now) {
  sync(market);
  // An offer lapses at its very expiry time: with _earliest 100, a now of 100 already gives true.
  return _earliest <= now;
}

} // namespace kasdor
