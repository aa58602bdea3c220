// The settings panel's Rankings tab with a full reply (the union of six top-100 lists, 600
// rows) at 1280 by 720 on the software renderer. Goals (Release): a reply rebuilds the list in
// under 10 ms; scrolling through it keeps the frame p99 under 16.7 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.hpp"
#include "client/ui/settings/rankings_tab.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "shared/data/resource_paths.hpp"

namespace kasdor {
namespace {

// Drives the real SettingsPanel on an SDL screen without a window, timing first the rebuild of the
// list and then single frames while it scrolls. The SDL drivers are chosen during static
// initialisation, before a benchmark can create a Screen, and values already set in the
// environment win. Each benchmark builds its own Open, and takes its own clock readings because
// the p99 needs separate samples.
const bool offscreen = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Only the level column depends on salt, so successive replies keep the same names but change
// their levels: with salt 1, Player14 gets (518 + 1) % 500 = 19.
Dictionary full_reply(int salt) {
  Array players;
  for (int i = 0; i < 600; ++i)
    players.push_back(Dictionary{{"name", "Player" + std::to_string(i)},
                                 {"level", (i * 37 + salt) % 500},
                                 {"melee", (i * 11) % 120},
                                 {"distance", (i * 13) % 120},
                                 {"magic", (i * 17) % 120},
                                 {"shield", (i * 19) % 120},
                                 {"kills", (i * 23) % 900}});
  return Dictionary{{"players", players}};
}

// The panel open on its Rankings tab on a 1280 by 720 screen.
struct Open {
  // On failure both screen and panel stay null, so callers must test screen before they touch
  // panel.
  Open() {
    Screen::Options o;
    o.pixel_width = 1280;
    o.pixel_height = 720;
    o.assets_dir = (ResourcePaths::root() / "assets").string();
    screen = Screen::create(o);
    if (!screen)
      return;
    auto scene = std::make_shared<Node>("Scene");
    screen->change_scene(scene);
    Layer& hud = scene->add<Layer>(20, "Hud");
    SettingsPanel::Options po;
    // A path in a directory that should not exist keeps a player's saved settings out of the run.
    po.save_path = "/nonexistent/settings_panel.cfg";
    auto p = std::make_shared<SettingsPanel>(po);
    // A plain pointer that does not own the panel; it is good only while the scene keeps the node.
    panel = p.get();
    hud.add_child(p);
    screen->step();
    panel->toggle();
    panel->tabs()->set_current_tab(3);
    screen->step();
  }
  std::unique_ptr<Screen> screen;
  SettingsPanel* panel = nullptr;
};

void BM_RankingsRebuild600(benchmark::State& state) {
  Open open;
  if (!open.screen) {
    state.SkipWithError("no screen");
    return;
  }
  RankingsTab& tab = open.panel->rankings_tab();
  int salt = 0;
  std::vector<double> samples;
  for (auto _ : state) {
    // Built before the first clock reading, so p99_ms leaves it out, while the benchmark's own
    // time includes it.
    Dictionary reply = full_reply(++salt);
    auto a = Clock::now();
    tab.on_ranking_result(reply);
    samples.push_back(ms(a, Clock::now()));
    state.PauseTiming();
    open.screen->step(); // frees the old rows
    state.ResumeTiming();
  }
  state.counters["p99_ms"] = percentile(samples, 0.99);
  state.counters["rows"] = static_cast<double>(tab._ranking_list->child_count());
}
BENCHMARK(BM_RankingsRebuild600)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_RankingsScrollFrame(benchmark::State& state) {
  Open open;
  if (!open.screen) {
    state.SkipWithError("no screen");
    return;
  }
  RankingsTab& tab = open.panel->rankings_tab();
  tab.on_ranking_result(full_reply(1));
  open.screen->step();
  // The cast is unchecked and relies on the list being a direct child of its ScrollArea.
  auto* area = static_cast<ScrollArea*>(tab._ranking_list->parent());
  float y = 0;
  std::vector<double> frames;
  for (auto _ : state) {
    // Moves 7 units a frame and jumps back to the top once past the end, so each frame has a new
    // offset while the list is longer than one step.
    y += 7;
    if (y > area->max_scroll().y)
      y = 0;
    area->set_scroll({0, y});
    auto a = Clock::now();
    open.screen->step();
    frames.push_back(ms(a, Clock::now()));
  }
  state.counters["p99_ms"] = percentile(frames, 0.99);
}
// The fixed count gives the percentile the same number of samples on each run.
BENCHMARK(BM_RankingsScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
} // namespace kasdor
