#pragma once

// The requests a client sends, as the server reads them: a transport over the real ENet link
// that decodes each packet it sends and keeps its type, payload and the clock's time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/message_pack_codec.hpp"
#include "tests/support/client_host_fixture.hpp"

namespace kasdor::testing {

struct SentRequest {
  std::string type;
  Dictionary payload;
  std::int64_t at_ms = 0;
};

class SentRequests {
public:
  // A transport factory whose links record into this log (the log must outlive them).
  TransportFactory factory() {
    return [this] { return std::make_unique<Recording>(*this); };
  }
  std::vector<SentRequest> of_type(const std::string& type) const {
    std::vector<SentRequest> out;
    for (const SentRequest& r : all)
      if (r.type == type)
        out.push_back(r);
    return out;
  }
  std::size_t count(const std::string& type) const { return of_type(type).size(); }
  void clear() { all.clear(); }

  std::vector<SentRequest> all;

private:
  class Recording : public ClientHostFixture::WaitingTransport {
  public:
    explicit Recording(SentRequests& log) : _log(log) {}
    void send(std::string_view bytes) override {
      if (std::optional<Variant> v = MessagePackCodec::decode(bytes); v && v->is_dictionary()) {
        const Dictionary& d = v->as_dictionary();
        _log.all.push_back(
            {d.get("type").to_string(), d.get("payload").as_dictionary(), Clock::now_ms()});
      }
      WaitingTransport::send(bytes);
    }

  private:
    SentRequests& _log;
  };
};

} // namespace kasdor::testing
