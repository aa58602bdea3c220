#include "engine/rich_text.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

namespace {
Fonts& fonts_for(const Node& n) {
  static Fonts standalone;
  return n.screen() ? n.screen()->fonts() : standalone;
}
} // namespace

RichText::RichText(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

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
      return end == h + 2 ? static_cast<int>(v) : -1;
    };
    int r = hex(1), g = hex(3), b = hex(5);
    if (r >= 0 && g >= 0 && b >= 0)
      return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1};
  }
  return std::nullopt;
}

std::vector<RichText::Span> RichText::parse(std::string_view m, ParseState& state) {
  std::vector<Span> out;
  int& bold = state.bold;
  std::vector<std::optional<Color>>& colors = state.colors;
  std::string cur;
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

void RichText::add_text(std::string_view plain) {
  if (plain.empty())
    return;
  append_markup(escape(plain));
}

void RichText::clear() {
  _spans.clear();
  _state = {};
}

std::string RichText::plain_text() const {
  std::string out;
  for (const Span& s : _spans)
    out += s.text;
  return out;
}

std::vector<RichText::Piece> RichText::layout_pieces(float width, float* height) {
  Fonts& f = fonts_for(*this);
  TextStyle base = text_style();
  float lh = f.line_height(base);
  std::vector<Piece> out;
  float x = 0, y = 0;
  for (std::size_t si = 0; si < _spans.size(); ++si) {
    TextStyle st = base;
    st.bold = _spans[si].bold;
    const std::string& t = _spans[si].text;
    std::size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n') {
        x = 0;
        y += lh;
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
      std::string trimmed = word.substr(0, word.find_last_not_of(' ') + 1);
      float w = f.measure(st, trimmed).x;
      if (x > 0 && width > 0 && x + w > width) {
        x = 0;
        y += lh;
      }
      out.push_back({word, si, {x, y}});
      x += f.measure(st, word).x;
      i = j;
    }
  }
  if (height)
    *height = _spans.empty() ? 0 : y + lh;
  return out;
}

Vector2 RichText::content_minimum_size() {
  if (!_fit)
    return {0, 0};
  float h = 0;
  layout_pieces(size().x, &h);
  return {0, h};
}

void RichText::draw(Painter& p) {
  TextStyle base = text_style();
  for (const Piece& piece : layout_pieces(size().x, nullptr)) {
    const Span& s = _spans[piece.span];
    TextStyle st = base;
    st.bold = s.bold;
    p.text(piece.at, st, piece.text, s.color.value_or(_default_color));
  }
}

} // namespace kasdor
