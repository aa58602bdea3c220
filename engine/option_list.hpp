#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/button.hpp"
#include "engine/panel.hpp"

namespace kasdor {

// A list of choices shown in the pop-up layer, each with an optional icon left of its text. A
// press outside or Escape closes it without a choice, and the pointer is free again. A list
// taller than the screen shows what fits and scrolls with the wheel.
class PopupList : public Panel {
public:
  // The room the scroll bar of a list that scrolls takes at the right edge.
  static constexpr float GRABBER_ROOM = 3;

  struct Entry {
    std::string text;
    std::string icon;  // an image of the assets folder; empty: none
    Vector2 icon_size; // zero: a square as tall as the text
  };

  explicit PopupList(std::string name = "PopupList");
  // Shows the entries under `anchor` (canvas coordinates) and takes the pointer until closed.
  void open(const std::vector<Entry>& entries, Rect2 anchor, int highlighted);
  void close();
  // Item rectangles in local coordinates (those scrolled out of view lie outside the list).
  std::vector<Rect2> item_rects();
  const std::vector<Entry>& entries() const { return _entries; }
  int first_shown() const { return _first; }
  int rows_shown() const { return _rows; }

  Signal<int> chosen;

  void input(InputEvent& e) override;
  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;

private:
  float row_height();
  Vector2 icon_size(const Entry& e);
  // The width of the icon column (0 when no entry has an icon), the gap after it included.
  float icon_column();
  std::vector<Entry> _entries;
  int _highlighted = -1;
  int _first = 0;
  int _rows = 0;
};

// A button that shows its selected item and opens a list of the others. It is as wide as its
// widest item, unless its text may be cut with an ellipsis (set_text_ellipsis): then the list
// still shows every item whole.
class OptionList : public Button {
public:
  // The room the arrow takes at the right, its gap to the text included.
  static constexpr float ARROW_ROOM = 8;

  explicit OptionList(std::string name = "OptionList");
  ~OptionList() override;

  // `icon`: an image of the assets folder shown left of the text, in the list and on the button
  // while the item is selected; `icon_size` zero: a square as tall as the text.
  void add_item(std::string text, int id = -1, std::string icon = {}, Vector2 icon_size = {0, 0});
  void clear_items();
  int item_count() const { return static_cast<int>(_items.size()); }
  std::string item_text(int index) const;
  int item_id(int index) const;
  std::string item_icon(int index) const;
  int selected() const { return _selected; }
  int selected_id() const { return item_id(_selected); }
  // Selects without firing item_selected.
  void select(int index);
  bool popup_open() const;
  PopupList* popup() const { return _popup.get(); }

  Signal<int> item_selected;

  void draw(Painter& p) override;

protected:
  void on_click() override;
  Vector2 content_minimum_size() override;
  // The text keeps clear of the arrow.
  Rect2 text_area(const StyleBox& box) const override;

private:
  struct Item {
    std::string text;
    int id;
    std::string icon;
    Vector2 icon_size;
  };
  std::vector<Item> _items;
  int _selected = -1;
  std::shared_ptr<PopupList> _popup;
};

} // namespace kasdor
