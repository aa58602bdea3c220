// The chat window's Global tab on a 1280 by 720 headless screen (software renderer). Goals
// (Release): a frame that draws the open window with 500 lines in its log stays within 2 ms;
// with 5,000 lines a frame costs no more than twice that, since only the lines in view are
// drawn and appending lays out only the new line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_screen.hpp"
#include "client/ui/social/chat_window_panel.hpp"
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
  std::unique_ptr<Screen> screen;
  ChatWindowPanel* chat = nullptr;
};

// One frame of the open window (update and drawing, flushed to the pixels), a new line arriving
// every frame.
void BM_ChatGlobalFrame(benchmark::State& state) {
  ChatScreen s(static_cast<int>(state.range(0)));
  int next = static_cast<int>(state.range(0));
  for (auto _ : state) {
    s.chat->on_chat_message(line(next++));
    s.screen->step();
    s.screen->draw();
    benchmark::DoNotOptimize(s.screen->pixel_at(0, 0));
  }
}
BENCHMARK(BM_ChatGlobalFrame)->Arg(0)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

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
