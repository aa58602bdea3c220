#pragma once

#include <optional>

#include "engine/control.hpp"

namespace kasdor {

// A horizontal slider whose value sits on the grid min + k * step. Dragging fires value_changed
// at every step crossed and drag_ended once at the release (with whether the value changed
// during the drag). A press gives it the focus; only then does the wheel move it by one step,
// so a list of sliders scrolls under the pointer without moving the one that slides under it.
class Slider : public Control {
public:
  explicit Slider(std::string name = "Slider");

  double min_value() const { return _min; }
  double max_value() const { return _max; }
  double step() const { return _step; }
  void set_range(double min, double max, double step);
  double value() const { return _value; }
  // Snaps and clamps; fires value_changed when the value changed.
  void set_value(double v);
  void set_value_no_signal(double v);
  bool dragging() const { return _dragging; }
  // The fraction 0..1 of the value within the range.
  double ratio() const;

  Signal<double> value_changed;
  Signal<> drag_started;
  Signal<bool> drag_ended;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override { return {20, 8}; }

private:
  double snap(double v) const;
  double value_at(float x) const;
  static constexpr float GRABBER_W = 5;

  double _min = 0, _max = 100, _step = 1, _value = 0;
  bool _dragging = false;
  double _drag_start_value = 0;
};

// A bar that fills with its value between min and max.
class ProgressBar : public Control {
public:
  explicit ProgressBar(std::string name = "ProgressBar") : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::IGNORE);
  }
  void set_range(double min, double max) {
    _min = min;
    _max = max;
  }
  double value() const { return _value; }
  void set_value(double v);
  double max_value() const { return _max; }
  double ratio() const;
  void set_fill_color(Color c) { _fill = c; }
  void set_show_percentage(bool s) { _percent = s; }
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override { return {4, 4}; }

private:
  double _min = 0, _max = 100, _value = 0;
  std::optional<Color> _fill;
  bool _percent = false;
};

} // namespace kasdor
