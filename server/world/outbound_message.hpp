#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// One message as the clients get it: its type, its payload and, from the first send on, its
// encoded bytes. Never changed once made, so one message can be queued to any number of peers
// and is encoded once for all of them.
class OutboundMessage {
public:
  OutboundMessage(std::string_view type, Dictionary payload)
      : _type(type), _payload(std::move(payload)) {}

  const std::string& type() const { return _type; }
  const Dictionary& payload() const { return _payload; }
  // The packet: {type, payload}, encoded at the first call (the world's one thread only).
  const std::string& bytes() const;

private:
  std::string _type;
  Dictionary _payload;
  mutable std::string _bytes;
  mutable bool _encoded = false;
};

using SharedMessage = std::shared_ptr<const OutboundMessage>;

inline SharedMessage make_message(std::string_view type, Dictionary payload) {
  return std::make_shared<const OutboundMessage>(type, std::move(payload));
}

} // namespace kasdor
