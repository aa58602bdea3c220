#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_event.hpp"

namespace kasdor {

// Named input actions bound to keys and mouse buttons, with a strength from 0 to 1. Code can
// press and release actions itself (the touch stick does), with any strength.
class InputMap {
public:
  struct Binding {
    enum class Kind { KEY, MOUSE_BUTTON, TOUCH };
    Kind kind = Kind::KEY;
    std::int32_t code = 0; // SDL key code, or mouse button (unused for touch)
  };

  // With the usual interface actions bound to their default keys; a program binds its own.
  InputMap();

  void add_action(std::string name);
  bool has_action(std::string_view name) const;
  void bind_key(std::string_view action, std::int32_t keycode);
  void bind_mouse(std::string_view action, int button);
  // A finger touching or leaving the screen.
  void bind_touch(std::string_view action);
  void clear_bindings(std::string_view action);
  std::vector<std::string> actions() const;
  // The action's bindings in the order they were made; none for an unknown action.
  std::vector<Binding> bindings(std::string_view action) const;

  // Whether the event is one of the action's bindings (pressed or released).
  bool event_is_action(const InputEvent& e, std::string_view action) const;
  // A fresh press (no key repeat) of the action.
  bool event_is_action_pressed(const InputEvent& e, std::string_view action) const;
  bool event_is_action_released(const InputEvent& e, std::string_view action) const;

  bool is_action_pressed(std::string_view action) const;
  float get_action_strength(std::string_view action) const;
  // Pressed during the given frame (the screen passes its frame number).
  bool is_action_just_pressed(std::string_view action, std::uint64_t frame) const;
  void action_press(std::string_view action, float strength = 1.0f);
  void action_release(std::string_view action);
  void release_all();
  // Four actions as one direction, its length at most 1.
  Vector2 get_vector(std::string_view negative_x, std::string_view positive_x,
                     std::string_view negative_y, std::string_view positive_y) const;

  // Follows pressed and released bindings; the screen calls it for every raw event.
  void update_from_event(const InputEvent& e, std::uint64_t frame);

private:
  struct Action {
    std::vector<Binding> bindings;
    float strength = 0.0f;
    std::uint64_t pressed_frame = 0;
  };
  const Action* find(std::string_view name) const;
  Action* find(std::string_view name);
  static bool matches(const Binding& b, const InputEvent& e);

  std::map<std::string, Action, std::less<>> _actions;
  std::uint64_t _frame = 0;
};

} // namespace kasdor
