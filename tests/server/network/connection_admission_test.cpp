// Connections no one can hog, against the all-in-one host with real ENet clients: connections
// that never sign in are dropped once their grace has passed, on both ports; signed-in ones
// stay however quiet they are; one address that keeps opening silent connections leaves room
// for a player from another address (127.0.0.2 on this machine); and 32 newcomers from one
// address signing in at once all get in. The host's clock is fake: the test moves the grace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/enet_client.hpp"
#include "platform/http/tcp_listener.hpp"
#include "platform/http/tcp_stream.hpp"
#include "server/network/game_server.hpp"
#include "server/network/login_server.hpp"
#include "server/network/peer_admission.hpp"
#include "server/network/sign_in_throttle.hpp"
#include "server/runtime/server_program.hpp"
#include "server/services/account_service.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/account_system.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stored_character.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

constexpr const char* OTHER_ADDRESS = "127.0.0.2";

using testing::until;

// One client link that speaks envelopes, from a chosen source address.
class Link {
public:
  explicit Link(std::string local_address = "") { _options.local_address = local_address; }
  void open(std::uint16_t port) {
    _port = port;
    _link.connect("127.0.0.1", port, _options);
  }
  void reopen() { open(_port); }
  void poll() {
    _link.poll();
    while (auto bytes = _link.take_packet()) {
      Dictionary env = P::decode(*bytes);
      _inbox.push_back({env.get("type").as_string(), env.get("payload").as_dictionary()});
    }
  }
  void send(std::string_view type, const Dictionary& payload) {
    _link.send(P::encode(type, payload));
    _link.flush();
  }
  // The first message of that type received so far, taken out; nothing when none came.
  std::optional<Dictionary> take(std::string_view type) {
    for (auto it = _inbox.begin(); it != _inbox.end(); ++it) {
      if (it->first == type) {
        Dictionary payload = it->second;
        _inbox.erase(it);
        return payload;
      }
    }
    return std::nullopt;
  }
  // Leaves at once; the server sees the disconnect.
  void close() {
    _link.disconnect_now();
    _link.close();
  }
  bool connected() const { return _link.is_connected(); }
  bool gone() const { return _link.state() == EnetClient::State::DISCONNECTED; }

private:
  EnetClient::Options _options;
  EnetClient _link;
  std::uint16_t _port = 0;
  std::vector<std::pair<std::string, Dictionary>> _inbox;
};

class ConnectionAdmissionTest : public ::testing::Test {
protected:
  void SetUp() override { start_host(); }
  void start_host() {
    ProgramOptions options;
    options.data_dir = store.dir();
    options.login_port = 0;
    options.game_port = 0;
    host = std::make_unique<ServerProgram>(ServerProgram::Program::HOST, options);
    ASSERT_TRUE(host->start());
    login_port = host->login_server()->port();
    game_port = host->game_server()->port();
  }
  void TearDown() override { host->shutdown(); }

  void frame() {
    host->frame(0.0);
    for (Link* l : links)
      l->poll();
  }
  // Runs frames until `done` holds, without moving the host's clock.
  bool frames_until(const std::function<bool()>& done) {
    return until([this] { frame(); }, done);
  }
  Link& link(std::string local_address = "") {
    owned.push_back(std::make_unique<Link>(std::move(local_address)));
    links.push_back(owned.back().get());
    return *owned.back();
  }
  const PeerAdmission& game_admission() const { return host->game_server()->admission(); }
  const PeerAdmission& login_admission() const { return host->login_server()->admission(); }
  std::int64_t grace_ms() const { return game_admission().settings().grace_ms; }

  // The whole way in from the login server: log in, select, enter the game. `step` runs while
  // each answer is awaited; without one, a frame that leaves the host's clock alone.
  bool player_gets_in(Link& login, Link& game, const std::string& account,
                      const std::string& character, std::function<void()> step = {}) {
    if (!step)
      step = [this] { frame(); };
    auto wait = [&](const std::function<bool()>& done) { return until(step, done); };
    login.open(login_port);
    if (!wait([&] { return login.connected(); }))
      return false;
    const Dictionary credentials{{"username", account}, {"password", std::string("secret123")}};
    login.send(P::LOGIN_REQUEST, credentials);
    std::optional<Dictionary> listed;
    if (!wait([&] { return (listed = login.take(P::LOGIN_RESULT)).has_value(); }) ||
        listed->get("ok") != Variant(true)) {
      return false;
    }
    Dictionary select = credentials;
    select.set("character_name", character);
    login.send(P::SELECT_CHARACTER_REQUEST, select);
    std::optional<Dictionary> selected;
    if (!wait([&] { return (selected = login.take(P::SELECT_CHARACTER_RESULT)).has_value(); }) ||
        selected->get("ok") != Variant(true)) {
      return false;
    }
    game.open(game_port);
    if (!wait([&] { return game.connected(); }))
      return false;
    game.send(P::AUTH_REQUEST, Dictionary{{"token", selected->get("token")}});
    std::optional<Dictionary> entered;
    return wait([&] { return (entered = game.take(P::AUTH_RESULT)).has_value(); }) &&
           entered->get("ok") == Variant(true);
  }

  void store_player(const std::string& account, const std::string& character) {
    ASSERT_TRUE(AccountService::save_account(AccountSystem::create_account(account, "secret123")));
    testing::store_character(account, character, PlayerEntity{});
  }

  ScopedFakeClock clock{1'000'000, 1'700'000'000.0};
  TempStore store;
  std::unique_ptr<ServerProgram> host;
  std::uint16_t login_port = 0, game_port = 0;
  std::vector<std::unique_ptr<Link>> owned;
  std::vector<Link*> links;
};

TEST_F(ConnectionAdmissionTest, SilentConnectionsAreDroppedAfterTheGraceOnBothPortsPlayersStay) {
  store_player("quiet_one", "Quietone");
  Link& login = link();
  Link& game = link();
  ASSERT_TRUE(player_gets_in(login, game, "quiet_one", "Quietone"));
  std::vector<Link*> silent;
  for (int i = 0; i < 4; ++i) {
    silent.push_back(&link());
    silent.back()->open(i % 2 == 0 ? login_port : game_port);
  }
  ASSERT_TRUE(frames_until([&] {
    return game_admission().pending_count() == 2 && login_admission().pending_count() == 2 &&
           std::all_of(silent.begin(), silent.end(), [](Link* l) { return l->connected(); });
  }));

  Clock::advance_both_ms(grace_ms() - 1);
  for (int i = 0; i < 50; ++i)
    frame();
  for (Link* l : silent)
    EXPECT_TRUE(l->connected());
  Clock::advance_both_ms(1);
  ASSERT_TRUE(frames_until([&] {
    return std::all_of(silent.begin(), silent.end(), [](Link* l) { return l->gone(); });
  }));
  EXPECT_EQ(game_admission().pending_count(), 0u);
  EXPECT_EQ(login_admission().pending_count(), 0u);

  // Ten quiet minutes later the signed-in player is still there, on both ports.
  for (int minute = 0; minute < 10; ++minute) {
    Clock::advance_both_ms(60'000);
    frame();
  }
  EXPECT_TRUE(login.connected());
  EXPECT_TRUE(game.connected());
  game.send(P::PING_REQUEST, Dictionary{{"client_time_ms", 5}});
  ASSERT_TRUE(frames_until([&] { return game.take(P::PING_RESULT).has_value(); }));
  login.send(P::LOGIN_REQUEST,
             Dictionary{{"username", "quiet_one"}, {"password", std::string("secret123")}});
  std::optional<Dictionary> again;
  ASSERT_TRUE(frames_until([&] { return (again = login.take(P::LOGIN_RESULT)).has_value(); }));
  EXPECT_EQ(again->get("ok"), Variant(true));
}

// One address keeps 64 silent connections coming on each port, each opened again as soon as
// it is dropped: a player from another address still gets in, within the grace and a second,
// and so does the next one after the silent ones have been dropped and come back.
TEST_F(ConnectionAdmissionTest, APlayerFromAnotherAddressGetsInWhileOneAddressHogs) {
  store_player("first_player", "Firstplayer");
  store_player("second_player", "Secondplayer");
  std::vector<Link*> hogs;
  for (int i = 0; i < 128; ++i) {
    hogs.push_back(&link());
    hogs.back()->open(i < 64 ? login_port : game_port);
  }
  // The hogs open again whatever is dropped, every frame.
  auto hog_frame = [&] {
    frame();
    for (Link* h : hogs) {
      if (h->gone())
        h->reopen();
    }
  };
  const std::size_t per_address = game_admission().settings().pending_per_address;
  ASSERT_TRUE(until(hog_frame, [&] {
    return game_admission().pending_count() == per_address &&
           login_admission().pending_count() == per_address;
  }));
  for (int i = 0; i < 200; ++i)
    hog_frame();
  EXPECT_EQ(game_admission().pending_count(), per_address);
  EXPECT_EQ(login_admission().pending_count(), per_address);

  auto gets_in = [&](const std::string& account, const std::string& character) {
    Link& login = link(OTHER_ADDRESS);
    Link& game = link(OTHER_ADDRESS);
    const std::int64_t started = Clock::now_ms();
    // The host's time moves on while the player waits, so the hogs' grace runs out meanwhile.
    const bool in = player_gets_in(login, game, account, character, [&] {
      hog_frame();
      Clock::advance_both_ms(10);
    });
    EXPECT_LE(Clock::now_ms() - started, grace_ms() + 1000) << account;
    return in;
  };
  EXPECT_TRUE(gets_in("first_player", "Firstplayer"));
  // The hogs' grace passes: they are dropped, come back, and fill their share again.
  Clock::advance_both_ms(grace_ms());
  ASSERT_TRUE(until(hog_frame, [&] {
    return game_admission().pending_count() == per_address &&
           login_admission().pending_count() == per_address;
  }));
  EXPECT_TRUE(gets_in("second_player", "Secondplayer"));
  EXPECT_EQ(host->world()->connections.size(), 2u);
}

// Someone keeps guessing the owner's password for five minutes, reconnecting whenever he is
// dropped; the owner, from another address every 5 s and through the internal API, gets in
// every time, and the guesser has had only a handful of guesses checked.
class SustainedGuessTest : public ConnectionAdmissionTest {
protected:
  static constexpr const char* SECRET = "a-companion-secret-of-32-characters";
  void SetUp() override {
    TcpListener probe; // a port that is free right now
    ASSERT_EQ(probe.listen_loopback(0), 0);
    api_port = std::to_string(probe.port());
    probe.close();
    testing::ScopedEnv port("KASDOR_INTERNAL_API_PORT", api_port.c_str());
    testing::ScopedEnv secret("KASDOR_INTERNAL_API_SECRET", SECRET);
    start_host();
  }
  // One "/api/login" with the owner's password, the host's frames running meanwhile.
  std::string api_login(const std::function<void()>& step) {
    auto stream = TcpStream::connect_loopback(static_cast<std::uint16_t>(std::stoi(api_port)));
    if (!stream)
      return "";
    const std::string body = R"({"username":"owner","password":"secret123"})";
    stream->write_all("POST /api/login HTTP/1.1\r\nX-Internal-Secret: " + std::string(SECRET) +
                      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    std::string received;
    until(
        [&] {
          step();
          stream->read_available(received);
        },
        [&] { return !stream->is_open(); });
    const auto split = received.find("\r\n\r\n");
    return split == std::string::npos ? received : received.substr(split + 4);
  }
  std::string api_port;
};

TEST_F(SustainedGuessTest, TheOwnerGetsInEveryTimeWhileSomeoneKeepsGuessing) {
  store_player("owner", "Owner");
  Link& guesser = link();
  Link& owner = link(OTHER_ADDRESS);
  guesser.open(login_port);
  owner.open(login_port);
  ASSERT_TRUE(frames_until([&] { return guesser.connected() && owner.connected(); }));
  const Dictionary right{{"username", "owner"}, {"password", std::string("secret123")}};
  // The owner is signed in before anyone guesses, as a player on the character screen is.
  owner.send(P::LOGIN_REQUEST, right);
  std::optional<Dictionary> first;
  ASSERT_TRUE(frames_until([&] { return (first = owner.take(P::LOGIN_RESULT)).has_value(); }));
  ASSERT_EQ(first->get("ok"), Variant(true));
  bool guess_asked = false;
  int guesses = 0, checked = 0, refused = 0;
  // Each frame is 50 ms of the host's time; the guesser asks again as soon as he is answered.
  auto step = [&] {
    Clock::advance_both_ms(50);
    frame();
    if (guesser.gone()) {
      guesser.reopen();
      guess_asked = false;
    }
    if (guess_asked) {
      if (std::optional<Dictionary> reply = guesser.take(P::LOGIN_RESULT)) {
        guess_asked = false;
        const Variant reason = reply->get("reason");
        checked += reason == Variant("invalid_credentials") ? 1 : 0;
        refused += reason == Variant("rate_limited") ? 1 : 0;
      }
    } else if (guesser.connected()) {
      guesser.send(P::LOGIN_REQUEST, Dictionary{{"username", "owner"},
                                                {"password", "guess" + std::to_string(guesses++)}});
      guess_asked = true;
    }
  };
  const std::int64_t start = Clock::now_ms();
  int owner_in = 0, owner_tries = 0, api_in = 0;
  while (Clock::now_ms() - start < 300'000) {
    const std::int64_t next_try = Clock::now_ms() + 5'000;
    ASSERT_TRUE(until(step, [&] { return Clock::now_ms() >= next_try; }));
    ++owner_tries;
    owner.send(P::LOGIN_REQUEST, right);
    std::optional<Dictionary> reply;
    ASSERT_TRUE(until(step, [&] { return (reply = owner.take(P::LOGIN_RESULT)).has_value(); }));
    owner_in += reply->get("ok") == Variant(true) ? 1 : 0;
    if (owner_tries % 10 == 0)
      api_in += api_login(step).find(R"("ok":true)") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(owner_in, owner_tries);
  EXPECT_EQ(api_in, owner_tries / 10);
  // A fast guesser is still stopped: at most five checked guesses a window at his address,
  // and one more each time its lockout ends; everything else refused without hashing.
  const auto& limits = host->login_server()->sign_in_throttle()->settings();
  EXPECT_GT(refused, 1000);
  EXPECT_LE(checked,
            limits.pair_failures * (300'000 / limits.window_ms + 1) + 300'000 / limits.lockout_ms);
}

// The login storm with the defaults: 32 newcomers from one address, at once, register, log in,
// create and select a character, and enter the game; every one gets in.
TEST_F(ConnectionAdmissionTest, ThirtyTwoNewcomersFromOneAddressAtOnceAllGetIn) {
  struct Newcomer {
    Link* login;
    Link* game;
    std::string account;
    std::string character;
    int stage = 0; // register, log in, create, select, enter, in
    bool asked = false;
    Variant token;
  };
  std::vector<Newcomer> wave;
  for (int i = 0; i < 32; ++i) {
    const std::string letters{static_cast<char>('a' + i % 26), static_cast<char>('k' + i / 26)};
    wave.push_back(
        {&link(), &link(), "storm_" + std::to_string(i), "Storm" + letters, 0, false, Variant()});
    wave.back().login->open(login_port);
  }
  static constexpr std::string_view REPLIES[] = {P::REGISTER_RESULT, P::LOGIN_RESULT,
                                                 P::CREATE_CHARACTER_RESULT,
                                                 P::SELECT_CHARACTER_RESULT, P::AUTH_RESULT};
  bool refused = false;
  auto advance = [&](Newcomer& n) {
    if (n.stage == 5)
      return;
    Link& via = n.stage == 4 ? *n.game : *n.login;
    if (n.asked) {
      std::optional<Dictionary> reply = via.take(REPLIES[n.stage]);
      if (!reply)
        return;
      n.asked = false;
      refused = refused || reply->get("ok") != Variant(true);
      if (n.stage == 3) {
        n.token = reply->get("token");
        n.game->open(game_port);
      }
      ++n.stage;
      return;
    }
    if (!via.connected())
      return;
    Dictionary request{{"username", n.account}, {"password", std::string("secret123")}};
    static constexpr std::string_view REQUESTS[] = {P::REGISTER_REQUEST, P::LOGIN_REQUEST,
                                                    P::CREATE_CHARACTER_REQUEST,
                                                    P::SELECT_CHARACTER_REQUEST, P::AUTH_REQUEST};
    if (n.stage == 2 || n.stage == 3)
      request.set("character_name", n.character);
    if (n.stage == 4)
      request = Dictionary{{"token", n.token}};
    via.send(REQUESTS[n.stage], request);
    n.asked = true;
  };
  ASSERT_TRUE(until(
      [&] {
        frame();
        for (Newcomer& n : wave)
          advance(n);
      },
      [&] {
        return refused || std::all_of(wave.begin(), wave.end(),
                                      [](const Newcomer& n) { return n.stage == 5; });
      },
      std::chrono::seconds(60)));
  EXPECT_FALSE(refused);
  EXPECT_EQ(host->world()->connections.size(), 32u);
  // Every place is taken now: a 33rd player is told so and keeps its token.
  store_player("one_too_many", "Onetoomany");
  const std::string token = testing::store_character_and_issue_token("one_too_many", "Onetoomany");
  Link& late = link(OTHER_ADDRESS);
  late.open(game_port);
  ASSERT_TRUE(frames_until([&] { return late.connected(); }));
  late.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  std::optional<Dictionary> full;
  ASSERT_TRUE(frames_until([&] { return (full = late.take(P::AUTH_RESULT)).has_value(); }));
  EXPECT_EQ(*full, (Dictionary{{"ok", false}, {"reason", "server_full"}}));
  wave.front().game->close();
  ASSERT_TRUE(frames_until([&] { return host->world()->connections.size() == 31u; }));
  late.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  std::optional<Dictionary> in;
  ASSERT_TRUE(frames_until([&] { return (in = late.take(P::AUTH_RESULT)).has_value(); }));
  EXPECT_EQ(in->get("ok"), Variant(true));
}

} // namespace
} // namespace kasdor
