// The game-server link: connecting, the per-frame drain and its dispatch, pings and the lost
// link, over a scripted transport.

#include "client/network/network_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using Status = ClientTransport::Status;
using testing::FakeNetwork;
using testing::FakeWire;

// Sixty of these steps make about one second. Tests that only want packets read pass 0.0 instead,
// so no time passes for the ping timer.
constexpr double FRAME = 1.0 / 60.0;

// A client over the fake network that records its log lines and every signal it emits, in
// order: "packet:<type>", the typed signal's row index as "route:<type>", "ping:<ms>",
// "connected", "disconnected".
class NetworkClientTest : public ::testing::Test {
protected:
  // Also called by hand in the dispatch test, where it replaces the client with a new one on the
  // same network.
  void SetUp() override {
    client = std::make_shared<NetworkClient>(
        net.factory(),
        NetworkClient::LogHooks{[this](std::string_view m) { log.emplace_back(m); },
                                [this](std::string_view m) { dev.emplace_back(m); }});
    client->packet_received.connect(
        [this](const std::string& t) { events.push_back("packet:" + t); });
    client->ping_result_received.connect(
        [this](int ms) { events.push_back("ping:" + std::to_string(ms)); });
    client->connected_to_server.connect([this] { events.push_back("connected"); });
    client->server_disconnected.connect([this] { events.push_back("disconnected"); });
    // Subscribes to the client's own routing table, so a type added there is recorded without a
    // change here. Rows with no typed signal have nothing to connect to and are skipped.
    for (const auto& route : NetworkClient::INBOUND) {
      if (route.signal == nullptr)
        continue;
      // The lambda captures an owned copy of the name, usable for as long as the connection lasts.
      std::string type(route.type);
      ((*client).*(route.signal)).connect([this, type](const Dictionary& payload) {
        events.push_back("route:" + type);
        payloads.push_back(payload);
      });
    }
  }

  // Connects and lets the connected event arrive.
  FakeWire& connected() {
    EXPECT_TRUE(client->connect_to_server("127.0.0.1", 9999));
    // The fake takes on this status in the next poll, so a single update() both completes the
    // connection and emits the connected event. The clears remove what that frame recorded,
    // leaving `payloads` as it is.
    net.last().on_next_poll = Status::CONNECTED;
    client->update(FRAME);
    events.clear();
    log.clear();
    dev.clear();
    return net.last();
  }

  FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
  std::vector<std::string> events;
  // Filled by the typed signals only, so its indexes do not match those of `events`.
  std::vector<Dictionary> payloads;
  std::vector<std::string> log;
  std::vector<std::string> dev;
};

// Encodes the dictionary as it stands. P::encode takes a type and a payload, so it cannot produce
// an envelope that lacks its payload or holds a number there.
std::string raw_value(const Dictionary& d) { return MessagePackCodec::encode(Variant(d)); }

TEST_F(NetworkClientTest, DispatchTurnsEachPacketIntoItsSignals) {
  struct Row {
    const char* name;
    std::vector<std::string> packets;
    std::vector<std::string> expected;
  };
  const Dictionary some{{"ok", true}};
  const Row rows[] = {
      {"a dictionary without payload emits nothing",
       {raw_value(Dictionary{{"type", "move_result"}})},
       {}},
      {"a payload that is not a dictionary emits nothing",
       {raw_value(Dictionary{{"type", "move_result"}, {"payload", 3}})},
       {}},
      {"bytes that are no value emit nothing", {std::string("\xc1\xc1", 2)}, {}},
      {"an unknown type emits only packet_received",
       {P::encode("no_such_message", some)},
       {"packet:no_such_message"}},
      {"a login reply is not on this link",
       {P::encode(P::LOGIN_RESULT, some)},
       {"packet:login_result"}},
      {"packet_received comes before the typed signal",
       {P::encode(P::MOVE_RESULT, some)},
       {"packet:move_result", "route:move_result"}},
      {"messages keep their arrival order",
       {P::encode(P::SPAWN_PLAYER, some), P::encode(P::DESPAWN_ENTITY, some)},
       {"packet:spawn_player", "route:spawn_player", "packet:despawn_entity",
        "route:despawn_entity"}},
      {"a ping result without client_time_ms gives 0",
       {P::encode(P::PING_RESULT, Dictionary{})},
       {"packet:ping_result", "ping:0"}},
      {"a client_time_ms of the wrong type counts as missing",
       {P::encode(P::PING_RESULT, Dictionary{{"client_time_ms", "900"}})},
       {"packet:ping_result", "ping:0"}},
      {"a round trip is now minus the echoed time",
       {P::encode(P::PING_RESULT, Dictionary{{"client_time_ms", 900}})},
       {"packet:ping_result", "ping:100"}},
      {"an echo far from our clock does not overflow",
       {P::encode(P::PING_RESULT, Dictionary{{"client_time_ms", INT64_MIN}})},
       {"packet:ping_result", "ping:0"}},
  };
  for (const Row& row : rows) {
    // A new client per row keeps the state of one case, such as its last ping, out of the next.
    SetUp();
    // Fixed at 1000 so that round trips are exact: an echo of 900 gives 100. For INT64_MIN a plain
    // subtraction would overflow, and 0 is expected instead.
    ScopedFakeClock clock(1000);
    FakeWire& wire = connected();
    for (const std::string& p : row.packets)
      wire.push_raw(p);
    client->update(0.0);
    EXPECT_EQ(events, row.expected) << row.name;
  }
}

TEST_F(NetworkClientTest, EveryInboundTypeHasItsOwnSignalAndThePayloadUnchanged) {
  FakeWire& wire = connected();
  std::vector<NetworkClient::InboundSignal> seen;
  for (const auto& route : NetworkClient::INBOUND) {
    EXPECT_TRUE(P::is_known_type(route.type)) << route.type;
    if (route.signal != nullptr) {
      // Two types sharing a signal would be indistinguishable to a listener, so each member
      // pointer may appear once.
      EXPECT_EQ(std::find(seen.begin(), seen.end(), route.signal), seen.end())
          << route.type << " shares a signal";
      seen.push_back(route.signal);
    }
    events.clear();
    payloads.clear();
    // 3.5 and -2.0 are exact in binary floating point, so the payload can be compared for equality
    // after its trip through the wire.
    const Dictionary payload{{"entity_id", 7}, {"position", Vector2{3.5f, -2.0f}}};
    wire.push(route.type, payload);
    client->update(0.0);
    std::string type(route.type);
    if (route.signal == nullptr) {
      // Without a typed signal there is no "route:" entry, yet a second event must still follow
      // "packet:", the way ping_result is followed by its "ping:" entry.
      EXPECT_EQ(events.size(), 2u) << type;
      continue;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"packet:" + type, "route:" + type})) << type;
    // Asserted rather than expected, since the next line would read past the end of an empty
    // vector.
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], payload) << type;
  }
}

// Ties each type to a signal by name. The test before this one reads both from the same table, so
// two swapped signals would pass there and fail here.
TEST_F(NetworkClientTest, TheElevenExceptionsToTheNamingRule) {
  struct Row {
    std::string_view type;
    NetworkClient::InboundSignal signal;
  };
  const Row rows[] = {
      {P::ERROR_RESULT, &NetworkClient::error_received},
      {P::MONSTER_ATTACK_RESULT, &NetworkClient::monster_attack_received},
      {P::CONDITION_TICK_RESULT, &NetworkClient::condition_tick_received},
      {P::QUEST_EVENTS_PUSH, &NetworkClient::quest_events_received},
      {P::TRADE_REQUEST_RECEIVED, &NetworkClient::trade_request_received},
      {P::SPAWN_PLAYER, &NetworkClient::player_spawned},
      {P::SPAWN_MONSTER, &NetworkClient::monster_spawned},
      {P::SPAWN_NPC, &NetworkClient::npc_spawned},
      {P::SPAWN_GROUND_ITEM, &NetworkClient::ground_item_spawned},
      {P::DESPAWN_ENTITY, &NetworkClient::entity_removed_received},
      {P::MOVE_RESULT, &NetworkClient::move_result_received},
      {P::PLAYER_PZ_STATE, &NetworkClient::player_pz_state_received},
  };
  FakeWire& wire = connected();
  for (const Row& row : rows) {
    // Lives for one turn of the loop while the client lives on. connect_once removes the listener
    // after its first call, so later packets do not write to a counter that is gone.
    int heard = 0;
    ((*client).*(row.signal)).connect_once([&heard](const Dictionary&) { ++heard; });
    wire.push(row.type, Dictionary{});
    client->update(0.0);
    EXPECT_EQ(heard, 1) << row.type;
  }
}

TEST_F(NetworkClientTest, OnlySixInboundTypesWriteADevelopmentLine) {
  FakeWire& wire = connected();
  for (const auto& route : NetworkClient::INBOUND)
    wire.push(route.type, Dictionary{});
  client->update(0.0);
  // The packets were pushed in table order and read in one frame, so the expected lines follow
  // that order too. Types missing from this list must stay silent.
  EXPECT_EQ(dev, (std::vector<std::string>{
                     "NetworkClient: Received packet 'error_result'",
                     "NetworkClient: Received packet 'auth_result'",
                     "NetworkClient: Received packet 'world_snapshot'",
                     "NetworkClient: Spawn/Despawn event 'spawn_player'",
                     "NetworkClient: Spawn/Despawn event 'spawn_monster'",
                     "NetworkClient: Spawn/Despawn event 'despawn_entity'",
                 }));
}

TEST_F(NetworkClientTest, ListenerThatClosesTheLinkStopsTheDrain) {
  FakeWire& wire = connected();
  client->move_result_received.connect(
      [this](const Dictionary&) { client->disconnect_from_server(); });
  wire.push(P::STATS_UPDATE, Dictionary{});
  wire.push(P::MOVE_RESULT, Dictionary{});
  wire.push(P::STATS_UPDATE, Dictionary{});
  client->update(0.0);
  // The fixture's own listener still hears move_result, the packet being dispatched when the link
  // closes; the second stats_update behind it is never delivered.
  EXPECT_EQ(events, (std::vector<std::string>{"packet:stats_update", "route:stats_update",
                                              "packet:move_result", "route:move_result"}));
  EXPECT_TRUE(wire.closed);
  EXPECT_FALSE(client->has_peer());
}

TEST_F(NetworkClientTest, AReadErrorEndsTheFrameAndTheRestComesNextFrame) {
  FakeWire& wire = connected();
  wire.push(P::STATS_UPDATE, Dictionary{});
  // Placed between two good packets: the one before it is dispatched, the one behind it is neither
  // lost nor read until the next update().
  wire.push_read_error();
  wire.push(P::MOVE_RESULT, Dictionary{});
  client->update(0.0);
  EXPECT_EQ(events, (std::vector<std::string>{"packet:stats_update", "route:stats_update"}));
  client->update(0.0);
  EXPECT_EQ(events.back(), "route:move_result");
}

TEST_F(NetworkClientTest, OnlyThePacketsWaitingAtTheStartOfTheDrainAreRead) {
  FakeWire& wire = connected();
  // Each stats_update puts a new packet on the wire in the middle of the drain. Were the count not
  // fixed at the start, a listener that provokes replies could keep one frame going without end.
  client->stats_update_received.connect(
      [&wire](const Dictionary&) { wire.push(P::MOVE_RESULT, Dictionary{}); });
  wire.push(P::STATS_UPDATE, Dictionary{});
  client->update(0.0);
  EXPECT_EQ(events.size(), 2u);
  client->update(0.0);
  EXPECT_EQ(events.back(), "route:move_result");
}

TEST_F(NetworkClientTest, ALinkDownAtTheStartOfAFrameReadsNothingAndIsLostOnce) {
  FakeWire& wire = connected();
  wire.push(P::STATS_UPDATE, Dictionary{});
  // Sets the current status directly, so the link is already down before the client polls. The
  // queued packet is therefore not dispatched, and the second update must not report the loss
  // again.
  wire.status = Status::DISCONNECTED;
  client->update(FRAME);
  client->update(FRAME);
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
  EXPECT_EQ(log, (std::vector<std::string>{"Connection lost."}));
  EXPECT_EQ(wire.polls, 1); // only the poll of the connecting frame
  EXPECT_FALSE(client->is_connected_to_server());
}

TEST_F(NetworkClientTest, ALinkLostDuringThePollIsLostOnce) {
  FakeWire& wire = connected();
  // Unlike the case above, the link is still up when the frame begins and drops inside the poll,
  // which must also give a single event.
  wire.on_next_poll = Status::DISCONNECTED;
  client->update(FRAME);
  client->update(FRAME);
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
}

TEST_F(NetworkClientTest, ARequestedDisconnectIsSilent) {
  FakeWire& wire = connected();
  client->disconnect_from_server();
  client->update(FRAME);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dev, (std::vector<std::string>{"NetworkClient: Disconnecting from game server."}));
  EXPECT_TRUE(wire.closed);
  // The request is still remembered after the update, which had neither an event nor a log line to
  // show for the closed link.
  EXPECT_TRUE(client->disconnect_requested());
}

TEST_F(NetworkClientTest, APeerThatCannotBeCreatedIsReportedThenLostInTheNextFrame) {
  net.start_fails = true;
  ScopedLogCapture errors;
  EXPECT_FALSE(client->connect_to_server("127.0.0.1", 9999));
  EXPECT_EQ(log, (std::vector<std::string>{"Connecting to world...", "Server unavailable."}));
  EXPECT_TRUE(errors.contains("NetworkClient: failed to start connecting to 127.0.0.1:9999"));
  EXPECT_EQ(dev, (std::vector<std::string>{
                     "NetworkClient: Connecting to game server at 127.0.0.1:9999..."}));
  // connect_to_server() has only returned false and logged; the disconnected event comes from
  // updating, and two updates must yield just one.
  client->update(FRAME);
  client->update(FRAME);
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
  EXPECT_EQ(log.back(), "Connection lost.");
}

TEST_F(NetworkClientTest, ConnectingLogsAndTheConnectedEventComesFromThePoll) {
  EXPECT_TRUE(client->connect_to_server("127.0.0.1", 9999));
  // The transport is still connecting in this frame, so starting an attempt is not enough to count
  // as connected or to emit anything.
  client->update(FRAME);
  EXPECT_FALSE(client->is_connected_to_server());
  net.last().on_next_poll = Status::CONNECTED;
  client->update(FRAME);
  EXPECT_TRUE(client->is_connected_to_server());
  EXPECT_EQ(events, (std::vector<std::string>{"connected"}));
  EXPECT_EQ(log, (std::vector<std::string>{"Connecting to world...", "Connected to world."}));
}

// A retried sign-in would otherwise leave the first connection open on the server.
TEST_F(NetworkClientTest, ANewAttemptClosesTheOpenPeerFirstWithoutALineOrSignal) {
  FakeWire& first = connected();
  EXPECT_TRUE(client->connect_to_server("127.0.0.1", 9999));
  EXPECT_TRUE(first.closed);
  EXPECT_EQ(net.wires.size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"Connecting to world..."}));
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(client->is_connected_to_server());
  // The update runs on the new peer, which is still connecting, so the closing of the old one must
  // not surface late as a lost link.
  client->update(FRAME);
  EXPECT_TRUE(events.empty());
}

TEST_F(NetworkClientTest, PingsStartAfterTheConnectionAndComeAtLeastSixtyFramesApart) {
  ScopedFakeClock clock(5000);
  ASSERT_TRUE(client->connect_to_server("127.0.0.1", 9999));
  // 120 frames are about two seconds, long enough for a ping to show if the timer ran before the
  // connection was up.
  for (int i = 0; i < 120; ++i)
    client->update(FRAME);
  EXPECT_TRUE(net.last().sent.empty()) << "no ping before the connected event";
  net.last().on_next_poll = Status::CONNECTED;
  client->update(FRAME); // the connected frame
  dev.clear();
  std::vector<int> ping_frames;
  for (int frame = 1; frame <= 400; ++frame) {
    // A ping shows only as growth of the sent list, so the size is compared around each single
    // frame.
    std::size_t before = net.last().sent.size();
    Clock::advance_ms(16);
    client->update(FRAME);
    if (net.last().sent.size() > before)
      ping_frames.push_back(frame);
  }
  // With at most 61 frames between pings, 400 frames hold six, so five leaves some slack; the
  // check also protects the indexing below.
  ASSERT_GE(ping_frames.size(), 5u);
  // Sixty additions of 1/60 can round to just under a second, which costs one more frame; hence 60
  // or 61.
  EXPECT_GE(ping_frames[0], 60);
  EXPECT_LE(ping_frames[0], 61);
  for (std::size_t i = 1; i < ping_frames.size(); ++i) {
    EXPECT_GE(ping_frames[i] - ping_frames[i - 1], 60);
    EXPECT_LE(ping_frames[i] - ping_frames[i - 1], 61);
  }
  Dictionary first = net.last().sent_envelopes()[0];
  EXPECT_EQ(first.get("type"), Variant("ping_request"));
  EXPECT_TRUE(first.get("payload").as_dictionary().get("client_time_ms").is_int());
  EXPECT_TRUE(dev.empty()) << "pings write no development line";
}

TEST_F(NetworkClientTest, PingIsMinusOneUntilTheFirstRoundTrip) {
  ScopedFakeClock clock(2000);
  FakeWire& wire = connected();
  // -1 means not measured yet, which keeps it apart from a real round trip of 0 ms. With the clock
  // held at 2000, the echo of 1960 then gives 40.
  EXPECT_EQ(client->ping_ms, -1);
  wire.push(P::PING_RESULT, Dictionary{{"client_time_ms", 1960}});
  client->update(0.0);
  EXPECT_EQ(client->ping_ms, 40);
}

} // namespace
} // namespace kasdor
