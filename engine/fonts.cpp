/*
 * Opens fonts through SDL_ttf, keeps them open until destruction and measures text with them. wrap
 * and elide both rest on measure: they build a candidate string and ask whether it fits. Open
 * fonts, probe results and text sizes are remembered in maps, which makes repeated questions
 * cheap. The set owns the fonts that get returns, so callers must not close them or use them after
 * the set is gone.
 */
#include "engine/fonts.hpp"

#include <SDL2/SDL_ttf.h>

#include "engine/utf8.hpp"
#include "platform/log.hpp"

namespace kasdor {

namespace {
// A style of size 8 is opened at 32 pixels, and a width of 101 pixels there counts as 25.25 canvas
// units.
constexpr int MEASURE_SCALE = 4;
}

Fonts::Fonts() {
  if (!TTF_WasInit())
    TTF_Init();
}

Fonts::~Fonts() {
  for (auto& [key, font] : _fonts) {
    if (font)
      TTF_CloseFont(font);
  }
}

std::string Fonts::resolve(const TextStyle& style) {
  if (!style.font.empty())
    return style.font;
  return style.bold ? DEFAULT_BOLD : DEFAULT_REGULAR;
}

TTF_Font* Fonts::get(const std::string& path, int pixel_size, int outline_px) {
  if (pixel_size < 1)
    pixel_size = 1;
  // The outline is a setting on the open font itself, so each outline width needs a font of its
  // own.
  auto key = std::make_tuple(path, pixel_size, outline_px);
  auto it = _fonts.find(key);
  if (it != _fonts.end())
    return it->second;
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixel_size);
  if (!font) {
    Log::warn("Fonts: cannot open " + path);
  } else if (outline_px > 0) {
    TTF_SetFontOutline(font, outline_px);
  }
  // A failed open is stored as null too, so the warning comes once per key and the file is not
  // tried again.
  _fonts.emplace(key, font);
  return font;
}

bool Fonts::can_open(const std::string& path) {
  auto it = _openable.find(path);
  if (it != _openable.end())
    return it->second;
  TTF_Font* f = TTF_OpenFont(path.c_str(), 8);
  bool ok = f != nullptr;
  if (f)
    TTF_CloseFont(f);
  _openable.emplace(path, ok);
  return ok;
}

Vector2 Fonts::measure(const TextStyle& style, std::string_view text) {
  // Labels measure their text every frame; remember recent answers.
  std::string key = resolve(style);
  // The separators keep the numbers apart: without them size 1 with outline 12 and size 11 with
  // outline 2 would both read 112.
  key += '\x1f' + std::to_string(style.size) + '\x1f' + std::to_string(style.outline) + '\x1f';
  key += text;
  auto it = _measured.find(key);
  if (it != _measured.end())
    return it->second;
  TTF_Font* font = get(resolve(style), style.size * MEASURE_SCALE);
  if (!font)
    return {0, 0};
  // Empty text keeps the height of a line, so an empty label does not collapse.
  int w = 0, h = TTF_FontHeight(font);
  if (!text.empty())
    TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
  // The outline reaches out on both sides: a width of 4 adds 2 left and 2 right.
  Vector2 size{static_cast<float>(w) / MEASURE_SCALE + 2.0f * style.outline_reach(),
               static_cast<float>(h) / MEASURE_SCALE + 2.0f * style.outline_reach()};
  if (_measured.size() >= MEASURE_CACHE_LIMIT)
    _measured.clear();
  _measured.emplace(std::move(key), size);
  return size;
}

float Fonts::line_height(const TextStyle& style) {
  TTF_Font* font = get(resolve(style), style.size * MEASURE_SCALE);
  if (!font)
    return static_cast<float>(style.size);
  return static_cast<float>(TTF_FontHeight(font)) / MEASURE_SCALE + 2.0f * style.outline_reach();
}

std::vector<std::string> Fonts::wrap(const TextStyle& style, std::string_view text, float width,
                                     bool break_words) {
  std::vector<std::string> lines;
  auto fits = [&](const std::string& s) { return measure(style, s).x <= width; };
  std::size_t start = 0;
  // The test includes the end of the text, so empty text gives one empty line and "a\n" gives "a"
  // and an empty line.
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string line;
    std::size_t i = 0;
    while (i < para.size()) {
      std::size_t sp = para.find(' ', i);
      std::string word(
          para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i));
      i = sp == std::string_view::npos ? para.size() : sp + 1;
      std::string candidate = line.empty() ? word : line + " " + word;
      if (fits(candidate)) {
        line = candidate;
        continue;
      }
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
      if (fits(word) || !break_words) {
        line = word;
        continue;
      }
      // A word wider than the line: cut it between characters.
      std::string part;
      for (const std::string& ch : utf8::split(word)) {
        // A part takes at least one character even if that alone is too wide, so no empty lines
        // are cut.
        if (!part.empty() && !fits(part + ch)) {
          lines.push_back(part);
          part.clear();
        }
        part += ch;
      }
      // The rest of a cut word stays open, and the next word may join it.
      line = part;
    }
    lines.push_back(line);
    if (nl == std::string_view::npos)
      break;
    start = nl + 1;
  }
  return lines;
}

std::string Fonts::elide(const TextStyle& style, std::string_view text, float width) {
  if (measure(style, text).x <= width)
    return std::string(text);
  // Widths grow with the characters kept: search for the most that fit.
  auto cut = [&](std::size_t keep) {
    std::string s = utf8::substr(text, 0, keep);
    while (!s.empty() && s.back() == ' ')
      s.pop_back();
    return s + ELLIPSIS;
  };
  std::size_t lo = 0, hi = utf8::length(text);
  while (lo < hi) {
    // Rounds up so that the search ends: with lo 2 and hi 3, rounding down would try 2 again and
    // again.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (measure(style, cut(mid)).x <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return cut(lo);
}

} // namespace kasdor
