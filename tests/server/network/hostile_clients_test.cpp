// Hostile clients against real servers on 127.0.0.1: a request flood on the game server is
// cut to the per-frame budget, and a password flood on the login server leaves a signed-in
// player's pings answered, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/network/login_server.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/login_session_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/account_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/support/temp_store.hpp"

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

  // Every login within the connection's budget got exactly one answer (most were refused at
  // once), the rest were dropped unread, and none was queued for ever.
  std::size_t answers = 0;
  ASSERT_TRUE(testing::pump_until(
      [&] {
        frame();
        while (auto m = attacker.next(0))
          answers += m->type == P::LOGIN_RESULT ? 1 : 0;
      },
      [&] {
        return answers + login.dropped_requests() == 200 && login.password_jobs_in_flight() == 0;
      }));
  EXPECT_GT(login.dropped_requests(), 0u);
}

// One login session selecting as fast as it can: each connection is served its budget a frame,
// the rest are dropped unread, and the account never holds more than one token: the same one,
// answered again, since the selections repeat within seconds.
TEST(SelectFlood, ALoginSessionsFloodIsCutToTheBudgetAndLeavesOneTokenPerAccount) {
  TempStore store;
  LoginServer login;
  ASSERT_TRUE(login.start(0, "127.0.0.1"));
  testing::store_character_and_issue_token("google_flood", "Flooder");
  const std::string session = LoginSessionService::issue("google_flood");
  std::vector<std::string> tokens;
  EnvelopeClient flooder([&] { login.poll(); });
  ASSERT_TRUE(flooder.connect(login.port()));
  constexpr std::size_t SENT = 200;
  const std::string select =
      P::encode(P::SELECT_CHARACTER_REQUEST,
                Dictionary{{"session_token", session}, {"character_name", "Flooder"}});
  for (std::size_t i = 0; i < SENT; ++i)
    flooder.transport().send(select);
  flooder.transport().flush();
  ASSERT_TRUE(testing::pump_until(
      [&] {
        flooder.round();
        for (const auto& m : flooder.drain(0)) {
          if (m.type == P::SELECT_CHARACTER_RESULT)
            tokens.push_back(m.payload.get("token").to_string());
        }
      },
      [&] { return tokens.size() + login.dropped_requests() == SENT; }));
  EXPECT_GE(tokens.size(), login.limits().requests_per_frame);
  EXPECT_LT(tokens.size(), SENT);
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).size(), 1u);
  for (const std::string& token : tokens)
    EXPECT_EQ(token, tokens.front());
  // It opens the game server once.
  EXPECT_EQ(TokenService::validate_and_consume(tokens.front()).get("character_name"),
            Variant("Flooder"));
  EXPECT_EQ(TokenService::validate_and_consume(tokens.front()).get("reason"),
            Variant("invalid_token"));
}

} // namespace
} // namespace kasdor
