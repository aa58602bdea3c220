#include "fuzz/login_request_harness.hpp"

#include <string_view>
#include <vector>

#include "fuzz/fuzz_payload.hpp"
#include "platform/clock.hpp"
#include "platform/enet_client.hpp"
#include "platform/log.hpp"
#include "platform/worker_pool.hpp"
#include "server/network/login_server.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/auth_system.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

const std::vector<std::string_view> TYPES = {"register_request",         "login_request",
                                             "google_login_request",     "create_character_request",
                                             "select_character_request", "auth_request"};
const std::vector<std::string_view> FIELDS = {"username",       "password", "session_token",
                                              "character_name", "vocation", "client_version",
                                              "id_token"};

} // namespace

struct LoginRequestHarness::Parts {
  TempStore store;
  ScopedPasswordCost cheap;
  // One connection serves every input while the clock moves on a second per input; the
  // grace for signing in is not what the fuzzer looks at.
  LoginServer server{LoginServer::Limits{}, patient()};
  EnetClient client;
  std::size_t probes_sent = 0;
  std::size_t probes_answered = 0;

  static PeerAdmissionSettings patient() {
    PeerAdmissionSettings s;
    s.grace_ms = std::int64_t{1} << 40;
    return s;
  }

  void pump() {
    server.poll();
    client.wait(1);
    client.poll();
    while (auto bytes = client.take_packet()) {
      Dictionary env = P::decode(*bytes);
      if (env.get("type") == Variant(P::ERROR_RESULT) &&
          env.get("payload").as_dictionary().get("reason") == Variant("unknown_request_type")) {
        ++probes_answered;
      }
    }
  }
};

LoginRequestHarness::LoginRequestHarness() : _parts(std::make_unique<Parts>()) {
  Log::set_sink([](Log::Level, std::string_view) {});
  Clock::use_fake(1'000'000);
  Parts& p = *_parts;
  p.server.set_worker_pool(std::make_shared<WorkerPool>(0));
  if (!p.server.start(0, "127.0.0.1") || !p.client.connect("127.0.0.1", p.server.port()))
    std::abort();
  for (int i = 0; i < 5000 && !p.client.is_connected(); ++i)
    p.pump();
  if (!p.client.is_connected())
    std::abort();
}

LoginRequestHarness::~LoginRequestHarness() {
  _parts->client.close();
  _parts->server.stop();
  _parts.reset();
  Clock::use_real();
  Log::set_sink({});
}

std::string LoginRequestHarness::run(std::span<const std::uint8_t> bytes) {
  Parts& p = *_parts;
  FuzzPayload fuzz(bytes);
  p.client.send(fuzz.envelope(TYPES, FIELDS));
  // A type the login server does not serve: every reply before it has gone out by then.
  p.client.send(P::encode("fuzz_probe", Dictionary{}));
  p.client.flush();
  ++p.probes_sent;
  for (int i = 0; i < 3000 && p.probes_answered < p.probes_sent; ++i) {
    p.pump();
    // A password attempt that the sign-in limits hold back is answered once its delay is over.
    if (i % 500 == 499)
      Clock::advance_both_ms(1000);
  }
  Clock::advance_both_ms(1000);
  if (p.probes_answered < p.probes_sent)
    return "no answer to a request";
  if (!p.client.is_connected())
    return "the connection dropped";
  return {};
}

} // namespace kasdor
