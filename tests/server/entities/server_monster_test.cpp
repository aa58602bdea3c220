/*
 * Checks a monster's own bookkeeping without running a world: who it is challenged by, who dealt
 * it the most damage, and how far it may stray. The last test confirms that new players and
 * monsters start out standing still.
 */
#include "server/entities/server_monster.hpp"

#include <gtest/gtest.h>

#include "server/entities/player_session.hpp"
#include "server/simulation/world_tick.hpp"

namespace kasdor {
namespace {

TEST(ServerMonster, ChallengeTargetsTheChallengerUntilItsEnd) {
  ServerMonster monster(1, "slime", {16, 16});
  EXPECT_FALSE(monster.is_challenged(0));
  monster.current_target_peer_id = 7;
  // The length is in seconds and the times in milliseconds: 1000 + 5.0 * 1000 ends at 6000. The
  // end itself is excluded, so 5999 still counts and 6000 does not.
  monster.apply_challenge(42, 1000, 5.0);
  EXPECT_EQ(monster.current_target_peer_id, 42);
  EXPECT_TRUE(monster.is_challenged(1000));
  EXPECT_TRUE(monster.is_challenged(5999));
  EXPECT_FALSE(monster.is_challenged(6000));
}

TEST(ServerMonster, TopDamageIgnoresNonPositiveAmountsAndFirstHitterWinsTies) {
  ServerMonster monster(1, "slime", {16, 16});
  monster.record_damage(5, 0);
  monster.record_damage(5, -3);
  // Refused amounts must not even create an entry, otherwise a player who did no damage could come
  // out on top instead of -1.
  EXPECT_TRUE(monster.damage_by_player.empty());
  EXPECT_EQ(monster.get_top_damage_player_id(), -1);

  monster.record_damage(9, 10);
  monster.record_damage(4, 6);
  monster.record_damage(4, 4); // 10 each: the first recorded stays on top
  EXPECT_EQ(monster.get_top_damage_player_id(), 9);
  // Damage adds up per player: 6 + 4 + 1 = 11 now beats 10, so only a strictly larger total takes
  // the lead.
  monster.record_damage(4, 1);
  EXPECT_EQ(monster.get_top_damage_player_id(), 4);
}

TEST(ServerMonster, LeashWithoutSpeciesIsTwiceTheWanderRadius) {
  ServerMonster monster(1, "slime", {16, 16});
  monster.max_wander_radius = 100.0;
  monster.recompute_leash();
  EXPECT_DOUBLE_EQ(monster.leash_distance, 200.0);
  EXPECT_EQ(monster.spawn_position, (Vector2{16, 16}));
  EXPECT_DOUBLE_EQ(monster.entity->hp, 30.0);
}

TEST(Walker, NewSessionAndMonsterHaveNoStepInProgress) {
  PlayerSession session(2, "Ana");
  ServerMonster monster(1, "slime", {16, 16});
  // Both kinds of walker are asked at time 0, so their untouched step fields must already read as
  // finished then.
  EXPECT_FALSE(WorldTick::is_step_in_progress(session, 0));
  EXPECT_FALSE(WorldTick::is_step_in_progress(monster, 0));
  EXPECT_EQ(session.last_snapshot_request_ms, -999999999);
  EXPECT_EQ(session.entity_id, -1);
}

} // namespace
} // namespace kasdor
