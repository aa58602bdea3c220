/*
 * Splits a text into lines and draws each of them aligned in the control's box. The style and the
 * lines are worked out anew on every call, so measuring and drawing follow the current text, size
 * and settings with no cache to reset. Both text_size() and draw() take their lines from lines(),
 * which keeps the measured height in step with what is painted.
 */
#include "engine/label.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

Label::Label(std::string text, std::string name)
    : Control(std::move(name)), _text(std::move(text)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

TextStyle Label::style() const {
  TextStyle s = text_style();
  if (!_font.empty())
    s.font = _font;
  s.bold = _bold;
  s.outline = _outline;
  s.outline_color = _outline_color;
  return s;
}

std::vector<std::string> Label::lines() {
  Fonts& f = fonts();
  // A width of 0 or less leaves nothing to wrap to, so only the text's own newlines split it. An
  // empty text still gives one empty line, and a trailing newline adds one.
  if (_wrap == Wrap::NONE || size().x <= 0) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
      std::size_t nl = _text.find('\n', start);
      out.push_back(_text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos)
        break;
      start = nl + 1;
    }
    return out;
  }
  return f.wrap(style(), _text, size().x, _wrap == Wrap::WORD_SMART);
}

Vector2 Label::text_size() {
  Fonts& f = fonts();
  TextStyle s = style();
  float w = 0;
  std::vector<std::string> ls = lines();
  for (const std::string& l : ls)
    w = std::max(w, f.measure(s, l).x);
  return {w, f.line_height(s) * static_cast<float>(ls.size())};
}

Vector2 Label::content_minimum_size() {
  if (_wrap != Wrap::NONE) {
    // Wrapped text takes the width it is given and grows down.
    return {0, text_size().y};
  }
  return text_size();
}

Rect2 Label::text_rect() {
  const Vector2 t = text_size();
  // The offset turns negative when the text is wider than the box: 140 centred in 100 starts at
  // -20.
  const float x = _h == HAlign::LEFT     ? 0
                  : _h == HAlign::CENTER ? (size().x - t.x) / 2
                                         : size().x - t.x;
  const float y = _v == VAlign::TOP      ? 0
                  : _v == VAlign::CENTER ? (size().y - t.y) / 2
                                         : size().y - t.y;
  return {x, y, t.x, t.y};
}

void Label::draw(Painter& p) {
  Fonts& f = p.fonts();
  TextStyle s = style();
  std::vector<std::string> ls = lines();
  float lh = f.line_height(s);
  float total = lh * static_cast<float>(ls.size());
  float y = _v == VAlign::TOP      ? 0
            : _v == VAlign::CENTER ? (size().y - total) / 2
                                   : size().y - total;
  for (const std::string& l : ls) {
    float w = f.measure(s, l).x;
    // Each line is placed by its own width, not the widest one's: centred in a box of 100, lines
    // of 60 and 40 start at 20 and 30.
    float x = _h == HAlign::LEFT ? 0 : _h == HAlign::CENTER ? (size().x - w) / 2 : size().x - w;
    p.text({x, y}, s, l, _color);
    y += lh;
  }
}

} // namespace kasdor
