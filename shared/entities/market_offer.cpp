#include "shared/entities/market_offer.hpp"

#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/message_pack_codec.hpp"
#include "shared/entities/record_fields.hpp"

namespace kasdor {

namespace {

using Type = Variant::Type;

// The keys in the order to_dict writes them, with the type each is written as.
constexpr std::array<record_fields::WrittenField, 10> WRITTEN_FORM = {{
    {"offer_id", Type::INT},
    {"owner_name", Type::STRING},
    {"offer_type", Type::STRING},
    {"item_name", Type::STRING},
    {"quantity", Type::INT},
    {"remaining", Type::INT},
    {"unit_price", Type::INT},
    {"created_at", Type::REAL},
    {"expires_at", Type::REAL},
    {"status", Type::STRING},
}};

} // namespace

// The offer as it was when its bytes were made (without bytes of its own), and the bytes.
struct MarketOffer::Kept {
  MarketOffer offer;
  EncodedValue bytes;
};

MarketOffer MarketOffer::from_dict(const Dictionary& d) {
  MarketOffer o;
  record_fields::take(d, "offer_id", o.offer_id);
  record_fields::take(d, "owner_name", o.owner_name);
  record_fields::take(d, "offer_type", o.offer_type);
  record_fields::take(d, "item_name", o.item_name);
  record_fields::take(d, "quantity", o.quantity);
  record_fields::take(d, "remaining", o.remaining);
  record_fields::take(d, "unit_price", o.unit_price);
  record_fields::take(d, "created_at", o.created_at);
  record_fields::take(d, "expires_at", o.expires_at);
  record_fields::take(d, "status", o.status);
  if (!record_fields::in_written_form(d, WRITTEN_FORM))
    o.stored_form = std::make_shared<const Dictionary>(d);
  return o;
}

Dictionary MarketOffer::to_dict() const {
  if (stored_form) {
    // The fields change only through these two; a stored value that still reads as the field
    // is left exactly as it was.
    Dictionary d = *stored_form;
    if (d.get("remaining").to_int() != remaining)
      d.set("remaining", remaining);
    if (d.get("status").to_string() != status)
      d.set("status", status);
    return d;
  }
  Dictionary d;
  d.reserve(WRITTEN_FORM.size());
  d.append(Dictionary::DISTINCT, "offer_id", offer_id);
  d.append(Dictionary::DISTINCT, "owner_name", owner_name);
  d.append(Dictionary::DISTINCT, "offer_type", offer_type);
  d.append(Dictionary::DISTINCT, "item_name", item_name);
  d.append(Dictionary::DISTINCT, "quantity", quantity);
  d.append(Dictionary::DISTINCT, "remaining", remaining);
  d.append(Dictionary::DISTINCT, "unit_price", unit_price);
  d.append(Dictionary::DISTINCT, "created_at", created_at);
  d.append(Dictionary::DISTINCT, "expires_at", expires_at);
  d.append(Dictionary::DISTINCT, "status", status);
  return d;
}

const EncodedValue& MarketOffer::encoded() const {
  if (!_encoded.kept || !(_encoded.kept->offer == *this)) {
    MarketOffer as_made = *this;
    as_made._encoded.kept.reset(); // no chain of older versions behind the new bytes
    EncodedValue bytes = MessagePackCodec::encode_for_reuse(to_dict());
    _encoded.kept = std::make_shared<const Kept>(Kept{std::move(as_made), std::move(bytes)});
  }
  return _encoded.kept->bytes;
}

} // namespace kasdor
