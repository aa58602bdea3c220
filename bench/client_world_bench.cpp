// The client's world view at 1280 by 720 on the software renderer (offscreen driver). Goals
// (Release): a town frame's p99 under 8 ms; the grid build's worst frame near its 4 ms budget;
// a cull pass over 2,000 puppets, a 500-entry snapshot placed and a cached floor change each
// well inside one frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_screen.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

// Times parts of the client on a real offscreen screen whose 640 by 360 canvas is shown at twice
// its size. The town and floor change benchmarks build their own scene from the registered floors,
// the grid build needs no screen, and the cull and snapshot benchmarks share a small world with
// one player and numbered puppets. Setup stays outside the timed loop or its pauses. Where the
// worst or near-worst frame matters more than the mean, a benchmark keeps its own clock and
// reports the result as a counter.
std::unique_ptr<Screen> make_screen() {
  Screen::Options o;
  o.canvas_width = 640;
  o.canvas_height = 360;
  o.pixel_width = 1280;
  o.pixel_height = 720;
  return Screen::create(o);
}

// The id has to be a registered floor whose scene loads, since both results are used straight
// away. The scene is moved out of the load result, so the map is not copied on its way into the
// shared pointer.
std::shared_ptr<const TilemapGridMap> floor_data(const std::string& id) {
  auto def = MapRegistry::instance().get_data(id);
  auto loaded = FloorSceneLoader::load(def->scene_path);
  return std::make_shared<const TilemapGridMap>(std::move(*loaded.scene));
}

// Takes its own copy, so sorting leaves the caller's samples in frame order. With 600 samples the
// index is 600 * 99 / 100 = 594, which leaves five slower frames above the reported one.
double p99(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// One frame of the town with a player walking across it, drawn and stepped.
void BM_TownFloorFrame(benchmark::State& state) {
  auto screen = make_screen();
  if (!screen) {
    state.SkipWithError("no screen");
    return;
  }
  auto floor = FloorScene::instantiate(floor_data("overworld"));
  screen->change_scene(floor);
  auto& player = floor->ysort()->add<Visual>("Player");
  player.add_to_group("player");
  player.set_z_index(WorldSync::PUPPET_Z);
  screen->step_frames(10); // grid built, textures loaded
  std::vector<double> frames;
  int i = 0;
  for (auto _ : state) {
    // Moves 4 pixels a frame from x = -784 at i = 0 to x = 812 at i = 399, then jumps back to the
    // start. The move comes before the clock starts, so p99_ms covers only the step and the draw.
    player.set_position({static_cast<float>(16 + (i % 400) * 4 - 800), 16});
    ++i;
    auto t0 = Clock::now();
    screen->step();
    screen->draw();
    frames.push_back(ms(t0, Clock::now()));
  }
  state.counters["p99_ms"] = p99(frames);
}
BENCHMARK(BM_TownFloorFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The client grid build of the largest floor, frame by frame: the worst frame.
void BM_GridBuildWorstFrame(benchmark::State& state) {
  std::shared_ptr<const TilemapGridMap> largest;
  std::size_t most = 0;
  for (const std::string& id : MapRegistry::instance().all_floor_ids()) {
    auto d = floor_data(id);
    std::size_t cells = 0;
    for (const TileLayer* l : d->solid_layers())
      cells += l->cells.size();
    // The strict comparison keeps the first of several floors with equal cell counts.
    if (cells > most) {
      most = cells;
      largest = d;
    }
  }
  double worst = 0;
  int frames = 0;
  for (auto _ : state) {
    MorkaAStarGrid2D grid = MovementSystem::new_grid();
    FloorGridBuilder builder(*largest, grid);
    // The clock starts before start(), so the first frame also carries the cost of starting the
    // build. Making the grid and the builder stays out of worst_frame_ms, though the benchmark's
    // own time includes it.
    auto t0 = Clock::now();
    builder.start();
    bool done = false;
    while (!done) {
      done = builder.run_frame();
      auto t1 = Clock::now();
      worst = std::max(worst, ms(t0, t1));
      // Each frame begins at the reading that ended the one before, so no time between two frames
      // is lost.
      t0 = t1;
      ++frames;
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames_per_build"] = static_cast<double>(frames) / state.iterations();
}
BENCHMARK(BM_GridBuildWorstFrame)->Unit(benchmark::kMillisecond);

// A world view under a session, the local player at the origin.
struct World {
  // The session hangs under the root and not under the floor, so it is no part of the scene that
  // change_scene puts in place.
  World() : screen(make_screen()) {
    session = std::make_shared<NetworkSession>();
    screen->root().add_child(session);
    floor = std::make_shared<Visual>("Floor");
    screen->change_scene(floor);
    auto& p = floor->add<Visual>("Player");
    p.add_to_group("player");
    sync = std::make_shared<WorldSync>();
    floor->add_child(sync);
  }
  ~World() {
    // The destructor body runs while all members still exist, so the queued free is carried out
    // before the screen goes. The screen is declared first and is therefore destroyed last.
    session->queue_free();
    Node::flush_queued_frees();
  }
  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<Visual> floor;
  std::shared_ptr<WorldSync> sync;
};

// Lays ids out on a grid of 50 columns, 32 pixels apart; the integer division gives the row. Id 1
// lands at (-768, -640), id 50 starts the next row at (-800, -608) and id 2000 lands at (-800,
// 640).
Dictionary entry(int id) {
  return Dictionary{{"entity_id", id},
                    {"position", Vector2{static_cast<float>((id % 50) * 32 - 800),
                                         static_cast<float>((id / 50) * 32 - 640)}},
                    {"hp", 50.0},
                    {"max_hp", 50.0}};
}

// The puppets are spawned once, before timing, and nothing moves between passes. They spread over
// 1568 by 1280 pixels, far more than the canvas measures.
void BM_CullPass2000Puppets(benchmark::State& state) {
  World w;
  for (int id = 1; id <= 2000; ++id)
    w.sync->on_monster_spawned(entry(id));
  for (auto _ : state)
    w.sync->cull_pass();
}
BENCHMARK(BM_CullPass2000Puppets)->Unit(benchmark::kMicrosecond);

void BM_Snapshot500Placed(benchmark::State& state) {
  Array monsters, players;
  for (int id = 1; id <= 400; ++id)
    monsters.push_back(entry(id));
  // Player ids carry on where the monster ids stop, so no id or position occurs twice in the
  // snapshot.
  for (int id = 401; id <= 500; ++id)
    players.push_back(entry(id));
  const Dictionary snapshot{{"monsters", monsters}, {"players", players}};
  World w;
  for (auto _ : state) {
    w.sync->on_world_snapshot(snapshot);
    // Clearing is not timed, but it has to happen: without it, later snapshots would meet the
    // puppets of the earlier ones instead of placing all 500 anew.
    state.PauseTiming();
    w.sync->clear_all_puppets();
    Node::flush_queued_frees();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Snapshot500Placed)->Unit(benchmark::kMillisecond);

// A floor change served by the cache: the whole swap, nodes made, player moved.
void BM_CachedFloorChange(benchmark::State& state) {
  auto screen = make_screen();
  auto threaded = std::make_unique<ThreadedFloorSceneLoader>();
  // Taken before the move, which leaves the unique pointer empty. It is used only during the
  // warm-up, while the manager is alive.
  ThreadedFloorSceneLoader* thread = threaded.get();
  auto maps = std::make_shared<MapManager>(std::move(threaded));
  screen->root().add_child(maps);
  maps->preload_all_maps();
  for (const std::string& id : MapRegistry::instance().all_floor_ids()) {
    thread->wait(MapRegistry::instance().get_data(id)->scene_path);
    screen->step();
  }
  const char* floors[] = {"overworld", "subsolo_1"};
  int i = 0;
  if (maps->cache_size() < 3) {
    state.SkipWithError(
        ("warm-up did not fill the cache: " + std::to_string(maps->cache_size())).c_str());
    return;
  }
  for (auto _ : state) {
    // The two floors alternate, starting with the overworld, so two calls in a row never ask for
    // the same floor.
    maps->transition_to(floors[i++ % 2], {16, 16});
    state.PauseTiming();
    // Read before the step, so a change counts as ended only if transition_to finished it within
    // the call.
    const bool ended = maps->state == MapManager::State::IDLE;
    screen->step();
    state.ResumeTiming();
    if (!ended) {
      state.SkipWithError("the change did not end in its frame");
      // SkipWithError does not leave a range-based benchmark loop by itself, so the break is
      // needed.
      break;
    }
  }
  maps->reset_for_logout();
  maps->queue_free();
  Node::flush_queued_frees();
}
BENCHMARK(BM_CachedFloorChange)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
