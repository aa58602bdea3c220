/*
 * Edits one line of UTF-8 text, with the cursor and the selection's anchor held as character
 * indexes within the text's length. Input events enter through gui_input, which moves the two
 * indexes or changes the text through insert_text and erase_selection. erase_selection tells no
 * one, so its callers fire the signal through changed(). Drawing and mouse hits share x_of for
 * positions and _scroll for the offset, which draw() updates, so a click is resolved against the
 * text as last drawn.
 */
#include "engine/text_field.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/utf8.hpp"

namespace kasdor {

namespace {
constexpr const char* BULLET = "\xE2\x80\xA2";
} // namespace

TextField::TextField(std::string name) : Control(std::move(name)) {
  set_focus_mode(FocusMode::CLICK);
}

std::size_t TextField::length() const { return utf8::length(_text); }

void TextField::set_text(std::string text) {
  _text = utf8::sanitize(text);
  if (_max_length > 0 && length() > _max_length)
    _text = utf8::substr(_text, 0, _max_length);
  _cursor = _anchor = length();
}

// Text already over the new limit is cut without firing text_changed, and both indexes are pulled
// back into it: a limit of 3 on "hello" with the cursor at 5 leaves "hel" and 3.
void TextField::set_max_length(std::size_t n) {
  _max_length = n;
  if (_max_length > 0 && length() > _max_length) {
    _text = utf8::substr(_text, 0, _max_length);
    _cursor = std::min(_cursor, length());
    _anchor = std::min(_anchor, length());
  }
}

void TextField::set_cursor(std::size_t index) { _cursor = _anchor = std::min(index, length()); }

std::string TextField::selected_text() const {
  return utf8::substr(_text, selection_from(), selection_to() - selection_from());
}

void TextField::select(std::size_t from, std::size_t to) {
  _anchor = std::min(from, length());
  _cursor = std::min(to, length());
}

void TextField::select_all() { select(0, length()); }

void TextField::erase_selection() {
  if (!has_selection())
    return;
  std::size_t a = selection_from(), b = selection_to();
  _text = utf8::substr(_text, 0, a) + utf8::substr(_text, b);
  _cursor = _anchor = a;
}

// Emits a copy because handlers get a reference: one that calls set_text would otherwise alter the
// string the next handlers read.
void TextField::changed() {
  std::string copy = _text;
  text_changed.emit(copy);
}

// The selection goes first so that its room counts towards the limit. With a limit of 5 and "ell"
// selected in "hello", inserting "abcd" leaves "ho", finds room for 3, and gives "habco" with the
// cursor at 4.
void TextField::insert_text(const std::string& raw) {
  std::string add = utf8::sanitize(raw);
  bool had_selection = has_selection();
  if (add.empty() && !had_selection)
    return;
  erase_selection();
  if (_max_length > 0) {
    std::size_t room = _max_length > length() ? _max_length - length() : 0;
    add = utf8::substr(add, 0, room);
  }
  // Nothing fits and nothing was removed, so no signal; a removed selection still has to be
  // reported.
  if (add.empty() && !had_selection)
    return;
  std::size_t at = utf8::byte_offset(_text, _cursor);
  _text.insert(at, add);
  _cursor = _anchor = _cursor + utf8::length(add);
  changed();
}

// One bullet per character, so an index into the text is also a valid index into what is drawn;
// x_of relies on that.
std::string TextField::display_text() const {
  if (!_secret)
    return _text;
  std::string out;
  for (std::size_t i = 0; i < length(); ++i)
    out += BULLET;
  return out;
}

void TextField::on_focus_changed(bool focused) {
  _dragging = false;
  if (!focused)
    deselect();
}

Vector2 TextField::content_minimum_size() {
  StyleBox b = theme().box("field");
  float lh = fonts().line_height(text_style());
  return {20 + b.margin_left + b.margin_right, lh + b.margin_top + b.margin_bottom};
}

float TextField::x_of(std::size_t index) {
  std::string shown = display_text();
  return fonts().measure(text_style(), utf8::substr(shown, 0, index)).x;
}

// Undoes the margin and the scroll, then picks the nearest character boundary; a tie goes to the
// lower index. With boundaries at 0, 10 and 20, x 14 gives index 1 and x 16 gives 2.
std::size_t TextField::index_at(float local_x) {
  StyleBox b = theme().box("field");
  float x = local_x - b.margin_left + _scroll;
  std::size_t n = length();
  std::size_t best = 0;
  float best_d = 1e9f;
  for (std::size_t i = 0; i <= n; ++i) {
    float d = std::abs(x_of(i) - x);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

bool TextField::gui_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      std::size_t i = index_at(e.position.x);
      if (e.modifiers & KMOD_SHIFT) {
        _cursor = i;
      } else {
        set_cursor(i);
      }
      _dragging = true;
    } else {
      _dragging = false;
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
    if (_dragging)
      _cursor = index_at(e.position.x);
    return true;
  }
  if (e.kind == InputEvent::Kind::TEXT) {
    if (_editable)
      insert_text(e.text);
    return true;
  }
  if (e.kind != InputEvent::Kind::KEY || !e.pressed)
    return false;
  bool shift = (e.modifiers & KMOD_SHIFT) != 0;
  bool ctrl = (e.modifiers & (KMOD_CTRL | KMOD_GUI)) != 0;
  // Clamping here lets the right arrow pass _cursor + 1 even at the end. With Shift the anchor
  // stays, so the selection grows or shrinks.
  auto move = [&](std::size_t to) {
    _cursor = std::min(to, length());
    if (!shift)
      _anchor = _cursor;
  };
  switch (e.keycode) {
  case SDLK_LEFT:
    // Without Shift a selection collapses to one edge instead of moving a step: with 2 to 5
    // selected, Left gives 2 and Right gives 5.
    if (!shift && has_selection()) {
      set_cursor(selection_from());
    } else {
      move(_cursor > 0 ? _cursor - 1 : 0);
    }
    return true;
  case SDLK_RIGHT:
    if (!shift && has_selection()) {
      set_cursor(selection_to());
    } else {
      move(_cursor + 1);
    }
    return true;
  case SDLK_HOME:
    move(0);
    return true;
  case SDLK_END:
    move(length());
    return true;
  case SDLK_BACKSPACE:
    if (!_editable)
      return true;
    if (has_selection()) {
      erase_selection();
      changed();
    } else if (_cursor > 0) {
      // Selecting the one character before the cursor lets erase_selection do the byte work and
      // place the cursor.
      select(_cursor - 1, _cursor);
      erase_selection();
      changed();
    }
    return true;
  case SDLK_DELETE:
    if (!_editable)
      return true;
    if (has_selection()) {
      erase_selection();
      changed();
    } else if (_cursor < length()) {
      select(_cursor, _cursor + 1);
      erase_selection();
      changed();
    }
    return true;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: {
    std::string copy = _text;
    text_submitted.emit(copy);
    return true;
  }
  case SDLK_ESCAPE:
    release_focus();
    return true;
  default:
    break;
  }
  if (ctrl) {
    switch (e.keycode) {
    case SDLK_a:
      select_all();
      return true;
    case SDLK_c:
      if (!_secret && has_selection())
        SDL_SetClipboardText(selected_text().c_str());
      return true;
    case SDLK_x:
      if (!_secret && _editable && has_selection()) {
        SDL_SetClipboardText(selected_text().c_str());
        erase_selection();
        changed();
      }
      return true;
    case SDLK_v:
      if (_editable && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        if (clip) {
          insert_text(clip);
          SDL_free(clip);
        }
      }
      return true;
    default:
      break;
    }
  }
  // Other keys typed into a focused field are its own (they arrive as text).
  return e.keycode >= 32 && e.keycode < 127;
}

void TextField::draw(Painter& p) {
  StyleBox b = theme().box(has_focus() ? "field_focus" : "field");
  Rect2 r{0, 0, size().x, size().y};
  b.draw(p, r);
  Rect2 inner = b.content_rect(r);
  TextStyle s = text_style();
  Fonts& f = p.fonts();
  float lh = f.line_height(s);
  float y = inner.y + (inner.h - lh) / 2;
  // Keep the cursor in view.
  float cx = x_of(_cursor);
  // Scrolls just enough: with a width of 100, a cursor at 130 gives a scroll of 30; if it then
  // moves to 20, the scroll becomes 20. In between the scroll stays, so the text holds still.
  if (cx - _scroll > inner.w)
    _scroll = cx - inner.w;
  if (cx - _scroll < 0)
    _scroll = cx;
  p.push_clip(inner);
  if (_text.empty()) {
    if (!_placeholder.empty())
      p.text({inner.x, y}, s, _placeholder, theme().font_placeholder_color);
  } else {
    if (has_focus() && has_selection()) {
      float a = x_of(selection_from()) - _scroll, z = x_of(selection_to()) - _scroll;
      p.fill_rect({inner.x + a, y, z - a, lh}, theme().selection_color);
    }
    p.text({inner.x - _scroll, y}, s, display_text(), theme().font_color);
  }
  if (has_focus() && _editable)
    p.fill_rect({inner.x + cx - _scroll, y, 1, lh}, theme().caret_color);
  p.pop_clip();
}

} // namespace kasdor
