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
//   action NAME    the first key of an input action (or the action itself when it has none)
//   frames N       lets N frames pass
//   wait N TEXT    at most N frames until a visible label or button shows TEXT (a part of it)
//   shot NAME      a PNG of the screen into the screenshot folder (".png" added when missing)
//   quit           asks the window to close, as the window's close button does
//
// Every step takes at least one frame. A step that cannot be done fails the script: the runner
// reports the line and its number once and stops.
class ScriptRunner : public Node {
public:
  struct Step {
    enum class Kind { CLICK, CLICK_AT, TYPE, KEY, ACTION, FRAMES, WAIT, SHOT, QUIT };
    Kind kind = Kind::FRAMES;
    std::string text;
    int count = 0;
    float x = 0, y = 0;
    std::int32_t keycode = 0;
    std::uint16_t modifiers = 0;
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

  std::vector<Step> _steps;
  Options _options;
  std::size_t _next = 0;
  int _frames_in_step = 0;
  std::int32_t _key_held = 0;
  std::uint16_t _key_held_modifiers = 0;
  std::string _action_held;
  bool _done = false;
  bool _failed = false;
  std::string _failure;
};

} // namespace kasdor
