// Input made by tests and by code, in canvas coordinates.
#include "engine/screen.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace kasdor {

// Relative movement is measured from _pointer. A negative x there counts as no earlier position,
// so the motion then reports {0, 0} instead of a jump.
void Screen::mouse_move(Vector2 to) {
  InputEvent e;
  e.kind = InputEvent::Kind::MOUSE_MOTION;
  e.position = to;
  e.relative = _pointer.x < 0 ? Vector2{0, 0} : to - _pointer;
  dispatch(e);
}

void Screen::mouse_button(Vector2 at, int button, bool pressed) {
  // A button event carries no movement of its own, so a motion to `at` goes out first when the
  // pointer is elsewhere.
  if (!(at == _pointer))
    mouse_move(at);
  InputEvent e;
  e.kind = InputEvent::Kind::MOUSE_BUTTON;
  e.pressed = pressed;
  e.button = button;
  e.position = at;
  dispatch(e);
}

void Screen::mouse_press(Vector2 at, int button) { mouse_button(at, button, true); }

void Screen::mouse_release(Vector2 at, int button) { mouse_button(at, button, false); }

void Screen::click(Vector2 at, int button) {
  mouse_press(at, button);
  mouse_release(at, button);
}

void Screen::drag(Vector2 from, Vector2 to, int steps, int button) {
  mouse_press(from, button);
  // Zero or negative steps become one, which avoids a division by zero and still sends a motion to
  // the end.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // The press already stands at `from`, so i starts at 1: with four steps k runs 0.25, 0.5,
    // 0.75, 1.
    float k = static_cast<float>(i) / static_cast<float>(steps);
    mouse_move(from + (to - from) * k);
  }
  mouse_release(to, button);
}

void Screen::wheel(Vector2 at, float dy) {
  if (!(at == _pointer))
    mouse_move(at);
  InputEvent e;
  e.kind = InputEvent::Kind::MOUSE_WHEEL;
  e.position = at;
  e.wheel = {0, dy};
  dispatch(e);
}

void Screen::key_down(std::int32_t keycode, std::uint16_t modifiers, bool echo) {
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.pressed = true;
  e.echo = echo;
  e.keycode = keycode;
  e.scancode = SDL_GetScancodeFromKey(keycode);
  e.modifiers = modifiers;
  dispatch(e);
}

void Screen::key_up(std::int32_t keycode, std::uint16_t modifiers) {
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.keycode = keycode;
  e.scancode = SDL_GetScancodeFromKey(keycode);
  e.modifiers = modifiers;
  dispatch(e);
}

void Screen::press_key(std::int32_t keycode, std::uint16_t modifiers) {
  key_down(keycode, modifiers);
  key_up(keycode, modifiers);
}

// The whole string travels in one TEXT event without key events, so code that listens for KEY sees
// nothing of it.
void Screen::type_text(const std::string& utf8) {
  InputEvent e;
  e.kind = InputEvent::Kind::TEXT;
  e.text = utf8;
  dispatch(e);
}

} // namespace kasdor
