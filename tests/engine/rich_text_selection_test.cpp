/*
 * Checks text selection in RichText by driving it through the screen's simulated pointer and keys
 * and reading back the selected text, byte offsets and clipboard. Widgets are built under the
 * fixture's hud, and a step lays them out before offsets or drags are tried. The later tests
 * compare text grown line by line with the same text laid out at once, and scroll a selectable
 * text inside a ScrollArea.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/rich_text.hpp"
#include "engine/scroll_area.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// A headless screen opens no video device, and the clipboard lives in the video subsystem: the
// copying test opens it on the offscreen driver itself.
class RichTextSelection : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  void TearDown() override {
    ScreenTest::TearDown();
    // Quit only what was opened: SDL counts subsystem starts, so an unmatched quit would upset the
    // balance.
    if (video)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool video = false;
};

// SDL hands over a buffer the caller must free, so the text is copied out before SDL_free; null
// becomes an empty string.
std::string clipboard() {
  char* c = SDL_GetClipboardText();
  std::string out = c ? c : "";
  SDL_free(c);
  return out;
}

TEST_F(RichTextSelection, DraggingSelectsAndCtrlCCopiesThePlainText) {
  auto& rt = make<RichText>(*hud);
  rt.set_rect({10, 10, 200, 40});
  rt.set_selectable(true);
  rt.append_markup("[color=yellow]Bob [lb]5][/color] - hello");
  screen->step();
  // From the start of the line to beyond its end.
  screen->mouse_press({10.5f, 13});
  screen->mouse_move({180, 13});
  screen->mouse_release({180, 13});
  EXPECT_EQ(rt.selected_text(), "Bob [5] - hello");
  ASSERT_TRUE(video) << SDL_GetError();
  // Emptied first, so text left from earlier cannot satisfy the check after Ctrl+C.
  SDL_SetClipboardText("");
  screen->press_key(SDLK_c, KMOD_LCTRL);
  EXPECT_EQ(clipboard(), "Bob [5] - hello");

  // A drag inside the text selects a part of it, in either direction.
  float word_end = 10 + screen->fonts().measure(rt.text_style(), "Bob").x;
  // Pressed at the end of "Bob" and dragged left, so the anchor lies after the moving end.
  screen->mouse_press({word_end, 13});
  screen->mouse_move({10.2f, 13});
  screen->mouse_release({10.2f, 13});
  EXPECT_EQ(rt.selected_text(), "Bob");
}

TEST_F(RichTextSelection, OffsetsStayOnCharacterBoundariesAndCtrlASelectsAll) {
  auto& rt = make<RichText>(*hud);
  rt.set_rect({0, 0, 200, 40});
  rt.set_selectable(true);
  rt.add_text("\xc3\xa9t\xc3\xa9");
  rt.add_newline();
  rt.add_text("second");
  screen->step();
  // In UTF-8 the first line takes five bytes: two, one and two. Its character boundaries are
  // therefore 0, 2, 3 and 5.
  for (float x = 0; x < 40; x += 0.5f) {
    std::size_t at = rt.offset_at({x, 2});
    ASSERT_TRUE(at == 0 || at == 2 || at == 3 || at == 5) << "x " << x << " gave " << at;
  }
  // Both ends fall back to the start of their character: 1 becomes 0 and 4 becomes 3, which leaves
  // the first three bytes.
  rt.select(1, 4); // inside both two-byte characters
  EXPECT_EQ(rt.selected_text(), "\xc3\xa9t");
  float lh = screen->fonts().line_height(rt.text_style());
  EXPECT_EQ(rt.offset_at({0, lh + 1}), 6u) << "the second line starts after the line break";
  EXPECT_EQ(rt.offset_at({0, -5}), 0u);
  screen->click({5, 2});
  screen->press_key(SDLK_a, KMOD_LCTRL);
  EXPECT_EQ(rt.selected_text(), "\xc3\xa9t\xc3\xa9\nsecond");
}

TEST_F(RichTextSelection, NotSelectableLetsThePointerThroughAndCopiesNothing) {
  auto& rt = make<RichText>(*hud);
  rt.set_rect({0, 0, 100, 20});
  rt.add_text("plain");
  screen->step();
  EXPECT_EQ(rt.mouse_filter(), Control::MouseFilter::IGNORE);
  screen->drag({1, 3}, {90, 3}, 4, 1);
  EXPECT_FALSE(rt.has_selection());
  EXPECT_FALSE(rt.copy_selection());
}

TEST_F(RichTextSelection, AppendingExtendsTheKeptLayoutAsAFreshLayoutWould) {
  auto& grown = make<RichText>(*hud);
  auto& fresh = make<RichText>(*hud);
  grown.set_rect({0, 0, 120, 10});
  fresh.set_rect({0, 0, 120, 10});
  std::string all;
  // The step in each round lays the text out before more arrives; without it, grown would also be
  // laid out in one go and the comparison would show nothing.
  for (int i = 0; i < 30; ++i) {
    std::string line = "[color=yellow]P" + std::to_string(i) + "[/color] - words that wrap here";
    if (i)
      grown.add_newline();
    grown.append_markup(line);
    all += (i ? "\n" : "") + line;
    screen->step(); // lays out what is there so far
  }
  fresh.append_markup(all);
  screen->step();
  EXPECT_EQ(grown.minimum_size(), fresh.minimum_size());
  for (float y : {1.0f, 50.0f, 200.0f})
    EXPECT_EQ(grown.offset_at({60, y}), fresh.offset_at({60, y})) << y;
  grown.set_size({60, 10}); // a new width lays out again from the start
  fresh.set_size({60, 10});
  EXPECT_EQ(grown.minimum_size(), fresh.minimum_size());
}

TEST_F(RichTextSelection, InsideAScrollAreaTheWheelStillScrolls) {
  auto& area = make<ScrollArea>(*hud);
  area.set_rect({0, 0, 100, 30});
  auto& rt = make<RichText>(area);
  rt.set_selectable(true);
  for (int i = 0; i < 20; ++i)
    rt.append_markup(std::string(i ? "\n" : "") + "line " + std::to_string(i));
  screen->step();
  // The pointer is over the selectable text, which must not keep the wheel from the area around
  // it.
  screen->wheel({50, 15}, -1);
  screen->step();
  EXPECT_GT(area.scroll().y, 0);
}

} // namespace
} // namespace kasdor
