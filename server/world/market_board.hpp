#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/entities/market_record.hpp"
#include "shared/systems/market_index.hpp"

namespace kasdor {

// The world's one market: not loaded until the first market request reads it from the store,
// then replaced whole by every committed change. The lookups over it and the offer list that
// every market reply carries follow each replacement, so no answer can come from an older
// board than the one held. The world's one thread only.
class MarketBoard {
public:
  bool loaded() const { return _loaded; }
  const MarketRecord& record() const { return _record; }
  void replace(MarketRecord record);
  // The same, with the record's offers as encoded_offers() gave them for the save of this very
  // record: the first reply after the change reuses what the save made.
  void replace(MarketRecord record, EncodedValue encoded_offers);
  // Back to not loaded (as after a restart): the next market request reads the store again.
  void unload();

  // The MarketIndex lookups over the record; a pointer is valid until the next replace.
  const MarketOffer* find_offer(std::int64_t offer_id) const;
  std::vector<const MarketOffer*> offers_by_owner(std::string_view owner_name) const;
  std::int64_t active_offer_count(std::string_view owner_name) const;
  bool any_lapsed(double now) const;

  // The active offers in creation order, as the replies' `offers`: what the change's save made,
  // else joined by the first reply after the change from the offers' kept bytes; shared by
  // every reply and push until the next change.
  const Variant& listed_offers() const;

private:
  MarketRecord _record;
  bool _loaded = false;
  mutable MarketIndex _index;
  mutable Variant _listed; // nil until a reply asks for it
};

} // namespace kasdor
