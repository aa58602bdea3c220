// "logout_request" through a running game server and simulation, over real sockets.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

// Runs server frames of 0.1 s of simulation time while the client listens.
std::vector<std::string> run_seconds(GameServerFixture& f, EnvelopeClient& c, double seconds) {
  // Returns the types of the messages received, in order of arrival, so that callers can count
  // them.
  std::vector<std::string> types;
  // Adding 0.5 rounds to the nearest frame, since a plain cast would lose one when the product
  // falls just below a whole number. For 9.0 seconds, 90.5 is cut to 90 frames.
  for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
    f.frame(0.1);
    for (const auto& m : c.drain(1))
      types.push_back(m.type);
  }
  return types;
}

int count(const std::vector<std::string>& types, std::string_view type) {
  return static_cast<int>(std::count(types.begin(), types.end(), type));
}

// The countdown lasts 10 s. After 9 s nothing may have come; 2 s more pass the end, and the count
// of exactly 1 also rules out a repeat.
TEST(LogoutFlowTest, TheCountdownEndsWithOneLogoutReady) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient c = f.signed_in("acc_out", "Leaver", tile_centre(4, 4));
  auto answer = c.request(P::LOGOUT_REQUEST, Dictionary{});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->type, P::LOGOUT_RESULT);
  EXPECT_EQ(answer->payload,
            (Dictionary{{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}}));
  EXPECT_EQ(count(run_seconds(f, c, 9.0), P::LOGOUT_READY), 0);
  EXPECT_EQ(count(run_seconds(f, c, 2.0), P::LOGOUT_READY), 1);
}

TEST(LogoutFlowTest, WithoutASimulationTheAnswerIsImmediate) {
  // With no simulation to run the countdown, the request is granted at once instead of being
  // answered with "pending_logout".
  GameServerFixture f(false);
  ASSERT_TRUE(f.started);
  EnvelopeClient c = f.signed_in("acc_now", "Quick", tile_centre(4, 4));
  auto answer = c.request(P::LOGOUT_REQUEST, Dictionary{});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->payload, (Dictionary{{"ok", true}}));
}

TEST(LogoutFlowTest, ADropDuringTheCountdownSendsLogoutReadyToNobody) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  {
    EnvelopeClient leaving = f.signed_in("acc_drop", "Dropper", tile_centre(4, 4));
    ASSERT_TRUE(leaving.request(P::LOGOUT_REQUEST, Dictionary{}));
    // Leaves with the countdown still running, so the logout is pending for a connection that no
    // longer exists.
    leaving.disconnect();
  }
  // Joins after the drop and listens for 12 s, longer than the whole 10 s countdown, so a notice
  // sent to the wrong player would show up here.
  EnvelopeClient newcomer = f.signed_in("acc_new", "Newcomer", tile_centre(6, 6));
  EXPECT_EQ(count(run_seconds(f, newcomer, 12.0), P::LOGOUT_READY), 0);
}

} // namespace
} // namespace kasdor
