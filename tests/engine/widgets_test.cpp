/*
 * Drives the engine's controls with simulated pointer, wheel and key input on a test screen, then
 * checks their values, signals, layout and drawn pixels. Controls are built under the fixture's
 * layer, and lambdas connected to their signals add to local counters or vectors, which show both
 * what was sent and how often. Where a position comes out of layout or scrolling, the screen is
 * stepped before the next click or lookup, since hit tests work on the laid out rectangles.
 * Rectangles of list entries, tabs and swatches are relative to their owner, so its global
 * position is added before a click.
 */
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/button.hpp"
#include "engine/color_picker.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/panel.hpp"
#include "engine/rich_text.hpp"
#include "engine/scroll_area.hpp"
#include "engine/slider.hpp"
#include "engine/tab_container.hpp"
#include "engine/text_field.hpp"
#include "engine/texture_cache.hpp"
#include "engine/utf8.hpp"
#include "platform/log.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

using Widgets = ScreenTest;

// Works from the global rectangle, so it also holds for a control nested in another. For {20, 20,
// 40, 14} it gives (40, 27).
Vector2 centre(const Control& c) {
  Rect2 r = c.global_rect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST_F(Widgets, ButtonsClickByPositionAndSetWithoutSignals) {
  auto& b = make<Button>(*hud, "Go");
  b.set_rect({20, 20, 40, 14});
  auto& disabled = make<Button>(*hud, "No");
  disabled.set_rect({80, 20, 40, 14});
  disabled.set_disabled(true);
  auto& check = make<CheckBox>(*hud, "Minimap");
  check.set_position({20, 50});
  int go = 0, no = 0;
  std::vector<bool> toggles;
  b.pressed.connect([&] { ++go; });
  disabled.pressed.connect([&] { ++no; });
  check.toggled.connect([&](bool on) { toggles.push_back(on); });
  screen->step();

  screen->click(centre(b));
  screen->click(centre(disabled));
  // Press inside, release outside: no click.
  screen->mouse_press(centre(b));
  // This point lies on none of the three controls, so `go` stays at 1 from the first click.
  screen->mouse_release({300, 170});
  EXPECT_EQ(go, 1);
  EXPECT_EQ(no, 0);

  screen->click(centre(check));
  EXPECT_TRUE(check.is_pressed());
  // The silent reset turns the box off again, so the next click turns it on. That is why two trues
  // are expected: a reset that sent its signal would put a false between them.
  check.set_pressed_no_signal(false);
  screen->click(centre(check));
  EXPECT_EQ(toggles, (std::vector<bool>{true, true}));
}

TEST_F(Widgets, TextFieldEditsUtf8WithCursorAndSelection) {
  auto& f = make<TextField>(*hud);
  f.set_rect({10, 10, 150, 14});
  // The limit is in characters, not bytes: "€ ç12345" below is 8 characters but 11 bytes.
  f.set_max_length(8);
  std::vector<std::string> changes, submits;
  f.text_changed.connect([&](const std::string& t) { changes.push_back(t); });
  f.text_submitted.connect([&](const std::string& t) { submits.push_back(t); });
  // The click gives the field the focus, which typed text and keys go to.
  screen->click(centre(f));
  screen->type_text("olá ç");
  EXPECT_EQ(f.text(), "olá ç");
  // The cursor counts characters as well: the text is 7 bytes long, yet its end is 5.
  EXPECT_EQ(f.cursor(), 5u);
  // Two steps left take the cursor from 5 to 3, just behind the "á".
  screen->press_key(SDLK_LEFT);
  screen->press_key(SDLK_LEFT);
  screen->press_key(SDLK_BACKSPACE); // removes "á" as one character
  EXPECT_EQ(f.text(), "ol ç");
  screen->press_key(SDLK_HOME);
  // Shift keeps the start of the selection at 0 while the cursor moves to 2.
  screen->press_key(SDLK_RIGHT, KMOD_LSHIFT);
  screen->press_key(SDLK_RIGHT, KMOD_LSHIFT);
  EXPECT_EQ(f.selected_text(), "ol");
  screen->type_text("€"); // replaces the selection
  EXPECT_EQ(f.text(), "€ ç");
  screen->press_key(SDLK_END);
  screen->type_text("123456789"); // cut at the limit of 8 characters
  EXPECT_EQ(f.text(), "€ ç12345");
  screen->press_key(SDLK_a, KMOD_LCTRL);
  // With the whole text selected, Delete removes the selection and not one character.
  screen->press_key(SDLK_DELETE);
  EXPECT_EQ(f.text(), "");
  screen->type_text("a\x01\nb\xff"); // control characters and broken bytes are dropped
  EXPECT_EQ(f.text(), "ab");
  screen->press_key(SDLK_RETURN);
  EXPECT_EQ(submits, (std::vector<std::string>{"ab"}));
  f.set_text("quiet"); // setting the text fires nothing
  // The last change came from typing; a signal from set_text would have left "quiet" here.
  EXPECT_EQ(changes.back(), "ab");
}

TEST_F(Widgets, MaskedTextNeverAppearsInAnyOutput) {
  // Opened before the field exists, so that log lines from typing, copying and drawing are all
  // caught.
  ScopedLogCapture logs;
  auto& f = make<TextField>(*hud);
  f.set_rect({10, 10, 150, 14});
  f.set_secret(true);
  f.set_placeholder("Password");
  screen->click(centre(f));
  screen->type_text("hunter2");
  screen->press_key(SDLK_a, KMOD_LCTRL);
  screen->press_key(SDLK_c, KMOD_LCTRL); // a masked field never copies
  // The mask changes what is shown, while the owner of the field still reads the real text.
  EXPECT_EQ(f.text(), "hunter2");
  EXPECT_EQ(f.display_text().find("hunter"), std::string::npos);
  // One bullet stands for one character, seven in all.
  EXPECT_EQ(f.display_text(), "•••••••");
  // Drawn while the capture is open, so the check below covers what drawing logs too.
  screen->draw();
  for (const auto& line : logs.lines())
    EXPECT_EQ(line.text.find("hunter2"), std::string::npos);
}

TEST_F(Widgets, SliderStepsAndReportsDragEnd) {
  auto& s = make<Slider>(*hud);
  s.set_rect({0, 100, 105, 10});
  s.set_range(20, 100, 5);
  // Set without a signal, so that `values` holds nothing but what the drag sends.
  s.set_value_no_signal(100);
  std::vector<double> values;
  std::vector<bool> ends;
  s.value_changed.connect([&](double v) { values.push_back(v); });
  s.drag_ended.connect([&](bool changed) { ends.push_back(changed); });
  screen->step();
  // The usable track is 100 wide: 2.5 + 50 is the middle, value 60.
  screen->drag({102.5f, 105}, {52.5f, 105}, 4);
  ASSERT_FALSE(values.empty());
  EXPECT_DOUBLE_EQ(values.back(), 60.0);
  // Values between the start and the end of the drag must lie on the grid too. It is counted from
  // the minimum: 20, 25, 30 and so on.
  for (double v : values)
    EXPECT_EQ(std::fmod(v - 20, 5.0), 0.0) << v;
  // The whole drag ends once, with true because the value went from 100 to 60.
  EXPECT_EQ(ends, (std::vector<bool>{true}));
  // (61.9 - 20) / 5 is 8.38, which rounds to 8 steps: 20 + 8 * 5 = 60.
  s.set_value(61.9); // snaps to the grid
  EXPECT_DOUBLE_EQ(s.value(), 60.0);
  s.set_value(1000);
  EXPECT_DOUBLE_EQ(s.value(), 100.0);
  // The earlier drag pressed the slider, so it has the focus and takes the wheel: one notch down
  // is one step, 100 to 95.
  screen->wheel({50, 105}, -1);
  EXPECT_DOUBLE_EQ(s.value(), 95.0);
  // NaN compares false with both ends of the range, so it needs a rule of its own: it becomes the
  // minimum.
  s.set_value_no_signal(NAN);
  EXPECT_DOUBLE_EQ(s.value(), 20.0);
}

TEST_F(Widgets, ScrollAreaClipsAndScrolls) {
  auto& area = make<ScrollArea>(*hud);
  area.set_rect({10, 10, 100, 40});
  auto& list = area.add<VBox>();
  list.set_separation(0);
  std::vector<Panel*> rows;
  for (int i = 0; i < 10; ++i) {
    auto& b = list.add<Panel>("Row" + std::to_string(i));
    // A fixed height of 10 makes the sums below exact, whatever the theme or font.
    b.set_custom_minimum_size({0, 10});
    rows.push_back(&b);
  }
  screen->step();
  // Ten rows of 10 are 100 high and the window shows 40, so 60 is left to scroll.
  EXPECT_FLOAT_EQ(area.max_scroll().y, 60.0f);
  // A row below the visible window cannot be clicked through the clip.
  EXPECT_EQ(screen->control_at({20, 75}), nullptr);
  EXPECT_EQ(screen->control_at({20, 15}), rows[0]);
  screen->wheel({50, 30}, -1); // over a button: the wheel still scrolls the area
  EXPECT_FLOAT_EQ(area.scroll().y, ScrollArea::WHEEL_STEP);
  // Far more notches than there is room for: the offset stops at the maximum.
  screen->wheel({50, 30}, -10);
  EXPECT_FLOAT_EQ(area.scroll().y, 60.0f);
  // The pointer is 5 below the window's top, and with the offset of 60 that is 65 into the list,
  // inside row 6.
  EXPECT_EQ(screen->control_at({20, 15}), rows[6]);
  // Dragging the bar back up.
  screen->drag({108.5f, 45}, {108.5f, 0}, 3);
  // The drag ends above the area's own top at 10, and the offset still stops at 0.
  EXPECT_FLOAT_EQ(area.scroll().y, 0.0f);
}

// A list of sliders scrolls under the wheel; the slider that slides under the pointer keeps its
// value, and only a slider the player pressed (which gives it the focus) takes the wheel.
TEST_F(Widgets, TheWheelScrollsAListOfSlidersAndMovesOnlyAFocusedOne) {
  auto& area = make<ScrollArea>(*hud);
  area.set_rect({10, 10, 100, 40});
  auto& list = area.add<VBox>();
  list.set_separation(0); // no gap: the pointer always rests on a slider
  std::vector<Slider*> sliders;
  for (int i = 0; i < 12; ++i) {
    auto& s = list.add<Slider>("Slider" + std::to_string(i));
    s.set_range(0, 100, 10);
    // Away from both ends of the range, so a wheel step in either direction would show.
    s.set_value(50);
    s.set_custom_minimum_size({0, 10});
    sliders.push_back(&s);
  }
  auto& off = make<Button>(*hud, "Elsewhere");
  off.set_rect({150, 10, 40, 14});
  screen->step();
  // The rows build on one another: the scroll offset carries over, so `scroll_after` is the total
  // so far and their order matters.
  struct Row {
    const char* name;
    bool press_first; // the player pressed the slider under the pointer before
    float wheel;
    float scroll_after;
    double value_after;
  } rows[] = {
      {"a slider never pressed: the list scrolls", false, -1, ScrollArea::WHEEL_STEP, 50},
      {"the next one slid under the pointer: the list scrolls on", false, -1,
       2 * ScrollArea::WHEEL_STEP, 50},
      {"a pressed slider takes the wheel", true, 1, 2 * ScrollArea::WHEEL_STEP, 60},
  };
  const Vector2 pointer{60, 25};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Lays the list out at its new offset, so that control_at finds the slider now under the
    // pointer.
    screen->step();
    auto* under = dynamic_cast<Slider*>(screen->control_at(pointer));
    ASSERT_NE(under, nullptr);
    // A press also sets the value from the pointer's place on the track. The old value is put
    // back, so that the wheel starts from 50 and ends on 60.
    if (r.press_first) {
      const double before = under->value();
      screen->click(pointer);
      under->set_value(before);
    }
    const double was = under->value();
    screen->wheel(pointer, r.wheel);
    EXPECT_FLOAT_EQ(area.scroll().y, r.scroll_after);
    EXPECT_DOUBLE_EQ(under->value(), r.press_first ? r.value_after : was);
  }
  // The focused slider took a wheel step and is left out; the others must not have moved while
  // they passed under the pointer.
  for (Slider* s : sliders) {
    if (s != screen->focus_owner()) {
      EXPECT_DOUBLE_EQ(s->value(), 50) << s->name();
    }
  }
  // A press elsewhere takes the focus away: the wheel scrolls again.
  screen->click(centre(off));
  screen->wheel(pointer, -1);
  EXPECT_FLOAT_EQ(area.scroll().y, 3 * ScrollArea::WHEEL_STEP);
}

// A control's tooltip shows after the pointer rests on it: opaque, above it and clear of it.
TEST_F(Widgets, ATooltipIsOpaqueAndLiesClearOfItsControl) {
  // A white ground would lighten a see-through tooltip, which the pixel check below would notice.
  screen->clear_color = {1, 1, 1, 1};
  auto& b = make<Button>(*hud, "Bag");
  // Close to the right edge of the 320 wide canvas, where a wide tooltip centred on the pointer
  // would run out.
  b.set_rect({280, 150, 30, 20});
  b.set_tooltip_text("Backpack and equipment");
  screen->step();
  screen->mouse_move(centre(b));
  // The delay is in seconds and the screen runs 60 frames a second. The two extra frames make up
  // for the cast, which rounds down.
  screen->step_frames(static_cast<int>(screen->tooltip_delay * 60) + 2);
  ASSERT_EQ(screen->shown_tooltip(), "Backpack and equipment");
  const Rect2 tip = screen->tooltip_rect();
  const Rect2 own = b.global_rect();
  EXPECT_LE(tip.y + tip.h, own.y) << "above the button";
  EXPECT_LE(tip.x + tip.w, screen->canvas_size().x);
  screen->draw();
  const Color bg = Theme::default_theme()->box("tooltip").bg;
  // Sampled just inside the lower left corner, to compare with the theme's background colour.
  const Color c =
      screen->pixel_at(static_cast<int>(tip.x + 2), static_cast<int>(tip.y + tip.h - 2));
  EXPECT_NEAR(c.r, bg.r, 0.01f) << "the white under it does not show through";
  EXPECT_NEAR(c.g, bg.g, 0.01f);
  EXPECT_NEAR(c.b, bg.b, 0.01f);
}

TEST_F(Widgets, OptionListTabsAndColourPicker) {
  auto& opt = make<OptionList>(*hud);
  opt.set_position({10, 10});
  opt.add_item("Fixed");
  opt.add_item("Floating");
  std::vector<int> picked;
  opt.item_selected.connect([&](int i) { picked.push_back(i); });
  screen->step();
  screen->click(centre(opt));
  ASSERT_TRUE(opt.popup_open());
  // The entries' rectangles are relative to the pop-up, so its global position is added for the
  // click.
  auto rects = opt.popup()->item_rects();
  Rect2 pr = opt.popup()->global_rect();
  screen->step();
  screen->click({pr.x + rects[1].x + 3, pr.y + rects[1].y + 3});
  EXPECT_FALSE(opt.popup_open());
  // The index of the entry is sent, and sent once.
  EXPECT_EQ(picked, (std::vector<int>{1}));
  EXPECT_EQ(opt.text(), "Floating");
  screen->click(centre(opt));
  screen->click({300, 170}); // outside: closes, no choice
  EXPECT_FALSE(opt.popup_open());
  EXPECT_EQ(picked.size(), 1u);

  auto& tabs = make<TabContainer>(*hud);
  tabs.set_rect({10, 60, 200, 80});
  tabs.add<Panel>("Config");
  tabs.add<Panel>("Hotkeys");
  tabs.set_tab_title(1, "Keys");
  // Connected after the pages were added, so nothing but the click can be recorded.
  std::vector<int> changed;
  tabs.tab_changed.connect([&](int i) { changed.push_back(i); });
  screen->step();
  // Relative to the container, hence the 10 and 60 of its position in the click.
  Rect2 t1 = tabs.tab_rects()[1];
  screen->click({10 + t1.x + 2, 60 + t1.y + 2});
  EXPECT_EQ(changed, (std::vector<int>{1}));
  screen->step();
  // Choosing a tab hides the page shown before and shows its own.
  EXPECT_FALSE(tabs.tab_control(0)->visible());
  EXPECT_TRUE(tabs.tab_control(1)->visible());

  auto& picker = make<ColorPickerButton>(*hud, Color{1, 1, 1, 1});
  picker.set_rect({250, 10, 20, 12});
  std::vector<Color> colours;
  picker.color_changed.connect([&](Color c) { colours.push_back(c); });
  screen->step();
  screen->click(centre(picker));
  // The palette is there once the button was clicked; without this check the lines below would use
  // a null pointer.
  ASSERT_NE(picker.palette(), nullptr);
  screen->step();
  Rect2 pal = picker.palette()->global_rect();
  Rect2 sw = picker.palette()->swatch_rect(5);
  screen->click({pal.x + sw.x + 2, pal.y + sw.y + 2});
  ASSERT_EQ(colours.size(), 1u);
  // Swatches and default colours share one index, so swatch 5 must give colour 5.
  EXPECT_EQ(colours[0], ColorPalette::default_colors()[5]);
  EXPECT_EQ(picker.color(), colours[0]);
}

// Escape or a press outside closes an open list without a choice, and from then on clicks reach
// what they land on again.
TEST_F(Widgets, AnOpenListClosesOnEscapeOrAPressOutsideAndFreesThePointer) {
  auto& opt = make<OptionList>(*hud);
  opt.set_position({10, 10});
  opt.add_item("Knight");
  opt.add_item("Archer");
  auto& other = make<Button>(*hud, "Create");
  other.set_rect({200, 120, 50, 14});
  int presses = 0;
  std::vector<int> picked;
  other.pressed.connect([&] { ++presses; });
  opt.item_selected.connect([&](int i) { picked.push_back(i); });
  struct Way {
    const char* name;
    std::function<void(Screen&)> close;
  };
  // Both ways run on the same list, so the second also proves that a closed list can be opened
  // again.
  const Way ways[] = {
      {"Escape", [](Screen& s) { s.press_key(SDLK_ESCAPE); }},
      {"a press outside",
       [](Screen& s) {
         s.click({300, 60});
       }},
  };
  for (const Way& w : ways) {
    screen->step();
    screen->click(centre(opt));
    ASSERT_TRUE(opt.popup_open()) << w.name;
    w.close(*screen);
    EXPECT_FALSE(opt.popup_open()) << w.name;
    screen->step();
    // If the closed pop-up still held the pointer, this click would not reach the button.
    screen->click(centre(other));
    EXPECT_EQ(presses, 1) << w.name;
    // Back to 0, so that the next way also expects exactly one press.
    presses = 0;
  }
  EXPECT_TRUE(picked.empty());
  // The first entry added is the chosen one from the start, without a signal, and closing the list
  // leaves it so.
  EXPECT_EQ(opt.text(), "Knight");
}

// A list taller than the screen shows what fits, on the screen, and the wheel brings every
// entry into view to be chosen.
TEST_F(Widgets, AListTallerThanTheScreenScrollsToEveryEntry) {
  auto& opt = make<OptionList>(*hud);
  // Leaves 100 of the canvas's 180 below the list, too little for 40 entries.
  opt.set_position({10, 80});
  for (int i = 0; i < 40; ++i)
    opt.add_item("Entry " + std::to_string(i));
  std::vector<int> picked;
  opt.item_selected.connect([&](int i) { picked.push_back(i); });
  screen->step();
  screen->click(centre(opt));
  ASSERT_TRUE(opt.popup_open());
  PopupList& list = *opt.popup();
  Rect2 pr = list.global_rect();
  EXPECT_GE(pr.y, 0);
  EXPECT_LE(pr.y + pr.h, screen->canvas_size().y);
  // Were all the entries shown at once, the wheel would have nothing to do and the rest would
  // prove nothing.
  ASSERT_LT(list.rows_shown(), 40);
  // 60 notches for 40 entries: more than enough to reach the end, where the list must stop.
  for (int i = 0; i < 60; ++i)
    screen->wheel({pr.x + 5, pr.y + 5}, -1);
  EXPECT_EQ(list.first_shown() + list.rows_shown(), 40);
  // Indexed by entry and not by visible row, so 39 is the last entry wherever the list is scrolled
  // to.
  Rect2 last = list.item_rects()[39];
  screen->click({pr.x + last.x + 3, pr.y + last.y + last.h / 2});
  EXPECT_EQ(picked, (std::vector<int>{39}));
  EXPECT_EQ(opt.text(), "Entry 39");
}

// Entries carry icons: the list draws each left of its text, and the button shows the chosen
// entry's.
TEST_F(Widgets, OptionListEntriesShowTheirIcons) {
  const char* skull = "Icon/Pk Skull Icon.png";
  // A missing picture fails here, and not later as an unexplained lack of pixels.
  ASSERT_NE(screen->textures().get(skull), nullptr);
  auto& opt = make<OptionList>(*hud);
  opt.set_position({10, 10});
  opt.add_item("Skull", -1, skull, {8, 8});
  opt.add_item("Plain");
  // The first entry added is chosen without a call to select, so its icon shows already.
  EXPECT_EQ(opt.icon(), skull);
  opt.select(1);
  // An entry without an icon must not leave the previous one on the button.
  EXPECT_EQ(opt.icon(), "");
  screen->step();
  screen->click(centre(opt));
  ASSERT_TRUE(opt.popup_open());
  screen->draw();
  // Pixels of the icon column that differ from the list's own background, row by row.
  Rect2 pr = opt.popup()->global_rect();
  auto rects = opt.popup()->item_rects();
  // Taken near the right edge of the first row, away from the icon on the left.
  const Color bg =
      screen->pixel_at(static_cast<int>(pr.x + pr.w - 3), static_cast<int>(pr.y + rects[0].y + 1));
  // Counts the pixels in columns 2 to 9 of a row, as wide as the 8 pixel icon, that differ from
  // `bg`.
  auto inked = [&](const Rect2& r) {
    int n = 0;
    for (int y = static_cast<int>(pr.y + r.y); y < static_cast<int>(pr.y + r.y + r.h); ++y)
      for (int x = static_cast<int>(pr.x + r.x + 2); x < static_cast<int>(pr.x + r.x + 10); ++x)
        n += screen->pixel_at(x, y) == bg ? 0 : 1;
    return n;
  };
  // More than 8 means more than one line of the icon's width.
  EXPECT_GT(inked(rects[0]), 8);
  // The second row is highlighted as the chosen one: its own colour fills the column.
  const Rect2& r1 = rects[1];
  // The row is compared with a pixel of its own, because its highlight differs from `bg` all over.
  const Color row_bg =
      screen->pixel_at(static_cast<int>(pr.x + r1.x + 3), static_cast<int>(pr.y + r1.y + 1));
  for (int y = static_cast<int>(pr.y + r1.y); y < static_cast<int>(pr.y + r1.y + r1.h); ++y)
    EXPECT_EQ(screen->pixel_at(static_cast<int>(pr.x + r1.x + 3), y), row_bg);
}

TEST_F(Widgets, RichTextEscapesPlayerText) {
  auto& rt = make<RichText>(*hud);
  rt.set_rect({0, 0, 200, 0});
  // The colour tag stays open on purpose, so that the text added next falls inside it.
  rt.append_markup("[b]Guild:[/b] [color=gold]");
  rt.add_text("[color=red]pwn[/color] [b]x");
  rt.append_markup("[/color]");
  // Tags given as markup vanish from the plain text, while the same brackets given through
  // add_text stay as typed.
  EXPECT_EQ(rt.plain_text(), "Guild: [color=red]pwn[/color] [b]x");
  ASSERT_GE(rt.spans().size(), 2u);
  EXPECT_TRUE(rt.spans()[0].bold);
  // The player's "[b]" must not make a later span bold, nor their "[color=red]" replace the gold.
  for (std::size_t i = 1; i < rt.spans().size(); ++i) {
    EXPECT_FALSE(rt.spans()[i].bold);
    // The blank between the two tags lies outside the gold, so blank spans are passed over.
    if (!rt.spans()[i].text.empty() && rt.spans()[i].text != " ") {
      EXPECT_EQ(rt.spans()[i].color, RichText::named_color("gold"));
    }
  }
}

TEST_F(Widgets, LabelWrapsAtWordsAndBreaksLongWords) {
  // The last word alone is wider than the 40 given below, so it has to be broken inside.
  auto& l = make<Label>(*hud, "one two three fourfivesixseveneight");
  l.set_font_size(8);
  l.set_wrap(Label::Wrap::WORD_SMART);
  l.set_size({40, 0});
  screen->step();
  auto lines = l.lines();
  ASSERT_GE(lines.size(), 3u);
  for (const auto& line : lines) {
    // Measured in the label's own style, the one its lines were broken for.
    EXPECT_LE(screen->fonts().measure(l.style(), line).x, 40.0f) << line;
  }
  EXPECT_GT(l.size().y, 8.0f * 2); // grew down to hold the lines
}

TEST_F(Widgets, ElideCutsWholeCharactersAndEndsWithAnEllipsis) {
  TextStyle style;
  Fonts& f = screen->fonts();
  const std::string dots = Fonts::ELLIPSIS;
  // Widths are measured and not written as numbers, so the rows hold for whatever font is loaded.
  const float wide = f.measure(style, "Adventures Backpack").x;
  struct Row {
    const char* what;
    std::string text;
    float width;
    std::string expected; // empty: some cut of the text, checked below
  } rows[] = {
      {"a text that fits stays whole", "Adventures Backpack", wide, "Adventures Backpack"},
      {"an empty text stays empty", "", 0, ""},
      {"no room leaves only the ellipsis", "Backpack", 1, dots},
      {"blanks before the cut are dropped", "Ab cd", f.measure(style, "Ab " + dots).x + 0.01f,
       "Ab" + dots},
      {"a longer text is cut", "Adventures Backpack", wide / 2, {}},
      {"a character of several bytes is never split",
       "\u00c6\u00c6\u00c6\u00c6\u00c6\u00c6",
       f.measure(style, "\u00c6\u00c6\u00c6").x,
       {}},
  };
  for (const Row& row : rows) {
    const std::string cut = f.elide(style, row.text, row.width);
    // An empty `expected` is a real result when the text is empty too; otherwise the cut is
    // checked by its properties below.
    if (!row.expected.empty() || row.text.empty()) {
      EXPECT_EQ(cut, row.expected) << row.what;
      continue;
    }
    // Must stop the test on failure: the next line subtracts the ellipsis's length and relies on
    // it being there.
    ASSERT_TRUE(cut.ends_with(dots)) << row.what << ": " << cut;
    const std::string kept = cut.substr(0, cut.size() - dots.size());
    EXPECT_FALSE(kept.empty()) << row.what;
    EXPECT_TRUE(row.text.starts_with(kept)) << row.what << ": " << cut;
    // sanitize drops the bytes of a broken character, so half a character at the end would make
    // the two differ.
    EXPECT_EQ(utf8::sanitize(kept), kept) << row.what << ": a character was split";
    EXPECT_LE(f.measure(style, cut).x, row.width) << row.what;
    // The most that fits: one character more (past any blanks) would not.
    std::size_t n = utf8::length(kept) + 1;
    // Blanks before a cut are dropped, so one more character must be a visible one. After
    // "Adventures" n is 11, which is the blank, so it moves on to 12: "Adventures B".
    while (n < utf8::length(row.text) && utf8::substr(row.text, n - 1, 1) == " ")
      ++n;
    const std::string more = utf8::substr(row.text, 0, n);
    EXPECT_GT(f.measure(style, more + dots).x, row.width) << row.what;
  }
}

// A list whose text may be cut takes the width its container gives it, not its widest item's:
// the chosen text is cut to the room left of the arrow, and the pop-up still lists it whole.
TEST_F(Widgets, AnOptionListThatCutsItsTextKeepsToItsRoom) {
  auto& row = make<HBox>(*hud);
  row.set_rect({10, 10, 80, 12});
  auto& opt = row.add<OptionList>("Items");
  opt.set_text_ellipsis(true);
  // Makes the list take what the button beside it leaves of the 80.
  opt.set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  opt.add_item("Short");
  opt.add_item("A very long entry that would never fit in the row");
  auto& after = row.add<Button>("Go", "Go");
  opt.select(1);
  screen->step();
  EXPECT_EQ(row.size().x, 80.0f);
  // The row starts at 10 and is 80 wide, so nothing in it may pass 90.
  EXPECT_LE(after.global_rect().x + after.size().x, 90.0f) << "the row kept its width";
  const std::string shown = opt.shown_text();
  EXPECT_TRUE(shown.ends_with(Fonts::ELLIPSIS)) << shown;
  const StyleBox box = opt.style(Button::State::NORMAL);
  // The text starts after the left margin, so margin and text together must end before the arrow's
  // room.
  EXPECT_LE(box.margin_left + screen->fonts().measure(opt.text_style(), shown).x,
            opt.size().x - OptionList::ARROW_ROOM)
      << "the text runs under the arrow";
  opt.select(0);
  EXPECT_EQ(opt.shown_text(), "Short");

  screen->click(centre(opt));
  ASSERT_TRUE(opt.popup_open());
  // The entry keeps its full text; the cut applies to what the button shows.
  EXPECT_EQ(opt.popup()->entries().at(1).text, "A very long entry that would never fit in the row");
}

TEST_F(Widgets, ContainersLayOutChildren) {
  auto& box = make<VBox>(*hud);
  box.set_position({0, 0});
  box.set_size({100, 0});
  box.set_separation(1);
  auto& a = box.add<Button>("A");
  auto& b = box.add<Button>("B");
  auto& row = make<HBox>(*hud);
  row.set_rect({0, 100, 100, 20});
  auto& fixed = row.add<Button>("x");
  auto& grow = row.add<Button>("grow");
  grow.set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  screen->step();
  EXPECT_FLOAT_EQ(a.size().x, 100.0f);
  // The second child starts below the first one's height plus the separation of 1.
  EXPECT_FLOAT_EQ(b.position().y, a.size().y + 1);
  // The 2 is the gap of a row that sets no separation itself.
  EXPECT_FLOAT_EQ(fixed.size().x + 2 + grow.size().x, 100.0f);
  EXPECT_GT(grow.size().x, fixed.size().x);

  auto& centred = make<Panel>(*hud);
  centred.set_size({260, 160});
  centred.set_anchors_preset(Control::Preset::CENTER);
  screen->step();
  // (320 - 260) / 2 = 30 and (180 - 160) / 2 = 10.
  EXPECT_EQ(centred.global_rect(), (Rect2{30, 10, 260, 160}));
  // Also when grouped under a plain node of the layer.
  auto& grouped = hud->add<Node>("Panels").add<Panel>("Grouped");
  grouped.set_size({100, 40});
  grouped.set_anchors_preset(Control::Preset::BOTTOM_RIGHT);
  screen->step();
  // A plain node has no rectangle to anchor to, so the canvas counts: 320 - 100 = 220 and 180 - 40
  // = 140.
  EXPECT_EQ(grouped.global_rect(), (Rect2{220, 140, 100, 40}));
}

} // namespace
} // namespace kasdor
