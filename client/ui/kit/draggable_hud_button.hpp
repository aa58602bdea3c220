#pragma once

#include <functional>
#include <memory>

#include "engine/control.hpp"

namespace kasdor {

// The gesture of a HUD button that a click toggles and a drag moves. A press starts it; motion
// adds to the travel, and once the travel is longer than LIMIAR_ARRASTO the press is a drag that
// moves the button with the pointer, kept inside the visible screen; the release saves the
// position after a drag and clicks otherwise. It takes the button's raw pointer input, so a
// drag never counts as the button's own click.
class DraggableHudButton {
public:
  static constexpr float LIMIAR_ARRASTO = 4.0f;

  struct Options {
    // The spell hotkey bar's variant: the crossing motion moves the button by the whole travel,
    // and the release saves also without a drag.
    bool move_whole_travel_on_crossing = false;
    bool save_without_drag = false;
  };

  DraggableHudButton(Control& button, std::function<void()> on_click,
                     std::function<void()> on_save);
  DraggableHudButton(Control& button, std::function<void()> on_click, std::function<void()> on_save,
                     Options options);
  DraggableHudButton(const DraggableHudButton&) = delete;
  DraggableHudButton& operator=(const DraggableHudButton&) = delete;

  bool pressing() const { return _pressing; }
  bool became_drag() const { return _drag; }
  Vector2 travel() const { return _travel; }
  // Whether dragging is allowed (the hotkey bar locks its slots).
  void set_drag_enabled(bool on) { _enabled = on; }

  // The gesture step for one event in the button's local coordinates; true when consumed.
  bool handle(InputEvent& e);

  // Puts `button` at `position` of its parent and keeps it there: a button that anchors placed
  // is pinned at that spot, or the layout of the next frame would put it back.
  static void place(Control& button, Vector2 position);

private:
  void move_by(Vector2 delta);

  Control& _button;
  std::function<void()> _on_click;
  std::function<void()> _on_save;
  Options _options;
  bool _enabled = true;
  bool _pressing = false;
  bool _drag = false;
  Vector2 _travel{0, 0};
  // The button's input stops reaching this gesture when either of the two goes away.
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
