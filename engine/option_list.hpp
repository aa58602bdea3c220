#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/button.hpp"
#include "engine/panel.hpp"

namespace kasdor {

// A list of choices shown in the pop-up layer; a press outside closes it without a choice.
class PopupList : public Panel {
public:
  explicit PopupList(std::string name = "PopupList");
  // Shows the entries under `anchor` (canvas coordinates) and takes the pointer until closed.
  void open(const std::vector<std::string>& entries, Rect2 anchor, int highlighted);
  void close();
  // Item rectangles in local coordinates.
  std::vector<Rect2> item_rects();

  Signal<int> chosen;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;

private:
  float row_height();
  std::vector<std::string> _entries;
  int _highlighted = -1;
};

// A button that shows its selected item and opens a list of the others.
class OptionList : public Button {
public:
  explicit OptionList(std::string name = "OptionList");
  ~OptionList() override;

  void add_item(std::string text, int id = -1);
  void clear_items();
  int item_count() const { return static_cast<int>(_items.size()); }
  std::string item_text(int index) const;
  int item_id(int index) const;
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

private:
  struct Item {
    std::string text;
    int id;
  };
  std::vector<Item> _items;
  int _selected = -1;
  std::shared_ptr<PopupList> _popup;
};

} // namespace kasdor
