/*
 * Offers a fixed set of colours as a grid of swatches, and a button that shows the current colour
 * and opens that grid. A click on the button creates the palette if needed and places it near the
 * button as a modal; a picked swatch travels back through the picked signal, and the button stores
 * it and reports a change.
 */
#include "engine/color_picker.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

ColorPalette::ColorPalette(std::string name) : Panel(std::move(name)), _colors(default_colors()) {}

const std::vector<Color>& ColorPalette::default_colors() {
  static const std::vector<Color> colors = {
      {1, 1, 1, 1},
      {0.75f, 0.75f, 0.75f, 1},
      {0.5f, 0.5f, 0.5f, 1},
      {0.2f, 0.2f, 0.2f, 1},
      {0, 0, 0, 1},
      {1, 0.85f, 0.2f, 1},
      {1, 0.6f, 0.1f, 1},
      {0.6f, 0.35f, 0.1f, 1},
      {1, 0.25f, 0.25f, 1},
      {0.7f, 0.1f, 0.1f, 1},
      {1, 0.45f, 0.7f, 1},
      {0.6f, 0.2f, 0.8f, 1},
      {0.3f, 0.55f, 1, 1},
      {0.1f, 0.25f, 0.7f, 1},
      {0.3f, 0.9f, 1, 1},
      {0.1f, 0.6f, 0.6f, 1},
      {0.4f, 1, 0.4f, 1},
      {0.1f, 0.6f, 0.2f, 1},
      {0.7f, 0.9f, 0.3f, 1},
      {0.4f, 0.45f, 0.2f, 1},
      {1, 1, 0.55f, 1},
      {0.95f, 0.8f, 0.6f, 1},
      {0.55f, 0.47f, 0.3f, 1},
      {0.3f, 0.2f, 0.15f, 1},
  };
  return colors;
}

Rect2 ColorPalette::swatch_rect(int index) const {
  // Swatches fill row by row from the left, so index COLUMNS is the first of the second row.
  int col = index % COLUMNS, row = index / COLUMNS;
  return {GAP + static_cast<float>(col) * (SWATCH + GAP),
          GAP + static_cast<float>(row) * (SWATCH + GAP), SWATCH, SWATCH};
}

Vector2 ColorPalette::content_minimum_size() {
  // Rounds up, so a partly filled last row still gets its full height.
  int rows = (static_cast<int>(_colors.size()) + COLUMNS - 1) / COLUMNS;
  return {GAP + COLUMNS * (SWATCH + GAP), GAP + static_cast<float>(rows) * (SWATCH + GAP)};
}

void ColorPalette::open_under(Rect2 anchor) {
  Screen* sc = screen();
  if (!sc)
    return;
  Vector2 m = minimum_size();
  Vector2 canvas = sc->canvas_size();
  // Keeps the palette inside the right edge: on a canvas 400 wide, a palette of 120 anchored at
  // 350 moves to 280. The inner max keeps the upper bound from going below zero, which std::clamp
  // requires, when the palette is wider than the canvas.
  float x = std::clamp(anchor.x, 0.0f, std::max(0.0f, canvas.x - m.x));
  float y = anchor.y + anchor.h;
  // With too little room below, the palette goes above the anchor, but not past the top of the
  // canvas.
  if (y + m.y > canvas.y)
    y = std::max(0.0f, anchor.y - m.y);
  set_position({x, y});
  set_size(m);
  show();
  sc->push_modal(*this, true);
}

void ColorPalette::close() {
  hide();
  if (screen())
    screen()->pop_modal(*this);
}

bool ColorPalette::gui_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && !e.pressed && e.button == 1) {
    for (int i = 0; i < static_cast<int>(_colors.size()); ++i) {
      if (swatch_rect(i).contains(e.position)) {
        // Keeps the palette alive while closing it and running handlers that may free it.
        std::shared_ptr<Node> hold = shared();
        Color c = _colors[i];
        // A palette placed on another layer stays open after a pick. The popup closes before the
        // signal, so handlers find it already gone from the screen.
        if (layer() && layer()->number() == Screen::POPUP_LAYER)
          close();
        picked.emit(c);
        return true;
      }
    }
  }
  // Everything else is consumed too, including clicks in the gaps between swatches.
  return true;
}

void ColorPalette::draw(Painter& p) {
  Panel::draw(p);
  for (int i = 0; i < static_cast<int>(_colors.size()); ++i) {
    Rect2 r = swatch_rect(i);
    p.fill_rect(r, _colors[i]);
    p.rect_outline(r, {0, 0, 0, 1}, 0.5f);
  }
}

ColorPickerButton::ColorPickerButton(Color color, std::string name)
    : Button({}, std::move(name)), _color(color) {}

ColorPickerButton::~ColorPickerButton() {
  // The palette hangs under the popup layer and not under the button, so it has to be removed from
  // there separately.
  if (_palette && _palette->parent())
    _palette->queue_free();
}

void ColorPickerButton::on_click() {
  Screen* sc = screen();
  if (!sc)
    return;
  // Built on the first click and reused afterwards, unless it has left the tree, in which case a
  // new one replaces it.
  if (!_palette || !_palette->is_inside_tree()) {
    _palette = std::make_shared<ColorPalette>();
    _palette->hide();
    sc->popup_layer().add_child(_palette);
    _palette->picked.connect(lifetime(), [this](Color c) {
      // Picking the current colour again closes the palette without reporting a change.
      if (c == _color)
        return;
      _color = c;
      color_changed.emit(c);
    });
  }
  _palette->open_under(global_rect());
}

void ColorPickerButton::draw(Painter& p) {
  Button::draw(p);
  StyleBox b = style(draw_state());
  Rect2 in = b.content_rect({0, 0, size().x, size().y});
  // When the box's margins leave less than 2 in either direction, the colour fills the button
  // inset by 2 instead, so it stays visible.
  if (in.w < 2 || in.h < 2)
    in = {2, 2, std::max(0.0f, size().x - 4), std::max(0.0f, size().y - 4)};
  p.fill_rect(in, _color);
}

} // namespace kasdor
