#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.hpp"

namespace kasdor {

// One input event in logical canvas coordinates. Mouse buttons: 1 left, 2 middle, 3 right.
struct InputEvent {
  enum class Kind { KEY, TEXT, MOUSE_BUTTON, MOUSE_MOTION, MOUSE_WHEEL, TOUCH, TOUCH_DRAG, ACTION };

  Kind kind = Kind::KEY;
  bool pressed = false;
  bool echo = false; // key repeat
  // Keys: the layout's key code and the physical scan code (SDL values), and SDL_Keymod bits.
  std::int32_t keycode = 0;
  std::int32_t scancode = 0;
  std::uint16_t modifiers = 0;
  std::string text; // TEXT: UTF-8 typed text
  int button = 0;
  Vector2 position; // canvas coordinates (pointer events)
  Vector2 relative; // motion since the previous event
  Vector2 wheel;    // MOUSE_WHEEL: y > 0 scrolls up
  int finger = 0;
  // ACTION events (pressed by code, e.g. the touch stick).
  std::string action;
  float strength = 1.0f;
  // Set by the handler that consumes the event; later stages skip it.
  bool handled = false;

  bool is_pointer() const {
    return kind == Kind::MOUSE_BUTTON || kind == Kind::MOUSE_MOTION || kind == Kind::MOUSE_WHEEL ||
           kind == Kind::TOUCH || kind == Kind::TOUCH_DRAG;
  }
  bool is_left_press() const { return kind == Kind::MOUSE_BUTTON && button == 1 && pressed; }
  bool is_left_release() const { return kind == Kind::MOUSE_BUTTON && button == 1 && !pressed; }
};

} // namespace kasdor
