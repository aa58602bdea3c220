/*
 * Answers HTTP requests from this machine, one per connection, in steps driven by poll(). A
 * connection waits in _waiting until its request is whole, in _refusing after a wrong secret, in
 * _held while the throttle delays a login, and in _answering while a worker checks the password.
 * Each list owns its streams, so removing an entry without moving its stream on closes the
 * connection. Only the password job is handed to the worker pool; its result comes back through a
 * callback when the pool is polled. start() must succeed before poll() does anything.
 */
#include "server/network/internal_api_server.hpp"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/http/tcp_listener.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "server/managers/account_manager.hpp"
#include "server/network/sign_in_throttle.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/account_system.hpp"
#include "shared/systems/auth_system.hpp"

namespace kasdor {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

namespace {

// Bounds the reads per connection in one poll, so a fast sender cannot hold up the frame; the
// remainder is read in later frames.
constexpr int MAX_READS_PER_FRAME = 10;

// Header values often have a space after the colon, and from_chars does not skip leading blanks: "
// 12" would fail as a length where "12" passes. Text made only of blanks becomes empty.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can have as plain char.
std::string lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Converts nested arrays and dictionaries recursively. ordered_json keeps the keys in the order
// they are inserted, and a type without a case becomes null.
ordered_json to_json(const Variant& value) {
  switch (value.type()) {
  case Variant::Type::BOOL:
    return value.as_bool();
  case Variant::Type::INT:
    return value.as_int();
  case Variant::Type::REAL:
    return value.as_real();
  case Variant::Type::STRING:
    return value.as_string();
  case Variant::Type::ARRAY: {
    ordered_json out = ordered_json::array();
    for (const Variant& item : value.as_array())
      out.push_back(to_json(item));
    return out;
  }
  case Variant::Type::DICTIONARY: {
    ordered_json out = ordered_json::object();
    const Dictionary& d = value.as_dictionary();
    for (std::size_t i = 0; i < d.size(); ++i)
      out[d.key_at(i)] = to_json(d.value_at(i));
    return out;
  }
  default:
    return nullptr;
  }
}

// The body's top-level texts; a body that is not a JSON object counts as an empty one.
Dictionary body_fields(const std::string& body) {
  Dictionary out;
  if (body.empty())
    return out;
  // The last argument turns exceptions off: malformed text yields a discarded value, which the
  // next check treats as an empty body.
  const json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return out;
  for (const auto& [key, value] : parsed.items()) {
    // Other types are skipped, not converted: {"username":"a","password":5} leaves only the user
    // name.
    if (value.is_string())
      out.set(key, value.get<std::string>());
  }
  return out;
}

const char* status_text(int status) {
  switch (status) {
  case 200:
    return "OK";
  case 401:
    return "Unauthorized";
  case 404:
    return "Not Found";
  default:
    return "Error";
  }
}

void write_answer(TcpStream& stream, int status, const Dictionary& body) {
  // Stored texts are not checked for UTF-8; a damaged one is replaced, never thrown on.
  const std::string text =
      to_json(Variant(body)).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  // The body is serialised first because Content-Length must give its size in bytes. "Connection:
  // close" matches the callers, which let go of the stream after this one answer.
  stream.write_all("HTTP/1.1 " + std::to_string(status) + " " + status_text(status) +
                   "\r\nContent-Type: application/json\r\nContent-Length: " +
                   std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
}

} // namespace

// Keeps no state between calls: poll() passes the whole buffer again each time more may have
// arrived. out is written only on COMPLETE. INCOMPLETE asks for more bytes, and REFUSED makes the
// caller close the connection without an answer.
InternalApiServer::Parse InternalApiServer::parse_request(std::string_view bytes,
                                                          ParsedRequest& out) {
  // Without a terminator the buffer may exceed the head limit by the terminator's length, since a
  // head of exactly the permitted size still has to be followed by one.
  const std::size_t head_end = bytes.find(HEADER_TERMINATOR);
  if (head_end == std::string_view::npos) {
    return bytes.size() > MAX_HEAD_BYTES + HEADER_TERMINATOR.size() ? Parse::REFUSED
                                                                    : Parse::INCOMPLETE;
  }
  if (head_end > MAX_HEAD_BYTES)
    return Parse::REFUSED;
  const std::string_view head = bytes.substr(0, head_end);
  ParsedRequest request;
  std::size_t line_start = 0;
  bool first = true;
  // A last line has no line break, so its end is the head's end and the next start lies past it:
  // for the 15 characters "GET /a HTTP/1.1", line_start becomes 17 and the loop stops.
  while (line_start <= head.size()) {
    std::size_t line_end = head.find("\r\n", line_start);
    if (line_end == std::string_view::npos)
      line_end = head.size();
    const std::string_view line = head.substr(line_start, line_end - line_start);
    line_start = line_end + 2;
    if (first) {
      first = false;
      std::vector<std::string_view> parts;
      std::size_t start = 0;
      // Splits at each single space: "POST /api/login HTTP/1.1" gives three parts, of which the
      // first two are used. Two spaces in a row would give an empty part between them.
      while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
          end = line.size();
        parts.push_back(line.substr(start, end - start));
        start = end + 1;
      }
      // Without a method and a path the request never becomes whole; the time-out ends it.
      if (parts.size() < 2)
        return Parse::INCOMPLETE;
      request.method = std::string(parts[0]);
      request.path = std::string(parts[1]);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    // Names are lowered so that the lookups of "content-length" and "x-internal-secret" work
    // however the sender wrote them. The split is at the first colon, so a value may contain more:
    // "Host: localhost:80" keeps "localhost:80".
    request.headers.set(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
  }
  std::size_t length = 0;
  if (const Variant* value = request.headers.find("content-length")) {
    const std::string& text = value->as_string();
    // The whole text must be one number that fits: "12x" stops early, "-1" is no unsigned number
    // and too many digits report an overflow, so all three are refused. Without the header the
    // length stays 0 and the body is empty.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      return Parse::REFUSED;
    }
    if (length > MAX_BODY_BYTES)
      return Parse::REFUSED;
  }
  const std::size_t body_start = head_end + HEADER_TERMINATOR.size();
  // The subtraction cannot wrap, because the terminator was found inside bytes. With a length of
  // 20 and 15 body bytes present the request waits for more; bytes beyond the length are ignored.
  if (bytes.size() - body_start < length)
    return Parse::INCOMPLETE;
  request.body = std::string(bytes.substr(body_start, length));
  out = std::move(request);
  return Parse::COMPLETE;
}

bool InternalApiServer::secret_matches(std::string_view configured, std::string_view offered) {
  if (configured.empty())
    return false;
  // Runs over the whole offered value whatever its length, and only then looks at the result.
  unsigned difference = configured.size() == offered.size() ? 0u : 1u;
  for (std::size_t i = 0; i < offered.size(); ++i) {
    // The modulo keeps the index in range when the lengths differ, and the check for an empty
    // configured value keeps it from dividing by zero. For "abc" against "abcabc" every byte pair
    // agrees, but the unequal lengths have already set difference to 1, so the result is false.
    const auto a = static_cast<unsigned char>(configured[i % configured.size()]);
    const auto b = static_cast<unsigned char>(offered[i]);
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0;
}

std::optional<std::uint16_t> InternalApiServer::parse_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  // The value is read as a wider unsigned first, so 65536 is seen and refused here; the cast below
  // alone would turn it into 0.
  if (value < 1 || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Null has two meanings: an empty port or secret leaves the API off without a message, while a bad
// port or a failed start is logged.
std::unique_ptr<InternalApiServer> InternalApiServer::start_for_host(std::string_view port_text,
                                                                     std::string_view secret) {
  if (port_text.empty() || secret.empty())
    return nullptr;
  const std::optional<std::uint16_t> port = parse_port(port_text);
  auto server = std::make_unique<InternalApiServer>();
  if (!port || !server->start(*port, std::string(secret))) {
    Log::error("Kasdor MMORPG host: InternalApiServer failed to start on port " +
               std::string(port_text));
    return nullptr;
  }
  std::cout << "Kasdor MMORPG host: InternalApiServer listening on 127.0.0.1:" << port_text
            << std::endl;
  return server;
}

InternalApiServer::InternalApiServer() = default;

// The worker pool may be shared and live longer than this object, so its jobs have to be cancelled
// here.
InternalApiServer::~InternalApiServer() { stop(); }

// Call this before start(), which creates its own pool and throttle where none is set. Job ids
// belong to the pool that issued them, so changing the pool while logins are in _answering would
// make stop() cancel in the wrong one.
void InternalApiServer::share_password_guard(std::shared_ptr<WorkerPool> workers,
                                             std::shared_ptr<SignInThrottle> throttle) {
  _workers = std::move(workers);
  _throttle = std::move(throttle);
}

// Stops a running server first, so after a false return nothing is listening, even if it was
// before the call.
bool InternalApiServer::start(int port, std::string secret) {
  stop();
  // The minimum counts decoded characters, not bytes: an "é" takes two bytes in UTF-8 but counts
  // once.
  if (text::decode_utf8(secret).size() < MIN_SECRET_CHARACTERS) {
    Log::error("InternalApiServer: " + std::string(SECRET_SETTING) + " must be at least " +
               std::to_string(MIN_SECRET_CHARACTERS) +
               " characters long; the internal API does not start.");
    return false;
  }
  auto listener = std::make_unique<TcpListener>();
  // The range is checked before the cast to 16 bits, which would otherwise turn port 65537 into
  // port 1.
  const int error =
      port < 0 || port > 65535 ? 22 : listener->listen_loopback(static_cast<std::uint16_t>(port));
  if (error != 0) {
    Log::error("InternalApiServer: failed to listen on 127.0.0.1:" + std::to_string(port) +
               " (error " + std::to_string(error) + ")");
    return false;
  }
  _listener = std::move(listener);
  _secret = std::move(secret);
  if (!_workers)
    _workers = std::make_shared<WorkerPool>(2);
  if (!_throttle)
    _throttle = std::make_shared<SignInThrottle>(SignInThrottle::Settings::from_environment());
  return true;
}

// May be called before any start(): _answering is then empty, so the null _workers is not touched.
// Connections still in a list are closed without an answer.
void InternalApiServer::stop() {
  for (const auto& [job, stream] : _answering)
    _workers->cancel(job);
  _answering.clear();
  // Replacing the object makes the weak pointers held by earlier callbacks expire. A callback that
  // runs in spite of the cancel sees this and returns before it uses the server.
  _generation = std::make_shared<int>(0);
  _waiting.clear();
  _refusing.clear();
  _held.clear();
  _listener.reset();
  _secret.clear();
}

bool InternalApiServer::is_listening() const { return _listener && _listener->is_listening(); }

std::uint16_t InternalApiServer::port() const { return _listener ? _listener->port() : 0; }

void InternalApiServer::poll() {
  if (!is_listening())
    return;
  const double now = Clock::unix_seconds();
  // Beyond the ceiling, connections wait in the system's queue until a slot frees.
  answer_refusals();
  // Runs, like the refusals above, before new connections are accepted, so places freed by
  // answered requests can be filled in the same frame.
  release_held();
  // All four lists count towards the ceiling, so a connection keeps its place while its refusal or
  // login is delayed, not only while it is being read.
  while (_waiting.size() + _answering.size() + _refusing.size() + _held.size() <
         MAX_WAITING_CONNECTIONS) {
    auto stream = _listener->accept();
    if (!stream)
      break;
    _waiting.push_back(Waiting{std::move(stream), {}, now});
  }
  constexpr std::size_t MAX_REQUEST_BYTES =
      MAX_HEAD_BYTES + HEADER_TERMINATOR.size() + MAX_BODY_BYTES;
  std::vector<Waiting> kept;
  for (Waiting& w : _waiting) {
    for (int i = 0; i < MAX_READS_PER_FRAME; ++i) {
      // One byte past the ceiling is enough to tell that a request is over it.
      const std::size_t room = MAX_REQUEST_BYTES + 1 - std::min(w.bytes.size(), MAX_REQUEST_BYTES);
      if (w.stream->read_available(w.bytes, room) == 0)
        break;
    }
    // A closed stream that left bytes behind is still parsed, since a whole request may have
    // arrived before the close.
    if (!w.stream->is_open() && w.bytes.empty())
      continue; // left without a word
    ParsedRequest request;
    const Parse parse = parse_request(w.bytes, request);
    if (parse == Parse::REFUSED)
      continue;
    if (parse == Parse::INCOMPLETE) {
      // The limit runs from the moment of acceptance, not from the last byte, so sending slowly
      // does not extend it.
      if (now - w.accepted_at < READ_TIMEOUT_SEC)
        kept.push_back(std::move(w));
      continue;
    }
    // Checked before the path is looked at, so a caller with a wrong secret gets the same late 401
    // for a known and an unknown path.
    const bool authorized =
        secret_matches(_secret, readers::read_string(request.headers, "x-internal-secret"));
    if (!authorized) {
      _refusing.push_back(Refusing{std::move(w.stream), Clock::now_ms() + WRONG_SECRET_DELAY_MS});
      continue;
    }
    if (request.path == "/api/login") {
      start_login(std::move(w.stream), request);
      continue;
    }
    const auto [status, body] = answer(request);
    write_answer(*w.stream, status, body);
  }
  // Dropping a Waiting closes its connection.
  _waiting = std::move(kept);
  // Delivers finished password jobs. It comes after the loop, when every login started in this
  // frame already has its entry in _answering.
  _workers->poll();
}

// The delay is a stored time, not a sleep, so other connections go on meanwhile. Answered entries
// are not copied to kept, which closes them.
void InternalApiServer::answer_refusals() {
  const std::int64_t now = Clock::now_ms();
  std::vector<Refusing> kept;
  for (Refusing& r : _refusing) {
    if (now < r.answer_at_ms)
      kept.push_back(std::move(r));
    else
      write_answer(*r.stream, 401, RequestResult::refuse("unauthorized"));
  }
  _refusing = std::move(kept);
}

// Ends in one of three ways: an immediate "rate_limited", a place in _held until the delay is
// over, or the password check at once. Without a user name there is nothing to count attempts
// against, so the throttle is skipped.
void InternalApiServer::start_login(std::unique_ptr<TcpStream> stream,
                                    const ParsedRequest& request) {
  AccountManager::Staged staged = stage_login(body_fields(request.body));
  // The companion service calls from this machine for all its users: it is one source with
  // no source-wide count, never the address of anyone at the login server.
  const std::string& username = staged.attempt_username;
  if (!username.empty()) {
    const SignInThrottle::Decision decision = _throttle->check(username, "", Clock::now_ms());
    if (decision.refused()) {
      write_answer(*stream, 200, RequestResult::refuse("rate_limited"));
      return;
    }
    if (decision.delay_ms > 0) {
      _held.push_back(
          HeldLogin{std::move(stream), std::move(staged), Clock::now_ms() + decision.delay_ms});
      return;
    }
  }
  check_password(std::move(stream), std::move(staged));
}

// The delay is a minimum: a login held at 1000 ms for 500 ms goes on at the first poll at or after
// 1500. The throttle is not asked a second time.
void InternalApiServer::release_held() {
  const std::int64_t now = Clock::now_ms();
  std::vector<HeldLogin> due;
  for (auto it = _held.begin(); it != _held.end();) {
    if (now >= it->due_ms) {
      due.push_back(std::move(*it));
      it = _held.erase(it);
    } else {
      ++it;
    }
  }
  for (HeldLogin& h : due)
    check_password(std::move(h.stream), std::move(h.staged));
}

void InternalApiServer::check_password(std::unique_ptr<TcpStream> stream,
                                       AccountManager::Staged staged) {
  const std::string& username = staged.attempt_username;
  // Without a password job the reply is already decided. It counts as a failed attempt only if the
  // stage marked it so and a user name is known.
  if (!staged.work) {
    if (!username.empty() && staged.attempt_failed)
      _throttle->record_failure(username, "", Clock::now_ms());
    write_answer(*stream, 200, staged.reply);
    return;
  }
  // The job is taken out of staged because the two part ways: the job goes to a worker, the rest
  // to the callback that writes the answer. username refers into staged and must not be used once
  // that has moved.
  AuthSystem::PasswordJob work = std::move(*staged.work);
  staged.work.reset();
  std::weak_ptr<int> generation = _generation;
  // The id is known only once submitted; the answer cannot come before the next poll.
  auto id = std::make_shared<WorkerPool::JobId>(0);
  *id = _workers->submit(
      [work = std::move(work)] { return AuthSystem::run_password_job(work); },
      [this, generation, id, staged = std::move(staged)](AuthSystem::PasswordJobResult result) {
        // This test must stay first: once the generation has expired, this may point to a
        // destroyed server, so no member may be touched before it.
        if (generation.expired())
          return;
        auto it = _answering.find(*id);
        if (it == _answering.end())
          return;
        std::unique_ptr<TcpStream> waiting = std::move(it->second);
        _answering.erase(it);
        if (result.verified)
          _throttle->record_success(staged.attempt_username, "");
        else
          _throttle->record_failure(staged.attempt_username, "", Clock::now_ms());
        write_answer(*waiting, 200, staged.finish(result));
      });
  _answering.emplace(*id, std::move(stream));
}

// Holds the routes that can be answered on the spot. "/api/login" is taken out earlier in poll()
// because it has to keep the stream for a later answer. Only the path decides; the method is not
// compared.
std::pair<int, Dictionary> InternalApiServer::answer(const ParsedRequest& request) const {
  if (request.path == "/api/account_by_google") {
    return {200, route_account_by_google(body_fields(request.body))};
  }
  return {404, RequestResult::refuse("not_found")};
}

AccountManager::Staged InternalApiServer::stage_login(const Dictionary& body) {
  // Only a user name and password open an account here, never a login session.
  const Dictionary credentials{{"username", readers::read_string(body, "username")},
                               {"password", readers::read_string(body, "password")}};
  return AccountManager::_stage_authenticate(
      credentials, [](std::shared_ptr<AccountEntity> account) {
        // A null account gives the caller no reason beyond "invalid_credentials".
        if (!account)
          return RequestResult::refuse("invalid_credentials");
        return RequestResult::ok({{"username", account->username},
                                  {"characters", AccountManager::_character_summaries(*account)}});
      });
}

// The user name built from the id has to pass as a database key before any account is touched. An
// email that is absent is not refused here.
Dictionary InternalApiServer::route_account_by_google(const Dictionary& body) {
  const std::string sub = readers::read_string(body, "google_sub");
  if (sub.empty() || !DatabaseService::is_safe_key(AccountSystem::google_username(sub))) {
    return RequestResult::refuse("invalid_google_sub");
  }
  return AccountManager::handle_google_login(
      Dictionary{{"sub", sub}, {"email", readers::read_string(body, "email")}});
}

} // namespace kasdor
