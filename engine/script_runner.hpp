#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace kasdor {

class Control;
class Screen;

// Plays a script of player actions inside the running screen, one step a line, so that a whole
// session can be driven and photographed without anyone at the window. A step's text runs to
// the end of its line; blank lines and lines starting with '#' are skipped.
//
//   click TARGET   a node's name, a button's text, a field's placeholder, or a label's text
//                  (clicks the field that follows the label); or "X Y", pixels of the window
//   type TEXT      typed into the control that has the focus
//   key NAME       a key by its SDL name ("Return", "F10"), modifiers first: "Ctrl+R"
//   hold NAME S    holds a key (named as for key) down for S seconds, then lets it go
//   action NAME    the first key of an input action (or the action itself when it has none)
//   drag A -> B    presses the left button on A, moves to B over DRAG_FRAMES frames, lets go
//                  there; A and B are targets or "X Y" as for click
//   wheel N AT     N notches of the wheel over AT (a target or "X Y"), one a frame; N > 0
//                  turns it away from the player (up), N < 0 toward the player (down)
//   move AT        moves the pointer onto AT (a target or "X Y"), as a hover does
//   resize W H     gives the window W by H pixels
//   frames N       lets N frames pass
//   wait N TEXT    at most N frames until a visible label or button shows TEXT (a part of it)
//   shot NAME      a PNG of the screen into the screenshot folder (".png" added when missing)
//   quit           asks the window to close, as the window's close button does
//
// Every step takes at least one frame. Pointer steps go in as the system's own events, in the
// window's coordinates. A step that cannot be done fails the script: the runner reports the line
// and its number once and stops.
class ScriptRunner : public Node {
public:
  static constexpr int DRAG_FRAMES = 10;

  // Where a pointer step acts: a control named as for click, or window pixels.
  struct Point {
    std::string target; // empty: the pixels
    float x = 0, y = 0;
  };

  struct Step {
    enum class Kind {
      CLICK,
      CLICK_AT,
      TYPE,
      KEY,
      HOLD,
      ACTION,
      DRAG,
      WHEEL,
      MOVE,
      RESIZE,
      FRAMES,
      WAIT,
      SHOT,
      QUIT
    };
    Kind kind = Kind::FRAMES;
    std::string text;
    int count = 0;      // frames or wheel notches (signed)
    float x = 0, y = 0; // click at: the point; resize: the window's width and height
    double seconds = 0;
    std::int32_t keycode = 0;
    std::uint16_t modifiers = 0;
    Point from, to; // drag: from and to; wheel and move: `to`
    int line_number = 0;
    std::string line;
  };

  struct Options {
    std::filesystem::path screenshot_dir = ".";
    // Called once when the script has ended: true after the last step, false on a failure.
    std::function<void(bool ok)> finished;
    // The window's close request; by default an SDL quit event, or the screen's quit when no
    // event can be queued.
    std::function<void()> close_window;
  };

  // The steps of a script text; on a malformed line, nothing and `error` names the line.
  static std::optional<std::vector<Step>> parse(const std::string& text, std::string* error);
  // Reads and parses a script file.
  static std::optional<std::vector<Step>> load(const std::filesystem::path& file,
                                               std::string* error);

  ScriptRunner(std::vector<Step> steps, Options options);

  bool done() const { return _done; }
  bool failed() const { return _failed; }
  // "line N: TEXT" of the failed step, empty otherwise.
  const std::string& failure() const { return _failure; }

  // The control a click target names, among the visible ones; null when none.
  static Control* find_target(Screen& screen, const std::string& target);
  // Whether a visible label or button shows the text.
  static bool shows_text(Screen& screen, const std::string& text);

protected:
  void process(double delta) override;

private:
  // Runs the current step for this frame; true when it is over.
  bool run_step(Screen& screen, Step& step);
  void fail(const Step& step, const std::string& why);
  void finish(bool ok);
  // The window pixels of a point, or nothing when its target is not there.
  std::optional<Vector2> window_point(Screen& screen, const Point& point);
  void pointer_to(Screen& screen, Vector2 at);
  void pointer_button(Screen& screen, Vector2 at, bool pressed);
  bool run_drag(Screen& screen, Step& step);

  std::vector<Step> _steps;
  Options _options;
  std::size_t _next = 0;
  int _frames_in_step = 0;
  std::int32_t _key_held = 0;
  std::uint16_t _key_held_modifiers = 0;
  std::string _action_held;
  // The pointer as the window last saw it from the runner, and the ends of a running drag.
  std::optional<Vector2> _pointer;
  Vector2 _drag_from, _drag_to;
  bool _done = false;
  bool _failed = false;
  std::string _failure;
};

} // namespace kasdor
