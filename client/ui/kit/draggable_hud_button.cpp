/*
 * Turns a control's raw mouse events into either a click or a drag. The constructor connects
 * handle() to the button's gui_event; a press resets the gesture, motion adds up the travel, and
 * the release picks which callbacks run. During a drag, move_by limits the new spot to the canvas
 * and passes it to place.
 */
#include "client/ui/kit/draggable_hud_button.hpp"

#include <algorithm>

#include "engine/screen.hpp"

namespace kasdor {

DraggableHudButton::DraggableHudButton(Control& button, std::function<void()> on_click,
                                       std::function<void()> on_save)
    : DraggableHudButton(button, std::move(on_click), std::move(on_save), Options{}) {}

DraggableHudButton::DraggableHudButton(Control& button, std::function<void()> on_click,
                                       std::function<void()> on_save, Options options)
    : _button(button), _on_click(std::move(on_click)), _on_save(std::move(on_save)),
      _options(options) {
  _button.gui_event.connect(LifetimeToken(_life), [this](InputEvent& e) {
    if (handle(e))
      e.handled = true;
  });
}

void DraggableHudButton::move_by(Vector2 delta) {
  Screen* s = _button.screen();
  Vector2 screen_size = s ? s->canvas_size() : Vector2{0, 0};
  Vector2 size = _button.size();
  Vector2 p = _button.global_position() + delta;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires: a button 120 wide on a canvas 100 wide gets the range 0 to 0.
  p.x = std::clamp(p.x, 0.0f, std::max(0.0f, screen_size.x - size.x));
  p.y = std::clamp(p.y, 0.0f, std::max(0.0f, screen_size.y - size.y));
  // The clamping is done in global coordinates but place takes the parent's, so only the
  // difference is carried over.
  place(_button, _button.position() + (p - _button.global_position()));
}

void DraggableHudButton::place(Control& button, Vector2 position) {
  if (button.uses_anchors()) {
    // Read before the anchors change, because the new offsets must rebuild this same size.
    Vector2 size = button.size();
    button.set_anchors(0, 0, 0, 0);
    button.set_offsets(position.x, position.y, position.x + size.x, position.y + size.y);
  }
  button.set_position(position);
}

bool DraggableHudButton::handle(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      _pressing = true;
      _travel = {0, 0};
      _drag = false;
      return true;
    }
    // A release whose press did not start here is left unconsumed.
    if (!_pressing)
      return false;
    _pressing = false;
    if (_drag || _options.save_without_drag) {
      if (_on_save)
        _on_save();
    }
    if (!_drag && _on_click)
      _on_click();
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION && _pressing) {
    _travel += e.relative;
    // While locked, the motion is consumed but starts no drag, so the release still clicks.
    if (!_enabled)
      return true;
    if (_drag) {
      // Two motions of 3 to the right: the first gives a travel of 3, not over 4; the second gives
      // 6 and starts the drag, moving the button by 3, or by 6 with move_whole_travel_on_crossing.
      move_by(e.relative);
    } else if (length(_travel) > LIMIAR_ARRASTO) {
      _drag = true;
      move_by(_options.move_whole_travel_on_crossing ? _travel : e.relative);
    }
    return true;
  }
  return false;
}

} // namespace kasdor
