#pragma once

// A real game server on 127.0.0.1 (a free port) over a test world, with real ENet clients.
// Clocks are fake: only the test moves the world's time; ENet keeps its own.

#include <optional>
#include <string>
#include <vector>

#include "server/network/game_server.hpp"
#include "server/simulation/simulation.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/envelope_client.hpp"
#include "tests/support/stored_character.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor::testing {

class GameServerFixture {
public:
  explicit GameServerFixture(bool with_simulation = true) {
    simulation.start(wf.world);
    started = server.start(wf.world, 0, with_simulation ? &simulation : nullptr, "127.0.0.1");
  }

  // One server frame: the simulation runs what delta owes, then the game server's step.
  void frame(double delta = 0.0) {
    simulation.process_frame(delta);
    server.poll();
  }

  // An account with one stored character (optionally placed), and a fresh hand-off token.
  std::string token_for(const std::string& account, const std::string& name,
                        std::optional<Vector2> position = std::nullopt,
                        const std::string& floor = World::DEFAULT_FLOOR_ID) {
    return store_character_and_issue_token(account, name, position, floor);
  }

  EnvelopeClient client() {
    EnvelopeClient c([this] { frame(); });
    c.connect(server.port());
    return c;
  }

  // A client signed in as that character, with its sign-in messages read.
  EnvelopeClient signed_in(const std::string& account, const std::string& name,
                           std::optional<Vector2> position = std::nullopt) {
    EnvelopeClient c = client();
    c.send(NetworkProtocol::AUTH_REQUEST,
           Dictionary{{"token", token_for(account, name, position)}});
    std::optional<EnvelopeClient::Message> result = c.next_of(NetworkProtocol::AUTH_RESULT);
    EXPECT_TRUE(result && result->payload == (Dictionary{{"ok", true}})) << name;
    c.next_of(NetworkProtocol::WORLD_SNAPSHOT);
    c.drain();
    return c;
  }

  // The live connection of a character, or null.
  std::shared_ptr<ClientConnection> connection_of(const std::string& name) {
    return wf.world.find_player_connection_by_name(name);
  }

  WorldFixture wf;
  Simulation simulation;
  GameServer server;
  bool started = false;
};

// The types of a list of messages, in order.
inline std::vector<std::string> types_of(const std::deque<EnvelopeClient::Message>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages)
    out.push_back(m.type);
  return out;
}

} // namespace kasdor::testing
