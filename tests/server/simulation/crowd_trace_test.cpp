// Everything every client of a crowded floor is sent over 100 ticks, byte for byte, against a
// trace recorded from a build known to be right: spawns from sweeps and broadcasts, despawns,
// moves, targets, attacks, state pushes, the party pushes of shared kills, in order.
//
// The trace holds one line per tick: the tick, the messages sent and a 64-bit FNV-1a digest of
// every (peer, bytes) pair of that tick in order. After a deliberate change of what the floor
// sends, rewrite it with KASDOR_WRITE_CROWD_TRACE=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/party_manager.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/services/world_sync_service.hpp"
#include "tests/support/recorded_trace.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

constexpr int TICKS = 100;
constexpr int PLAYERS = 12;
const char* const TRACE_FILE = KASDOR_SOURCE_DIR "/tests/server/simulation/crowd_trace.txt";

using Digest = testing::TraceDigest;

// A long walled hall, 90 x 30 tiles, with pillars and a strip of protection zone; 400 slimes
// in two herds, 12 players of whom some walk from one end to the other (so views change), in a
// party with shared experience. Every tenth tick a monster dies, a new one is spawned, a bag is
// dropped or picked up, a kill is shared and a player changes floor and comes back.
std::vector<std::string> play() {
  WorldFixture f;
  TilemapGridMap scene;
  scene.has_ysort = true;
  scene.layers.push_back(make_filled_layer("ChaoLayer", 0, 0, 89, 29));
  TileLayer walls = make_filled_layer("ParedesLayer", 0, 0, 89, 0);
  for (int x = 0; x <= 89; ++x)
    walls.cells.push_back({{x, 29}, 1});
  for (int y = 0; y <= 29; ++y) {
    walls.cells.push_back({{0, y}, 1});
    walls.cells.push_back({{89, y}, 1});
  }
  for (int x = 8; x < 89; x += 9)
    walls.cells.push_back({{x, 12 + x % 5}, 1});
  scene.layers.push_back(std::move(walls));
  f.world.map_instances.erase(World::DEFAULT_FLOOR_ID);
  {
    ScopedLogCapture quiet;
    f.world.build_floor(World::DEFAULT_FLOOR_ID, "hall", 0, "", scene);
  }
  f.floor("cellar");
  for (int y = 13; y <= 15; ++y)
    f.floor()->protection_tiles.insert({30, y});

  std::vector<Vector2i> players;
  for (int i = 0; i < PLAYERS; ++i)
    players.push_back({6 + i * 6, 10 + (i % 3) * 4});
  int placed = 0;
  for (int y = 3; y <= 26 && placed < 400; ++y) {
    for (int x = 3; x <= 86 && placed < 400; ++x) {
      const Vector2i t{x, y};
      if (f.floor()->movement_grid.is_point_solid(t) || f.floor()->is_protection_zone(t) ||
          std::find(players.begin(), players.end(), t) != players.end() || (x + 3 * y) % 4 != 0 ||
          (x > 30 && x < 55)) {
        continue;
      }
      f.world.spawn_monster("slime", tile_centre(x, y));
      ++placed;
    }
  }
  std::vector<std::shared_ptr<ClientConnection>> conns;
  for (int i = 0; i < PLAYERS; ++i) {
    auto p = f.connect("P" + std::to_string(i), tile_centre(players[i].x, players[i].y));
    p->session->entity->max_hp = 1e9;
    p->session->entity->hp = 1e9 - 500; // regenerates: stats pushes
    p->session->last_combat_activity_ms = Clock::now_ms();
    p->session->entity->max_xp = 1e15;
    conns.push_back(p);
  }
  for (int i = 1; i < 6; ++i) {
    PartyManager::handle_invite_send(f.world, *conns[0],
                                     Dictionary{{"target_id", conns[i]->session->entity_id}});
    PartyManager::handle_invite_accept(f.world, *conns[i], {});
  }
  PartyManager::handle_toggle_shared_exp(f.world, *conns[0], {});
  // Walkers cross the hall back and forth.
  auto walk = [&](int i, Vector2i to) {
    PlayerSession& s = *conns[i]->session;
    s._path_target = tile_centre(to.x, to.y);
    s._cached_path.clear();
    s._next_path_recalc_ms = 0;
  };
  walk(1, {85, 11});
  walk(4, {3, 14});
  walk(7, {80, 20});
  walk(10, {10, 5});

  std::vector<std::string> lines;
  for (int tick = 0; tick < TICKS; ++tick) {
    if (tick % 10 == 5) {
      // A monster dies, another comes, a bag is dropped and a later one picked up.
      const auto& ids = f.floor()->monsters.keys();
      if (!ids.empty())
        f.world.remove_monster(ids[static_cast<std::size_t>(tick) % ids.size()]);
      f.world.spawn_monster("slime", tile_centre(40 + tick / 10, 8));
      f.world.add_ground_item(Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}}, tick,
                              tile_centre(20 + tick / 5, 18));
      if (tick >= 25) {
        const auto& bags = f.floor()->ground_items.keys();
        f.world.remove_ground_item(bags.front());
      }
      PartyManager::award_kill_xp(f.world, *conns[static_cast<std::size_t>(tick / 10) % 6], 400);
      if (tick % 20 == 5) {
        PresenceManager::move_player_to_floor(f.world, *conns[3], "cellar", tile_centre(1, 1));
      } else {
        PresenceManager::move_player_to_floor(f.world, *conns[3], World::DEFAULT_FLOOR_ID,
                                              tile_centre(players[3].x, players[3].y));
      }
    }
    if (tick == 60) {
      walk(1, {5, 11});
      walk(4, {85, 14});
    }
    f.tick();
    Digest d;
    int count = 0;
    WorldSyncService::drain_outbound(f.world, [&](int peer, const std::string& bytes) {
      d.add_raw(&peer, sizeof peer);
      d.add(bytes);
      ++count;
    });
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %s", tick, count, d.hex().c_str());
    lines.emplace_back(line);
  }
  return lines;
}

TEST(CrowdedFloorTrace, EveryClientIsSentExactlyTheRecordedBytes) {
  ScopedLogCapture quiet; // the monsters' state lines
  const std::vector<std::string> lines = play();
  if (testing::write_trace_if_asked(lines, TRACE_FILE, "KASDOR_WRITE_CROWD_TRACE"))
    GTEST_SKIP() << "trace written to " << TRACE_FILE;
  testing::expect_recorded_trace(lines, TRACE_FILE, "tick (tick count messages digest)");
  if (HasFatalFailure())
    return;
  // The floor was busy: the trace is not a run of empty ticks.
  std::uint64_t messages = 0;
  for (const std::string& l : lines)
    messages += std::stoull(l.substr(l.find(' ') + 1));
  EXPECT_GT(messages, 5000u);
}

} // namespace
} // namespace kasdor
