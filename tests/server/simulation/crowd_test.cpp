// A crowded floor plays out exactly the same with the search's fast path on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/entities/server_monster.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

struct Seen {
  std::string type;
  Dictionary payload;
  bool operator==(const Seen&) const = default;
};

// 200 slimes packed around 8 players in a walled hall with a few pillars and a strip of
// protection zone, 50 ticks; what the floor was told about moves, targets and attacks, in order.
std::vector<Seen> play_crowd(bool fast_path, std::uint64_t* searches) {
  MorkaAStarGrid2D::set_fast_path(fast_path);
  WorldFixture f;
  TilemapGridMap scene;
  scene.has_ysort = true;
  scene.layers.push_back(make_filled_layer("ChaoLayer", 0, 0, 39, 29));
  TileLayer walls = make_filled_layer("ParedesLayer", 0, 0, 39, 0);
  for (int x = 0; x <= 39; ++x)
    walls.cells.push_back({{x, 29}, 1});
  for (int y = 0; y <= 29; ++y) {
    walls.cells.push_back({{0, y}, 1});
    walls.cells.push_back({{39, y}, 1});
  }
  for (Vector2i pillar : {Vector2i{14, 12}, Vector2i{20, 17}, Vector2i{26, 12}, Vector2i{8, 8}})
    walls.cells.push_back({pillar, 1});
  scene.layers.push_back(std::move(walls));
  f.world.map_instances.erase(World::DEFAULT_FLOOR_ID);
  {
    ScopedLogCapture quiet;
    f.world.build_floor(World::DEFAULT_FLOOR_ID, "hall", 0, "", scene);
  }
  // A strip of protection zone beside the first player: no monster may choose or enter it.
  for (int y = 13; y <= 15; ++y)
    f.floor()->protection_tiles.insert({10, y});
  std::vector<Vector2i> players;
  for (int i = 0; i < 8; ++i)
    players.push_back({11 + i * 2, 14 + (i % 2)});
  int placed = 0;
  for (int y = 9; y <= 21 && placed < 200; ++y) {
    for (int x = 6; x <= 33 && placed < 200; ++x) {
      const Vector2i t{x, y};
      if (f.floor()->movement_grid.is_point_solid(t) || f.floor()->is_protection_zone(t) ||
          std::find(players.begin(), players.end(), t) != players.end() || (x + 2 * y) % 3 == 0) {
        continue;
      }
      f.world.spawn_monster("slime", tile_centre(x, y));
      ++placed;
    }
  }
  for (std::size_t i = 0; i < players.size(); ++i) {
    auto p = f.connect("P" + std::to_string(i), tile_centre(players[i].x, players[i].y));
    p->session->entity->max_hp = p->session->entity->hp = 1e9;
  }
  f.clear_queues();
  std::vector<Seen> seen;
  for (int tick = 0; tick < 50; ++tick) {
    f.tick();
    for (const OutboundBroadcast& b : f.world.outbound_broadcasts) {
      if (b.type() == NetworkProtocol::ENTITY_MOVED || b.type() == NetworkProtocol::ENTITY_TARGET ||
          b.type() == NetworkProtocol::ENTITY_ATTACK) {
        seen.push_back({b.type(), b.payload()});
      }
    }
    f.clear_queues();
  }
  *searches = f.floor()->movement_grid.search_count();
  MorkaAStarGrid2D::set_fast_path(true);
  return seen;
}

TEST(CrowdedFloor, TheFastPathChangesNothingAnyoneIsTold) {
  ScopedLogCapture quiet; // the monsters' state lines
  std::uint64_t fast_searches = 0, slow_searches = 0;
  const std::vector<Seen> fast = play_crowd(true, &fast_searches);
  const std::vector<Seen> slow = play_crowd(false, &slow_searches);
  ASSERT_EQ(fast.size(), slow.size());
  for (std::size_t i = 0; i < fast.size(); ++i)
    ASSERT_EQ(fast[i], slow[i]) << "message " << i << " (" << fast[i].type << ")";
  // The crowd really moved, chose targets and fought, through many searches.
  int moved = 0, targets = 0, attacks = 0;
  for (const Seen& s : fast) {
    moved += s.type == NetworkProtocol::ENTITY_MOVED;
    targets += s.type == NetworkProtocol::ENTITY_TARGET;
    attacks += s.type == NetworkProtocol::ENTITY_ATTACK;
  }
  EXPECT_GT(moved, 50) << targets << " " << attacks << " " << fast_searches;
  EXPECT_GT(targets, 50);
  EXPECT_GT(attacks, 20);
  EXPECT_GT(fast_searches, 100u);
  EXPECT_EQ(fast_searches, slow_searches);
}

} // namespace
} // namespace kasdor
