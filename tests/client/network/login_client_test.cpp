// The login-server link over a scripted transport: its requests, replies, losses and closes.

#include "client/network/login_client.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using Status = ClientTransport::Status;
using testing::FakeNetwork;
using testing::FakeWire;

// Holds one LoginClient on a fake network. Each connection attempt that starts gets its own
// FakeWire, reached through net.last(); a test pushes replies into it, calls update() to have them
// read, and inspects what the client sent.
class LoginClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The two hooks are kept apart: `log` takes the lines such as "Connecting...", `dev` the ones
    // that start with "LoginClient:".
    link = std::make_shared<LoginClient>(
        net.factory(), LoginClient::LogHooks{[this](std::string_view m) { log.emplace_back(m); },
                                             [this](std::string_view m) { dev.emplace_back(m); }});
    link->register_result_received.connect([this](const Dictionary& d) { heard("register", d); });
    link->login_result_received.connect([this](const Dictionary& d) { heard("login", d); });
    link->create_character_result_received.connect(
        [this](const Dictionary& d) { heard("create", d); });
    link->select_character_result_received.connect(
        [this](const Dictionary& d) { heard("select", d); });
    link->error_received.connect([this](const Dictionary& d) { heard("error", d); });
  }
  // Both vectors grow together, so payloads[i] always belongs to events[i].
  void heard(const std::string& what, const Dictionary& d) {
    events.push_back(what);
    payloads.push_back(d);
  }
  // The status set here takes effect in the next poll, so one update() completes the connection.
  // The log lines of connecting are then cleared, but `events` and `payloads` are not. Calling it
  // again opens a new wire, and a reference to the earlier one can still be read.
  FakeWire& connected() {
    EXPECT_TRUE(link->connect_to_server("127.0.0.1", 9998));
    net.last().on_next_poll = Status::CONNECTED;
    link->update(0.0);
    log.clear();
    dev.clear();
    return net.last();
  }
  // Needs at least one sent message, since back() on an empty vector is undefined.
  Dictionary last_sent() { return net.last().sent_envelopes().back(); }
  static std::vector<std::string> types(std::initializer_list<std::string_view> names) {
    return std::vector<std::string>(names.begin(), names.end());
  }

  // Declared before `link` and so destroyed after it, which keeps the network alive for as long as
  // the fixture's client uses its factory.
  FakeNetwork net;
  std::shared_ptr<LoginClient> link;
  std::vector<std::string> log, dev, events;
  std::vector<Dictionary> payloads;
};

TEST_F(LoginClientTest, EachRequestCarriesItsFieldsInOrderAndTheClientVersion) {
  // Pins the version so that the client_version expected in the rows does not depend on the build.
  ScopedGameVersion version("1.0.0", "");
  struct Row {
    const char* name;
    std::function<void(LoginClient&)> send;
    std::string_view type;
    Dictionary payload;
    std::string dev_line;
  };
  // An omitted token or vocation is still sent, as "" or 0, so a request type has the same keys
  // whichever arguments the caller gives.
  const Row rows[] = {
      {"register",
       [](LoginClient& l) { l.send_register_request("ana", "pw1"); },
       P::REGISTER_REQUEST,
       {{"username", "ana"}, {"password", "pw1"}, {"client_version", "1.0.0"}},
       "LoginClient: Sending REGISTER_REQUEST for username 'ana'"},
      {"login without a token sends an empty one",
       [](LoginClient& l) { l.send_login_request("ana", "pw1"); },
       P::LOGIN_REQUEST,
       {{"username", "ana"},
        {"password", "pw1"},
        {"session_token", ""},
        {"client_version", "1.0.0"}},
       "LoginClient: Sending LOGIN_REQUEST for username 'ana'"},
      {"login again after a provider sign-in",
       [](LoginClient& l) { l.send_login_request("ana", "", "sess"); },
       P::LOGIN_REQUEST,
       {{"username", "ana"},
        {"password", ""},
        {"session_token", "sess"},
        {"client_version", "1.0.0"}},
       "LoginClient: Sending LOGIN_REQUEST for username 'ana'"},
      {"provider sign-in",
       [](LoginClient& l) { l.send_google_login_request("idt"); },
       P::GOOGLE_LOGIN_REQUEST,
       {{"id_token", "idt"}, {"client_version", "1.0.0"}},
       "LoginClient: Sending GOOGLE_LOGIN_REQUEST"},
      {"create without a vocation sends the knight (0)",
       [](LoginClient& l) { l.send_create_character_request("ana", "pw1", "Alda"); },
       P::CREATE_CHARACTER_REQUEST,
       {{"username", "ana"},
        {"password", "pw1"},
        {"character_name", "Alda"},
        {"vocation", 0},
        {"session_token", ""},
        {"client_version", "1.0.0"}},
       "LoginClient: Sending CREATE_CHARACTER_REQUEST for name 'Alda'"},
      {"create with a vocation",
       [](LoginClient& l) { l.send_create_character_request("ana", "pw1", "Alda", 2, "s"); },
       P::CREATE_CHARACTER_REQUEST,
       {{"username", "ana"},
        {"password", "pw1"},
        {"character_name", "Alda"},
        {"vocation", 2},
        {"session_token", "s"},
        {"client_version", "1.0.0"}},
       "LoginClient: Sending CREATE_CHARACTER_REQUEST for name 'Alda'"},
      {"select",
       [](LoginClient& l) { l.send_select_character_request("ana", "pw1", "Alda"); },
       P::SELECT_CHARACTER_REQUEST,
       {{"username", "ana"},
        {"password", "pw1"},
        {"character_name", "Alda"},
        {"session_token", ""},
        {"client_version", "1.0.0"}},
       "LoginClient: Sending SELECT_CHARACTER_REQUEST for name 'Alda'"},
  };
  for (const Row& row : rows) {
    connected(); // a fresh link each time: one password request would hold the next back
    dev.clear();
    row.send(*link);
    Dictionary env = last_sent();
    EXPECT_EQ(env.get("type"), Variant(row.type)) << row.name;
    // The whole payload is compared, so an additional field fails as surely as a missing one.
    EXPECT_EQ(env.get("payload"), Variant(row.payload)) << row.name;
    // Comparing the whole vector proves a single line per request. It may name the user or the
    // character, but a password or token in it would fail the row.
    EXPECT_EQ(dev, (std::vector<std::string>{row.dev_line})) << row.name;
  }
}

TEST_F(LoginClientTest, RepliesReachTheirSignalsAndOthersAreDropped) {
  FakeWire& wire = connected();
  // Seven messages are queued and read by one update(). Five reach a signal; auth_result only
  // leaves a development line, and the bytes that are no envelope must not disturb the rest.
  wire.push(P::REGISTER_RESULT, Dictionary{{"ok", true}});
  wire.push(P::LOGIN_RESULT, Dictionary{{"ok", true}, {"characters", Array{}}});
  wire.push(P::AUTH_RESULT, Dictionary{{"ok", true}});
  wire.push(P::CREATE_CHARACTER_RESULT,
            Dictionary{{"ok", false}, {"reason", "client_outdated"}, {"latest_version", "1.1"}});
  wire.push(P::SELECT_CHARACTER_RESULT, Dictionary{{"ok", true}, {"token", "t"}});
  wire.push(P::ERROR_RESULT, Dictionary{{"reason", "unknown_request_type"}});
  wire.push_raw("not an envelope");
  link->update(0.0);
  EXPECT_EQ(events, (std::vector<std::string>{"register", "login", "create", "select", "error"}));
  // Index 2 counts signals heard, while the `dev` indexes below count packets received. The create
  // reply is therefore payloads[2] but dev[3], because auth_result was logged in between without a
  // signal.
  EXPECT_EQ(payloads[2].get("reason"), Variant("client_outdated"));
  EXPECT_EQ(dev[0], "LoginClient: Received response packet 'register_result' (ok: true)");
  EXPECT_EQ(dev[2], "LoginClient: Received response packet 'auth_result' (ok: true)");
  EXPECT_EQ(dev[3], "LoginClient: Received response packet 'create_character_result' (ok: false)");
  // A reply without an "ok" field leaves the place after the colon empty instead of claiming
  // false.
  EXPECT_EQ(dev[5], "LoginClient: Received response packet 'error_result' (ok: )");
}

TEST_F(LoginClientTest, AListenerThatClosesTheLinkStopsTheReading) {
  FakeWire& wire = connected();
  link->login_result_received.connect(
      [this](const Dictionary&) { link->disconnect_from_server(); });
  wire.push(P::LOGIN_RESULT, Dictionary{{"ok", true}});
  wire.push(P::SELECT_CHARACTER_RESULT, Dictionary{{"ok", true}});
  link->update(0.0);
  // A second update proves that the select reply was dropped with the link and not merely put off
  // to the next frame.
  link->update(0.0);
  EXPECT_EQ(events, (std::vector<std::string>{"login"}));
  EXPECT_FALSE(link->is_connected_to_server());
}

TEST_F(LoginClientTest, AFailedAttemptWritesConnectingThenConnectionLost) {
  net.start_fails = true;
  // The line with host and port goes to the platform log, not to the hooks, so it has to be
  // captured separately.
  ScopedLogCapture errors;
  EXPECT_FALSE(link->connect_to_server("127.0.0.1", 9998));
  EXPECT_TRUE(errors.contains("LoginClient: failed to start connecting to 127.0.0.1:9998"));
  // The loss is written by updating, although no peer ever existed; the second call must not write
  // it again.
  link->update(0.0);
  link->update(0.0);
  EXPECT_EQ(log,
            (std::vector<std::string>{"Connecting...", "Server unavailable.", "Connection lost."}));
  EXPECT_FALSE(link->is_connected_to_server());
}

TEST_F(LoginClientTest, AnAttemptThatNeverCompletesIsLostOnceWhenTheTransportGivesUp) {
  EXPECT_TRUE(link->connect_to_server("127.0.0.1", 9998));
  // Here the attempt did start, so "Server unavailable." is absent and the transport's own status
  // change is what reports the loss.
  net.last().on_next_poll = Status::DISCONNECTED;
  link->update(0.0);
  link->update(0.0);
  EXPECT_EQ(log, (std::vector<std::string>{"Connecting...", "Connection lost."}));
}

TEST_F(LoginClientTest, AClosedLinkWritesNoLossAndEmitsNothing) {
  FakeWire& wire = connected();
  int connected_events = 0;
  // Subscribed after connected() has already used up the first connected event, so the counter
  // would show only a wrongly repeated one.
  link->connected_to_server.connect([&] { ++connected_events; });
  link->disconnect_from_server();
  // The update after a requested close must not mistake the missing peer for a lost one.
  link->update(0.0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dev, (std::vector<std::string>{"LoginClient: Disconnecting from login server."}));
  EXPECT_TRUE(wire.closed);
  EXPECT_EQ(connected_events, 0);
  link->send_login_request("ana", "pw1");
  EXPECT_TRUE(wire.sent.empty()) << "no peer: dropped";
}

TEST_F(LoginClientTest, ConnectingAgainClosesTheEarlierPeer) {
  FakeWire& first = connected();
  EXPECT_TRUE(link->connect_to_server("127.0.0.1", 9998));
  EXPECT_TRUE(first.closed);
  // connected() cleared the first attempt's lines, so this one belongs to the second. Replacing a
  // peer writes no "Connection lost.".
  EXPECT_EQ(log, (std::vector<std::string>{"Connecting..."}));
}

// The server checks one password per connection at a time and refuses a second meanwhile.
TEST_F(LoginClientTest, APasswordRequestWaitsForTheAnswerToTheOneBeforeAndTheOrderHolds) {
  FakeWire& wire = connected();
  link->send_login_request("ana", "pw1");
  link->send_create_character_request("ana", "pw1", "Alda");
  link->send_select_character_request("ana", "", "Alda", "sess"); // behind the held one
  EXPECT_EQ(wire.sent_types(), types({P::LOGIN_REQUEST}));
  // Two are held: the creation because the login is unanswered, and the selection, though it has
  // no password, because it may not overtake the creation.
  EXPECT_EQ(link->held_request_count(), 2u);

  wire.push(P::LOGIN_RESULT, Dictionary{{"ok", true}});
  // The login's answer releases only the creation. That carries a password and so becomes the next
  // request to wait for, which keeps the selection back.
  link->update(0.0);
  EXPECT_EQ(wire.sent_types(), types({P::LOGIN_REQUEST, P::CREATE_CHARACTER_REQUEST}));
  EXPECT_EQ(wire.sent_payloads(P::CREATE_CHARACTER_REQUEST)[0].get("password"), Variant("pw1"));

  // A refusal answers as well as a success does; a request without a password then goes at
  // once, and so does the next one that carries a password.
  wire.push(P::CREATE_CHARACTER_RESULT, Dictionary{{"ok", false}, {"reason", "rate_limited"}});
  link->update(0.0);
  link->send_register_request("bea", "pw2");
  // The refusal released the selection. It carries no password, so nothing is outstanding and the
  // registration leaves without another update().
  EXPECT_EQ(wire.sent_types(), types({P::LOGIN_REQUEST, P::CREATE_CHARACTER_REQUEST,
                                      P::SELECT_CHARACTER_REQUEST, P::REGISTER_REQUEST}));
  EXPECT_EQ(link->held_request_count(), 0u);
  // The reply that releases a held request is still delivered to its own listeners, a refusal
  // included.
  EXPECT_EQ(events, (std::vector<std::string>{"login", "create"}));
}

// What decides is the empty password, not the type of request: a login or a creation with only a
// session token goes out while earlier requests are unanswered.
TEST_F(LoginClientTest, RequestsWithoutAPasswordNeverWait) {
  FakeWire& wire = connected();
  link->send_google_login_request("idt");
  link->send_login_request("ana", "", "sess");
  link->send_create_character_request("ana", "", "Alda", 0, "sess");
  EXPECT_EQ(wire.sent_types(),
            types({P::GOOGLE_LOGIN_REQUEST, P::LOGIN_REQUEST, P::CREATE_CHARACTER_REQUEST}));
}

TEST_F(LoginClientTest, ARequestSentFromAReplyListenerQueuesBehindTheHeldOnes) {
  FakeWire& wire = connected();
  // Runs for both creation answers, so two logins are requested in all. The first is queued while
  // "Bran" is still held.
  link->create_character_result_received.connect(
      [this](const Dictionary&) { link->send_login_request("ana", "pw1"); });
  link->send_create_character_request("ana", "pw1", "Alda");
  link->send_create_character_request("ana", "pw1", "Bran"); // clicked again meanwhile
  wire.push(P::CREATE_CHARACTER_RESULT, Dictionary{{"ok", true}});
  link->update(0.0);
  // The second creation went out first; the refresh waits for its answer.
  std::vector<Dictionary> creates = wire.sent_payloads(P::CREATE_CHARACTER_REQUEST);
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_EQ(creates[1].get("character_name"), Variant("Bran"));
  EXPECT_TRUE(wire.sent_payloads(P::LOGIN_REQUEST).empty());
  // This answers "Bran": the login queued earlier goes out, and the one the listener requests now
  // must wait because that login carries a password.
  wire.push(P::CREATE_CHARACTER_RESULT, Dictionary{{"ok", true}});
  link->update(0.0);
  EXPECT_EQ(wire.sent_payloads(P::LOGIN_REQUEST).size(), 1u);
  EXPECT_EQ(link->held_request_count(), 1u) << "the second refresh waits for the first";
}

TEST_F(LoginClientTest, AClosedOrLostLinkDropsWhatWasHeld) {
  struct Row {
    const char* name;
    std::function<void()> end_link;
  };
  const Row rows[] = {
      {"closed", [this] { link->disconnect_from_server(); }},
      {"lost",
       [this] {
         // Goes through the transport, so the client discovers the loss while updating instead of
         // being told to close.
         net.last().on_next_poll = Status::DISCONNECTED;
         link->update(0.0);
       }},
      {"connected_again", [this] { link->connect_to_server("127.0.0.1", 9998); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeWire& old_wire = connected();
    link->send_login_request("ana", "pw1");
    link->send_create_character_request("ana", "pw1", "Alda");
    // Makes sure there is something to drop; otherwise the zero expected below would prove
    // nothing.
    ASSERT_EQ(link->held_request_count(), 1u);
    row.end_link();
    EXPECT_EQ(link->held_request_count(), 0u);
    // Dropped means not sent: the old wire must not receive the held creation as a parting
    // message.
    EXPECT_EQ(old_wire.sent_types(), types({P::LOGIN_REQUEST}));
    // A fresh link owes no answer: its first password request goes at once.
    FakeWire& wire = connected();
    link->send_login_request("ana", "pw1");
    EXPECT_EQ(wire.sent_types(), types({P::LOGIN_REQUEST}));
    link->disconnect_from_server();
  }
}

} // namespace
} // namespace kasdor
