/*
 * Checks the loopback listener and its streams by connecting a client and talking to it from the
 * accepted end. A wait is a loop that repeats accept() or read_available() until the expected
 * state shows, so both ends can be driven by the one test body.
 */
#include "platform/http/tcp_listener.hpp"

#include <gtest/gtest.h>

#include "tests/support/real_time.hpp"

namespace kasdor {
namespace {

// Gives null if the wait runs out, so callers test the result before using it.
std::unique_ptr<TcpStream> accept_one(TcpListener& listener) {
  std::unique_ptr<TcpStream> s;
  testing::until([&] { s = listener.accept(); }, [&] { return s != nullptr; });
  return s;
}

TEST(TcpListenerTest, CarriesBytesBothWaysAndSeesThePeerClose) {
  TcpListener listener;
  ASSERT_EQ(listener.listen_loopback(0), 0);
  EXPECT_EQ(listener.accept(), nullptr); // nobody waiting: no block, no connection
  auto client = TcpStream::connect_loopback(listener.port());
  ASSERT_TRUE(client);
  auto server = accept_one(listener);
  ASSERT_TRUE(server);

  ASSERT_TRUE(client->write_all("GET / HTTP/1.1\r\n"));
  std::string received;
  // The wait relies on read_available() appending, so bytes that arrive in pieces add up. The line
  // has 14 characters plus CR and LF, 16 bytes in all.
  testing::until([&] { server->read_available(received); }, [&] { return received.size() >= 16; });
  EXPECT_EQ(received, "GET / HTTP/1.1\r\n");
  ASSERT_TRUE(server->write_all("ok"));
  std::string answer;
  testing::until([&] { client->read_available(answer); }, [&] { return answer.size() >= 2; });
  EXPECT_EQ(answer, "ok");

  client->close();
  // The server notices the close by reading, so it keeps reading until its stream reports itself
  // closed.
  testing::until([&] { server->read_available(received); }, [&] { return !server->is_open(); });
  EXPECT_FALSE(server->is_open());
}

TEST(TcpListenerTest, ATakenPortIsReported) {
  TcpListener first;
  ASSERT_EQ(first.listen_loopback(0), 0);
  TcpListener second;
  // Success is 0 and anything else an error; port() then gives 0, not the port asked for.
  EXPECT_NE(second.listen_loopback(first.port()), 0);
  EXPECT_FALSE(second.is_listening());
  EXPECT_EQ(second.port(), 0);
}

} // namespace
} // namespace kasdor
