/*
 * Turns a text of one-line commands into steps and plays them against the running screen, at most
 * one step a frame. Parsing checks the whole text first, so a malformed line yields no steps at
 * all. At run time process() hands the current step to run_step() on each frame until that returns
 * true, and _frames_in_step tells a longer step how far it has come. Named targets are looked up
 * when their step runs, since controls may appear or move meanwhile. The end of the list and a
 * failed step both go through finish(), which reports once.
 */
#include "engine/script_runner.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/button.hpp"
#include "engine/control.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"

namespace kasdor {

namespace {

std::string trimmed(std::string_view s) {
  // The carriage return is in the set, so lines ending in CR LF, which load() reads unchanged in
  // binary mode, lose it here.
  const char* blanks = " \t\r\n\v\f";
  std::size_t from = s.find_first_not_of(blanks);
  if (from == std::string_view::npos)
    return {};
  std::size_t to = s.find_last_not_of(blanks);
  return std::string(s.substr(from, to - from + 1));
}

// A whole number with an optional minus sign.
std::optional<int> signed_number(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The parse must use up the whole text: "12px" stops early and is refused, as are an empty text,
  // a leading plus and a value too large for int.
  if (ec != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return v;
}

std::optional<int> whole_number(std::string_view s) {
  std::optional<int> v = signed_number(s);
  if (v && *v < 0)
    return std::nullopt;
  return v;
}

std::optional<float> real_number(const std::string& s) {
  std::istringstream in(s);
  float v = 0;
  // Only eof() is asked after skipping blanks, because the stream can already be at its end after
  // the number, and skipping then may set the fail bit. "1.5" passes, "1.5 x" does not.
  if (!(in >> v) || !(in >> std::ws).eof())
    return std::nullopt;
  return v;
}

// "Ctrl+Shift+R": the key code and its modifiers; nothing for an unknown name.
bool parse_key(const std::string& spec, std::int32_t& keycode, std::uint16_t& modifiers) {
  modifiers = 0;
  std::string rest = spec;
  // A plus counts as a separator only when something follows it, so the plus key itself can be
  // named: "Ctrl++" gives the modifier "ctrl" and leaves "+" as the key.
  for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    std::string mod = rest.substr(0, plus);
    for (char& c : mod)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (mod == "ctrl")
      modifiers |= KMOD_LCTRL;
    else if (mod == "shift")
      modifiers |= KMOD_LSHIFT;
    else if (mod == "alt")
      modifiers |= KMOD_LALT;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  SDL_Keycode k = SDL_GetKeyFromName(rest.c_str());
  if (k == SDLK_UNKNOWN)
    return false;
  keycode = k;
  return true;
}

// The first word of a text and what follows it, trimmed; nothing without a blank between.
std::optional<std::pair<std::string, std::string>> first_word(const std::string& text) {
  std::size_t gap = text.find_first_of(" \t");
  if (gap == std::string::npos)
    return std::nullopt;
  return std::make_pair(text.substr(0, gap), trimmed(text.substr(gap)));
}

// "X Y" as window pixels, anything else as the name of a target; nothing for an empty text.
std::optional<ScriptRunner::Point> parse_point(const std::string& text) {
  if (text.empty())
    return std::nullopt;
  ScriptRunner::Point p;
  // Both words must be numbers for the text to be pixels: "10 20" is a point, while "Save 2" and
  // "10 20 30" stay names. A target that reads as two numbers can therefore not be reached by its
  // text.
  if (auto words = first_word(text)) {
    auto x = real_number(words->first);
    auto y = real_number(words->second);
    if (x && y) {
      p.x = *x;
      p.y = *y;
      return p;
    }
  }
  p.target = text;
  return p;
}

bool usable(const Node& n) {
  if (n.is_queued_for_deletion() || !n.is_inside_tree())
    return false;
  // A node that is not a Visual has no visibility to ask about, so being in the tree is enough for
  // it.
  const auto* v = dynamic_cast<const Visual*>(&n);
  return v == nullptr || v->is_visible_in_tree();
}

// A null `top` means no restriction, which lets find_target pass the modal on without a check. The
// top node counts as under itself.
bool under(const Node& n, const Node* top) {
  if (top == nullptr)
    return true;
  for (const Node* p = &n; p != nullptr; p = p->parent())
    if (p == top)
      return true;
  return false;
}

// Where a click lands on the canvas for a control: its middle, through the camera when the
// control lives in the world.
Vector2 canvas_point(Screen& screen, const Control& c) {
  Rect2 r = c.global_rect();
  Vector2 mid{r.x + r.w / 2, r.y + r.h / 2};
  const Control* outer = &c;
  // Climbs the unbroken chain of Control parents. If its outermost control hangs directly on the
  // root, or the control has a layer, the rectangle is already in canvas coordinates; otherwise
  // the camera must be applied.
  while (auto* up = dynamic_cast<const Control*>(outer->parent()))
    outer = up;
  bool on_canvas = c.layer() != nullptr || outer->parent() == &screen.root();
  return on_canvas ? mid : screen.world_to_canvas(mid);
}

} // namespace

std::optional<std::vector<ScriptRunner::Step>> ScriptRunner::parse(const std::string& text,
                                                                   std::string* error) {
  std::vector<Step> steps;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  // Captures `number` and `raw` by reference, so the message names the line being read when it is
  // called. Its empty result ends parse(), dropping the steps gathered so far.
  auto bad = [&](const std::string& why) {
    if (error)
      *error = "line " + std::to_string(number) + ": " + trimmed(raw) + " (" + why + ")";
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++number;
    std::string line = trimmed(raw);
    if (line.empty() || line.front() == '#')
      continue;
    std::size_t space = line.find_first_of(" \t");
    // With no blank in the line, `space` is npos and the whole line becomes the verb, as for
    // "quit".
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : trimmed(line.substr(space));
    Step s;
    s.line_number = number;
    s.line = line;
    if (verb == "click") {
      if (rest.empty())
        return bad("click needs a target");
      // parse_point returns nothing only for an empty text, which the check above has ruled out,
      // so the result can be dereferenced. "click 10 20" becomes CLICK_AT with x 10 and y 20;
      // "click Save" becomes CLICK.
      const Point at = *parse_point(rest);
      s.kind = at.target.empty() ? Step::Kind::CLICK_AT : Step::Kind::CLICK;
      s.text = rest;
      s.x = at.x;
      s.y = at.y;
    } else if (verb == "type") {
      // The text runs to the end of the line, inner blanks kept (trailing ones are not).
      s.kind = Step::Kind::TYPE;
      // Only the one blank after the verb is dropped: with three blanks before "hi", two of them
      // are typed too.
      s.text = space == std::string::npos ? std::string() : line.substr(space + 1);
      if (s.text.empty())
        return bad("type needs a text");
    } else if (verb == "key") {
      s.kind = Step::Kind::KEY;
      s.text = rest;
      if (!parse_key(rest, s.keycode, s.modifiers))
        return bad("unknown key");
    } else if (verb == "hold") {
      // Splits at the last blank because key names may hold blanks themselves: "hold Left Shift 2"
      // gives the key "Left Shift" and 2 seconds.
      std::size_t gap = rest.find_last_of(" \t");
      std::optional<float> seconds =
          gap == std::string::npos ? std::nullopt : real_number(rest.substr(gap + 1));
      if (!seconds || *seconds < 0 || *seconds > 600)
        return bad("hold needs a key and seconds");
      s.kind = Step::Kind::HOLD;
      s.text = trimmed(rest.substr(0, gap));
      s.seconds = *seconds;
      if (!parse_key(s.text, s.keycode, s.modifiers))
        return bad("unknown key");
    } else if (verb == "drag") {
      // The last arrow separates the ends, so a start may contain one: "a->b -> c" drags from
      // "a->b" to "c". An end left empty makes parse_point return nothing and the line is refused.
      std::size_t arrow = rest.rfind("->");
      std::optional<Point> from, to;
      if (arrow != std::string::npos) {
        from = parse_point(trimmed(rest.substr(0, arrow)));
        to = parse_point(trimmed(rest.substr(arrow + 2)));
      }
      if (!from || !to)
        return bad("drag needs a start, ->, and an end");
      s.kind = Step::Kind::DRAG;
      s.from = *from;
      s.to = *to;
    } else if (verb == "wheel") {
      auto words = first_word(rest);
      std::optional<int> notches = words ? signed_number(words->first) : std::nullopt;
      std::optional<Point> at = words ? parse_point(words->second) : std::nullopt;
      // Zero notches are refused because the sign of the count gives run_step the direction.
      if (!notches || *notches == 0 || !at)
        return bad("wheel needs a number of notches and a place");
      s.kind = Step::Kind::WHEEL;
      s.count = *notches;
      s.to = *at;
    } else if (verb == "move") {
      std::optional<Point> at = parse_point(rest);
      if (!at)
        return bad("move needs a place");
      s.kind = Step::Kind::MOVE;
      s.to = *at;
    } else if (verb == "resize") {
      auto words = first_word(rest);
      std::optional<int> w = words ? whole_number(words->first) : std::nullopt;
      std::optional<int> h = words ? whole_number(words->second) : std::nullopt;
      if (!w || !h || *w < 1 || *h < 1)
        return bad("resize needs a width and a height");
      s.kind = Step::Kind::RESIZE;
      s.x = static_cast<float>(*w);
      s.y = static_cast<float>(*h);
    } else if (verb == "action") {
      if (rest.empty())
        return bad("action needs a name");
      s.kind = Step::Kind::ACTION;
      s.text = rest;
    } else if (verb == "frames") {
      auto n = whole_number(rest);
      if (!n)
        return bad("frames needs a whole number");
      s.kind = Step::Kind::FRAMES;
      s.count = *n;
    } else if (verb == "wait") {
      std::size_t gap = rest.find_first_of(" \t");
      auto n = whole_number(rest.substr(0, gap));
      // With no blank, `gap` is npos and the number is read from all of `rest`; the second test
      // then refuses the line, so the substr below gets a real position. As `rest` is trimmed, the
      // text after it is not empty.
      if (!n || gap == std::string::npos)
        return bad("wait needs a number of frames and a text");
      s.kind = Step::Kind::WAIT;
      s.count = *n;
      s.text = trimmed(rest.substr(gap));
    } else if (verb == "shot") {
      // The name is later joined to screenshot_dir, so slashes, backslashes and the two dot names
      // are refused here, before any step has run.
      if (rest.empty() || rest.find('/') != std::string::npos ||
          rest.find('\\') != std::string::npos || rest == "." || rest == "..")
        return bad("shot needs a file name");
      s.kind = Step::Kind::SHOT;
      s.text = rest;
    } else if (verb == "quit") {
      s.kind = Step::Kind::QUIT;
    } else {
      return bad("unknown step");
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

std::optional<std::vector<ScriptRunner::Step>> ScriptRunner::load(const std::filesystem::path& file,
                                                                  std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error)
      *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), error);
}

ScriptRunner::ScriptRunner(std::vector<Step> steps, Options options)
    : Node("ScriptRunner"), _steps(std::move(steps)), _options(std::move(options)) {}

// Each kind of match is tried over all candidates before the next, so a control named "OK" wins
// over a button showing "OK" that comes earlier in the tree. Matches are exact. Adding a new kind
// means choosing its place in this order.
Control* ScriptRunner::find_target(Screen& screen, const std::string& target) {
  // An open dialog takes every click, so its own controls come first.
  const Node* modal = screen.top_modal();
  std::vector<Control*> controls;
  for (Node* n : screen.all_nodes()) {
    auto* c = dynamic_cast<Control*>(n);
    if (c != nullptr && usable(*c) && under(*c, modal))
      controls.push_back(c);
  }
  for (Control* c : controls)
    if (c->name() == target)
      return c;
  for (Control* c : controls)
    if (auto* b = dynamic_cast<Button*>(c); b && b->text() == target)
      return c;
  for (Control* c : controls)
    if (auto* f = dynamic_cast<TextField*>(c); f && f->placeholder() == target)
      return c;
  for (Control* c : controls) {
    auto* l = dynamic_cast<Label*>(c);
    // A matching label without a usable field after it is passed over, and the search goes on with
    // the next label of the same text.
    if (!l || l->text() != target || l->parent() == nullptr)
      continue;
    // The label's field: the first text field after it among its siblings.
    bool after = false;
    for (const auto& sibling : l->parent()->children()) {
      if (sibling.get() == l) {
        after = true;
        continue;
      }
      if (auto* f = dynamic_cast<TextField*>(sibling.get()); after && f && usable(*f))
        return f;
    }
  }
  return nullptr;
}

// Unlike find_target, this looks for a part of the text and is not limited to an open dialog, so a
// text behind the dialog counts as shown.
bool ScriptRunner::shows_text(Screen& screen, const std::string& text) {
  for (Node* n : screen.all_nodes()) {
    if (!usable(*n))
      continue;
    if (auto* l = dynamic_cast<Label*>(n); l && l->text().find(text) != std::string::npos)
      return true;
    if (auto* b = dynamic_cast<Button*>(n); b && b->text().find(text) != std::string::npos)
      return true;
  }
  return false;
}

void ScriptRunner::process(double /*delta*/) {
  Screen* s = screen();
  if (_done || s == nullptr)
    return;
  // A key or action pressed in the last step is let go one frame later, so that code which
  // polls the key sees it held for a frame.
  if (_key_held != 0) {
    s->key_up(_key_held, _key_held_modifiers);
    _key_held = 0;
  }
  if (!_action_held.empty()) {
    s->input_map().action_release(_action_held);
    _action_held.clear();
  }
  if (_next >= _steps.size()) {
    finish(true);
    return;
  }
  Step& step = _steps[_next];
  // The counter restarts only when a step is over, and the next step waits for the next frame.
  // Steps rely on reading 0 in their first frame to do their one-time work.
  if (run_step(*s, step)) {
    ++_next;
    _frames_in_step = 0;
  } else {
    ++_frames_in_step;
  }
}

bool ScriptRunner::run_step(Screen& screen, Step& step) {
  switch (step.kind) {
  case Step::Kind::CLICK: {
    Control* c = find_target(screen, step.text);
    if (c == nullptr) {
      fail(step, "nothing visible is called that");
      return false;
    }
    // A named target is clicked in canvas coordinates through Screen::click, while CLICK_AT goes
    // through SDL events in window pixels.
    screen.click(canvas_point(screen, *c));
    return true;
  }
  case Step::Kind::CLICK_AT: {
    const Vector2 at{step.x, step.y};
    pointer_to(screen, at);
    pointer_button(screen, at, true);
    pointer_button(screen, at, false);
    return true;
  }
  case Step::Kind::DRAG:
    return run_drag(screen, step);
  case Step::Kind::HOLD: {
    // The key goes down in frame 0 and up in frame `frames`. The minimum of one keeps even "hold A
    // 0" down until the following frame.
    const int frames =
        std::max(1, static_cast<int>(std::lround(step.seconds / Screen::FRAME_SECONDS)));
    if (_frames_in_step == 0)
      screen.key_down(step.keycode, step.modifiers);
    if (_frames_in_step < frames)
      return false;
    screen.key_up(step.keycode, step.modifiers);
    return true;
  }
  case Step::Kind::WHEEL: {
    // The place is looked up and the pointer moved only in the first frame; later notches turn at
    // the same spot even if the target has moved.
    if (_frames_in_step == 0) {
      std::optional<Vector2> at = window_point(screen, step.to);
      if (!at) {
        fail(step, "nothing visible is called that");
        return false;
      }
      pointer_to(screen, *at);
    }
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // Each frame sends a single notch with the sign of the count, so "wheel -3 List" sends y = -1
    // in three successive frames.
    e.wheel.y = step.count > 0 ? 1 : -1;
    e.wheel.preciseY = static_cast<float>(e.wheel.y);
    screen.handle_sdl_event(e);
    return _frames_in_step + 1 >= std::abs(step.count);
  }
  case Step::Kind::MOVE: {
    std::optional<Vector2> at = window_point(screen, step.to);
    if (!at) {
      fail(step, "nothing visible is called that");
      return false;
    }
    pointer_to(screen, *at);
    return true;
  }
  case Step::Kind::RESIZE:
    if (!screen.resize_window(static_cast<int>(step.x), static_cast<int>(step.y))) {
      fail(step, "there is no window to resize");
      return false;
    }
    return true;
  case Step::Kind::TYPE:
    // Checked before typing, so that a text with no receiver fails the script instead of
    // vanishing.
    if (screen.focus_owner() == nullptr) {
      fail(step, "nothing has the focus");
      return false;
    }
    screen.type_text(step.text);
    return true;
  case Step::Kind::KEY:
    screen.key_down(step.keycode, step.modifiers);
    _key_held = step.keycode;
    _key_held_modifiers = step.modifiers;
    return true;
  case Step::Kind::ACTION: {
    InputMap& map = screen.input_map();
    if (!map.has_action(step.text)) {
      fail(step, "no such action");
      return false;
    }
    // The first key binding goes in as a real key press, without modifiers, so the event path is
    // exercised too. Only an action without a key binding is pressed directly in the map. Either
    // way process() releases it a frame later.
    for (const InputMap::Binding& b : map.bindings(step.text)) {
      if (b.kind == InputMap::Binding::Kind::KEY) {
        screen.key_down(b.code);
        _key_held = b.code;
        _key_held_modifiers = 0;
        return true;
      }
    }
    map.action_press(step.text);
    _action_held = step.text;
    return true;
  }
  case Step::Kind::FRAMES:
    // The current frame is included: "frames 3" ends in its third call, and "frames 0" still takes
    // one.
    return _frames_in_step + 1 >= step.count;
  case Step::Kind::WAIT:
    // The text is looked for before the limit is tested, so it may still show in the last frame
    // allowed. "wait 3 Ready" looks three times and fails in the third; "wait 0 Ready" looks once.
    if (shows_text(screen, step.text))
      return true;
    if (_frames_in_step + 1 >= step.count)
      fail(step, "the text did not show");
    return false;
  case Step::Kind::SHOT: {
    std::filesystem::path name = step.text;
    // A name that already has an extension is left as it is: "menu" becomes "menu.png", "menu.bmp"
    // stays.
    if (!name.has_extension())
      name += ".png";
    std::filesystem::path file = _options.screenshot_dir / name;
    if (!screen.save_screenshot(file)) {
      fail(step, "the screenshot could not be written");
      return false;
    }
    // Whoever watches the run (a test driving the servers) learns how far it got.
    std::printf("Script: saved %s\n", file.string().c_str());
    // Output to a pipe is usually buffered, so without the flush a watching process could get the
    // line much later.
    std::fflush(stdout);
    return true;
  }
  case Step::Kind::QUIT:
    if (_options.close_window) {
      _options.close_window();
    } else {
      SDL_Event e{};
      e.type = SDL_QUIT;
      // SDL_PushEvent returns 1 only when the event was queued; if it was filtered out or failed,
      // the screen is told to quit directly.
      if (SDL_PushEvent(&e) != 1)
        screen.quit();
    }
    return true;
  }
  return true;
}

// SDL events carry window coordinates, so a control's canvas point is converted, while pixels
// written in the script pass through unchanged.
std::optional<Vector2> ScriptRunner::window_point(Screen& screen, const Point& point) {
  if (point.target.empty())
    return Vector2{point.x, point.y};
  Control* c = find_target(screen, point.target);
  if (c == nullptr)
    return std::nullopt;
  return screen.canvas_to_window(canvas_point(screen, *c));
}

void ScriptRunner::pointer_to(Screen& screen, Vector2 at) {
  // The first motion has no earlier position and takes `at` for both ends, giving zero relative
  // movement.
  const Vector2 from = _pointer.value_or(at);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(std::lround(at.x));
  e.motion.y = static_cast<Sint32>(std::lround(at.y));
  // Both ends are rounded before subtracting, so the relative steps add up to the whole-pixel
  // distance: from 10.4 to 10.8 the position goes from 10 to 11 and xrel is 1.
  e.motion.xrel = e.motion.x - static_cast<Sint32>(std::lround(from.x));
  e.motion.yrel = e.motion.y - static_cast<Sint32>(std::lround(from.y));
  screen.handle_sdl_event(e);
  _pointer = at;
}

void ScriptRunner::pointer_button(Screen& screen, Vector2 at, bool pressed) {
  SDL_Event b{};
  b.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  b.button.button = SDL_BUTTON_LEFT;
  b.button.x = static_cast<Sint32>(std::lround(at.x));
  b.button.y = static_cast<Sint32>(std::lround(at.y));
  screen.handle_sdl_event(b);
}

bool ScriptRunner::run_drag(Screen& screen, Step& step) {
  // Frame 0 presses at the start, the next DRAG_FRAMES move, the one after lets go at the end.
  if (_frames_in_step == 0) {
    // Both ends are found before the button goes down, so a missing target leaves nothing pressed.
    // They are kept for the whole drag, because the controls may move while it runs.
    std::optional<Vector2> from = window_point(screen, step.from);
    std::optional<Vector2> to = window_point(screen, step.to);
    if (!from || !to) {
      fail(step, "nothing visible is called that");
      return false;
    }
    _drag_from = *from;
    _drag_to = *to;
    pointer_to(screen, _drag_from);
    pointer_button(screen, _drag_from, true);
    return false;
  }
  if (_frames_in_step <= DRAG_FRAMES) {
    // With DRAG_FRAMES at 10, frame 1 gives 0.1, frame 5 gives 0.5 and frame 10 gives 1, which
    // puts the pointer on the end before frame 11 releases it.
    const float k = static_cast<float>(_frames_in_step) / DRAG_FRAMES;
    pointer_to(screen, _drag_from + (_drag_to - _drag_from) * k);
    return false;
  }
  pointer_button(screen, _drag_to, false);
  return true;
}

void ScriptRunner::fail(const Step& step, const std::string& why) {
  // The state is set before finish(), so the callback can already read failed() and failure(). The
  // reason goes to stderr only.
  _failed = true;
  _failure = "line " + std::to_string(step.line_number) + ": " + step.line;
  std::fprintf(stderr, "Script: step failed at %s (%s)\n", _failure.c_str(), why.c_str());
  finish(false);
}

void ScriptRunner::finish(bool ok) {
  if (_done)
    return;
  // Set before the callback runs, so a call back into finish() from there cannot report a second
  // time.
  _done = true;
  if (_options.finished)
    _options.finished(ok);
}

} // namespace kasdor
