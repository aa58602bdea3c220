/*
 * Holds the market record with two things derived from it, a lookup index and the encoded offer
 * list, which the one-argument replace drops together whenever the record changes.
 */
#include "server/world/market_board.hpp"

#include <utility>

namespace kasdor {

void MarketBoard::replace(MarketRecord record) {
  _record = std::move(record);
  _loaded = true;
  _index.invalidate();
  _listed = Variant();
}

void MarketBoard::replace(MarketRecord record, EncodedValue encoded_offers) {
  replace(std::move(record));
  // Must follow the call above, which resets _listed to nil.
  _listed = std::move(encoded_offers);
}

void MarketBoard::unload() {
  replace(MarketRecord{});
  // Lowered last, because replace marks even this empty record as loaded.
  _loaded = false;
}

const MarketOffer* MarketBoard::find_offer(std::int64_t offer_id) const {
  return _index.find_offer(_record, offer_id);
}

std::vector<const MarketOffer*> MarketBoard::offers_by_owner(std::string_view owner_name) const {
  return _index.offers_by_owner(_record, owner_name);
}

std::int64_t MarketBoard::active_offer_count(std::string_view owner_name) const {
  return _index.active_offer_count(_record, owner_name);
}

bool MarketBoard::any_lapsed(double now) const { return _index.any_lapsed(_record, now); }

const Variant& MarketBoard::listed_offers() const {
  if (_listed.is_nil())
    _listed = _record.encoded_offers();
  return _listed;
}

} // namespace kasdor
