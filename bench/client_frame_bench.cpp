// A crowded client frame at 1280 by 720 on the software renderer (offscreen driver). Goals
// (Release): the town with 32 player and 200 monster puppets in the interest radius, all walking,
// with spells and shots flying, keeps its frame p99 under 16.7 ms; 2,000 "entity_moved" applied
// in one frame take under 2 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_screen.hpp"
#include "bench/bench_stats.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/resource_paths.hpp"

namespace kasdor {
namespace {

constexpr int PLAYERS = 32;
constexpr int MONSTERS = 200;
const char* const SPECIES[] = {"slime",          "skeleton",  "red_slime", "devil_slime",
                               "training_dummy", "sand_worm", "slime_boss"};
const char* const SPELLS[] = {"Energy Beam", "Fire Storm", "Blade Storm",
                              "Ultimate Fire Explosion"};

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Where puppet `i` stands at walk step `k`: on a ring of tiles within 400 units of the player,
// one tile further round at each step.
Vector2 spot(int i, int k) {
  const int ring = 3 + i % 9;  // 3..11 tiles out
  const int around = ring * 8; // tiles on that ring (roughly)
  const int at = (i * 7 + k) % around;
  const float side = static_cast<float>(ring * 2);
  const float t = static_cast<float>(at) / static_cast<float>(around) * 4.0f;
  float x, y;
  if (t < 1) {
    x = -ring + t * side, y = static_cast<float>(-ring);
  } else if (t < 2) {
    x = static_cast<float>(ring), y = -ring + (t - 1) * side;
  } else if (t < 3) {
    x = ring - (t - 2) * side, y = static_cast<float>(ring);
  } else {
    x = static_cast<float>(-ring), y = ring - (t - 3) * side;
  }
  return {x * 32 + 16, y * 32 + 16};
}

// The town floor under a session, the local player at the origin and a crowd around it.
struct Town {
  Town() {
    Screen::Options o;
    o.canvas_width = 640;
    o.canvas_height = 360;
    o.pixel_width = 1280;
    o.pixel_height = 720;
    o.assets_dir = (ResourcePaths::root() / "assets").string();
    screen = Screen::create(o);
    if (!screen)
      return;
    session = std::make_shared<NetworkSession>();
    screen->root().add_child(session);
    auto def = MapRegistry::instance().get_data("overworld");
    auto loaded = FloorSceneLoader::load(def->scene_path);
    floor = FloorScene::instantiate(std::make_shared<const TilemapGridMap>(*loaded.scene));
    screen->change_scene(floor);
    auto& player = floor->ysort()->add<Visual>("Player");
    player.add_to_group("player");
    player.set_z_index(WorldSync::PUPPET_Z);
    auto& cam = player.add<Camera>("Camera");
    cam.set_zoom(1.0f);
    sync = std::make_shared<WorldSync>();
    floor->ysort()->add_child(sync);
    sync->on_map_loaded("overworld");
    for (int i = 0; i < PLAYERS; ++i)
      sync->on_player_spawned({{"entity_id", std::int64_t{100 + i}},
                               {"character_name", "Walker" + std::to_string(i)},
                               {"level", std::int64_t{1 + i}},
                               {"vocation", std::int64_t{i % 4}},
                               {"position", spot(i, 0)},
                               {"hp", 100.0},
                               {"max_hp", 100.0}});
    for (int i = 0; i < MONSTERS; ++i)
      sync->on_monster_spawned({{"entity_id", std::int64_t{1000 + i}},
                                {"species", SPECIES[i % 7]},
                                {"position", spot(PLAYERS + i, 0)},
                                {"hp", 50.0},
                                {"max_hp", 50.0}});
    screen->step_frames(10); // textures loaded, grid built
  }
  ~Town() {
    if (session)
      session->queue_free();
    Node::flush_queued_frees();
  }
  // Frame `f` of the crowd's walk: every puppet takes a step each half second (spread over the
  // frames), a spell lands every 20 frames and two shots fly every 10.
  void feed(int f, bool effects) {
    for (int i = 0; i < PLAYERS + MONSTERS; ++i) {
      if ((i + f) % 30 != 0)
        continue;
      const std::int64_t id = i < PLAYERS ? 100 + i : 1000 + (i - PLAYERS);
      sync->on_entity_moved(
          {{"entity_id", id}, {"position", spot(i, f / 30 + 1)}, {"duration", 0.5}});
    }
    if (!effects)
      return;
    if (f % 20 == 0)
      sync->on_entity_spell_effect({{"caster_id", std::int64_t{100 + f % PLAYERS}},
                                    {"position", spot(f % PLAYERS, f / 30)},
                                    {"spell_name", SPELLS[(f / 20) % 4]},
                                    {"target_id", std::int64_t{-1}},
                                    {"direction", Vector2{1, 0}}});
    if (f % 10 == 0)
      for (int k = 0; k < 2; ++k)
        sync->on_entity_projectile({{"attacker_id", std::int64_t{100 + (f + k) % PLAYERS}},
                                    {"target_id", std::int64_t{1000 + (f * 3 + k) % MONSTERS}},
                                    {"weapon_type", k == 0 ? "wand" : "distance"},
                                    {"hit", true}});
  }

  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<FloorScene> floor;
  std::shared_ptr<WorldSync> sync;
};

void BM_CrowdedTownFrame(benchmark::State& state) {
  Town town;
  if (!town.screen) {
    state.SkipWithError("no screen");
    return;
  }
  std::vector<double> frames;
  int f = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    town.feed(f++, state.range(0) != 0);
    town.screen->step();
    town.screen->draw();
    frames.push_back(ms(t0, Clock::now()));
  }
  state.counters["p99_ms"] = percentile(frames, 0.99);
  state.counters["puppets"] = static_cast<double>(town.sync->puppets.size());
}
// Argument 0: the crowd walking only; 1: with the spells and shots.
BENCHMARK(BM_CrowdedTownFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);

// 2,000 moves in one frame, spread over the crowd: the world view's share of a frame.
void BM_EntityMoved2000InAFrame(benchmark::State& state) {
  Town town;
  if (!town.screen) {
    state.SkipWithError("no screen");
    return;
  }
  std::vector<Dictionary> moves;
  for (int n = 0; n < 2000; ++n) {
    const int i = n % (PLAYERS + MONSTERS);
    const std::int64_t id = i < PLAYERS ? 100 + i : 1000 + (i - PLAYERS);
    moves.push_back({{"entity_id", id}, {"position", spot(i, n / (PLAYERS + MONSTERS) + 1)}});
  }
  for (auto _ : state) {
    for (const Dictionary& m : moves)
      town.sync->on_entity_moved(m);
    state.PauseTiming();
    town.screen->step(); // the queues walk on between rounds
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EntityMoved2000InAFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
