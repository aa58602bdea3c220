#pragma once

#include "engine/control.hpp"

namespace kasdor {

// Shows one content control (its first control child) through a clipped window. The wheel and
// a drag on the content scroll it, a drag on the bar moves it proportionally. Horizontal
// scrolling is off unless enabled; the content then takes the area's width.
class ScrollArea : public Control {
public:
  static constexpr float BAR_WIDTH = 3;
  static constexpr float WHEEL_STEP = 16;

  explicit ScrollArea(std::string name = "ScrollArea");

  Control* content() const;
  Vector2 scroll() const { return _scroll; }
  void set_scroll(Vector2 s);
  Vector2 max_scroll();
  void set_horizontal_enabled(bool on) { _horizontal = on; }
  void set_vertical_enabled(bool on) { _vertical = on; }

  Signal<Vector2> scrolled;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override;
  void layout_children() override;

private:
  bool _horizontal = false;
  bool _vertical = true;
  Vector2 _scroll{0, 0};
  bool _dragging = false;
  bool _bar_drag = false;
};

} // namespace kasdor
