#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/geometry.hpp"

typedef struct _TTF_Font TTF_Font;

namespace kasdor {

// How a piece of text is set: which font file, at what size in canvas units, outlined or not.
struct TextStyle {
  std::string font; // file path; empty means the regular default font
  int size = 8;
  bool bold = false;
  int outline = 0; // outline width in canvas units
  Color outline_color{0, 0, 0, 1};

  // How far the outline reaches beyond the glyphs: the width is that of the whole stroke, which
  // runs along the glyphs' edge, so half of it lies outside. Drawn all outside, an outline of 4
  // round a text of size 8 swallows the letters and the names beside them.
  float outline_reach() const { return static_cast<float>(outline) / 2.0f; }
};

// Opens TrueType fonts on demand and measures text in canvas units. Measuring uses a finer size
// than the canvas, so layout does not jump when the window is scaled.
class Fonts {
public:
  static constexpr const char* DEFAULT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* DEFAULT_BOLD =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The file a style resolves to (bold picks the bold default when no font is named).
  static std::string resolve(const TextStyle& style);
  // nullptr when the file cannot be opened.
  TTF_Font* get(const std::string& path, int pixel_size, int outline_px = 0);
  bool can_open(const std::string& path);

  Vector2 measure(const TextStyle& style, std::string_view text);
  float line_height(const TextStyle& style);
  // Splits text into lines no wider than `width`: at word boundaries, breaking a word that does
  // not fit on a line of its own when `break_words` is set. Newlines always break.
  std::vector<std::string> wrap(const TextStyle& style, std::string_view text, float width,
                                bool break_words = true);
  // The text when it is no wider than `width`, else its longest beginning (whole characters,
  // blanks at its end dropped) followed by ELLIPSIS that is; only ELLIPSIS when nothing fits.
  std::string elide(const TextStyle& style, std::string_view text, float width);
  static constexpr const char* ELLIPSIS = "\u2026";

private:
  std::map<std::tuple<std::string, int, int>, TTF_Font*> _fonts;
  std::map<std::string, bool> _openable;
  static constexpr std::size_t MEASURE_CACHE_LIMIT = 8192;
  std::unordered_map<std::string, Vector2> _measured;
};

} // namespace kasdor
