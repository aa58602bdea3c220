#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control.hpp"

namespace kasdor {

// Wrapped text with bold and coloured spans. Markup: [b]...[/b], [color=NAME]...[/color] with
// NAME a known colour name or #rrggbb, and [lb] for a literal '['. Text that comes from players
// must go through add_text() (or escape()), so it can never open a tag.
class RichText : public Control {
public:
  struct Span {
    std::string text;
    bool bold = false;
    std::optional<Color> color;
  };

  explicit RichText(std::string name = "RichText");

  // Markup of our own.
  void append_markup(std::string_view markup);
  // Plain text, shown exactly as given.
  void add_text(std::string_view plain);
  void add_newline() { append_markup("\n"); }
  void clear();
  const std::vector<Span>& spans() const { return _spans; }
  // The shown text without markup.
  std::string plain_text() const;

  static std::string escape(std::string_view plain);
  static std::optional<Color> named_color(std::string_view name);
  // Tags left open stay open for text appended later, until closed.
  struct ParseState {
    int bold = 0;
    std::vector<std::optional<Color>> colors;
  };
  static std::vector<Span> parse(std::string_view markup, ParseState& state);

  void set_default_color(Color c) { _default_color = c; }
  // Grow to the height of the text (for use inside a scroll area or a box).
  void set_fit_content(bool on) { _fit = on; }

  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override;

private:
  struct Piece {
    std::string text;
    std::size_t span;
    Vector2 at;
  };
  std::vector<Piece> layout_pieces(float width, float* height);

  std::vector<Span> _spans;
  ParseState _state;
  Color _default_color{1, 1, 1, 1};
  bool _fit = true;
};

} // namespace kasdor
