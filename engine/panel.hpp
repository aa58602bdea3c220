#pragma once

#include <optional>

#include "engine/control.hpp"

namespace kasdor {

// A box drawn with a style box (background and per-side border); its children are placed freely
// or by anchors. Stops the pointer from reaching what lies below.
class Panel : public Control {
public:
  explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
  void set_style(const StyleBox& box) { _style = box; }
  StyleBox style() const { return _style ? *_style : theme().box("panel"); }
  void draw(Painter& p) override { style().draw(p, {0, 0, size().x, size().y}); }

private:
  std::optional<StyleBox> _style;
};

// A panel that holds one content child inside its inner margins and grows to fit it.
class PanelBox : public Panel {
public:
  explicit PanelBox(std::string name = "PanelBox") : Panel(std::move(name)) {}

protected:
  Vector2 content_minimum_size() override;
  void layout_children() override;
};

// Lines children up one after another: vertically or horizontally, `separation` apart. Children
// get at least their minimum size; those with EXPAND share what is left; across, children fill.
class BoxContainer : public Control {
public:
  BoxContainer(bool vertical, std::string name) : Control(std::move(name)), _vertical(vertical) {
    set_mouse_filter(MouseFilter::IGNORE);
  }
  float separation() const { return _separation; }
  void set_separation(float s) { _separation = s; }
  bool vertical() const { return _vertical; }

protected:
  Vector2 content_minimum_size() override;
  void layout_children() override;

private:
  bool _vertical;
  float _separation = 2;
};

class VBox : public BoxContainer {
public:
  explicit VBox(std::string name = "VBox") : BoxContainer(true, std::move(name)) {}
};

class HBox : public BoxContainer {
public:
  explicit HBox(std::string name = "HBox") : BoxContainer(false, std::move(name)) {}
};

// Places children in rows of `columns` cells; a column is as wide as its widest child.
class GridBox : public Control {
public:
  explicit GridBox(int columns = 2, std::string name = "GridBox")
      : Control(std::move(name)), _columns(columns > 0 ? columns : 1) {
    set_mouse_filter(MouseFilter::IGNORE);
  }
  int columns() const { return _columns; }
  void set_columns(int c) { _columns = c > 0 ? c : 1; }
  void set_separation(float h, float v) {
    _hsep = h;
    _vsep = v;
  }

protected:
  Vector2 content_minimum_size() override;
  void layout_children() override;

private:
  std::vector<Control*> shown_children() const;
  int _columns;
  float _hsep = 2, _vsep = 2;
};

} // namespace kasdor
