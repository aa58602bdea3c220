#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// One offer of the market board. The default of each field is what a stored offer without
// that key (or with a wrongly typed value) reads as.
struct MarketOffer {
  // The only status that is listed and stored; an offer ends with another one.
  static constexpr std::string_view STATUS_ACTIVE = "active";

  std::int64_t offer_id = -1;
  std::string owner_name; // as written when the offer was made; compared ignoring letter case
  std::string offer_type; // "sell" (units in escrow) or "buy" (gold in escrow)
  std::string item_name;
  std::int64_t quantity = 0;
  std::int64_t remaining = 0;
  std::int64_t unit_price = 0;
  double created_at = 0.0; // Unix seconds
  double expires_at = 0.0;
  std::string status;

  // The entry as it was stored, when to_dict would not give it back as it was (a hand-made
  // record: other key order, keys missing, added or of another type). to_dict then writes it
  // again with only `remaining` and `status` brought up to date. Shared and never changed:
  // copies of a board stay cheap and independent.
  std::shared_ptr<const Dictionary> stored_form;

  bool is_active() const { return status == STATUS_ACTIVE; }

  static MarketOffer from_dict(const Dictionary& d);
  Dictionary to_dict() const;
  // to_dict() as the encoder writes it. Made at the first call and kept beside the offer, and
  // shared by its copies, until one of its fields no longer equals what it was made from: the
  // store and every reply put the board's offers together from these pieces.
  const EncodedValue& encoded() const;
  // Every field equal; a stored form only when it is the same one. The kept bytes do not count.
  bool operator==(const MarketOffer&) const = default;

private:
  struct Kept;
  // Compares equal whatever it holds: it is no part of the offer's value.
  struct KeptBytes {
    std::shared_ptr<const Kept> kept;
    bool operator==(const KeptBytes&) const { return true; }
  };
  mutable KeptBytes _encoded;
};

} // namespace kasdor
