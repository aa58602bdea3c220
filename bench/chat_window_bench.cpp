// The chat window's Global tab on a 1280 by 720 headless screen (software renderer). Goals
// (Release): a frame that draws the open window with 500 lines in its log stays within 2 ms,
// a new line arriving every frame; with 5,000 lines a frame costs no more than twice that, since
// only the lines in view are drawn and appending lays out only the new line. Each line is drawn
// once and copied from then on; the "drawn every frame" rows draw every line's words anew each
// frame, as the window did before, for comparison in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_screen.hpp"
#include "bench/bench_stats.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/screen.hpp"
#include "engine/visual.hpp"

namespace kasdor {
namespace {

Dictionary line(int i) {
  return Dictionary{{"sender_name", "Player" + std::to_string(i % 40)},
                    {"sender_level", 1 + i % 90},
                    {"text", "line " + std::to_string(i) + " of the global chat, with a few words"},
                    {"channel", i % 7 == 0 ? "party" : "global"}};
}

struct ChatScreen {
  explicit ChatScreen(int lines) {
    Screen::Options o;
    o.pixel_width = 1280;
    o.pixel_height = 720;
    screen = Screen::create(o);
    Layer& hud = screen->root().add<Layer>(1, "Hud");
    auto panel = std::make_shared<ChatWindowPanel>(ChatWindowPanel::Options{
        std::filesystem::temp_directory_path() / "kasdor_chat_bench.cfg", nullptr});
    chat = panel.get();
    hud.add_child(panel);
    screen->step();
    chat->unfold();
    for (int i = 0; i < lines; ++i)
      chat->on_chat_message(line(i));
    screen->step_frames(3);
  }
  // Every line's words drawn anew each frame instead of copied.
  void draw_words_every_frame() { chat->global_tab().log->set_backdrop(std::nullopt); }
  std::unique_ptr<Screen> screen;
  ChatWindowPanel* chat = nullptr;
};

// Frames of the open window (update and drawing, flushed to the pixels); with `arriving`, a new
// line comes in every frame.
void run_frames(benchmark::State& state, ChatScreen& s, bool arriving) {
  using Clock = std::chrono::steady_clock;
  int next = static_cast<int>(state.range(0));
  std::vector<double> frames;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (arriving)
      s.chat->on_chat_message(line(next++));
    s.screen->step();
    s.screen->draw();
    benchmark::DoNotOptimize(s.screen->pixel_at(0, 0));
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  state.counters["p50_ms"] = percentile(frames, 0.5);
  state.counters["p99_ms"] = percentile(frames, 0.99);
}

void BM_ChatGlobalFrame(benchmark::State& state) {
  ChatScreen s(static_cast<int>(state.range(0)));
  run_frames(state, s, true);
}
BENCHMARK(BM_ChatGlobalFrame)->Arg(0)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ChatGlobalFrameDrawnEveryFrame(benchmark::State& state) {
  ChatScreen s(static_cast<int>(state.range(0)));
  s.draw_words_every_frame();
  run_frames(state, s, true);
}
BENCHMARK(BM_ChatGlobalFrameDrawnEveryFrame)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

// The open window while nothing arrives: every line in view is a copy.
void BM_ChatGlobalFrameQuiet(benchmark::State& state) {
  ChatScreen s(static_cast<int>(state.range(0)));
  run_frames(state, s, false);
}
BENCHMARK(BM_ChatGlobalFrameQuiet)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ChatGlobalFrameQuietDrawnEveryFrame(benchmark::State& state) {
  ChatScreen s(static_cast<int>(state.range(0)));
  s.draw_words_every_frame();
  run_frames(state, s, false);
}
BENCHMARK(BM_ChatGlobalFrameQuietDrawnEveryFrame)->Arg(500)->Unit(benchmark::kMillisecond);

// The same frame with the window folded: what the screen costs without the chat.
void BM_FoldedFrame(benchmark::State& state) {
  ChatScreen s(500);
  s.chat->fold();
  for (auto _ : state) {
    s.screen->step();
    s.screen->draw();
    benchmark::DoNotOptimize(s.screen->pixel_at(0, 0));
  }
}
BENCHMARK(BM_FoldedFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
