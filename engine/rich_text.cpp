/*
 * Turns markup into styled spans, wraps them into positioned pieces, and draws and selects text by
 * those pieces. Appending only parses; the layout catches up in update_layout(), which draw(),
 * offset_at() and the minimum size call before they read pieces. Selection ends are byte offsets
 * into plain_text(), and each piece carries its own offset, which ties points on screen to text.
 * Pieces stay sorted by line and by offset, and the binary searches rely on that.
 */
#include "engine/rich_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL2/SDL.h>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"

namespace kasdor {

RichText::RichText(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

// Only '[' needs replacing, because parse() gives ']' no meaning unless a '[' came before it.
std::string RichText::escape(std::string_view plain) {
  std::string out;
  for (char c : plain) {
    if (c == '[') {
      out += "[lb]";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<Color> RichText::named_color(std::string_view name) {
  struct Named {
    const char* name;
    Color color;
  };
  static const Named table[] = {
      {"white", {1, 1, 1, 1}},          {"black", {0, 0, 0, 1}},
      {"gold", {1.0f, 0.85f, 0.2f, 1}}, {"green", {0.4f, 1.0f, 0.4f, 1}},
      {"grey", {0.6f, 0.6f, 0.6f, 1}},  {"gray", {0.6f, 0.6f, 0.6f, 1}},
      {"red", {1.0f, 0.4f, 0.4f, 1}},   {"yellow", {1, 1, 0, 1}},
      {"highlight", {1, 1, 0.55f, 1}},  {"blue", {0.3f, 0.55f, 1.0f, 1}},
      {"orange", {1, 0.6f, 0.1f, 1}},   {"cyan", {0.3f, 0.9f, 1, 1}},
  };
  for (const Named& n : table) {
    if (name == n.name)
      return n.color;
  }
  if (name.size() == 7 && name[0] == '#') {
    auto hex = [&](std::size_t i) -> int {
      char h[3] = {name[i], name[i + 1], 0};
      char* end = nullptr;
      long v = std::strtol(h, &end, 16);
      // Both characters must have been consumed, so a pair such as "1g" is refused.
      return end == h + 2 ? static_cast<int>(v) : -1;
    };
    int r = hex(1), g = hex(3), b = hex(5);
    if (r >= 0 && g >= 0 && b >= 0)
      return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1};
  }
  return std::nullopt;
}

// Splits markup into spans of one style each. The style lives in `state`, so a tag opened in one
// call still applies in the next. An unclosed '[' makes the rest of the input literal text.
std::vector<RichText::Span> RichText::parse(std::string_view m, ParseState& state) {
  std::vector<Span> out;
  int& bold = state.bold;
  std::vector<std::optional<Color>>& colors = state.colors;
  std::string cur;
  // Must run before the style changes, since the collected text belongs to the style in force
  // until then. Empty text makes no span, so "[b][/b]" yields nothing.
  auto flush = [&] {
    if (cur.empty())
      return;
    Span s;
    s.text = std::move(cur);
    s.bold = bold > 0;
    if (!colors.empty())
      s.color = colors.back();
    out.push_back(std::move(s));
    cur.clear();
  };
  for (std::size_t i = 0; i < m.size();) {
    if (m[i] != '[') {
      cur += m[i++];
      continue;
    }
    std::size_t close = m.find(']', i);
    if (close == std::string_view::npos) {
      cur += m.substr(i);
      break;
    }
    std::string_view tag = m.substr(i + 1, close - i - 1);
    bool known = true;
    if (tag == "lb") {
      cur += '[';
    } else if (tag == "b") {
      flush();
      ++bold;
    } else if (tag == "/b") {
      flush();
      bold = std::max(0, bold - 1);
    } else if (tag.substr(0, 6) == "color=") {
      flush();
      // An unknown colour name still pushes an empty entry, so its [/color] removes that entry and
      // not an enclosing colour. Text inside it is drawn in the default colour.
      colors.push_back(named_color(tag.substr(6)));
    } else if (tag == "/color") {
      flush();
      if (!colors.empty())
        colors.pop_back();
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
    } else {
      // Only the '[' is taken as text and scanning goes on right after it, so a known tag further
      // on is still found: "[x[b]" shows "[x" and then turns bold.
      cur += m[i++]; // an unknown tag shows as it is
    }
  }
  flush();
  return out;
}

void RichText::append_markup(std::string_view markup) {
  for (Span& s : parse(markup, _state))
    _spans.push_back(std::move(s));
}

// Goes through the same parser as markup, so the text takes on the style of tags that are still
// open.
void RichText::add_text(std::string_view plain) {
  if (plain.empty())
    return;
  append_markup(escape(plain));
}

// The laid width and style may stay: with the counters and cursor at zero, the next
// update_layout() simply starts from the first span.
void RichText::clear() {
  _spans.clear();
  _state = {};
  _pieces.clear();
  _laid_spans = 0;
  _text_bytes = 0;
  _cursor_x = _cursor_y = 0;
  deselect();
  _selecting = false;
}

std::string RichText::plain_text() const {
  std::string out;
  for (const Span& s : _spans)
    out += s.text;
  return out;
}

namespace {
bool same_style(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.size == b.size && a.bold == b.bold && a.outline == b.outline;
}
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

void RichText::update_layout(float width) {
  TextStyle base = text_style();
  // A new width or style moves every line break, so all pieces are dropped and every span is laid
  // out again. Otherwise the loop below goes on from the cursor where the last span ended.
  if (width != _laid_width || !same_style(base, _laid_style)) {
    _pieces.clear();
    _laid_spans = 0;
    _text_bytes = 0;
    _cursor_x = _cursor_y = 0;
    _laid_width = width;
    _laid_style = base;
    _line_height = fonts().line_height(base);
  }
  while (_laid_spans < _spans.size())
    lay_out_span(_laid_spans++);
}

// Breaks one span into pieces, starting at the cursor the previous span left, so spans can share a
// line. Newlines make no piece but do count in _text_bytes, which keeps offsets in step with
// plain_text().
void RichText::lay_out_span(std::size_t si) {
  Fonts& f = fonts();
  TextStyle st = _laid_style;
  st.bold = _spans[si].bold;
  const float width = _laid_width;
  const std::string& t = _spans[si].text;
  const std::size_t span_start = _text_bytes;
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '\n') {
      _cursor_x = 0;
      _cursor_y += _line_height;
      ++i;
      continue;
    }
    // A word with the spaces that follow it.
    std::size_t j = i;
    while (j < t.size() && t[j] != ' ' && t[j] != '\n')
      ++j;
    while (j < t.size() && t[j] == ' ')
      ++j;
    std::string word = t.substr(i, j - i);
    // The wrap test ignores trailing spaces, so a word that fits is not pushed down by the space
    // after it. For a word of spaces only, npos + 1 is 0 and `trimmed` is empty.
    std::string trimmed = word.substr(0, word.find_last_not_of(' ') + 1);
    float w = f.measure(st, trimmed).x;
    // A word at the start of a line never wraps, so one wider than the text sticks out instead of
    // leaving an empty line. A width of 0 or less turns wrapping off.
    if (_cursor_x > 0 && width > 0 && _cursor_x + w > width) {
      _cursor_x = 0;
      _cursor_y += _line_height;
    }
    float advance = f.measure(st, word).x;
    _pieces.push_back({std::move(word), si, {_cursor_x, _cursor_y}, span_start + i});
    _cursor_x += advance;
    i = j;
  }
  _text_bytes += t.size();
}

std::pair<std::size_t, std::size_t> RichText::pieces_between(float top, float bottom) const {
  // The first search finds the first line whose lower edge is below `top`. With a line height of
  // 10, top 25 and bottom 40, it skips the line at 10 and returns those at 20 and 30.
  auto first = std::lower_bound(_pieces.begin(), _pieces.end(), top - _line_height,
                                [](const Piece& p, float y) { return p.at.y <= y; });
  auto last = std::lower_bound(first, _pieces.end(), bottom,
                               [](const Piece& p, float y) { return p.at.y < y; });
  return {static_cast<std::size_t>(first - _pieces.begin()),
          static_cast<std::size_t>(last - _pieces.begin())};
}

Vector2 RichText::content_minimum_size() {
  if (!_fit)
    return {0, 0};
  // The height depends on the present width, so it is right only for that width. The reported
  // minimum width is 0, leaving the width to the parent.
  update_layout(size().x);
  return {0, _spans.empty() ? 0 : _cursor_y + _line_height};
}

void RichText::draw(Painter& p) {
  update_layout(size().x);
  TextStyle base = _laid_style;
  base.bold = false;
  TextStyle bold = base;
  bold.bold = true;
  float top = 0, bottom = size().y;
  // Inside a scroll window only what shows through it is drawn.
  if (auto* area = dynamic_cast<const ScrollArea*>(parent())) {
    top = -position().y;
    bottom = top + area->size().y;
  }
  auto [from, to] = pieces_between(top, bottom);
  // A selection is drawn under the text, so its lines are drawn piece by piece; so are all lines
  // when one could ink the rows of the next.
  const bool strips = _backdrop && !has_selection() && p.text_fits_rows(base, _line_height) &&
                      p.text_fits_rows(bold, _line_height);
  std::vector<Painter::TextPiece> line;
  for (std::size_t i = from; i < to;) {
    std::size_t end = i;
    // Exact comparison is fine here: all pieces of a line copy the same _cursor_y.
    while (end < to && _pieces[end].at.y == _pieces[i].at.y)
      ++end;
    bool drawn = false;
    if (strips) {
      line.clear();
      for (std::size_t k = i; k < end; ++k) {
        const Span& s = _spans[_pieces[k].span];
        line.push_back({_pieces[k].text, _pieces[k].at, s.bold ? &bold : &base,
                        s.color.value_or(_default_color)});
      }
      // When text_strip() returns false, the loop below draws the line piece by piece instead.
      drawn = p.text_strip(line, {0, _pieces[i].at.y, size().x, _line_height}, *_backdrop);
    }
    for (std::size_t k = i; k < end && !drawn; ++k) {
      const Piece& piece = _pieces[k];
      const Span& s = _spans[piece.span];
      const TextStyle& st = s.bold ? bold : base;
      if (has_selection())
        draw_selection(p, piece, st);
      p.text(piece.at, st, piece.text, s.color.value_or(_default_color));
    }
    i = end;
  }
}

void RichText::draw_selection(Painter& p, const Piece& piece, const TextStyle& st) {
  std::size_t sel_from = std::min(_sel_anchor, _sel_caret);
  std::size_t sel_to = std::max(_sel_anchor, _sel_caret);
  // Clips the selection to this piece. For a piece at offset 10 with 5 bytes and a selection from
  // 12 to 20, bytes 2 to 5 of the piece are marked.
  std::size_t a = std::max(sel_from, piece.offset);
  std::size_t b = std::min(sel_to, piece.offset + piece.text.size());
  if (a >= b)
    return;
  Fonts& f = p.fonts();
  float x0 = f.measure(st, std::string_view(piece.text).substr(0, a - piece.offset)).x;
  float x1 = f.measure(st, std::string_view(piece.text).substr(0, b - piece.offset)).x;
  p.fill_rect({piece.at.x + x0, piece.at.y, x1 - x0, _line_height}, {0.3f, 0.45f, 0.85f, 0.6f});
}

void RichText::set_selectable(bool on) {
  _selectable = on;
  set_mouse_filter(on ? MouseFilter::STOP : MouseFilter::IGNORE);
  set_focus_mode(on ? FocusMode::CLICK : FocusMode::NONE);
  if (!on) {
    deselect();
    _selecting = false;
  }
}

void RichText::select(std::size_t from, std::size_t to) {
  std::string text = plain_text();
  // Clamps to the text and steps back to the first byte of a UTF-8 character, so a selection
  // cannot cut one in half. `from` may be larger than `to`; readers sort the two.
  auto boundary = [&](std::size_t at) {
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && is_continuation(text[at]))
      --at;
    return at;
  };
  _sel_anchor = boundary(from);
  _sel_caret = boundary(to);
}

std::string RichText::selected_text() const {
  if (!has_selection())
    return {};
  std::string text = plain_text();
  std::size_t from = std::min({_sel_anchor, _sel_caret, text.size()});
  std::size_t to = std::min(std::max(_sel_anchor, _sel_caret), text.size());
  return text.substr(from, to - from);
}

bool RichText::copy_selection() const {
  std::string text = selected_text();
  if (text.empty())
    return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::size_t RichText::offset_at(Vector2 local) {
  update_layout(size().x);
  if (_pieces.empty() || local.y < 0)
    return 0;
  // Snaps the point to the top of its line. The half-line margins used below absorb rounding
  // between this product and the summed _cursor_y.
  float line_y = std::floor(local.y / _line_height) * _line_height;
  auto [from, to] = pieces_between(line_y, line_y + _line_height / 2);
  // Keeps only the pieces of that one line.
  while (from < to && _pieces[from].at.y < line_y - _line_height / 2)
    ++from;
  // The line holds no piece, as with a blank line or a point below the text: take the start of the
  // next piece, or the end of the text.
  if (from >= to)
    return from < _pieces.size() ? _pieces[from].offset : _text_bytes;
  std::size_t pick = from;
  while (pick + 1 < to && _pieces[pick + 1].at.x <= local.x)
    ++pick;
  const Piece& piece = _pieces[pick];
  TextStyle st = _laid_style;
  st.bold = _spans[piece.span].bold;
  Fonts& f = fonts();
  float x = local.x - piece.at.x;
  if (x <= 0)
    return piece.offset;
  std::size_t best = piece.text.size();
  float prev = 0;
  // Measures growing prefixes, one whole character at a time, until one reaches the point, then
  // takes the nearer edge. With edges at 10 and 18, x = 13 gives the earlier one. A point past the
  // piece keeps its end.
  for (std::size_t i = 1; i <= piece.text.size(); ++i) {
    if (i < piece.text.size() && is_continuation(piece.text[i]))
      continue;
    float w = f.measure(st, std::string_view(piece.text).substr(0, i)).x;
    if (w >= x) {
      std::size_t before = i - 1;
      while (before > 0 && is_continuation(piece.text[before]))
        --before;
      best = (x - prev < w - x) ? before : i;
      break;
    }
    prev = w;
  }
  return piece.offset + best;
}

bool RichText::gui_input(InputEvent& e) {
  if (!_selectable)
    return false;
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      // A press puts both ends at the same offset, which clears the old selection; dragging then
      // moves only the caret.
      _sel_anchor = _sel_caret = offset_at(e.position);
      _selecting = true;
    } else {
      _selecting = false;
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION && _selecting) {
    _sel_caret = offset_at(e.position);
    return true;
  }
  // KMOD_GUI also accepts the Command key used on macOS.
  if (e.kind == InputEvent::Kind::KEY && e.pressed && (e.modifiers & (KMOD_CTRL | KMOD_GUI)) != 0) {
    if (e.keycode == SDLK_c) {
      copy_selection();
      return true;
    }
    if (e.keycode == SDLK_a) {
      _sel_anchor = 0;
      _sel_caret = plain_text().size();
      return true;
    }
  }
  return false;
}

} // namespace kasdor
