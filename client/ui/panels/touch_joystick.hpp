#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/control.hpp"
#include "engine/screen.hpp"

namespace kasdor {

class TargetingManager;

// The on-screen movement stick of touch devices. The finger's offset from the stick's centre
// presses the four movement actions with strengths from 0 to 1, which the combat state machine
// reads as one direction. Every tap that does not steer goes to click targeting. Fixed mode
// keeps the stick in one place (moved in an edit mode reached with the right mouse button);
// floating mode shows it under a finger held down for the hold time. Its settings live in
// touch_controls.cfg; the settings panel changes them through the setters, which save.
class TouchJoystick : public Control {
public:
  enum class Mode : std::int64_t { FIXED = 0, FLOATING = 1 };
  enum class State { IDLE = 0, PRESSING = 1, ACTIVE = 2 };

  static constexpr const char* SECTION = "geral";
  static constexpr float BASE_RING_RADIUS = 45.0f;
  static constexpr float BASE_KNOB_RADIUS = 20.0f;
  // Absolute, not scaled with the size.
  static constexpr float DEAD_ZONE = 6.0f;
  static constexpr Color RING_COLOR{1, 1, 1, 0.18f};
  static constexpr Color RING_EDIT_COLOR{1, 0.85f, 0.2f, 0.3f};
  static constexpr Color KNOB_COLOR{1, 1, 1, 0.4f};
  static constexpr float MIN_SIZE = 0.5f, MAX_SIZE = 1.5f;
  static constexpr float MIN_SENSITIVITY = 0.5f, MAX_SENSITIVITY = 2.0f;
  static constexpr float MIN_OPACITY = 0.2f, MAX_OPACITY = 1.0f;
  static constexpr std::int64_t MIN_HOLD_MS = 100, MAX_HOLD_MS = 300;
  static constexpr std::int64_t DEFAULT_HOLD_MS = 180;
  // Left margin, and the HUD's bottom margin under the stick (180 - 16 - side).
  static constexpr float FIXED_LEFT = 35.0f;
  static constexpr float FIXED_BOTTOM_MARGIN = 16.0f;

  struct Options {
    std::filesystem::path save_path; // empty: touch_controls.cfg in the client's data folder
    // Whether this is a phone or tablet; by default what the system says.
    std::optional<bool> mobile;
  };

  static std::filesystem::path default_save_path();

  TouchJoystick();
  explicit TouchJoystick(Options options);
  ~TouchJoystick() override;

  // Receives every tap (handle_tap); set before the stick enters the tree.
  TargetingManager* targeting_manager = nullptr;
  // What a tap does; targeting_manager->handle_tap() unless set.
  std::function<void()> tap_handler;

  void set_mode(Mode mode);
  Mode get_mode() const { return _mode; }
  void set_size_factor(float value);
  float get_size_factor() const { return _size_factor; }
  void set_sensitivity(float value);
  float get_sensitivity() const { return _sensitivity; }
  void set_opacity(float value);
  float get_opacity() const { return _opacity; }
  void set_hold_time_ms(std::int64_t value);
  std::int64_t get_hold_time_ms() const { return _hold_time_ms; }

  bool is_enabled() const { return _enabled; }
  bool is_edit_mode() const { return _edit_mode; }
  State state() const { return _state; }
  Vector2 fixed_position() const { return _fixed_position; }
  Vector2 knob_offset() const { return _knob_offset; }
  float ring_radius() const { return _ring_radius; }
  float knob_radius() const { return _knob_radius; }
  int touch_index() const { return _touch_index; }
  const std::set<std::string>& pressed_actions() const { return _pressed_actions; }
  const std::filesystem::path& save_path() const { return _save_path; }

  // Moves the knob to a raw offset from the centre (shortened to the ring) and applies it.
  void set_knob(Vector2 offset);
  // Writes all eight keys; false when the write failed.
  bool save() const;

  void draw(Painter& painter) override;
  bool gui_input(InputEvent& event) override;

protected:
  void on_ready() override;
  void on_exit_tree() override;
  void unhandled_input(InputEvent& event) override;

private:
  void apply_size();
  void apply_visibility();
  void apply_direction();
  void load();
  void tap();
  void end_fixed_touch();
  void floating_press(const InputEvent& e);
  void floating_release();
  void on_hold_elapsed();
  void stop_hold_timer();
  void release_all_actions();
  Vector2 centre() const { return {_ring_radius, _ring_radius}; }
  void move_by(Vector2 delta);

  Options _options;
  std::filesystem::path _save_path;
  Mode _mode = Mode::FLOATING;
  bool _enabled = false;
  Vector2 _fixed_position{FIXED_LEFT, 74};
  float _size_factor = 1.0f;
  float _ring_radius = BASE_RING_RADIUS;
  float _knob_radius = BASE_KNOB_RADIUS;
  float _sensitivity = 1.0f;
  float _opacity = 1.0f;
  std::int64_t _hold_time_ms = DEFAULT_HOLD_MS;
  int _touch_index = -1;
  Vector2 _knob_offset{0, 0};
  bool _edit_mode = false;
  std::set<std::string> _pressed_actions;
  State _state = State::IDLE;
  Vector2 _press_screen_pos{0, 0};
  std::optional<Screen::TimerId> _hold_timer;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
