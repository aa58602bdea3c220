// The market window with many offers at 1280 by 720 on the software renderer (offscreen
// driver). Goals (Release): with 1,000 offers it rebuilds its rows in under 10 ms and scrolls
// with a frame p99 under 16.7 ms; 10,000 offers are reported. Measured on a loaded shared machine:
// rebuild 0.8 ms (1,000) and 19 ms (10,000); scroll p99 about 11 ms for both.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.hpp"
#include "client/ui/market/market_window.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "shared/data/resource_paths.hpp"

namespace kasdor {
namespace {

const bool offscreen = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

const char* const ITEMS[] = {"Slime Jelly", "Spike Sword",   "Small Health Potion",
                             "Bone",        "Bronze Armor",  "Small Mana Potion",
                             "Arrow",       "Bronze Helmet", "Gold Ring"};

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

Dictionary market_data(int offers) {
  Array list;
  list.reserve(static_cast<std::size_t>(offers));
  for (int i = 0; i < offers; ++i)
    list.emplace_back(Dictionary{{"offer_id", i + 1},
                                 {"offer_type", "sell"},
                                 {"item_name", ITEMS[i % 9]},
                                 {"quantity", 1 + i % 50},
                                 {"remaining", 1 + i % 50},
                                 {"unit_price", 1 + (i * 37) % 997},
                                 {"owner_name", "Bren"}});
  return Dictionary{{"offers", list}, {"gold", 1000}, {"depot_counts", Dictionary{{"Bone", 3}}}};
}

struct OpenMarket {
  explicit OpenMarket(int offers) {
    Screen::Options o;
    o.pixel_width = 1280;
    o.pixel_height = 720;
    o.assets_dir = (ResourcePaths::root() / "assets").string();
    screen = Screen::create(o);
    if (!screen)
      return;
    auto& layer = screen->root().add<Layer>(20, "Top");
    auto w = std::make_shared<MarketWindow>(nullptr);
    window = w.get();
    layer.add_child(std::move(w));
    window->show();
    window->_on_market_data(market_data(offers));
    screen->step();
    screen->draw();
  }
  std::unique_ptr<Screen> screen;
  MarketWindow* window = nullptr;
};

void BM_RebuildRows(benchmark::State& state) {
  OpenMarket m(static_cast<int>(state.range(0)));
  if (!m.screen) {
    state.SkipWithError("no screen");
    return;
  }
  for (auto _ : state) {
    m.window->rebuild_rows();
    state.PauseTiming();
    m.screen->step(); // the old rows are freed at the end of the frame
    state.ResumeTiming();
  }
  state.counters["listed"] = static_cast<double>(m.window->listed_rows().size());
  state.counters["built"] = static_cast<double>(m.window->rows().child_count());
}
BENCHMARK(BM_RebuildRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One frame per iteration while the list scrolls down and back up again.
void BM_ScrollFrame(benchmark::State& state) {
  OpenMarket m(static_cast<int>(state.range(0)));
  if (!m.screen) {
    state.SkipWithError("no screen");
    return;
  }
  ScrollArea& scroll = m.window->rows_scroll();
  const float bottom = scroll.max_scroll().y;
  std::vector<double> frames;
  float y = 0, step = 4;
  for (auto _ : state) {
    auto t0 = Clock::now();
    y += step;
    if (y > bottom || y < 0) {
      step = -step;
      y += 2 * step;
    }
    scroll.set_scroll({0, y});
    m.screen->step();
    m.screen->draw();
    frames.push_back(ms(t0, Clock::now()));
  }
  state.counters["p99_ms"] = percentile(frames, 0.99);
}
BENCHMARK(BM_ScrollFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
} // namespace kasdor
