#pragma once

#include <memory>
#include <vector>

#include "engine/button.hpp"
#include "engine/panel.hpp"

namespace kasdor {

// A grid of colour swatches; a click picks one.
class ColorPalette : public Panel {
public:
  static constexpr int COLUMNS = 8;
  static constexpr float SWATCH = 9;
  static constexpr float GAP = 2;

  explicit ColorPalette(std::string name = "ColorPalette");
  static const std::vector<Color>& default_colors();
  void set_colors(std::vector<Color> colors) { _colors = std::move(colors); }
  const std::vector<Color>& colors() const { return _colors; }
  Rect2 swatch_rect(int index) const;
  // Shown in the pop-up layer under `anchor`, closing on a press outside.
  void open_under(Rect2 anchor);
  void close();

  Signal<Color> picked;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override;

private:
  std::vector<Color> _colors;
};

// A button showing a colour that opens a palette to change it.
class ColorPickerButton : public Button {
public:
  explicit ColorPickerButton(Color color = {}, std::string name = "ColorPickerButton");
  ~ColorPickerButton() override;
  Color color() const { return _color; }
  // Sets the colour without firing color_changed.
  void set_color(Color c) { _color = c; }
  ColorPalette* palette() const { return _palette.get(); }

  Signal<Color> color_changed;

  void draw(Painter& p) override;

protected:
  void on_click() override;
  Vector2 content_minimum_size() override { return {16, 10}; }

private:
  Color _color;
  std::shared_ptr<ColorPalette> _palette;
};

} // namespace kasdor
