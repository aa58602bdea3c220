#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/painter.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

const Color BOX{0.07f, 0.06f, 0.06f, 1};

// The same log twice side by side on opaque boxes, 160 units apart: the left one with the box's
// colour as its backdrop (its lines become strips), the right one drawn word by word.
class LogPair {
public:
  explicit LogPair(int pixel_width) {
    screen = make_canvas_screen(pixel_width);
    if (!screen)
      return;
    Layer& hud = screen->root().add<Layer>(1, "Hud");
    for (int i = 0; i < 2; ++i) {
      auto& box = hud.add<Panel>("Box");
      box.set_style(StyleBox::filled(BOX, {0, 0, 0, 0}, 0, 0));
      box.set_rect({4.0f + 160.0f * static_cast<float>(i), 4, 150, 80});
      auto& area = box.add<ScrollArea>("Scroll");
      area.set_rect({2, 2, 146, 76});
      auto& log = area.add<RichText>("Log");
      log.set_font_size(8);
      (i == 0 ? strips : words) = &log;
      (i == 0 ? strip_area : word_area) = &area;
    }
    strips->set_backdrop(BOX);
  }
  void add_line(const std::string& markup) {
    for (RichText* log : {strips, words}) {
      if (!log->spans().empty())
        log->add_newline();
      log->append_markup(markup);
    }
  }
  void scroll_to(float y) {
    screen->step();
    strip_area->set_scroll({0, y});
    word_area->set_scroll({0, y});
  }
  // Pixels of the left box that differ from the right one's.
  int differing_pixels() {
    screen->draw();
    const float scale = static_cast<float>(screen->pixel_size().x) / screen->canvas_size().x;
    const int x0 = static_cast<int>(4 * scale), y0 = static_cast<int>(4 * scale);
    const int w = static_cast<int>(150 * scale), h = static_cast<int>(80 * scale);
    const int apart = static_cast<int>(160 * scale);
    int differing = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        differing += screen->pixel_at(x, y) == screen->pixel_at(x + apart, y) ? 0 : 1;
    return differing;
  }
  std::size_t strips_kept() { return screen->painter()->text_strips(); }

  std::unique_ptr<Screen> screen;
  RichText* strips = nullptr;
  RichText* words = nullptr;
  ScrollArea* strip_area = nullptr;
  ScrollArea* word_area = nullptr;
};

void fill(LogPair& logs, int lines) {
  for (int i = 0; i < lines; ++i) {
    std::string text = "line " + std::to_string(i) + " of the log";
    if (i % 4 == 1)
      text += " that runs on long enough to wrap onto a second line of the box";
    logs.add_line("[color=yellow]Bob [lb]" + std::to_string(i) + "][/color] - " +
                  (i % 3 == 0 ? "[b]" + text + "[/b]" : text));
  }
}

struct Scale {
  const char* name;
  int pixel_width;
  bool lines_apart; // a line's text stays within its own line's pixel rows
};

class RichTextStrips : public ::testing::TestWithParam<Scale> {};

// Whatever the scale, the strips show exactly the pixels of drawing word by word: after the log
// grows, scrolled to a place between pixels, and with a selection drawn under the text.
TEST_P(RichTextStrips, ShowTheSamePixelsAsDrawingWordByWord) {
  LogPair logs(GetParam().pixel_width);
  ASSERT_NE(logs.screen, nullptr);
  fill(logs, 14);
  logs.scroll_to(1e9f);
  EXPECT_EQ(logs.differing_pixels(), 0);
  logs.add_line("[color=#6699ff][lb]Party][/color] a line that came [b]later[/b]");
  logs.scroll_to(1e9f);
  EXPECT_EQ(logs.differing_pixels(), 0);
  logs.scroll_to(13.3f);
  EXPECT_EQ(logs.differing_pixels(), 0);
  logs.strips->select(20, 60);
  logs.words->select(20, 60);
  EXPECT_EQ(logs.differing_pixels(), 0);
}

// Each line in view is drawn once and copied from then on; a new line makes one more strip.
// Where a line's text reaches into the next line's rows, every line is drawn word by word.
TEST_P(RichTextStrips, DrawEachLineOnceUntilItChanges) {
  LogPair logs(GetParam().pixel_width);
  ASSERT_NE(logs.screen, nullptr);
  fill(logs, 6);
  logs.differing_pixels();
  const std::size_t first = logs.strips_kept();
  if (!GetParam().lines_apart) {
    EXPECT_EQ(first, 0u);
    return;
  }
  EXPECT_GT(first, 6u) << "one strip a shown line, wrapped lines included";
  logs.differing_pixels();
  logs.differing_pixels();
  EXPECT_EQ(logs.strips_kept(), first);
  logs.add_line("one more");
  logs.scroll_to(1e9f);
  logs.differing_pixels();
  EXPECT_EQ(logs.strips_kept(), first + 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, RichTextStrips,
                         ::testing::Values(Scale{"OnePixelAUnit", 320, false},
                                           Scale{"TwoPixelsAUnit", 640, true},
                                           Scale{"FourPixelsAUnit", 1280, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor
