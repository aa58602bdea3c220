#include "server/world/occupancy.hpp"

#include <gtest/gtest.h>

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

TEST(Occupancy, PlayersThenMonstersThenNpcsEachOnItsOwnTile) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(3, 3));
  auto monster = f.world.spawn_monster("slime", {320, 320});
  auto on_ana = f.world.spawn_monster("slime", tile_centre(3, 3));
  auto npc = f.world.spawn_npc(NpcData{}, tile_centre(3, 3));
  const OccupancyMap map = Occupancy::build_occupied_tiles(*f.floor());
  EXPECT_EQ(map.at({10, 10}), monster->id);
  EXPECT_EQ(map.count({11, 10}), 0u);
  EXPECT_EQ(map.count({9, 9}), 0u);
  EXPECT_EQ(map.at({3, 3}), npc->id); // the last entry wins a shared tile
  EXPECT_EQ(map.size(), 2u);
  (void)ana;
  (void)on_ana;
}

} // namespace
} // namespace kasdor
