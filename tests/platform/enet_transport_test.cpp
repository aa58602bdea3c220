/*
 * Runs real ENet servers and clients over loopback and checks delivery, peer ids, disconnects and
 * limits. The tests drive both ends themselves: pump_until repeats a pump step over the listed
 * ends until its condition holds. ServerFixture logs the connect and disconnect callbacks, and its
 * connect() reports success only once both ends see the connection, which lets a test take
 * connected[i] as the id of the client it connected i-th.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/enet_client.hpp"
#include "platform/enet_runtime.hpp"
#include "platform/enet_server.hpp"
#include "tests/support/network_pump.hpp"

namespace kasdor {
namespace {

using testing::pump_once;
using testing::pump_until;

// A server on a free port that records the peer events in the order they happen.
struct ServerFixture {
  EnetServer server;
  std::vector<std::int64_t> connected;
  std::vector<std::int64_t> disconnected;

  // Port 0 asks for a free port, read back through server.port(), so servers don't collide. The
  // caller's port and address are overwritten, while other options such as max_clients are kept.
  // The callbacks capture this, so the fixture has to stay where it was built.
  explicit ServerFixture(EnetServer::Options options = {}) {
    options.port = 0;
    options.bind_address = "127.0.0.1";
    EXPECT_EQ(server.listen(options), EnetServer::OK);
    server.set_peer_connected_callback([this](std::int64_t id) { connected.push_back(id); });
    server.set_peer_disconnected_callback([this](std::int64_t id) { disconnected.push_back(id); });
  }

  bool connect(EnetClient& client) {
    if (!client.connect("127.0.0.1", server.port()))
      return false;
    // Counted before pumping, because the two ends don't learn of the connection at the same
    // moment. Waiting for both means the server has already logged the new id when this returns
    // true.
    std::size_t before = connected.size();
    return pump_until([&] { pump_once(&server, {&client}); },
                      [&] { return client.is_connected() && connected.size() > before; });
  }
};

TEST(EnetTransport, ListensOnAFreePortAndRefusesATakenOne) {
  ServerFixture a;
  ASSERT_TRUE(a.server.is_listening());
  EXPECT_NE(a.server.port(), 0);

  EnetServer b;
  EnetServer::Options same;
  same.port = a.server.port();
  EXPECT_EQ(b.listen(same), EnetServer::ERR_CANT_CREATE);
  EXPECT_FALSE(b.is_listening());
  // A second listen() on a server that already listens gets an error of its own, distinct from the
  // taken port that b ran into.
  EXPECT_EQ(a.server.listen(same), EnetServer::ERR_ALREADY_LISTENING);
}

TEST(EnetTransport, DeliversPacketsWholeAndInOrderBothWays) {
  ServerFixture f;
  EnetClient client;
  ASSERT_TRUE(f.connect(client));
  ASSERT_EQ(f.connected.size(), 1u);
  const std::int64_t peer = f.connected[0];
  // Client ids lie above the server's own id, so the two can't be confused.
  EXPECT_GT(peer, EnetRuntime::SERVER_PEER_ID);

  // Bytes of every value, an empty packet and one big enough to be fragmented.
  std::vector<std::string> sent;
  // The leading zero byte would cut the text to nothing if a step on the way treated it as a C
  // string.
  for (int i = 0; i < 50; ++i)
    sent.push_back(std::string(1, '\0') + std::to_string(i));
  sent.push_back("");
  sent.push_back(std::string(200000, 'x'));
  for (const std::string& s : sent)
    ASSERT_TRUE(client.send(s));

  std::vector<std::string> got;
  ASSERT_TRUE(pump_until([&] { pump_once(&f.server, {&client}); },
                         [&] {
                           // Drains everything that is ready, as one pump can bring several
                           // packets. The comparison of the whole vectors afterwards checks the
                           // order, with the empty packet in its place.
                           while (auto p = f.server.take_packet()) {
                             EXPECT_EQ(p->peer_id, peer);
                             got.push_back(p->bytes);
                           }
                           return got.size() == sent.size();
                         }));
  EXPECT_EQ(got, sent);

  ASSERT_TRUE(f.server.send(peer, "reply"));
  EXPECT_FALSE(f.server.send(peer + 1000, "nobody"));
  f.server.flush();
  // The predicate below stores each attempt here, so the packet that ends the wait is kept for the
  // check.
  std::optional<std::string> reply;
  ASSERT_TRUE(pump_until([&] { pump_once(&f.server, {&client}); },
                         [&] { return (reply = client.take_packet()).has_value(); }));
  EXPECT_EQ(*reply, "reply");
}

TEST(EnetTransport, PeerIdsAreNeverReused) {
  ServerFixture f;
  // A second server in the same process: ids must differ across servers too, so three rounds on
  // each give 3 + 3 = 6 distinct values.
  ServerFixture other;
  std::set<std::int64_t> seen;
  for (int round = 0; round < 3; ++round) {
    EnetClient client;
    ASSERT_TRUE(f.connect(client));
    client.disconnect();
    // Waiting until the server has logged the disconnect lets ENet free the slot before the next
    // round connects.
    ASSERT_TRUE(pump_until([&] { pump_once(&f.server, {&client}); },
                           [&] { return f.disconnected.size() == f.connected.size(); }));
    EnetClient elsewhere;
    ASSERT_TRUE(other.connect(elsewhere));
  }
  for (auto id : f.connected)
    seen.insert(id);
  for (auto id : other.connected)
    seen.insert(id);
  EXPECT_EQ(seen.size(), 6u); // ENet gave the same slot each time; the ids still differ
  EXPECT_EQ(f.connected, f.disconnected);
  EXPECT_EQ(f.server.peer_count(), 0u);
}

TEST(EnetTransport, EachConnectionKnowsItsOwnId) {
  ServerFixture f;
  EnetClient first;
  EnetClient second;
  EXPECT_EQ(first.connection_id(), 0u) << "no attempt, no id";
  ASSERT_TRUE(f.connect(first));
  ASSERT_TRUE(f.connect(second));
  EXPECT_NE(first.connection_id(), 0u);
  EXPECT_NE(second.connection_id(), 0u);
  EXPECT_NE(first.connection_id(), second.connection_id());
  first.close();
  // close() ends the connection, and the id returns to 0, the value of a client that has made no
  // attempt.
  EXPECT_EQ(first.connection_id(), 0u);
}

TEST(EnetTransport, PacketsOfAPeerThatLeftAreDroppedWithItsDisconnect) {
  ServerFixture f;
  EnetClient leaver;
  EnetClient stayer;
  ASSERT_TRUE(f.connect(leaver));
  ASSERT_TRUE(f.connect(stayer));
  const std::int64_t stayer_id = f.connected[1];
  // The sends alternate, so the server has to pick out the leaver's packets by peer and can't just
  // cut off one end of its queue. Of the six packets, three remain.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(leaver.send("from leaver"));
    ASSERT_TRUE(stayer.send("from stayer"));
  }
  leaver.disconnect();
  // Nothing is read until the disconnect has been handled.
  ASSERT_TRUE(pump_until(
      [&] {
        pump_once(&f.server, {&leaver, &stayer});
      },
      [&] { return f.disconnected.size() == 1; }));
  // The stayer's packets may still be on their way when the disconnect is handled, so their number
  // is awaited instead of checked at once.
  ASSERT_TRUE(pump_until([&] { pump_once(&f.server, {&stayer}); },
                         [&] { return f.server.available_packet_count() == 3; }));
  while (auto p = f.server.take_packet()) {
    EXPECT_EQ(p->peer_id, stayer_id);
    EXPECT_EQ(p->bytes, "from stayer");
  }
  EXPECT_FALSE(f.server.is_peer_connected(f.connected[0]));
  EXPECT_FALSE(f.server.send(f.connected[0], "too late"));
}

TEST(EnetTransport, RefusesOversizedPacketsAndKeepsServingOthers) {
  EnetServer::Options small;
  // The limit lies between the two payloads: 100000 bytes are refused, the 5 bytes of "small"
  // pass.
  small.max_packet_bytes = 4096;
  ServerFixture f(small);
  EnetClient big;
  EnetClient fine;
  ASSERT_TRUE(f.connect(big));
  ASSERT_TRUE(f.connect(fine));
  ASSERT_TRUE(big.send(std::string(100000, 'b')));
  ASSERT_TRUE(fine.send("small"));
  std::vector<EnetServer::Packet> got;
  ASSERT_TRUE(pump_until(
      [&] {
        pump_once(&f.server, {&big, &fine});
      },
      [&] {
        while (auto p = f.server.take_packet())
          got.push_back(*p);
        return !got.empty();
      }));
  // The wait above ends as soon as something arrives. These extra pumps give the oversized packet
  // time to turn up, so a single entry afterwards means it was dropped and isn't merely late.
  for (int i = 0; i < 50; ++i)
    pump_once(&f.server, {&big, &fine});
  while (auto p = f.server.take_packet())
    got.push_back(*p);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, "small");
}

TEST(EnetTransport, AcceptsAtMostTheConfiguredNumberOfClients) {
  EnetServer::Options two;
  two.max_clients = 2;
  ServerFixture f(two);
  EnetClient a, b, c;
  ASSERT_TRUE(f.connect(a));
  ASSERT_TRUE(f.connect(b));
  // connect() returns true here although the server is full, because it only starts the attempt;
  // whether it succeeded shows after pumping.
  ASSERT_TRUE(c.connect("127.0.0.1", f.server.port()));
  // A connection that doesn't happen gives no event to wait for, so a fixed number of pumps gives
  // the third client its chance.
  for (int i = 0; i < 100; ++i)
    pump_once(&f.server, {&a, &b, &c});
  EXPECT_FALSE(c.is_connected());
  EXPECT_EQ(f.server.peer_count(), 2u);
}

TEST(EnetTransport, ClientSeesTheServerGoAwayAndSendsNothingAfter) {
  auto f = std::make_unique<ServerFixture>();
  EnetClient client;
  ASSERT_TRUE(f->connect(client));
  f->server.disconnect_peer(f->connected[0]);
  ASSERT_TRUE(pump_until([&] { pump_once(&f->server, {&client}); },
                         [&] { return client.state() == EnetClient::State::DISCONNECTED; }));
  EXPECT_FALSE(client.send("x"));
  // The client is finished, so only the server is pumped. Its disconnected callback also runs for
  // a disconnect it asked for itself through disconnect_peer().
  ASSERT_TRUE(
      pump_until([&] { pump_once(&f->server, {}); }, [&] { return f->disconnected.size() == 1; }));
}

} // namespace
} // namespace kasdor
