/*
 * Turns raw input events into strengths of named actions and answers questions about both. One
 * path keeps state: update_from_event compares an event with the bindings and stores the strength
 * and the frame of the press, which the polling calls read later. The other path, event_is_action
 * with its pressed and released forms, looks only at the event and the bindings, so it does not
 * depend on that state. ACTION events carry the action's name and skip the bindings in both paths.
 */
#include "engine/input_map.hpp"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>

namespace kasdor {

InputMap::InputMap() {
  const std::pair<const char*, std::int32_t> keys[] = {
      {"ui_accept", SDLK_RETURN},
      {"ui_accept", SDLK_KP_ENTER},
      {"ui_focus_next", SDLK_TAB},
      {"ui_cancel", SDLK_ESCAPE},
      {"ui_left", SDLK_LEFT},
      {"ui_right", SDLK_RIGHT},
      {"ui_up", SDLK_UP},
      {"ui_down", SDLK_DOWN},
      {"ui_text_backspace", SDLK_BACKSPACE},
      {"ui_text_delete", SDLK_DELETE},
  };
  for (const auto& [action, key] : keys)
    bind_key(action, key);
  bind_mouse("click", 1);
  bind_touch("click");
}

// try_emplace leaves an existing entry alone, so adding a name again keeps its bindings and
// strength.
void InputMap::add_action(std::string name) { _actions.try_emplace(std::move(name)); }

bool InputMap::has_action(std::string_view name) const { return find(name) != nullptr; }

std::vector<InputMap::Binding> InputMap::bindings(std::string_view action) const {
  const Action* a = find(action);
  return a ? a->bindings : std::vector<Binding>{};
}

void InputMap::bind_key(std::string_view action, std::int32_t keycode) {
  // Adding the action first means the find below cannot return null. Bindings are not compared
  // with earlier ones, so binding a key twice stores it twice.
  add_action(std::string(action));
  find(action)->bindings.push_back({Binding::Kind::KEY, keycode});
}

void InputMap::bind_mouse(std::string_view action, int button) {
  add_action(std::string(action));
  find(action)->bindings.push_back({Binding::Kind::MOUSE_BUTTON, button});
}

void InputMap::bind_touch(std::string_view action) {
  add_action(std::string(action));
  find(action)->bindings.push_back({Binding::Kind::TOUCH, 0});
}

// Only the bindings go: the action stays known and keeps its current strength.
void InputMap::clear_bindings(std::string_view action) {
  if (Action* a = find(action))
    a->bindings.clear();
}

std::vector<std::string> InputMap::actions() const {
  std::vector<std::string> out;
  for (const auto& [name, a] : _actions)
    out.push_back(name);
  return out;
}

const InputMap::Action* InputMap::find(std::string_view name) const {
  auto it = _actions.find(name);
  return it == _actions.end() ? nullptr : &it->second;
}

InputMap::Action* InputMap::find(std::string_view name) {
  auto it = _actions.find(name);
  return it == _actions.end() ? nullptr : &it->second;
}

bool InputMap::matches(const Binding& b, const InputEvent& e) {
  if (b.kind == Binding::Kind::KEY)
    return e.kind == InputEvent::Kind::KEY && e.keycode == b.code;
  // Whichever finger it is, going down or up matches; a TOUCH_DRAG event matches no binding.
  if (b.kind == Binding::Kind::TOUCH)
    return e.kind == InputEvent::Kind::TOUCH;
  return e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == b.code;
}

bool InputMap::event_is_action(const InputEvent& e, std::string_view action) const {
  // Matched by name alone, so this holds even for an action that was never added.
  if (e.kind == InputEvent::Kind::ACTION)
    return e.action == action;
  const Action* a = find(action);
  if (!a)
    return false;
  return std::any_of(a->bindings.begin(), a->bindings.end(),
                     [&](const Binding& b) { return matches(b, e); });
}

bool InputMap::event_is_action_pressed(const InputEvent& e, std::string_view action) const {
  return e.pressed && !e.echo && event_is_action(e, action);
}

bool InputMap::event_is_action_released(const InputEvent& e, std::string_view action) const {
  return !e.pressed && event_is_action(e, action);
}

bool InputMap::is_action_pressed(std::string_view action) const {
  return get_action_strength(action) > 0.0f;
}

float InputMap::get_action_strength(std::string_view action) const {
  const Action* a = find(action);
  return a ? a->strength : 0.0f;
}

bool InputMap::is_action_just_pressed(std::string_view action, std::uint64_t frame) const {
  const Action* a = find(action);
  // The strength must still be above 0, so an action pressed and released again within the frame
  // gives false.
  return a && a->strength > 0.0f && a->pressed_frame == frame;
}

void InputMap::action_press(std::string_view action, float strength) {
  add_action(std::string(action));
  Action* a = find(action);
  // NaN would pass through std::clamp unchanged, so it becomes 0 first; infinity also becomes 0,
  // not 1.
  if (!std::isfinite(strength))
    strength = 0.0f;
  strength = std::clamp(strength, 0.0f, 1.0f);
  // Only a rise from 0 starts a new press: going from 0.3 to 0.8 keeps the earlier frame. A press
  // made by code takes the frame number last given to update_from_event.
  if (a->strength <= 0.0f && strength > 0.0f)
    a->pressed_frame = _frame;
  a->strength = strength;
}

void InputMap::action_release(std::string_view action) {
  if (Action* a = find(action))
    a->strength = 0.0f;
}

void InputMap::release_all() {
  for (auto& [name, a] : _actions)
    a.strength = 0.0f;
}

Vector2 InputMap::get_vector(std::string_view nx, std::string_view px, std::string_view ny,
                             std::string_view py) const {
  Vector2 v{get_action_strength(px) - get_action_strength(nx),
            get_action_strength(py) - get_action_strength(ny)};
  float len = length(v);
  // Only longer vectors are scaled: (1, 1) has length 1.41 and becomes about (0.71, 0.71), while
  // (0.5, 0) keeps its partial strength.
  return len > 1.0f ? v * (1.0f / len) : v;
}

void InputMap::update_from_event(const InputEvent& e, std::uint64_t frame) {
  _frame = frame;
  if (e.echo)
    return;
  if (e.kind == InputEvent::Kind::ACTION) {
    if (e.pressed) {
      action_press(e.action, e.strength);
    } else {
      action_release(e.action);
    }
    return;
  }
  // The search does not stop at a match, so a key bound to two actions drives both.
  for (auto& [name, a] : _actions) {
    for (const Binding& b : a.bindings) {
      if (!matches(b, e))
        continue;
      if (e.pressed) {
        // Without this test, pressing a second binding while the first is held would make the
        // action count as just pressed again.
        if (a.strength <= 0.0f)
          a.pressed_frame = frame;
        a.strength = 1.0f;
      } else {
        a.strength = 0.0f;
      }
    }
  }
}

} // namespace kasdor
