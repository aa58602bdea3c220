#pragma once

#include <string>
#include <vector>

#include "engine/control.hpp"

namespace kasdor {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

// Text in a box: size, colour, outline, alignment and wrapping. Ignores the mouse by default.
class Label : public Control {
public:
  enum class Wrap { NONE, WORD, WORD_SMART }; // WORD_SMART also breaks words too long for a line

  explicit Label(std::string text = {}, std::string name = "Label");

  const std::string& text() const { return _text; }
  void set_text(std::string text) { _text = std::move(text); }
  Color font_color() const { return _color; }
  void set_font_color(Color c) { _color = c; }
  void set_outline(int size, Color color = {0, 0, 0, 1}) {
    _outline = size;
    _outline_color = color;
  }
  int outline_size() const { return _outline; }
  void set_font(std::string path) { _font = std::move(path); }
  const std::string& font() const { return _font; }
  void set_bold(bool b) { _bold = b; }
  void set_h_align(HAlign a) { _h = a; }
  void set_v_align(VAlign a) { _v = a; }
  HAlign h_align() const { return _h; }
  VAlign v_align() const { return _v; }
  void set_wrap(Wrap w) { _wrap = w; }

  TextStyle style() const;
  // The lines as laid out at the current width.
  std::vector<std::string> lines();
  // Width of the widest line, height of all lines.
  Vector2 text_size();
  // Where the lines are drawn in the label's own space, placed by its alignment (a text larger
  // than the box reaches beyond it).
  Rect2 text_rect();

  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override;

private:
  std::string _text;
  Color _color{1, 1, 1, 1};
  int _outline = 0;
  Color _outline_color{0, 0, 0, 1};
  std::string _font;
  bool _bold = false;
  HAlign _h = HAlign::LEFT;
  VAlign _v = VAlign::TOP;
  Wrap _wrap = Wrap::NONE;
};

} // namespace kasdor
