/*
 * Checks how a player's combat state rises through triggers and kills and falls again through
 * ticks and resets. The state is split: the entity holds the one combat_state that is shown, while
 * CombatTimers holds deadlines that keep running whatever is shown. Two clocks are in use,
 * milliseconds for the triggered timers and seconds as a double for the kill window and the red
 * and black skulls. The boolean results tell whether something changed or ended on that call, so
 * the tests check them together with the fields.
 */
#include "shared/systems/player_state_system.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "shared/entities/combat_timers.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {
namespace {

using S = PlayerStateSystem;

// Joins the two halves of one player's state, since a trigger writes its deadline into the timers
// and the shown state into the entity.
struct Player {
  CombatTimers timers;
  PlayerEntity entity;
};

using Trigger = std::function<bool(CombatTimers&, PlayerEntity&, std::int64_t)>;
// The three triggers share one signature, so a table row can name the one to call.
const Trigger PVE = &S::trigger_pz_block_pve;
const Trigger PVP = &S::trigger_pz_block_pvp;
const Trigger WHITE = &S::trigger_pk_white;

TEST(PlayerStateSystem, TriggersOnlyRaiseTheShownStateAndAlwaysRestartTheirTimer) {
  struct Case {
    const char* shows;
    std::int64_t from;
    Trigger trigger;
    std::int64_t to;
    bool changed;
  };
  // A trigger changes the shown state only where it ranks above it: the pvp block replaces the pve
  // block, and white replaces the pvp block. An equal or lower rank returns false and leaves the
  // state alone.
  const Case cases[] = {
      {"pve block from normal", S::NORMAL, PVE, S::PZ_BLOCK_PVE, true},
      {"pve block leaves a pvp block", S::PZ_BLOCK_PVP, PVE, S::PZ_BLOCK_PVP, false},
      {"pvp block from normal", S::NORMAL, PVP, S::PZ_BLOCK_PVP, true},
      {"pvp block over a pve block", S::PZ_BLOCK_PVE, PVP, S::PZ_BLOCK_PVP, true},
      {"pvp block never lowers white", S::PK_WHITE, PVP, S::PK_WHITE, false},
      {"pvp block never lowers red", S::PK_RED, PVP, S::PK_RED, false},
      {"white over a pvp block", S::PZ_BLOCK_PVP, WHITE, S::PK_WHITE, true},
      {"white again", S::PK_WHITE, WHITE, S::PK_WHITE, false},
      {"white never lowers black", S::PK_BLACK, WHITE, S::PK_BLACK, false},
      {"dead is never entered or left", S::DEAD, WHITE, S::DEAD, false},
  };
  for (const Case& c : cases) {
    Player p;
    p.entity.combat_state = c.from;
    EXPECT_EQ(c.trigger(p.timers, p.entity, 1000), c.changed) << c.shows;
    EXPECT_EQ(p.entity.combat_state, c.to) << c.shows;
  }
  // One player takes all three triggers in rising order, so three deadlines run side by side under
  // a single shown state.
  Player p;
  S::trigger_pz_block_pve(p.timers, p.entity, 1000);
  S::trigger_pz_block_pvp(p.timers, p.entity, 1000);
  S::trigger_pk_white(p.timers, p.entity, 1000);
  EXPECT_FALSE(S::trigger_pz_block_pvp(p.timers, p.entity, 6000)); // white shows, block runs
  // A deadline is the trigger time plus the duration: 1000 + 30000 for the pve block and 1000 +
  // 900000 for white. The pvp block was restarted at 6000, so it ends at 66000 instead of 61000,
  // although that call returned false.
  EXPECT_EQ(p.timers.pz_block_pve_expires_at_ms, 31000);
  EXPECT_EQ(p.timers.pz_block_pvp_expires_at_ms, 66000);
  EXPECT_EQ(p.timers.pk_white_expires_at_ms, 901000);
}

TEST(PlayerStateSystem, EachTimedStateEndsExactlyAtItsDeadline) {
  using Tick = std::function<bool(CombatTimers&, PlayerEntity&, std::int64_t)>;
  struct Case {
    const char* shows;
    Trigger trigger;
    Tick tick;
    std::int64_t duration;
  };
  const Case cases[] = {
      {"pve block", PVE, &S::tick_pz_block, 30000},
      {"pvp block", PVP, &S::tick_pz_block_pvp, 60000},
      {"white skull", WHITE, &S::tick_pk_white, 900000},
  };
  for (const Case& c : cases) {
    Player p;
    // Nothing has been triggered yet, so an unset deadline must not be taken for one that passed
    // long ago.
    EXPECT_FALSE(c.tick(p.timers, p.entity, 5'000'000)) << c.shows << ": nothing to end";
    c.trigger(p.timers, p.entity, 0);
    EXPECT_FALSE(c.tick(p.timers, p.entity, c.duration - 1)) << c.shows;
    EXPECT_TRUE(c.tick(p.timers, p.entity, c.duration)) << c.shows;
    EXPECT_EQ(p.entity.combat_state, S::NORMAL) << c.shows;
  }
}

TEST(PlayerStateSystem, LogoutFollowsThePvpDeadlineWhateverTheStateShows) {
  Player p;
  EXPECT_TRUE(S::can_logout(p.entity, p.timers, 0));
  S::trigger_pz_block_pve(p.timers, p.entity, 1000);
  // A pve block does not hold the player in the world; only the pvp block added next does.
  EXPECT_TRUE(S::can_logout(p.entity, p.timers, 1000));
  S::trigger_pz_block_pvp(p.timers, p.entity, 1000);
  S::trigger_pk_white(p.timers, p.entity, 1000);
  EXPECT_EQ(p.entity.combat_state, S::PK_WHITE);
  // The white skull runs until 901000, but logout opens at 1000 + 60000 = 61000, with that
  // millisecond included. A check of combat_state alone could not tell, because white hides the
  // block beneath it.
  EXPECT_FALSE(S::can_logout(p.entity, p.timers, 60999));
  EXPECT_TRUE(S::can_logout(p.entity, p.timers, 61000));
}

TEST(PlayerStateSystem, KillsCountInAFixedDayAndEarnRedThenBlack) {
  Player p;
  EXPECT_FALSE(S::register_pvp_kill(p.entity, 1000.0));
  EXPECT_EQ(p.entity.pvp_kill_count, 1);
  EXPECT_EQ(p.entity.pvp_kill_window_started_at, 1000.0);
  // The window is fixed by its first kill and does not slide with later ones. A kill 86399 seconds
  // after the start still belongs to it, and one at 86400 opens the next window at 1000 + 86400 =
  // 87400.
  S::register_pvp_kill(p.entity, 1000.0 + 86399);
  EXPECT_EQ(p.entity.pvp_kill_count, 2); // still in the window
  S::register_pvp_kill(p.entity, 1000.0 + 86400);
  EXPECT_EQ(p.entity.pvp_kill_count, 1); // a new window opens
  EXPECT_EQ(p.entity.pvp_kill_window_started_at, 87400.0);
  // The total survives the change of window: two kills in the first and one in the second.
  EXPECT_EQ(p.entity.pvp_kills_total, 3);

  Player killer;
  killer.entity.combat_state = S::PK_WHITE;
  // Kills at 1000 to 1008 bring the count to nine, one short of red, and the white skull stays.
  for (int i = 0; i < 9; ++i)
    EXPECT_FALSE(S::register_pvp_kill(killer.entity, 1000.0 + i));
  EXPECT_TRUE(S::register_pvp_kill(killer.entity, 1009.0)); // the tenth
  EXPECT_EQ(killer.entity.combat_state, S::PK_RED);
  EXPECT_EQ(killer.entity.pvp_skull_active_since, 1009.0);
  EXPECT_TRUE(S::register_pvp_kill(killer.entity, 1010.0)); // the eleventh
  EXPECT_EQ(killer.entity.combat_state, S::PK_BLACK);
  EXPECT_EQ(killer.entity.pvp_skull_active_since, 1009.0); // black runs from red's start
  // A black skull is the last step, so these four kills report no change and the count stays at 11
  // instead of reaching 15.
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(S::register_pvp_kill(killer.entity, 1011.0 + i));
  EXPECT_EQ(killer.entity.pvp_kill_count, 11);

  Player lapsed; // a red killer whose window ran out keeps the skull
  lapsed.entity.combat_state = S::PK_RED;
  lapsed.entity.pvp_kill_count = 10;
  lapsed.entity.pvp_kill_window_started_at = 1000.0;
  // 90000 seconds is past the 86400 of the window, so this kill starts again at a count of 1. That
  // count earns no skull by itself, yet the kill must not lower the red one already shown.
  EXPECT_FALSE(S::register_pvp_kill(lapsed.entity, 1000.0 + 90000));
  EXPECT_EQ(lapsed.entity.combat_state, S::PK_RED);
  EXPECT_EQ(lapsed.entity.pvp_kill_count, 1);

  Player dead;
  dead.entity.combat_state = S::DEAD;
  // One more kill would make eleven, enough for black, but a dead player's state must not be
  // replaced by a skull.
  dead.entity.pvp_kill_count = 10;
  dead.entity.pvp_kill_window_started_at = 1000.0;
  EXPECT_FALSE(S::register_pvp_kill(dead.entity, 1001.0));
  EXPECT_EQ(dead.entity.combat_state, S::DEAD);
}

// A character entering the world shows the skull its stored count earns, and a kill earns the
// same skull from the same count: one rule for both.
TEST(PlayerStateSystem, AKillCountEarnsTheSameSkullAtEntryAndByAKill) {
  struct Case {
    const char* shows;
    std::int64_t count;
    std::int64_t skull;
  };
  const Case cases[] = {
      {"no kills", 0, S::NORMAL},
      {"one short of red", S::RED_SKULL_KILL_THRESHOLD - 1, S::NORMAL},
      {"red at its threshold", S::RED_SKULL_KILL_THRESHOLD, S::PK_RED},
      {"black at its threshold", S::BLACK_SKULL_KILL_THRESHOLD, S::PK_BLACK},
      {"black above it", S::BLACK_SKULL_KILL_THRESHOLD + 5, S::PK_BLACK},
      {"a negative stored count", -3, S::NORMAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S::skull_for_kill_count(c.count), c.skull) << c.shows;
    // A single kill can only produce counts from 1 up to the black threshold: zero takes no kill,
    // and the count stops rising once the killer is black.
    if (c.count < 1 || c.count > S::BLACK_SKULL_KILL_THRESHOLD)
      continue;
    Player killer; // one kill short, inside the window
    // The killer starts in the default state, so in the black row one kill has to lead straight to
    // black without red having been shown first.
    killer.entity.pvp_kill_count = c.count - 1;
    killer.entity.pvp_kill_window_started_at = 1000.0;
    S::register_pvp_kill(killer.entity, 1001.0);
    EXPECT_EQ(killer.entity.combat_state, c.skull) << c.shows << " by a kill";
  }
}

TEST(PlayerStateSystem, TheProtectionZoneFlagFollowsTheTileAndReportsOnlyAChange) {
  // The caller owns the flag and carries it from call to call. update_pz_state writes the new
  // value into it and returns true only when that value differs from the old one.
  bool in_pz = false;
  EXPECT_FALSE(S::update_pz_state(in_pz, false));
  EXPECT_TRUE(S::update_pz_state(in_pz, true));
  EXPECT_TRUE(in_pz);
  EXPECT_FALSE(S::update_pz_state(in_pz, true));
  EXPECT_TRUE(S::update_pz_state(in_pz, false));
  EXPECT_FALSE(in_pz);
}

TEST(PlayerStateSystem, ResettingTheRecordClearsSkullsButNoBlock) {
  struct Case {
    std::int64_t from;
    std::int64_t to;
    bool changed;
  };
  for (const Case& c :
       {Case{S::PK_WHITE, S::NORMAL, true}, Case{S::PK_RED, S::NORMAL, true},
        Case{S::PK_BLACK, S::NORMAL, true}, Case{S::PZ_BLOCK_PVE, S::PZ_BLOCK_PVE, false}}) {
    Player p;
    p.entity.combat_state = c.from;
    p.entity.pvp_kill_count = 7;
    p.entity.pvp_kill_window_started_at = 1000.0;
    p.entity.pvp_skull_active_since = 800.0;
    EXPECT_EQ(S::reset_pvp_kill_record(p.entity), c.changed) << c.from;
    EXPECT_EQ(p.entity.combat_state, c.to) << c.from;
    // The record is zeroed in the pve block row as well, where the call returns false. The result
    // speaks only of the shown state, not of the record.
    EXPECT_EQ(p.entity.pvp_kill_count, 0);
    EXPECT_EQ(p.entity.pvp_kill_window_started_at, 0.0);
    EXPECT_EQ(p.entity.pvp_skull_active_since, 0.0);
  }
}

TEST(PlayerStateSystem, SkullsRunOutOnTheWallClock) {
  struct Case {
    const char* shows;
    std::int64_t state;
    double since;
    double now;
    bool cleared;
  };
  // Red lasts 86400 seconds from its start and black 172800, both ending exactly on the deadline:
  // 1000 + 86400 = 87400 and 1000 + 172800 = 173800. A start of 0 lies far in the past on a real
  // clock, so a red skull stored without one clears at the first tick instead of staying for good.
  const Case cases[] = {
      {"red one second before its day", S::PK_RED, 1000.0, 87399.0, false},
      {"red at its day", S::PK_RED, 1000.0, 87400.0, true},
      {"black after one day", S::PK_BLACK, 1000.0, 87400.0, false},
      {"black at two days", S::PK_BLACK, 1000.0, 173800.0, true},
      {"red stored without a start", S::PK_RED, 0.0, 1.7e9, true},
      {"white is left to its own timer", S::PK_WHITE, 0.0, 1.7e9, false},
      {"normal", S::NORMAL, 0.0, 1.7e9, false},
  };
  for (const Case& c : cases) {
    Player p;
    p.entity.combat_state = c.state;
    p.entity.pvp_skull_active_since = c.since;
    p.entity.pvp_kill_count = 10;
    EXPECT_EQ(S::tick_skull_expiry(p.entity, c.now), c.cleared) << c.shows;
    // The count has to go with the skull, because a stored count of 10 would earn red again when
    // the character next enters the world.
    EXPECT_EQ(p.entity.pvp_kill_count, c.cleared ? 0 : 10) << c.shows;
  }
}

TEST(PlayerStateSystem, SkullSecondsCountWhatIsLeft) {
  struct Case {
    const char* shows;
    std::int64_t state;
    std::int64_t white_deadline;
    double since;
    std::int64_t now_ms;
    double now_unix;
    std::int64_t seconds;
  };
  // White reads the millisecond clock, red and black the one in seconds. 10000 - 4001 leaves 5.999
  // seconds, shown as 5; red has 1000 + 86400 - 1500 = 85900 left. A passed deadline gives 0, not
  // a negative number, and the normal row ignores a white deadline left in the timers.
  const Case cases[] = {
      {"white", S::PK_WHITE, 10000, 0.0, 4000, 0.0, 6},
      {"white cut toward zero", S::PK_WHITE, 10000, 0.0, 4001, 0.0, 5},
      {"white passed", S::PK_WHITE, 1000, 0.0, 5000, 0.0, 0},
      {"red", S::PK_RED, 0, 1000.0, 0, 1500.0, 85900},
      {"black", S::PK_BLACK, 0, 1000.0, 0, 2000.0, 171800},
      {"red past its day", S::PK_RED, 0, 0.0, 0, 87399.0, 0},
      {"normal", S::NORMAL, 99999, 0.0, 0, 0.0, 0},
  };
  for (const Case& c : cases) {
    Player p;
    p.entity.combat_state = c.state;
    p.timers.pk_white_expires_at_ms = c.white_deadline;
    p.entity.pvp_skull_active_since = c.since;
    EXPECT_EQ(S::skull_seconds(p.entity, p.timers, c.now_ms, c.now_unix), c.seconds) << c.shows;
  }
}

TEST(PlayerStateSystem, LoginProtectionEndsOnceOrWhenCancelled) {
  Player fresh;
  EXPECT_FALSE(S::is_login_protected(fresh.timers, 0));
  EXPECT_FALSE(S::tick_login_protect(fresh.timers, 100000));
  EXPECT_FALSE(S::cancel_login_protect(fresh.timers, 0));

  Player p;
  S::trigger_login_protect(p.timers, 0);
  EXPECT_TRUE(p.timers.login_protected);
  EXPECT_TRUE(S::is_login_protected(p.timers, 14999));
  // The deadline itself decides here, so protection is already over at 15000, before the tick has
  // announced its end.
  EXPECT_FALSE(S::is_login_protected(p.timers, 15000));
  EXPECT_FALSE(S::tick_login_protect(p.timers, 14999));
  EXPECT_TRUE(S::tick_login_protect(p.timers, 15000));
  EXPECT_FALSE(p.timers.login_protected);
  EXPECT_FALSE(S::tick_login_protect(p.timers, 16000));

  Player cancelled;
  S::trigger_login_protect(cancelled.timers, 1000);
  EXPECT_EQ(cancelled.timers.login_protect_expires_at_ms, 16000);
  EXPECT_TRUE(S::cancel_login_protect(cancelled.timers, 5000));
  EXPECT_FALSE(S::is_login_protected(cancelled.timers, 5000));
  EXPECT_FALSE(S::tick_login_protect(cancelled.timers, 20000)); // nothing left to announce
}

} // namespace
} // namespace kasdor
