/*
 * Encodes on first demand; the flag is set last, so a throwing encode is retried.
 */
#include "server/world/outbound_message.hpp"

#include "shared/events/network_protocol.hpp"

namespace kasdor {

const std::string& OutboundMessage::bytes() const {
  if (!_encoded) {
    _bytes = NetworkProtocol::encode(_type, _payload);
    _encoded = true;
  }
  return _bytes;
}

} // namespace kasdor
