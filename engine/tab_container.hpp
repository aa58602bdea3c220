#pragma once

#include <string>
#include <vector>

#include "engine/control.hpp"

namespace kasdor {

// Shows one of its control children at a time under a row of tabs, one per child, titled by the
// child's name unless a title is set.
class TabContainer : public Control {
public:
  explicit TabContainer(std::string name = "TabContainer") : Control(std::move(name)) {}

  int tab_count() const { return static_cast<int>(tabs().size()); }
  int current_tab() const { return _current; }
  // Fires tab_changed when it changes.
  void set_current_tab(int index);
  void set_current_tab_no_signal(int index);
  void set_tab_title(int index, std::string title);
  std::string tab_title(int index) const;
  Control* tab_control(int index) const;
  // Tab rectangles in local coordinates.
  std::vector<Rect2> tab_rects();
  // The room kept free between the panel's edges (the tab bar's bottom among them) and the
  // page, so that a page's rows never touch the bar or the border; 0 by default.
  float page_margin() const { return _page_margin; }
  void set_page_margin(float margin) { _page_margin = margin > 0 ? margin : 0; }
  // Where the shown page lies, in local coordinates.
  Rect2 page_rect();

  Signal<int> tab_changed;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override;
  void layout_children() override;

private:
  std::vector<Control*> tabs() const;
  float bar_height();

  int _current = 0;
  float _page_margin = 0;
  std::vector<std::string> _titles;
};

} // namespace kasdor
