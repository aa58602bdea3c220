#pragma once

// A game link over the fake network that has come up, for the tests of what stands on a link.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "client/network/network_client.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor::testing {

// Hooks that drop every line the link writes.
inline NetworkClient::LogHooks quiet_link_log() {
  return {[](std::string_view) {}, [](std::string_view) {}};
}

// A game link on `net` whose attempt came up: connected, its connected event heard, nothing
// sent yet. Its wire is net.last(). With empty hooks the lines go where a link's go by default.
inline std::shared_ptr<NetworkClient>
connected_fake_link(FakeNetwork& net, NetworkClient::LogHooks log = quiet_link_log()) {
  auto client = std::make_shared<NetworkClient>(net.factory(), std::move(log));
  EXPECT_TRUE(client->connect_to_server("127.0.0.1", 9999));
  net.last().on_next_poll = ClientTransport::Status::CONNECTED;
  client->update(0.0);
  EXPECT_TRUE(client->is_connected_to_server());
  net.last().sent.clear();
  return client;
}

} // namespace kasdor::testing
