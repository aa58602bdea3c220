#include "platform/http/tcp_listener.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

std::unique_ptr<TcpStream> accept_one(TcpListener& listener) {
  for (int i = 0; i < 1'000'000; ++i) {
    if (auto s = listener.accept())
      return s;
  }
  return nullptr;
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
  for (int i = 0; i < 1'000'000 && received.size() < 16; ++i)
    server->read_available(received);
  EXPECT_EQ(received, "GET / HTTP/1.1\r\n");
  ASSERT_TRUE(server->write_all("ok"));
  std::string answer;
  for (int i = 0; i < 1'000'000 && answer.size() < 2; ++i)
    client->read_available(answer);
  EXPECT_EQ(answer, "ok");

  client->close();
  for (int i = 0; i < 1'000'000 && server->is_open(); ++i)
    server->read_available(received);
  EXPECT_FALSE(server->is_open());
}

TEST(TcpListenerTest, ATakenPortIsReported) {
  TcpListener first;
  ASSERT_EQ(first.listen_loopback(0), 0);
  TcpListener second;
  EXPECT_NE(second.listen_loopback(first.port()), 0);
  EXPECT_FALSE(second.is_listening());
  EXPECT_EQ(second.port(), 0);
}

} // namespace
} // namespace kasdor
