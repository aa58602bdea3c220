#pragma once

#include <cstdint>
#include <vector>

#include "platform/variant.hpp"
#include "shared/entities/market_offer.hpp"

namespace kasdor {

// The world's one market board, as it is held between requests and stored.
struct MarketRecord {
  std::vector<MarketOffer> offers; // in the order of their creation
  // Executed trades, newest first; kept as they were read and written back the same.
  Array history;
  std::int64_t next_offer_id = 1;

  // A stored board: a key that is missing or of another type reads as its default; an entry of
  // `offers` that is no dictionary is no offer.
  static MarketRecord from_dict(const Dictionary& d);
  // What the store writes: the active offers only, the history and the next id.
  Dictionary to_dict() const;
  // The active offers in list order as one array, joined from each offer's kept bytes: what the
  // store writes under "offers" and every reply carries as its `offers`.
  EncodedValue encoded_offers() const;
  // to_dict() with the offers given as encoded_offers() gave them for this record.
  Dictionary to_dict(const EncodedValue& encoded_offers) const;
  bool operator==(const MarketRecord&) const = default;
};

} // namespace kasdor
