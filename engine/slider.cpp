/*
 * Maps pointer and wheel input to a slider value and draws the slider and the progress bar. Each
 * value a slider takes in passes through snap(), and set_value() then fires the signal only if the
 * snapped result differs. A press starts a drag, motion feeds value_at() into set_value(), and the
 * release ends the drag.
 */
#include "engine/slider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

Slider::Slider(std::string name) : Control(std::move(name)) { set_focus_mode(FocusMode::CLICK); }

void Slider::set_range(double min, double max, double step) {
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step))
    return;
  _min = min;
  // A max below min collapses the range to the single value min.
  _max = std::max(min, max);
  _step = step > 0 ? step : 0;
  // The old value is refitted to the new range without firing value_changed.
  _value = snap(_value);
}

double Slider::snap(double v) const {
  if (!std::isfinite(v))
    v = _min;
  if (_step > 0)
    v = _min + std::round((v - _min) / _step) * _step;
  // Clamping comes after rounding, so max stays reachable off the grid: with 0..10 and step 4, 10
  // rounds to 12 and is cut back to 10.
  return std::clamp(v, _min, _max);
}

void Slider::set_value(double v) {
  double s = snap(v);
  if (s == _value)
    return;
  _value = s;
  value_changed.emit(_value);
}

void Slider::set_value_no_signal(double v) { _value = snap(v); }

double Slider::ratio() const { return _max > _min ? (_value - _min) / (_max - _min) : 0.0; }

double Slider::value_at(float x) const {
  float usable = std::max(1.0f, size().x - GRABBER_W);
  // The grabber's centre follows the pointer, so half its width is lost at each end: at width 105
  // the travel is 100, and x = 52.5 gives 0.5.
  double k = std::clamp((x - GRABBER_W / 2) / usable, 0.0f, 1.0f);
  return _min + k * (_max - _min);
}

bool Slider::gui_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      _dragging = true;
      // Taken before the press moves the value, so a plain click that changes it also reports true
      // in drag_ended.
      _drag_start_value = _value;
      drag_started.emit();
      set_value(value_at(e.position.x));
    } else if (_dragging) {
      _dragging = false;
      drag_ended.emit(_value != _drag_start_value);
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
    if (_dragging)
      set_value(value_at(e.position.x));
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_WHEEL && e.wheel.y != 0) {
    // Not its own yet: the wheel goes on to whatever scrolls around it.
    if (!screen() || screen()->focus_owner() != this)
      return false;
    // A slider without steps moves by a twentieth of its range, 5 for 0..100.
    double step = _step > 0 ? _step : (_max - _min) / 20;
    set_value(_value + (e.wheel.y > 0 ? step : -step));
    return true;
  }
  return false;
}

void Slider::draw(Painter& p) {
  float h = size().y;
  StyleBox track = theme().box("slider_track");
  StyleBox fill = theme().box("slider_fill");
  StyleBox grab = theme().box("slider_grabber");
  float th = std::max(2.0f, h / 3);
  Rect2 tr{GRABBER_W / 2, (h - th) / 2, std::max(0.0f, size().x - GRABBER_W), th};
  track.draw(p, tr);
  // Measured from the track's start, which is half a grabber in; used as the grabber's left edge,
  // it centres the grabber on the end of the fill.
  float gx = static_cast<float>(ratio()) * tr.w;
  fill.draw(p, {tr.x, tr.y, gx, tr.h});
  grab.draw(p, {gx, 0, GRABBER_W, h});
}

void ProgressBar::set_value(double v) {
  if (!std::isfinite(v))
    return;
  _value = std::clamp(v, _min, std::max(_min, _max));
}

double ProgressBar::ratio() const { return _max > _min ? (_value - _min) / (_max - _min) : 0.0; }

void ProgressBar::draw(Painter& p) {
  Rect2 r{0, 0, size().x, size().y};
  theme().box("progress_bg").draw(p, r);
  StyleBox fill = theme().box("progress_fill");
  if (_fill)
    fill.bg = *_fill;
  float inset = 1;
  fill.draw(p, {inset, inset, std::max(0.0f, (r.w - 2 * inset) * static_cast<float>(ratio())),
                std::max(0.0f, r.h - 2 * inset)});
  if (_percent) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(ratio() * 100)));
    TextStyle s = text_style();
    Vector2 t = p.fonts().measure(s, buf);
    p.text({(r.w - t.x) / 2, (r.h - t.y) / 2}, s, buf, theme().font_color);
  }
}

} // namespace kasdor
