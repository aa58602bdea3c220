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
//
// The layout is kept and extended as text is appended (a long log costs only its new lines),
// and inside a ScrollArea only the lines in view are drawn. A selectable text lets the player
// drag over it to select and copy the selection with Ctrl+C.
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
  // The opaque colour this text always lies on, or none. With it, each line is drawn once into a
  // strip over that colour and copied from then on, until the line changes.
  void set_backdrop(std::optional<Color> c) { _backdrop = c; }

  // Selection with the pointer and copying with Ctrl+C (Ctrl+A selects all). Takes the pointer
  // and the focus on a click while on.
  void set_selectable(bool on);
  bool selectable() const { return _selectable; }
  // Offsets into plain_text(), in bytes, always on character boundaries.
  void select(std::size_t from, std::size_t to);
  void deselect() { _sel_anchor = _sel_caret = 0; }
  bool has_selection() const { return _sel_anchor != _sel_caret; }
  std::string selected_text() const;
  // The plain-text offset nearest to a local point.
  std::size_t offset_at(Vector2 local);
  // Puts the selection on the clipboard; false when nothing is selected.
  bool copy_selection() const;

  bool gui_input(InputEvent& e) override;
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
    std::size_t offset; // of its first byte in plain_text()
  };
  // Brings the kept layout up to date for this width and style, laying out only new spans
  // unless the width or the style changed.
  void update_layout(float width);
  void lay_out_span(std::size_t span);
  // Pieces whose line lies within [top, bottom).
  std::pair<std::size_t, std::size_t> pieces_between(float top, float bottom) const;
  void draw_selection(Painter& p, const Piece& piece, const TextStyle& st);

  std::vector<Span> _spans;
  ParseState _state;
  Color _default_color{1, 1, 1, 1};
  std::optional<Color> _backdrop;
  bool _fit = true;

  std::vector<Piece> _pieces;
  std::size_t _laid_spans = 0;
  std::size_t _text_bytes = 0;
  float _laid_width = -1;
  TextStyle _laid_style;
  float _line_height = 0;
  float _cursor_x = 0, _cursor_y = 0;

  bool _selectable = false;
  bool _selecting = false;
  std::size_t _sel_anchor = 0, _sel_caret = 0;
};

} // namespace kasdor
