/*
 * Moves a player onto a protection tile and checks that the change is broadcast once; the update
 * call answers whether the state changed.
 */
#include "server/services/combat_broadcasts.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

TEST(ProtectionZone, StateIsAnnouncedOnlyWhenItChanges) {
  WorldFixture f;
  f.floor()->protection_tiles.insert({1, 0});
  auto ana = f.connect("Ana", tile_centre(0, 0));
  // A player outside the zone starts with that state, so the first update has nothing to announce.
  EXPECT_FALSE(CombatBroadcasts::update_pz_state(f.world, *ana, *f.floor()));
  ana->session->position = tile_centre(1, 0);
  EXPECT_TRUE(CombatBroadcasts::update_pz_state(f.world, *ana, *f.floor()));
  EXPECT_FALSE(CombatBroadcasts::update_pz_state(f.world, *ana, *f.floor()));
  // Three updates, one message: a repeated call stays silent.
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].type(), "player_pz_state");
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(),
            (Dictionary{{"entity_id", ana->session->entity_id}, {"in_pz", true}}));
}

} // namespace
} // namespace kasdor
