// Hostile clients against real servers on 127.0.0.1: a request flood on the game server is
// cut to the per-frame budget, and a password flood on the login server leaves a signed-in
// player's pings answered, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/network/login_server.hpp"
#include "server/services/account_service.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/account_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(RequestBudget, AFloodOfOneClientIsCutToTheBudgetAndOthersAreStillServed) {
  GameServerFixture f;
  EnvelopeClient flooder = f.signed_in("acc_flood", "Flooder");
  EnvelopeClient other = f.signed_in("acc_calm", "Calm");
  ScopedLogCapture log;
  // Everything is on the server's socket before its next frame reads it.
  constexpr int SENT = 300;
  for (int i = 0; i < SENT; ++i) {
    flooder.transport().send(P::encode(
        P::MOVE_REQUEST,
        Dictionary{{"target_position", MovementSystem::tile_to_world_center({4000, -4000})},
                   {"seq", i}}));
  }
  flooder.transport().flush();
  other.send(P::PING_REQUEST, Dictionary{{"client_time_ms", 7}});
  auto pong = other.next_of(P::PING_RESULT);
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->payload, (Dictionary{{"client_time_ms", 7}}));

  std::size_t answered = 0;
  for (const auto& m : flooder.drain(50))
    answered += m.type == P::MOVE_RESULT ? 1 : 0;
  EXPECT_EQ(answered, RequestBudget::DEFAULT_PER_FRAME);
  EXPECT_EQ(f.server.dropped_requests(), SENT - RequestBudget::DEFAULT_PER_FRAME);
  int warnings = 0;
  for (const auto& line : log.lines())
    warnings += line.text.find("requests in one frame") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 1); // one line a minute, however many frames overflow

  // The next frame's budget is whole again.
  flooder.send(P::PING_REQUEST, Dictionary{{"client_time_ms", 8}});
  EXPECT_TRUE(flooder.next_of(P::PING_RESULT));
}

TEST(PasswordFlood, ASignedInPlayersPingsAreAnsweredInOrderDuringTheFlood) {
  GameServerFixture f;
  LoginServer login;
  ASSERT_TRUE(login.start(0, "127.0.0.1"));
  ASSERT_TRUE(AccountService::save_account(AccountSystem::create_account("victim", "secret123")));
  // One loop runs both servers, as the host does.
  auto frame = [&] {
    login.poll();
    f.frame();
  };
  EnvelopeClient walker = f.signed_in("acc_walk", "Walker");
  EnvelopeClient attacker([&] { frame(); });
  ASSERT_TRUE(attacker.connect(login.port()));

  for (int i = 0; i < 200; ++i) {
    attacker.transport().send(
        P::encode(P::LOGIN_REQUEST,
                  Dictionary{{"username", "victim"}, {"password", "guess" + std::to_string(i)}}));
  }
  attacker.transport().flush();
  std::vector<std::int64_t> pongs;
  for (int i = 0; i < 20; ++i) {
    walker.transport().send(P::encode(P::PING_REQUEST, Dictionary{{"client_time_ms", i}}));
    walker.transport().flush();
    frame();
    attacker.round();
  }
  ASSERT_TRUE(testing::pump_until(
      [&] {
        frame();
        walker.round();
        attacker.round();
        while (auto m = walker.next(0)) {
          if (m->type == P::PING_RESULT)
            pongs.push_back(m->payload.get("client_time_ms").as_int());
        }
      },
      [&] { return pongs.size() == 20; }));
  std::vector<std::int64_t> expected;
  for (int i = 0; i < 20; ++i)
    expected.push_back(i);
  EXPECT_EQ(pongs, expected);

  // Every login got exactly one answer: most were refused at once, none was queued for ever.
  std::size_t answers = 0;
  ASSERT_TRUE(testing::pump_until(
      [&] {
        frame();
        while (auto m = attacker.next(0))
          answers += m->type == P::LOGIN_RESULT ? 1 : 0;
      },
      [&] { return answers == 200; }));
  EXPECT_EQ(login.password_jobs_in_flight(), 0u);
}

} // namespace
} // namespace kasdor
