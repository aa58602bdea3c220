// The spell hotkey bar's gestures: dragging a slot or the lock button (the press that ends a
// drag fires nothing), and the keys, which fire their slots or bind the slot waiting for one.
#include <SDL2/SDL_scancode.h>

#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "engine/button.hpp"
#include "engine/screen.hpp"

namespace kasdor {

bool SpellHotkeyBar::follow_gesture(Gesture& g, Button* b, InputEvent& e) {
  if (!b) {
    g = Gesture{};
    return false;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
    if (g.dragging) {
      b->set_position(b->position() + e.relative);
      clamp_to_screen(*b);
      return true;
    }
    g.travel += e.relative;
    if (length(g.travel) > LIMIAR_ARRASTO) {
      g.dragging = true;
      b->set_position(b->position() + g.travel);
      clamp_to_screen(*b);
      return true;
    }
    return false;
  }
  if (e.is_left_release()) {
    const bool dragged = g.dragging;
    g = Gesture{};
    save_config();
    if (dragged) {
      // The button's own press comes with this release: it fires nothing. Dropped at the end of
      // the frame in case the release lands outside the button.
      _swallow_press = b;
      if (screen())
        screen()->call_deferred(_life, [this] { _swallow_press = nullptr; });
    }
  }
  return false;
}

void SpellHotkeyBar::input(InputEvent& e) {
  if (e.kind != InputEvent::Kind::MOUSE_MOTION && e.kind != InputEvent::Kind::MOUSE_BUTTON)
    return;
  if (_slot_gesture.active) {
    Button* b =
        _gesture_slot >= 0 ? _slots[static_cast<std::size_t>(_gesture_slot)].button() : nullptr;
    if (follow_gesture(_slot_gesture, b, e))
      e.handled = true;
    if (!_slot_gesture.active)
      _gesture_slot = -1;
  }
  if (_lock_gesture.active && follow_gesture(_lock_gesture, lock_button(), e))
    e.handled = true;
}

void SpellHotkeyBar::unhandled_input(InputEvent& e) {
  if (e.kind != InputEvent::Kind::KEY || !e.pressed || e.echo)
    return;
  const std::int64_t code = e.scancode;
  // A dialog that went with its floor took the capture with it.
  if (_slot_aguardando_tecla >= 0 && !live(_dialogo))
    _slot_aguardando_tecla = -1;
  if (_slot_aguardando_tecla >= 0) {
    const int i = _slot_aguardando_tecla;
    if (code != SDL_SCANCODE_ESCAPE) {
      _slots[static_cast<std::size_t>(i)].keycode = code;
      refresh_slot(i);
      save_config();
    }
    close_dialog();
    e.handled = true;
    return;
  }
  if (code == 0)
    return;
  for (int i = 0; i < NUM_SLOTS; ++i)
    if (_slots[static_cast<std::size_t>(i)].keycode == code)
      _lancar_slot(i);
}

} // namespace kasdor
