#include "shared/events/network_protocol.hpp"

#include <algorithm>

#include "platform/message_pack_codec.hpp"

namespace kasdor {

std::string NetworkProtocol::encode(std::string_view type, const Dictionary& payload) {
  return MessagePackCodec::encode_two_entry_map("type", type, "payload", payload);
}

Dictionary NetworkProtocol::decode(std::string_view bytes) {
  MessagePackCodec::Limits limits;
  limits.max_bytes = MAX_PACKET_BYTES;
  std::optional<Variant> value = MessagePackCodec::decode(bytes, limits);
  if (!value || !value->is_dictionary())
    return {};
  const Dictionary& d = value->as_dictionary();
  // Receivers read `type` as text and `payload` as a dictionary; any other shape is refused
  // here so that no receiver has to guard against it.
  if (!d.get("type").is_string() || !d.get("payload").is_dictionary())
    return {};
  return std::move(value->as_dictionary());
}

bool NetworkProtocol::is_known_type(std::string_view type) {
  return std::find(ALL.begin(), ALL.end(), type) != ALL.end();
}

} // namespace kasdor
