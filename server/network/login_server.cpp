/*
 * Carries each client packet from the transport through decoding, the route table, the version
 * check and a staging step to a reply. A staged request is answered at once, held for a sign-in
 * delay, or handed to a worker whose result comes back through finish_password_job(). Provider
 * sign-ins take a separate path and answer from a callback. The per-connection state in `_peers`
 * links these steps: while a password request is held or hashing, later requests queue there, and
 * resume_waiting() runs them afterwards. poll() drives all of this once per frame, after start()
 * has succeeded.
 */
#include "server/network/login_server.hpp"

#include <exception>
#include <string>

#include "platform/clock.hpp"
#include "platform/env_setting.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/network/login_request_table.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Login requests are small; a peer may not make the server hold more than this.
constexpr std::size_t MAX_REQUEST_BYTES = 64 * 1024;
constexpr std::size_t MAX_WAITING_BYTES = 256 * 1024;

} // namespace

LoginServer::Limits LoginServer::Limits::from_environment() {
  Limits l;
  l.requests_per_frame = static_cast<std::size_t>(EnvSetting::positive(
      "KASDOR_LOGIN_REQUESTS_PER_FRAME", static_cast<std::int64_t>(l.requests_per_frame)));
  l.provider_lookups = static_cast<std::size_t>(EnvSetting::positive(
      "KASDOR_PROVIDER_LOOKUPS", static_cast<std::int64_t>(l.provider_lookups)));
  return l;
}

LoginServer::LoginServer(Limits limits, PeerAdmissionSettings admission)
    : _limits(limits), _budget(limits.requests_per_frame, "LoginServer"),
      _admission(MAX_CLIENTS, admission) {}

LoginServer::~LoginServer() { stop(); }

// Counts busy peers, so a sign-in still held back by the throttle is included: one connection
// hashing and one held give 2.
std::size_t LoginServer::password_jobs_in_flight() const {
  std::size_t n = 0;
  for (const auto& [id, peer] : _peers)
    n += peer.busy() ? 1 : 0;
  return n;
}

bool LoginServer::start(std::uint16_t port, const std::string& bind_address) {
  EnetServer::Options options;
  options.port = port;
  options.bind_address = bind_address;
  // Room for every signed-in client and, beside it, for connections that have not signed in.
  options.max_clients = _admission.transport_slots();
  options.max_packet_bytes = MAX_REQUEST_BYTES;
  options.max_waiting_bytes = MAX_WAITING_BYTES;
  // Listening comes first, so a failed start returns before a pool, a throttle or any callback has
  // been set up.
  int error = _transport.listen(options);
  if (error != EnetServer::OK) {
    Log::error("LoginServer: failed to listen on port " + std::to_string(port) + " (error " +
               std::to_string(error) + ")");
    return false;
  }
  if (!_workers)
    _workers = std::make_shared<WorkerPool>();
  if (!_throttle)
    _throttle = std::make_shared<SignInThrottle>(SignInThrottle::Settings::from_environment());
  // A refused peer is dropped right here and has no admission entry. Both callbacks capture
  // `this`, so the server must outlive their use by the transport.
  _transport.set_peer_connected_callback([this](std::int64_t id) {
    if (!_admission.admit(id, _transport.peer_address(id), Clock::now_ms()))
      _transport.drop_peer(id);
  });
  _transport.set_peer_disconnected_callback([this](std::int64_t id) { forget_peer(id); });
  _token_sweep = TokenSweep(Clock::now_ms());
  return true;
}

void LoginServer::stop() {
  _transport.close();
  for (const auto& [id, peer] : _peers) {
    if (peer.job != 0 && _workers)
      _workers->cancel(peer.job);
  }
  _peers.clear();
  // Zeroed although provider checks may still be running. Their callbacks must then not count
  // down, or this unsigned number would wrap below zero; replacing `_generation` below expires the
  // weak pointers they hold, and they return early.
  _lookups_in_flight = 0;
  _admission.clear();
  _generation = std::make_shared<int>(0);
}

// A provider lookup is not cancelled here: it goes on counting against the limit until its
// callback runs, even though the peer has gone.
void LoginServer::forget_peer(std::int64_t peer_id) {
  _budget.forget(peer_id);
  _admission.forget(peer_id);
  auto it = _peers.find(peer_id);
  if (it == _peers.end())
    return;
  // Its answer would go nowhere: a job not started never runs, a running one is dropped.
  if (it->second.job != 0 && _workers)
    _workers->cancel(it->second.job);
  _peers.erase(it);
}

void LoginServer::poll() {
  if (!_transport.is_listening())
    return;
  _transport.poll();
  const std::int64_t now_ms = Clock::now_ms();
  // A connection whose password request is held or hashing is spared from expiry, since the wait
  // is the server's doing and not the client's silence.
  const auto busy = [this](std::int64_t id) {
    auto it = _peers.find(id);
    return it != _peers.end() && it->second.busy();
  };
  for (std::int64_t id : _admission.take_expired(now_ms, busy))
    _transport.drop_peer(id);
  // The count is taken once, so this frame handles at most the packets present now. Listening is
  // tested again on each pass in case handling a packet stopped the server.
  std::size_t waiting = _transport.available_packet_count();
  _budget.begin_frame();
  for (std::size_t i = 0; i < waiting && _transport.is_listening(); ++i) {
    std::optional<EnetServer::Packet> packet = _transport.take_packet();
    if (!packet)
      break; // the rest wait for the next frame
    // A packet over the budget has already left the queue, so skipping it discards it. With a
    // limit of 4, six packets from one peer in a frame mean four handled and two lost, while other
    // peers' packets still get their turn.
    if (!_budget.admit(packet->peer_id, now_ms))
      continue;
    handle_packet(packet->peer_id, packet->bytes);
  }
  // Held sign-ins are released before the workers are polled, and the flush follows both, so
  // replies produced by either step are queued before it.
  release_held();
  if (_workers)
    _workers->poll();
  _transport.flush();
  _token_sweep.step(Clock::now_ms());
}

void LoginServer::release_held() {
  const std::int64_t now = Clock::now_ms();
  // Due peers are collected first because the second loop can erase entries of `_peers`, which
  // would break an iteration over it. For the same reason each id is looked up again before use.
  std::vector<std::int64_t> due;
  for (const auto& [id, peer] : _peers) {
    if (peer.held && now >= peer.held->due_ms)
      due.push_back(id);
  }
  for (std::int64_t id : due) {
    auto it = _peers.find(id);
    if (it == _peers.end() || !it->second.held)
      continue;
    // The held request is moved out and cleared first, or the peer would still count as busy and
    // its queue would not resume. It goes straight to check_password(): another pass through the
    // throttle could delay it again.
    Held held = std::move(*it->second.held);
    it->second.held.reset();
    check_password(id, held.reply_type, std::move(held.staged));
    resume_waiting(id);
  }
}

// A packet that decodes to an empty envelope is ignored without a reply. The rest run at once
// unless the peer is busy.
void LoginServer::handle_packet(std::int64_t peer_id, std::string_view bytes) {
  Dictionary envelope = NetworkProtocol::decode(bytes);
  if (envelope.empty())
    return;
  Request request{envelope.get("type").as_string(), envelope.get("payload").as_dictionary()};
  auto it = _peers.find(peer_id);
  if (it == _peers.end() || !it->second.busy()) {
    handle_request(peer_id, request);
    return;
  }
  // A password job of this connection is under way. An account request is refused under its
  // own reply type; any other, the provider sign-in included, under "error_result".
  const LoginRequestRoute* route = LoginRequestTable::find(request.type);
  // Password requests are turned away instead of queued, which keeps the queue free of work that
  // would need a second job. Anything else may wait until eight are queued; the ninth is refused.
  if ((route != nullptr && route->needs_password_job(request.payload)) ||
      it->second.waiting.size() >= MAX_WAITING_REQUESTS) {
    send(peer_id,
         route != nullptr && route->handler != nullptr ? route->reply_type
                                                       : std::string_view(P::ERROR_RESULT),
         RequestResult::refuse("rate_limited"));
    return;
  }
  it->second.waiting.push_back(std::move(request));
}

void LoginServer::handle_request(std::int64_t peer_id, const Request& request) {
  const std::string& type = request.type;
  const Dictionary& payload = request.payload;
  const LoginRequestRoute* route = LoginRequestTable::find(type);
  if (route == nullptr) {
    send(peer_id, P::ERROR_RESULT, RequestResult::refuse("unknown_request_type"));
    return;
  }
  // Checked before staging, so an outdated client causes no account work. The refusal uses the
  // route's own reply type, which is why the route is looked up first.
  if (GameVersionConfig::is_enforced() &&
      readers::read_string(payload, "client_version") != GameVersionConfig::current()) {
    send(peer_id, route->reply_type,
         RequestResult::refuse("client_outdated",
                               {{"latest_version", GameVersionConfig::current()},
                                {"download_url", GameVersionConfig::download_url()}}));
    return;
  }
  AccountManager::Staged staged;
  try {
    if (route->handler == nullptr) {
      start_provider_sign_in(peer_id, payload);
      return;
    }
    staged = route->handler(payload);
  } catch (const std::exception& e) {
    Log::error("LoginServer: request '" + type + "' failed: " + e.what());
    send(peer_id, P::ERROR_RESULT, RequestResult::refuse("internal_error"));
    return;
  }
  run_staged(peer_id, route->reply_type, std::move(staged));
}

// Only requests that name an attempted username meet the throttle, which can refuse, delay or pass
// them. A delay of 2000 ms decided at 5000 makes the request due at 7000; until then the peer is
// busy.
void LoginServer::run_staged(std::int64_t peer_id, std::string_view reply_type,
                             AccountManager::Staged staged) {
  if (!staged.attempt_username.empty() && _throttle) {
    const SignInThrottle::Decision decision = _throttle->check(
        staged.attempt_username, _transport.peer_address(peer_id), Clock::now_ms());
    if (decision.refused()) {
      send(peer_id, reply_type, RequestResult::refuse("rate_limited"));
      return;
    }
    if (decision.delay_ms > 0) {
      // Held, not refused: the right password still gets in, only later.
      _peers[peer_id].held =
          Held{std::string(reply_type), std::move(staged), Clock::now_ms() + decision.delay_ms};
      return;
    }
  }
  check_password(peer_id, reply_type, std::move(staged));
}

void LoginServer::check_password(std::int64_t peer_id, std::string_view reply_type,
                                 AccountManager::Staged staged) {
  const std::string address = _transport.peer_address(peer_id);
  const bool attempt = !staged.attempt_username.empty();
  // Without work the staged reply is already final, and a failed attempt is recorded here because
  // no job result will follow to record it.
  if (!staged.work || !_workers) {
    if (staged.work) {
      staged.reply = AccountManager::finish_inline(std::move(staged));
      _admission.extend(peer_id, Clock::now_ms());
    } else if (attempt && staged.attempt_failed && _throttle) {
      _throttle->record_failure(staged.attempt_username, address, Clock::now_ms());
    }
    send(peer_id, reply_type, staged.reply);
    return;
  }
  PeerState& peer = _peers[peer_id];
  // The hashing input is taken out before `staged` moves into the completion, so worker and
  // completion each own what they use.
  AuthSystem::PasswordJob work = std::move(*staged.work);
  staged.work.reset();
  std::weak_ptr<int> generation = _generation;
  // The completion needs its own string for the reply type: on the release_held() path the view
  // points into a local that is destroyed long before the job finishes.
  peer.job = _workers->submit(
      // Runs on a worker: it reads only its own copy of the password, salt and stored hash.
      [work = std::move(work)] { return AuthSystem::run_password_job(work); },
      [this, generation, peer_id, reply_type = std::string(reply_type),
       staged = std::move(staged)](AuthSystem::PasswordJobResult result) {
        if (generation.expired())
          return; // the server stopped (or is gone) meanwhile
        finish_password_job(peer_id, reply_type, staged, result);
      });
}

void LoginServer::finish_password_job(std::int64_t peer_id, const std::string& reply_type,
                                      const AccountManager::Staged& staged,
                                      const AuthSystem::PasswordJobResult& result) {
  auto it = _peers.find(peer_id);
  if (it == _peers.end())
    return; // the peer left: its answer is dropped
  // Cleared before anything else so the peer is no longer busy; otherwise resume_waiting() at the
  // end would stop at once and leave the queue stuck.
  it->second.job = 0;
  _admission.extend(peer_id, Clock::now_ms());
  if (!staged.attempt_username.empty() && _throttle) {
    if (result.verified)
      _throttle->record_success(staged.attempt_username, _transport.peer_address(peer_id));
    else
      _throttle->record_failure(staged.attempt_username, _transport.peer_address(peer_id),
                                Clock::now_ms());
  }
  Dictionary reply;
  try {
    reply = staged.finish(result);
  } catch (const std::exception& e) {
    Log::error("LoginServer: request '" + reply_type + "' failed: " + e.what());
    send(peer_id, P::ERROR_RESULT, RequestResult::refuse("internal_error"));
    reply.clear();
  }
  // An empty reply sends nothing. The failure branch above relies on this: it has already sent its
  // error and clears the reply to avoid a second answer.
  if (!reply.empty())
    send(peer_id, reply_type, reply);
  resume_waiting(peer_id);
}

void LoginServer::resume_waiting(std::int64_t peer_id) {
  // None of what waited needs a password job.
  while (true) {
    // Looked up afresh on each pass, because handling a request can erase this peer's entry. The
    // entry is dropped at the end once idle, so `_peers` keeps only connections with something
    // pending.
    auto it = _peers.find(peer_id);
    if (it == _peers.end() || it->second.busy() || it->second.waiting.empty())
      break;
    Request next = std::move(it->second.waiting.front());
    it->second.waiting.pop_front();
    handle_request(peer_id, next);
  }
  auto it = _peers.find(peer_id);
  if (it != _peers.end() && it->second.idle())
    _peers.erase(it);
}

void LoginServer::start_provider_sign_in(std::int64_t peer_id, const Dictionary& payload) {
  if (!_provider_check) {
    send(peer_id, P::LOGIN_RESULT, RequestResult::refuse("google_auth_unavailable"));
    return;
  }
  const std::string id_token = readers::read_string(payload, "id_token");
  if (id_token.empty() || id_token.size() > MAX_ID_TOKEN_BYTES) {
    send(peer_id, P::LOGIN_RESULT, RequestResult::refuse("invalid_google_token"));
    return;
  }
  // Each lookup holds an outbound connection until it ends: bounded, so that no client can
  // run the process out of descriptors.
  PeerState& peer = _peers[peer_id];
  // The lookup above may just have created this entry, so a refusal removes it again if nothing
  // else is using it.
  if (peer.lookup || _lookups_in_flight >= _limits.provider_lookups) {
    if (peer.idle())
      _peers.erase(peer_id);
    send(peer_id, P::LOGIN_RESULT, RequestResult::refuse("rate_limited"));
    return;
  }
  // Marked and counted before the call, because the check may answer from inside it, and the
  // callback undoes both.
  peer.lookup = true;
  ++_lookups_in_flight;
  std::weak_ptr<int> generation = _generation;
  _provider_check(id_token, [this, generation, peer_id](const Dictionary& checked) {
    if (generation.expired())
      return; // the server is gone, or stopped (which forgot every lookup)
    // The slot is given back even when the peer has left, since the limit counts lookups and not
    // connections.
    --_lookups_in_flight;
    if (auto it = _peers.find(peer_id); it != _peers.end()) {
      it->second.lookup = false;
      if (it->second.idle())
        _peers.erase(it);
    }
    if (!_transport.is_listening())
      return; // stopped meanwhile
    Dictionary reply;
    try {
      reply = readers::read_bool(checked, "ok") ? AccountManager::handle_google_login(checked)
                                                : RequestResult::refuse(readers::read_string(
                                                      checked, "reason", "invalid_google_token"));
    } catch (const std::exception& e) {
      Log::error(std::string("LoginServer: provider sign-in failed: ") + e.what());
      reply = RequestResult::refuse("internal_error");
    }
    send(peer_id, P::LOGIN_RESULT, reply);
  });
}

// Sign-in hangs on the reply, not the request: a successful registration is not among these types,
// so that connection stays pending.
void LoginServer::send(std::int64_t peer_id, std::string_view type, const Dictionary& payload) {
  // A request that its credentials opened signs the connection in: from now on it may stay,
  // quiet, as long as it likes (a player choosing a character).
  if ((type == P::LOGIN_RESULT || type == P::CREATE_CHARACTER_RESULT ||
       type == P::SELECT_CHARACTER_RESULT) &&
      readers::read_bool(payload, "ok")) {
    _admission.sign_in(peer_id);
  }
  // A reply to a peer that has gone is lost; nothing is retried.
  _transport.send(peer_id, NetworkProtocol::encode(type, payload));
}

} // namespace kasdor
