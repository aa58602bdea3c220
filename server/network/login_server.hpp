#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <deque>
#include <unordered_map>

#include "platform/enet_server.hpp"
#include "platform/variant.hpp"
#include "platform/worker_pool.hpp"
#include "server/managers/account_manager.hpp"
#include "server/network/peer_admission.hpp"
#include "server/network/request_budget.hpp"
#include "server/network/sign_in_throttle.hpp"
#include "server/services/token_sweep.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

// The login server: registration, sign-in, the character list, creation and selection. Every
// request carries its own credentials and gets one reply.
//
// Password hashing runs on a worker pool, never on the main loop, so no client can hold up the
// world with sign-ins. Each connection has at most one password job in flight: a further
// password request meanwhile is answered "rate_limited" at once, and any other request waits
// (a few at most) behind the job, so a connection's replies keep the order of its requests.
class LoginServer {
public:
  static constexpr std::uint16_t DEFAULT_PORT = NetworkProtocol::PORT_LOGIN;
  static constexpr std::size_t MAX_CLIENTS = 32;
  // Requests one connection may have waiting behind its password job.
  static constexpr std::size_t MAX_WAITING_REQUESTS = 8;
  // A provider's ID token is a signed JWT of one or two kilobytes; anything much longer is
  // refused before a lookup is started for it.
  static constexpr std::size_t MAX_ID_TOKEN_BYTES = 4096;

  // What one client may cost the login server.
  struct Limits {
    // Requests of one connection handled in one frame; the rest of that frame's are dropped
    // unread. A client asks one thing at a time; each select writes the store.
    std::size_t requests_per_frame = 4;
    // Provider lookups (outbound HTTPS requests) in flight at once, in all; each connection
    // has at most one.
    std::size_t provider_lookups = 16;

    // KASDOR_LOGIN_REQUESTS_PER_FRAME and KASDOR_PROVIDER_LOOKUPS: whole numbers of at least
    // 1; anything else keeps the default.
    static Limits from_environment();
  };

  // Answers the checked claims of an ID token ({ok true, sub, email, ...}) or a refusal
  // ({ok false, reason}), now or later from the main loop.
  using ClaimsCallback = std::function<void(const Dictionary& checked)>;
  using ProviderCheck = std::function<void(const std::string& id_token, ClaimsCallback done)>;

  explicit LoginServer(Limits limits = Limits::from_environment(),
                       PeerAdmissionSettings admission = PeerAdmissionSettings::from_environment());
  ~LoginServer();
  LoginServer(const LoginServer&) = delete;
  LoginServer& operator=(const LoginServer&) = delete;

  // Listens on every interface unless a bind address is given (tests use 127.0.0.1 and port 0).
  bool start(std::uint16_t port = DEFAULT_PORT, const std::string& bind_address = "");
  // Stops at once; replies still pending, provider sign-ins included, are dropped.
  void stop();
  bool is_started() const { return _transport.is_listening(); }
  std::uint16_t port() const { return _transport.port(); }

  // Provider sign-in is off until a check is installed.
  void set_provider_check(ProviderCheck check) { _provider_check = std::move(check); }

  // The pool that runs the password work (made at start when none is given) and the failed
  // sign-in limits (from the environment unless given); both may be shared with the internal
  // API. Set them before start.
  void set_worker_pool(std::shared_ptr<WorkerPool> pool) { _workers = std::move(pool); }
  const std::shared_ptr<WorkerPool>& worker_pool() const { return _workers; }
  void set_sign_in_throttle(std::shared_ptr<SignInThrottle> throttle) {
    _throttle = std::move(throttle);
  }
  const std::shared_ptr<SignInThrottle>& sign_in_throttle() const { return _throttle; }

  // The per-frame step: poll, then handle the packets that are waiting, in arrival order.
  void poll();

  // Decodes and answers one packet as if it came from peer_id; a password request's reply
  // follows from a later poll.
  void handle_packet(std::int64_t peer_id, std::string_view bytes);

  // Password jobs handed to the workers and not answered yet.
  std::size_t password_jobs_in_flight() const;
  // Provider lookups started and not answered yet.
  std::size_t provider_lookups_in_flight() const { return _lookups_in_flight; }
  // Requests dropped so far because a connection went over its budget for a frame.
  std::uint64_t dropped_requests() const { return _budget.dropped_total(); }
  const Limits& limits() const { return _limits; }
  // Who holds the transport's slots: connections that have signed in (a login, or a request
  // that its credentials opened) and pending ones, dropped once their grace has passed.
  const PeerAdmission& admission() const { return _admission; }

private:
  struct Request {
    std::string type;
    Dictionary payload;
  };
  // A password request that the sign-in limits hold back until its instant comes.
  struct Held {
    std::string reply_type;
    AccountManager::Staged staged;
    std::int64_t due_ms = 0;
  };
  struct PeerState {
    WorkerPool::JobId job = 0; // the password job in flight, 0 for none
    std::optional<Held> held;
    std::deque<Request> waiting;
    bool lookup = false; // a provider lookup of this connection is in flight

    // A password request of this connection is under way (held back or hashing).
    bool busy() const { return job != 0 || held.has_value(); }
    bool idle() const { return !busy() && waiting.empty() && !lookup; }
  };

  void handle_request(std::int64_t peer_id, const Request& request);
  void run_staged(std::int64_t peer_id, std::string_view reply_type, AccountManager::Staged staged);
  void check_password(std::int64_t peer_id, std::string_view reply_type,
                      AccountManager::Staged staged);
  void release_held();
  // Runs what waited behind a finished password request, in its order.
  void resume_waiting(std::int64_t peer_id);
  void finish_password_job(std::int64_t peer_id, const std::string& reply_type,
                           const AccountManager::Staged& staged,
                           const AuthSystem::PasswordJobResult& result);
  void forget_peer(std::int64_t peer_id);
  void send(std::int64_t peer_id, std::string_view type, const Dictionary& payload);
  void start_provider_sign_in(std::int64_t peer_id, const Dictionary& payload);

  Limits _limits;
  RequestBudget _budget;
  PeerAdmission _admission;
  std::size_t _lookups_in_flight = 0;
  EnetServer _transport;
  ProviderCheck _provider_check;
  std::shared_ptr<WorkerPool> _workers;
  std::shared_ptr<SignInThrottle> _throttle;
  std::unordered_map<std::int64_t, PeerState> _peers;
  // Expired hand-off tokens go while the server runs, in the host and the login-only program.
  TokenSweep _token_sweep;
  // Changes at every stop, so a provider answer that outlived its server is dropped.
  std::shared_ptr<int> _generation = std::make_shared<int>(0);
};

} // namespace kasdor
