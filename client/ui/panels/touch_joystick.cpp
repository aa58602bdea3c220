/*
 * Turns a finger or the mouse into strengths of the four movement actions. Mouse events arrive in
 * gui_input() and touches in unhandled_input(); both steer through set_knob(), which limits the
 * offset and calls apply_direction(), the one place that presses and releases actions.
 * _touch_index names the pointer in charge, with -1 for none. Floating mode also runs a small
 * state machine: a press starts the hold timer (PRESSING), its end shows the stick (ACTIVE), and
 * lifting the finger returns it to IDLE. The setters save at once, so the settings file follows
 * each change.
 */
#include "client/ui/panels/touch_joystick.hpp"

#include <algorithm>
#include <cmath>

#include "client/player/targeting_manager.hpp"
#include "engine/painter.hpp"
#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/settings_file.hpp"

namespace kasdor {

namespace {

constexpr const char* FILE_NAME = "touch_controls.cfg";

struct Direction {
  const char* action;
  Vector2 axis; // the knob component that presses it
};
// "left", "right", "up", "down"; y grows downward.
constexpr Direction ACTIONS[] = {
    {"move_left", {-1, 0}}, {"move_right", {1, 0}}, {"move_up", {0, -1}}, {"move_down", {0, 1}}};

float length_of(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Scales the colour's own alpha instead of replacing it: the ring's 0.18 at opacity 0.5 is drawn
// with 0.09.
Color with_alpha_scaled(Color c, float factor) {
  c.a *= factor;
  return c;
}

} // namespace

std::filesystem::path TouchJoystick::default_save_path() { return DataDir::current() / FILE_NAME; }

TouchJoystick::TouchJoystick() : TouchJoystick(Options{}) {}

// _save_path reads _options and not the parameter, which has been moved from by then. This relies
// on _options being declared before _save_path.
TouchJoystick::TouchJoystick(Options options)
    : Control("TouchJoystick"), _options(std::move(options)),
      _save_path(_options.save_path.empty() ? default_save_path() : _options.save_path) {}

TouchJoystick::~TouchJoystick() = default;

void TouchJoystick::on_ready() {
  apply_size();
  set_mouse_filter(MouseFilter::STOP);
  _enabled = _options.mobile.value_or(Screen::is_mobile());
  // The default place needs the size set by the first apply_size(): 180 - 16 - 90 gives y 74.
  _fixed_position = {FIXED_LEFT, 180.0f - FIXED_BOTTOM_MARGIN - size().y};
  // Stored values replace the defaults above, including the platform's answer in _enabled. The
  // size factor may change too, hence the second apply_size().
  load();
  apply_size();
  set_position(_fixed_position);
  apply_visibility();
}

// The input map belongs to the screen, so an action left pressed here could keep the character
// walking after the stick is gone.
void TouchJoystick::on_exit_tree() {
  stop_hold_timer();
  release_all_actions();
}

// The control is the square around the ring, and centre() depends on that. The position is
// untouched, so a resize grows or shrinks the stick from its top left corner.
void TouchJoystick::apply_size() {
  _ring_radius = BASE_RING_RADIUS * _size_factor;
  _knob_radius = BASE_KNOB_RADIUS * _size_factor;
  set_size({2 * _ring_radius, 2 * _ring_radius});
}

void TouchJoystick::apply_visibility() {
  bool shown = _enabled && (_mode == Mode::FIXED || _state == State::ACTIVE);
  set_visible(shown);
  // A floating stick never takes the mouse: the world below gets the clicks.
  set_mouse_filter(_mode == Mode::FIXED ? MouseFilter::STOP : MouseFilter::IGNORE);
}

void TouchJoystick::draw(Painter& p) {
  Color ring = _edit_mode ? RING_EDIT_COLOR : RING_COLOR;
  p.circle(centre(), _ring_radius, with_alpha_scaled(ring, _opacity), 48);
  p.circle(centre() + _knob_offset, _knob_radius, with_alpha_scaled(KNOB_COLOR, _opacity), 32);
}

// Shortens a long offset but keeps its direction: with radius 45, (60, 80) has length 100 and
// becomes (27, 36).
void TouchJoystick::set_knob(Vector2 offset) {
  float len = length_of(offset);
  if (len > _ring_radius && len > 0)
    offset = offset * (_ring_radius / len);
  _knob_offset = offset;
  apply_direction();
}

// Projects the offset on each action's axis and divides by the distance that counts as full
// strength. With radius 45 and sensitivity 1, (27, -36) gives right 0.6 and up 0.8, while left and
// down clamp to 0 and are released. Sensitivity 2 halves the distance to 22.5, so both reach 1.
// The sensitivity is kept at 0.5 or more, so the division is sound.
void TouchJoystick::apply_direction() {
  Vector2 d = length_of(_knob_offset) < DEAD_ZONE ? Vector2{0, 0} : _knob_offset;
  float full = _ring_radius / _sensitivity;
  Screen* s = screen();
  for (const Direction& dir : ACTIONS) {
    float along = d.x * dir.axis.x + d.y * dir.axis.y;
    float strength = std::clamp(along / full, 0.0f, 1.0f);
    if (strength > 0) {
      if (s)
        s->input_map().action_press(dir.action, strength);
      // Remembers what the stick itself pressed, so that the other branch releases only those
      // actions, and each just once.
      _pressed_actions.insert(dir.action);
    } else if (_pressed_actions.erase(dir.action) && s) {
      s->input_map().action_release(dir.action);
    }
  }
}

// A centred knob lies in the dead zone, so apply_direction() finds strength 0 everywhere and
// releases what was held.
void TouchJoystick::release_all_actions() {
  _knob_offset = {0, 0};
  apply_direction();
}

void TouchJoystick::tap() {
  if (tap_handler)
    tap_handler();
  else if (targeting_manager)
    targeting_manager->handle_tap();
}

void TouchJoystick::move_by(Vector2 delta) { set_position(position() + delta); }

bool TouchJoystick::gui_input(InputEvent& e) {
  if (!_enabled || _mode != Mode::FIXED)
    return false;
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 3) {
    if (e.pressed) {
      // The press alone toggles edit mode; the button's release is only consumed. Leaving the mode
      // stores the place.
      _edit_mode = !_edit_mode;
      if (!_edit_mode) {
        _fixed_position = position();
        save();
      }
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      // The mouse borrows index 0, so motion steers only between press and release.
      _touch_index = 0;
      if (!_edit_mode)
        set_knob(e.position - centre());
    } else if (_touch_index == 0) {
      end_fixed_touch();
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION && _touch_index == 0) {
    if (_edit_mode)
      move_by(e.relative);
    else
      set_knob(e.position - centre());
    return true;
  }
  return false;
}

// Shared by mouse and touch. In edit mode the new place is written once, at the end of the drag,
// not at each move.
void TouchJoystick::end_fixed_touch() {
  _touch_index = -1;
  release_all_actions();
  if (_edit_mode) {
    _fixed_position = position();
    save();
  }
}

// Fingers never reach the interface: the stick sorts them here, steering or tapping.
void TouchJoystick::unhandled_input(InputEvent& e) {
  if (!_enabled || (e.kind != InputEvent::Kind::TOUCH && e.kind != InputEvent::Kind::TOUCH_DRAG))
    return;
  if (_mode == Mode::FIXED) {
    // Touches come in screen coordinates, while has_point() and centre() use the stick's own.
    Vector2 local = space_transform().inverse(e.position);
    if (e.kind == InputEvent::Kind::TOUCH && e.pressed) {
      // Only a free stick takes a finger. While one steers, a further press goes to tap(), even on
      // the ring; in edit mode it is left unhandled.
      if (_touch_index < 0 && visible() && has_point(local)) {
        _touch_index = e.finger;
        if (!_edit_mode)
          set_knob(local - centre());
        e.handled = true;
      } else if (!_edit_mode) {
        tap();
        e.handled = true;
      }
    } else if (e.kind == InputEvent::Kind::TOUCH && e.finger == _touch_index) {
      end_fixed_touch();
      e.handled = true;
    } else if (e.kind == InputEvent::Kind::TOUCH_DRAG && e.finger == _touch_index) {
      if (_edit_mode)
        move_by(e.relative);
      else
        set_knob(local - centre());
      e.handled = true;
    }
    return;
  }
  if (e.kind == InputEvent::Kind::TOUCH && e.pressed) {
    floating_press(e);
  } else if (_touch_index >= 0 && e.finger == _touch_index) {
    // Presses went to the branch above, so a TOUCH here is the finger lifting. Drags before the
    // stick is ACTIVE are consumed without steering.
    if (e.kind == InputEvent::Kind::TOUCH)
      floating_release();
    else if (_state == State::ACTIVE)
      set_knob(e.position - _press_screen_pos);
  } else {
    return;
  }
  e.handled = true;
}

void TouchJoystick::floating_press(const InputEvent& e) {
  if (_state != State::IDLE)
    return;
  _touch_index = e.finger;
  _press_screen_pos = e.position;
  _state = State::PRESSING;
  stop_hold_timer();
  // If the finger lifts before this fires, the press counts as a tap.
  if (Screen* s = screen())
    _hold_timer = s->after_ms(_hold_time_ms, lifetime(), [this] { on_hold_elapsed(); });
}

void TouchJoystick::on_hold_elapsed() {
  _hold_timer.reset();
  if (_state != State::PRESSING)
    return;
  _state = State::ACTIVE;
  // Puts the centre under the first press: with radius 45, a press at (100, 120) places the corner
  // at (55, 75).
  set_position(_press_screen_pos - centre());
  // The knob starts at the centre even when the finger moved meanwhile.
  release_all_actions();
  apply_visibility();
}

void TouchJoystick::floating_release() {
  if (_state == State::PRESSING) {
    stop_hold_timer();
    _touch_index = -1;
    // Idle again before tap(), so the handler never runs with a press still pending.
    _state = State::IDLE;
    tap();
    return;
  }
  _touch_index = -1;
  // Must precede apply_visibility(), which shows a floating stick only while ACTIVE.
  _state = State::IDLE;
  release_all_actions();
  apply_visibility();
}

void TouchJoystick::stop_hold_timer() {
  if (_hold_timer && screen())
    screen()->cancel_timer(*_hold_timer);
  _hold_timer.reset();
}

// Drops any touch in progress, so later events of that finger no longer match. Floating use moves
// the control, which is why fixed mode restores its stored place.
void TouchJoystick::set_mode(Mode mode) {
  _mode = mode;
  _edit_mode = false;
  _touch_index = -1;
  release_all_actions();
  _state = State::IDLE;
  stop_hold_timer();
  if (_mode == Mode::FIXED)
    set_position(_fixed_position);
  apply_visibility();
  save();
}

void TouchJoystick::set_size_factor(float value) {
  _size_factor = std::clamp(value, MIN_SIZE, MAX_SIZE);
  apply_size();
  save();
}

// Held actions keep their strength until the knob next moves.
void TouchJoystick::set_sensitivity(float value) {
  _sensitivity = std::clamp(value, MIN_SENSITIVITY, MAX_SENSITIVITY);
  save();
}

void TouchJoystick::set_opacity(float value) {
  _opacity = std::clamp(value, MIN_OPACITY, MAX_OPACITY);
  save();
}

// A hold timer already running keeps its old length.
void TouchJoystick::set_hold_time_ms(std::int64_t value) {
  _hold_time_ms = std::clamp(value, MIN_HOLD_MS, MAX_HOLD_MS);
  save();
}

// Builds the file afresh from the members. Since _enabled is among them, after the first save the
// stored value, not the platform check, decides whether the stick is on.
bool TouchJoystick::save() const {
  SettingsFile f;
  f.set_bool(SECTION, "visivel", _enabled);
  f.set_int(SECTION, "modo", static_cast<std::int64_t>(_mode));
  f.set_real(SECTION, "posicao_x", _fixed_position.x);
  f.set_real(SECTION, "posicao_y", _fixed_position.y);
  f.set_real(SECTION, "tamanho", _size_factor);
  f.set_real(SECTION, "sensibilidade", _sensitivity);
  f.set_int(SECTION, "hold_time_ms", _hold_time_ms);
  f.set_real(SECTION, "opacidade", _opacity);
  if (!f.save(_save_path)) {
    Log::warn("TouchJoystick: nao foi possivel salvar " + _save_path.string());
    return false;
  }
  return true;
}

// Values outside the setters' ranges are brought into them, so a hand-edited file cannot make
// the stick vanish, fill the screen or never show.
void TouchJoystick::load() {
  auto f = SettingsFile::load(_save_path);
  if (!f)
    return;
  _enabled = f->get_bool(SECTION, "visivel", _enabled);
  std::int64_t mode = f->get_int(SECTION, "modo", static_cast<std::int64_t>(_mode));
  // Another number keeps the current mode, so the cast cannot yield a value outside the enum.
  if (mode == 0 || mode == 1)
    _mode = static_cast<Mode>(mode);
  _fixed_position.x = static_cast<float>(f->get_real(SECTION, "posicao_x", _fixed_position.x));
  _fixed_position.y = static_cast<float>(f->get_real(SECTION, "posicao_y", _fixed_position.y));
  _size_factor = std::clamp(static_cast<float>(f->get_real(SECTION, "tamanho", _size_factor)),
                            MIN_SIZE, MAX_SIZE);
  _sensitivity = std::clamp(static_cast<float>(f->get_real(SECTION, "sensibilidade", _sensitivity)),
                            MIN_SENSITIVITY, MAX_SENSITIVITY);
  _hold_time_ms =
      std::clamp(f->get_int(SECTION, "hold_time_ms", _hold_time_ms), MIN_HOLD_MS, MAX_HOLD_MS);
  _opacity = std::clamp(static_cast<float>(f->get_real(SECTION, "opacidade", _opacity)),
                        MIN_OPACITY, MAX_OPACITY);
}

} // namespace kasdor
