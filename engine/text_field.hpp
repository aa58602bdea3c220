#pragma once

#include <cstddef>
#include <string>

#include "engine/control.hpp"

namespace kasdor {

// A one-line text field: UTF-8 editing by characters with a cursor and a selection, a
// placeholder, a maximum length, masked (secret) input, and Enter to submit. A masked field shows
// only bullets and never hands its text to the clipboard.
class TextField : public Control {
public:
  explicit TextField(std::string name = "TextField");

  const std::string& text() const { return _text; }
  // Sets the text without firing `text_changed`; the cursor goes to the end.
  void set_text(std::string text);
  const std::string& placeholder() const { return _placeholder; }
  void set_placeholder(std::string p) { _placeholder = std::move(p); }
  // In characters; 0 means no limit.
  std::size_t max_length() const { return _max_length; }
  void set_max_length(std::size_t n);
  bool secret() const { return _secret; }
  void set_secret(bool s) { _secret = s; }
  bool editable() const { return _editable; }
  void set_editable(bool e) { _editable = e; }

  std::size_t cursor() const { return _cursor; }
  void set_cursor(std::size_t index);
  bool has_selection() const { return _anchor != _cursor; }
  std::size_t selection_from() const { return std::min(_anchor, _cursor); }
  std::size_t selection_to() const { return std::max(_anchor, _cursor); }
  std::string selected_text() const;
  void select(std::size_t from, std::size_t to);
  void select_all();
  void deselect() { _anchor = _cursor; }
  // Inserts at the cursor, replacing the selection; fires `text_changed` when something changed.
  void insert_text(const std::string& utf8);
  // The text as drawn (bullets when masked).
  std::string display_text() const;

  Signal<const std::string&> text_changed;
  Signal<const std::string&> text_submitted;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;
  void on_focus_changed(bool focused) override;

protected:
  Vector2 content_minimum_size() override;

private:
  std::size_t length() const;
  void erase_selection();
  void changed();
  std::size_t index_at(float local_x);
  float x_of(std::size_t index);

  std::string _text;
  std::string _placeholder;
  std::size_t _max_length = 0;
  bool _secret = false;
  bool _editable = true;
  std::size_t _cursor = 0;
  std::size_t _anchor = 0;
  bool _dragging = false;
  float _scroll = 0;
};

} // namespace kasdor
