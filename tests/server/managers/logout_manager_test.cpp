/*
 * Checks the logout countdown: what a request is answered with, when the client is told it may
 * leave, and what stops the count. A request stores the handle of a scheduled callback in the
 * session, with -1 for none, and tests advance the scheduler by hand to make it fire. Damage and
 * disconnecting both take the handle back, so each test reads the session, the number of pending
 * callbacks and the outbound events together.
 */
#include "server/managers/logout_manager.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

// The reply while counting down. It has ok false because the client may not leave yet, although
// the request was accepted.
const Dictionary PENDING{{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}};

class LogoutManagerTest : public ::testing::Test {
protected:
  // Counts over all recipients, where queued_to looks at one. Using both shows that an event went
  // to the player and to nobody else.
  std::size_t queued(std::string_view type) const {
    std::size_t n = 0;
    for (const OutboundEvent& e : f.world.outbound_events)
      n += e.type() == type ? 1 : 0;
    return n;
  }

  // The order matters: player is initialised from f, and session from player.
  WorldFixture f;
  std::shared_ptr<ClientConnection> player = f.connect("Fenwick", tile_centre(3, 3));
  PlayerSession& session = *player->session;
};

// A PvP block refuses even on a protection tile. Without a block, a protection tile or a missing
// scheduler allows leaving at once, and just the last row starts a count.
TEST_F(LogoutManagerTest, Answers) {
  struct Case {
    const char* what;
    bool in_pz;
    std::int64_t pvp_block_ms_left; // 0: none
    bool with_scheduler;
    Dictionary expected;
  };
  const Case cases[] = {
      {"PvP block off a protection tile", false, 5000, true,
       Dictionary{{"ok", false}, {"reason", "pz_block_pvp"}}},
      {"PvP block on a protection tile", true, 5000, true,
       Dictionary{{"ok", false}, {"reason", "pz_block_pvp"}}},
      {"protection tile", true, 0, true, Dictionary{{"ok", true}}},
      {"no simulation", false, 0, false, Dictionary{{"ok", true}}},
      {"countdown starts", false, 0, true, PENDING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each row, so pending_count speaks of this request alone. The session is shared
    // between rows, so its fields are reset below.
    Scheduler scheduler;
    session.pending_logout_id = -1;
    session.is_in_pz = c.in_pz;
    // The field holds a point in time, not a duration, and 0 stands for no block.
    session.pz_block_pvp_expires_at_ms =
        c.pvp_block_ms_left ? Clock::now_ms() + c.pvp_block_ms_left : 0;
    EXPECT_EQ(
        LogoutManager::handle_request(f.world, *player, c.with_scheduler ? &scheduler : nullptr),
        c.expected);
    const bool counting = c.expected == PENDING;
    EXPECT_EQ(scheduler.pending_count(), counting ? 1 : 0);
    EXPECT_EQ(session.pending_logout_id != -1, counting);
  }
}

TEST_F(LogoutManagerTest, OneLogoutReadyAfterTheFullCountdownAndASecondRequestKeepsTheHandle) {
  ASSERT_EQ(LogoutManager::handle_request(f.world, *player, &f.scheduler), PENDING);
  const int handle = session.pending_logout_id;
  EXPECT_EQ(LogoutManager::handle_request(f.world, *player, &f.scheduler), PENDING);
  EXPECT_EQ(session.pending_logout_id, handle);
  EXPECT_EQ(f.scheduler.pending_count(), 1);

  // 9.0 seconds is short of the 10 and 9.0 + 1.1 = 10.1 is past it. The second request neither
  // adds a callback nor restarts the count.
  f.scheduler.advance(9.0);
  EXPECT_EQ(queued(P::LOGOUT_READY), 0u);
  EXPECT_EQ(session.pending_logout_id, handle);
  f.scheduler.advance(1.1);
  EXPECT_EQ(session.pending_logout_id, -1);
  const auto ready = f.queued_to(player->peer_id, P::LOGOUT_READY);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_TRUE(ready[0].payload().empty());
  EXPECT_EQ(queued(P::LOGOUT_READY), 1u);
}

TEST_F(LogoutManagerTest, DamageCancelsTheCountdownOnceAndANewRequestStartsAfresh) {
  LogoutManager::cancel_pending_on_damage(f.world, *player, &f.scheduler);
  EXPECT_TRUE(f.world.outbound_events.empty()); // nothing to cancel

  ASSERT_EQ(LogoutManager::handle_request(f.world, *player, &f.scheduler), PENDING);
  f.scheduler.advance(5.0);
  // Called twice, as two hits in a row would. The second finds no handle and must not send another
  // notice.
  LogoutManager::cancel_pending_on_damage(f.world, *player, &f.scheduler);
  LogoutManager::cancel_pending_on_damage(f.world, *player, &f.scheduler);
  EXPECT_EQ(session.pending_logout_id, -1);
  EXPECT_EQ(f.scheduler.pending_count(), 0);
  EXPECT_EQ(f.queued_to(player->peer_id, P::LOGOUT_CANCELLED).size(), 1u);
  f.scheduler.advance(20.0);
  EXPECT_EQ(queued(P::LOGOUT_READY), 0u);

  // The new count takes the full 10 seconds and not the 5 left over from the cancelled one:
  // nothing at 9.9, one notice at 10.1.
  ASSERT_EQ(LogoutManager::handle_request(f.world, *player, &f.scheduler), PENDING);
  f.scheduler.advance(9.9);
  EXPECT_EQ(queued(P::LOGOUT_READY), 0u);
  f.scheduler.advance(0.2);
  EXPECT_EQ(queued(P::LOGOUT_READY), 1u);
}

// In the second row the callback stays scheduled and its time comes after the player has dropped.
// It must then send nothing.
TEST_F(LogoutManagerTest, ADropDuringTheCountdownSendsLogoutReadyToNobody) {
  struct Case {
    const char* what;
    bool disconnect_hook; // the game server's disconnect handling cancels the countdown
  };
  for (const Case c : {Case{"cancelled at the drop", true}, Case{"left as a ghost", false}}) {
    SCOPED_TRACE(c.what);
    WorldFixture w;
    auto leaving = w.connect("Ada", tile_centre(2, 2));
    ASSERT_EQ(LogoutManager::handle_request(w.world, *leaving, &w.scheduler), PENDING);
    if (c.disconnect_hook) {
      LogoutManager::cancel_on_disconnect(*leaving, &w.scheduler);
      EXPECT_EQ(w.scheduler.pending_count(), 0);
      EXPECT_EQ(leaving->session->pending_logout_id, -1);
    }
    w.make_ghost(*leaving);
    // Bea joins before the count ends, so a notice sent to whoever is connected by then would be
    // caught.
    auto newcomer = w.connect("Bea", tile_centre(5, 5));
    w.scheduler.advance(11.0);
    for (const OutboundEvent& e : w.world.outbound_events)
      EXPECT_NE(e.type(), P::LOGOUT_READY);
  }
}

} // namespace
} // namespace kasdor
