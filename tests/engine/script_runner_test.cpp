/*
 * Tests a runner that plays text scripts against the interface, one step a line. The parse tests
 * check the step list, or the error naming the bad line, without a screen. The others build a
 * small form, add a ScriptRunner to the tree and step the screen until its finished callback sets
 * the result. They then look at the fields, counters and failure text that the script left behind,
 * and some also check how many frames it took.
 */
#include "engine/script_runner.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// A script that must not parse, with the beginning of the message it must give.
struct BadLine {
  const char* name;
  const char* text;
  const char* error;
};

TEST(ScriptParse, MalformedLinesAreNamedWithTheirNumber) {
  const BadLine rows[] = {
      {"unknown step", "frames 2\njump high", "line 2: jump high (unknown step)"},
      {"frames not a number", "frames many", "line 1: frames many"},
      {"negative frames", "frames -3", "line 1: frames -3"},
      {"wait without text", "wait 30", "line 1: wait 30"},
      {"unknown key", "key NoSuchKey", "line 1: key NoSuchKey (unknown key)"},
      {"unknown modifier", "key Hyper+R", "line 1: key Hyper+R"},
      {"shot into another folder", "shot ../escape", "line 1: shot ../escape"},
      {"click without target", "\n\nclick", "line 3: click"},
      {"type without text", "type", "line 1: type"},
      {"hold without seconds", "hold Right", "line 1: hold Right (hold needs"},
      {"hold of an unknown key", "hold NoSuchKey 1", "line 1: hold NoSuchKey 1 (unknown key)"},
      {"drag without its end", "drag Go", "line 1: drag Go (drag needs"},
      {"drag to nowhere", "drag Go ->", "line 1: drag Go ->"},
      {"wheel without notches", "wheel Go", "line 1: wheel Go (wheel needs"},
      {"wheel of no notch", "wheel 0 10 10", "line 1: wheel 0 10 10"},
      {"move to nowhere", "move", "line 1: move"},
      {"resize to nothing", "resize 0 720", "line 1: resize 0 720"},
  };
  for (const BadLine& r : rows) {
    std::string error;
    EXPECT_FALSE(ScriptRunner::parse(r.text, &error)) << r.name;
    // rfind from position 0 matches only at the start, so a row may leave off the rest of a longer
    // message, as "(hold needs" does.
    EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.name << ": " << error;
  }
}

TEST(ScriptParse, TextRunsToTheLineEndAndCommentsAreSkipped) {
  std::string error;
  auto steps = ScriptRunner::parse("# a comment\n\nclick Create Account\ntype two  words \n"
                                   "click 640 360\nwait 90 Account created! Now\nkey Ctrl+R\n"
                                   "frames 0\nquit\n",
                                   &error);
  ASSERT_TRUE(steps) << error;
  // Nine lines, of which the comment and the blank one make no step.
  ASSERT_EQ(steps->size(), 7u);
  using K = ScriptRunner::Step::Kind;
  EXPECT_EQ((*steps)[0].kind, K::CLICK);
  EXPECT_EQ((*steps)[0].text, "Create Account");
  // Skipped lines still count, so the number matches the line as seen in an editor.
  EXPECT_EQ((*steps)[0].line_number, 3);
  // The blank at the end of the line is dropped.
  EXPECT_EQ((*steps)[1].text, "two  words"); // inner blanks kept
  // Two numbers make a click at a point, while other words make a click on a target.
  EXPECT_EQ((*steps)[2].kind, K::CLICK_AT);
  EXPECT_FLOAT_EQ((*steps)[2].x, 640);
  EXPECT_EQ((*steps)[3].count, 90);
  EXPECT_EQ((*steps)[3].text, "Account created! Now");
  EXPECT_EQ((*steps)[4].keycode, SDLK_r);
  EXPECT_EQ((*steps)[4].modifiers, KMOD_LCTRL);
  EXPECT_EQ((*steps)[6].kind, K::QUIT);
}

TEST(ScriptParse, PointerStepsTakeTargetsOrWindowPixels) {
  std::string error;
  auto steps = ScriptRunner::parse("drag Settings -> 640 200\ndrag 10 20 -> Create Account\n"
                                   "hold Shift+Right 1.5\nwheel -3 Config\nwheel 2 100 50\n"
                                   "move Bag\nresize 1024 576\n",
                                   &error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 7u);
  using K = ScriptRunner::Step::Kind;
  // Each end of a drag is read on its own: words go into target, two numbers into x and y. Either
  // end may take either form.
  const ScriptRunner::Step& drag = (*steps)[0];
  EXPECT_EQ(drag.kind, K::DRAG);
  EXPECT_EQ(drag.from.target, "Settings");
  EXPECT_EQ(drag.to.target, "");
  EXPECT_FLOAT_EQ(drag.to.x, 640);
  EXPECT_FLOAT_EQ(drag.to.y, 200);
  EXPECT_FLOAT_EQ((*steps)[1].from.y, 20);
  EXPECT_EQ((*steps)[1].to.target, "Create Account");
  EXPECT_EQ((*steps)[2].kind, K::HOLD);
  EXPECT_EQ((*steps)[2].keycode, SDLK_RIGHT);
  EXPECT_EQ((*steps)[2].modifiers, KMOD_LSHIFT);
  EXPECT_DOUBLE_EQ((*steps)[2].seconds, 1.5);
  // The notches come first and keep their sign. In "wheel 2 100 50" the 2 is the count and the
  // other two numbers are the point.
  EXPECT_EQ((*steps)[3].count, -3);
  EXPECT_EQ((*steps)[3].to.target, "Config");
  EXPECT_EQ((*steps)[4].count, 2);
  EXPECT_FLOAT_EQ((*steps)[4].to.x, 100);
  EXPECT_EQ((*steps)[5].kind, K::MOVE);
  EXPECT_EQ((*steps)[5].to.target, "Bag");
  EXPECT_EQ((*steps)[6].kind, K::RESIZE);
  // A resize keeps its width and height in the step's own x and y, as a click at a point does.
  EXPECT_FLOAT_EQ((*steps)[6].x, 1024);
  EXPECT_FLOAT_EQ((*steps)[6].y, 576);
}

// A small form: a labelled field, a field with a placeholder and two buttons.
class ScriptRunnerTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The label sits right above the user field, which has no placeholder; scripts reach that
    // field by the label's text.
    auto& label = make<Label>(*hud, "Username");
    label.set_rect({10, 10, 60, 10});
    user = &make<TextField>(*hud, "UserField");
    user->set_rect({10, 22, 100, 12});
    user->set_focus_mode(Control::FocusMode::CLICK);
    note = &make<TextField>(*hud, "NoteField");
    note->set_rect({10, 40, 100, 12});
    note->set_placeholder("New Name");
    note->set_focus_mode(Control::FocusMode::CLICK);
    note->text_submitted.connect([this](const std::string& t) { submitted = t; });
    auto& go = make<Button>(*hud, "Go", "GoButton");
    go.set_rect({120, 22, 40, 14});
    go.pressed.connect([this] { ++go_presses; });
    // Has a place and a text but is hidden, for the script that must fail to click it.
    auto& hidden = make<Button>(*hud, "Hidden");
    hidden.set_rect({120, 40, 40, 14});
    hidden.hide();
    // One frame, so the form is in place before a script looks for its targets.
    screen->step();
  }

  // Runs the script to its end (or max_frames); the number of frames it took.
  int run(const std::string& text, int max_frames = 300) {
    // The tree owns the runner, and stepping the screen moves it on. The loop goes on while result
    // is negative, so a test that calls this twice must set result back to -1 first; otherwise no
    // frame is stepped and 0 is returned.
    std::string error;
    auto steps = ScriptRunner::parse(text, &error);
    EXPECT_TRUE(steps) << error;
    ScriptRunner::Options o;
    o.screenshot_dir = shots;
    // Turns the outcome into 1 for success and 0 for failure, which also ends the loop below.
    o.finished = [this](bool ok) { result = ok ? 1 : 0; };
    o.close_window = [this] { ++closes; };
    runner = &screen->root().add<ScriptRunner>(std::move(*steps), std::move(o));
    int frames = 0;
    while (result < 0 && frames < max_frames) {
      screen->step();
      ++frames;
    }
    return frames;
  }

  std::filesystem::path shots = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots";
  TextField* user = nullptr;
  TextField* note = nullptr;
  // The runner of the latest run; a test that queues it for freeing must not read it after the
  // next frame.
  ScriptRunner* runner = nullptr;
  std::string submitted;
  int go_presses = 0;
  // -1 while no script has ended, then 0 for a failed one or 1 for a completed one.
  int result = -1;
  int closes = 0;
};

TEST_F(ScriptRunnerTest, ClicksTypesPressesKeysAndShoots) {
  // A picture left by an earlier run would otherwise pass the check for the file at the end.
  std::filesystem::remove(shots / "script_runner_form.png");
  // Targets are found in four ways here: by the label next to a field, by a placeholder, by a
  // button's text and by a node's name. "Go" and "GoButton" are the same button, hence two
  // presses.
  run("click Username\ntype arin player\nclick New Name\ntype x\nkey Return\nclick Go\n"
      "click GoButton\nwait 10 Go\nshot script_runner_form\nquit\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(user->text(), "arin player");
  EXPECT_EQ(note->text(), "x");
  EXPECT_EQ(submitted, "x");
  EXPECT_EQ(go_presses, 2);
  // The quit step asks for the closing through close_window, which here just counts.
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(std::filesystem::exists(shots / "script_runner_form.png"));
  EXPECT_FALSE(runner->failed());
}

TEST_F(ScriptRunnerTest, ClickByWindowPixels) {
  // The fixture draws one pixel per canvas unit: the middle of "Go" is at (140, 29).
  run("click 140 29\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(go_presses, 1);
}

// A script that parses but fails while running; unlike the parse errors, the failure text is
// compared whole.
struct FailingStep {
  const char* name;
  const char* script;
  const char* failure;
};

TEST_F(ScriptRunnerTest, AFailedStepEndsTheScriptWithItsLine) {
  const FailingStep rows[] = {
      {"nothing by that name", "frames 1\nclick Nowhere\nclick Go", "line 2: click Nowhere"},
      {"a hidden button", "click Hidden\nclick Go", "line 1: click Hidden"},
      {"typing without focus", "type lost\nclick Go", "line 1: type lost"},
      {"an unknown action", "action fly_away\nclick Go", "line 1: action fly_away"},
      {"a text that never shows", "wait 5 Welcome\nclick Go", "line 1: wait 5 Welcome"},
  };
  // The rows share one form, so result, presses and focus are reset for each. Focus left on a
  // field would let the "type lost" row succeed.
  for (const FailingStep& r : rows) {
    SCOPED_TRACE(r.name);
    result = -1;
    go_presses = 0;
    screen->set_focus(nullptr);
    run(r.script);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(runner->failed());
    EXPECT_EQ(runner->failure(), r.failure);
    EXPECT_EQ(go_presses, 0); // nothing after the failed step ran
    // Takes the finished runner out of the tree before the next row adds its own.
    runner->queue_free();
  }
}

TEST_F(ScriptRunnerTest, WaitGivesUpAfterItsFramesAndFramesCount) {
  // No label ever says "Welcome", so the step must fail, after its twenty frames and at most one
  // more.
  int took = run("wait 20 Welcome");
  EXPECT_EQ(result, 0);
  EXPECT_GE(took, 20);
  EXPECT_LE(took, 21);
  result = -1;
  runner->queue_free();
  took = run("frames 30");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(took, 31); // the thirty, then the frame that sees the end
}

TEST_F(ScriptRunnerTest, WaitEndsAsSoonAsTheTextShows) {
  auto& later = make<Label>(*hud, "");
  later.set_rect({10, 60, 100, 10});
  // 0.25 s is 15 frames. The script asks for just the first words of this text, so part of a label
  // is enough.
  screen->after(0.25, later.lifetime(), [&] { later.set_text("Welcome back, Arin"); });
  int took = run("wait 120 Welcome back\n");
  EXPECT_EQ(result, 1);
  // Well under the 120 frames allowed, so the wait did not sit out its limit.
  EXPECT_LT(took, 30);
}

// Records the pointer events that reach it and whether a key is held at each frame.
class PointerLog : public Control {
public:
  using Control::Control;
  std::vector<std::string> seen;
  int frames_held = 0;
  // Buttons and wheel are noted and other kinds pass unrecorded, but true is returned for all of
  // them.
  bool gui_input(InputEvent& e) override {
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON)
      seen.push_back(e.pressed ? "press" : "release");
    else if (e.kind == InputEvent::Kind::MOUSE_WHEEL)
      seen.push_back(e.wheel.y > 0 ? "wheel up" : "wheel down");
    return true;
  }
  void on_hover_changed(bool in) override { seen.push_back(in ? "enter" : "leave"); }

protected:
  void process(double) override {
    // Asks for the action's state once a frame, so the count is the length of the hold in frames.
    if (screen()->is_action_pressed("held"))
      ++frames_held;
  }
};

TEST_F(ScriptRunnerTest, DragsHoldsWheelsAndHoversAsTheSystemWould) {
  screen->input_map().bind_key("held", SDLK_RIGHT);
  auto& pad = make<PointerLog>(*hud, "Pad");
  // Covers x 200 to 280 and y 100 to 160. The wheel step at (250, 140) stays inside, so it adds no
  // second "enter", while the drag's end at (20, 170) lies outside.
  pad.set_rect({200, 100, 80, 60});
  screen->step();
  // One pixel per canvas unit: the pad's middle is (240, 130).
  const int took = run("move Pad\nwheel -2 Pad\nwheel 1 250 140\ndrag Pad -> 20 170\n"
                       "hold Right 0.5\nmove 5 5\n");
  EXPECT_EQ(result, 1) << runner->failure();
  // The drag leaves the pad on its way; the pad that took the press still hears the release.
  EXPECT_EQ(pad.seen, (std::vector<std::string>{"enter", "wheel down", "wheel down", "wheel up",
                                                "press", "leave", "release"}));
  // The last move leaves the pointer here, in window pixels that equal canvas units.
  EXPECT_EQ(screen->pointer_position(), (Vector2{5, 5}));
  EXPECT_EQ(pad.frames_held, 30) << "half a second of frames";
  EXPECT_FALSE(screen->is_action_pressed("held")) << "let go after the hold";
  // move, 2 + 1 wheel notches, the drag's press, moves and release, the hold, move, the end.
  EXPECT_EQ(took, 1 + 3 + (ScriptRunner::DRAG_FRAMES + 2) + 31 + 1 + 1);
}

TEST_F(ScriptRunnerTest, AWindowlessScreenCannotBeResized) {
  // The resize parses but fails when it runs, and the click after it must not happen.
  run("resize 800 450\nclick Go\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(runner->failure(), "line 1: resize 800 450");
  EXPECT_EQ(go_presses, 0);
}

// Listens for the logout action the way the session does.
class ActionListener : public Node {
public:
  using Node::Node;
  int presses = 0;
  void unhandled_input(InputEvent& e) override {
    // Asks the input map whether the event presses the action, so the key is named only where it
    // is bound.
    if (screen()->input_map().event_is_action_pressed(e, "logout"))
      ++presses;
  }
};

TEST_F(ScriptRunnerTest, AnActionPressesItsFirstKey) {
  screen->input_map().bind_key("logout", SDLK_F10);
  auto& listener = make<ActionListener>(screen->root(), "Listener");
  run("action logout\nframes 2\n");
  EXPECT_EQ(result, 1);
  // One press although the key goes down and up again: the release is not counted.
  EXPECT_EQ(listener.presses, 1);
  EXPECT_FALSE(screen->is_action_pressed("logout")); // let go again
}

} // namespace
} // namespace kasdor
