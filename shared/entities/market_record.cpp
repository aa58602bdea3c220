/*
 * Reads and writes the market's offers, trade history and id counter as one record. Writing goes
 * either through plain dictionaries or through the bytes kept by the offers, which saves encoding
 * unchanged offers again.
 */
#include "shared/entities/market_record.hpp"

#include <vector>

#include "platform/message_pack_codec.hpp"
#include "shared/entities/record_fields.hpp"

namespace kasdor {

MarketRecord MarketRecord::from_dict(const Dictionary& d) {
  MarketRecord r;
  const Variant& offers = d.get("offers");
  if (offers.is_array()) {
    r.offers.reserve(offers.as_array().size());
    for (const Variant& v : offers.as_array()) {
      // Entries that are no dictionary are dropped here and will be missing from the next write.
      if (v.is_dictionary())
        r.offers.push_back(MarketOffer::from_dict(v.as_dictionary()));
    }
  }
  record_fields::take(d, "history", r.history);
  record_fields::take(d, "next_offer_id", r.next_offer_id);
  return r;
}

Dictionary MarketRecord::to_dict() const {
  Array active;
  for (const MarketOffer& offer : offers) {
    if (offer.is_active())
      active.push_back(offer.to_dict());
  }
  return Dictionary(
      Dictionary::DISTINCT,
      {{"offers", std::move(active)}, {"history", history}, {"next_offer_id", next_offer_id}});
}

EncodedValue MarketRecord::encoded_offers() const {
  std::vector<const EncodedValue*> pieces;
  pieces.reserve(offers.size());
  for (const MarketOffer& offer : offers) {
    // The pointers refer to bytes the offers keep, so no offer may change before the join.
    if (offer.is_active())
      pieces.push_back(&offer.encoded());
  }
  return MessagePackCodec::join_array(pieces);
}

// The argument should come from encoded_offers() on the same state, or offers and counter may
// disagree.
Dictionary MarketRecord::to_dict(const EncodedValue& encoded_offers) const {
  return Dictionary(
      Dictionary::DISTINCT,
      {{"offers", encoded_offers}, {"history", history}, {"next_offer_id", next_offer_id}});
}

} // namespace kasdor
