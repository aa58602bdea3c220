#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>

#include "engine/input_event.hpp"
#include "engine/screen.hpp"

namespace kasdor {

// A key press and release as a keyboard sends them: the layout's key and the physical code
// (headless SDL has no keyboard map to derive one from the other).
inline void press_physical(Screen& screen, SDL_Scancode code, SDL_Keycode key,
                           std::uint16_t modifiers = 0) {
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.pressed = true;
  e.keycode = key;
  e.scancode = code;
  e.modifiers = modifiers;
  screen.dispatch(e);
  e.pressed = false;
  screen.dispatch(e);
}

} // namespace kasdor
