/*
 * Computes minimum sizes and child rectangles for containers that hold children in one padded
 * area, in a line or in a grid. Each container has two steps that must agree:
 * content_minimum_size() reports the room needed, and layout_children() hands out rectangles based
 * on the same child minimums. Both start from visible_controls(), so hidden children and nodes
 * that are not controls take neither space nor a gap.
 */
#include "engine/panel.hpp"

#include <algorithm>

namespace kasdor {

namespace {
std::vector<Control*> visible_controls(const Node& n) {
  std::vector<Control*> out;
  for (const auto& c : n.children()) {
    auto* ctl = dynamic_cast<Control*>(c.get());
    if (ctl && ctl->visible())
      out.push_back(ctl);
  }
  return out;
}

// The widest child of each column and the tallest of each row, children filling rows in order.
void cell_sizes(const std::vector<Control*>& kids, int columns, std::vector<float>& col,
                std::vector<float>& row) {
  const auto per_row = static_cast<std::size_t>(columns);
  col.assign(per_row, 0.0f);
  // Needs `columns` above zero, which GridBox ensures. The row count rounds up: 5 children in 2
  // columns give (5 + 1) / 2 = 3 rows. No children give no rows.
  row.assign((kids.size() + per_row - 1) / per_row, 0.0f);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Vector2 s = kids[i]->minimum_size();
    col[i % per_row] = std::max(col[i % per_row], s.x);
    row[i / per_row] = std::max(row[i / per_row], s.y);
  }
}
} // namespace

// Takes the largest child in each direction, not a sum, because layout_children() gives every
// shown child the same inner rectangle.
Vector2 PanelBox::content_minimum_size() {
  StyleBox b = style();
  Vector2 m{0, 0};
  for (Control* c : visible_controls(*this)) {
    Vector2 s = c->minimum_size();
    m.x = std::max(m.x, s.x);
    m.y = std::max(m.y, s.y);
  }
  return m + b.minimum_size();
}

void PanelBox::layout_children() {
  Rect2 inner = style().content_rect({0, 0, size().x, size().y});
  for (Control* c : visible_controls(*this)) {
    fit_child(*c, inner);
    c->update_layout(nullptr);
  }
}

Vector2 BoxContainer::content_minimum_size() {
  Vector2 m{0, 0};
  auto kids = visible_controls(*this);
  for (Control* c : kids) {
    Vector2 s = c->minimum_size();
    if (_vertical) {
      m.y += s.y;
      m.x = std::max(m.x, s.x);
    } else {
      m.x += s.x;
      m.y = std::max(m.y, s.y);
    }
  }
  // size() is unsigned, so without the empty check size() - 1 would wrap round to a huge number.
  float seps = kids.empty() ? 0 : _separation * static_cast<float>(kids.size() - 1);
  (_vertical ? m.y : m.x) += seps;
  return m;
}

void BoxContainer::layout_children() {
  auto kids = visible_controls(*this);
  if (kids.empty())
    return;
  std::vector<Vector2> mins;
  float used = 0, ratio_sum = 0;
  for (Control* c : kids) {
    mins.push_back(c->minimum_size());
    used += _vertical ? mins.back().y : mins.back().x;
    int flags = _vertical ? c->size_flags_vertical() : c->size_flags_horizontal();
    if (flags & EXPAND)
      ratio_sum += c->stretch_ratio();
  }
  used += _separation * static_cast<float>(kids.size() - 1);
  float along = _vertical ? size().y : size().x;
  float across = _vertical ? size().x : size().y;
  // With 100 along, two children of minimum 20 and a gap of 2, 42 is used and 58 is spare. Stretch
  // ratios 1 and 3 then add 14.5 and 43.5. When the minimums do not fit, spare is 0 and the
  // children run past the end.
  float spare = std::max(0.0f, along - used);
  float pos = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Control* c = kids[i];
    int flags = _vertical ? c->size_flags_vertical() : c->size_flags_horizontal();
    int cross_flags = _vertical ? c->size_flags_horizontal() : c->size_flags_vertical();
    float len = _vertical ? mins[i].y : mins[i].x;
    if ((flags & EXPAND) && ratio_sum > 0)
      len += spare * c->stretch_ratio() / ratio_sum;
    float cross_min = _vertical ? mins[i].x : mins[i].y;
    // FILL wins over SHRINK_CENTER: the child is then as long as the box is across, so the
    // centring offset comes to 0.
    float cross_len = (cross_flags & FILL) ? across : cross_min;
    float cross_pos = (cross_flags & SHRINK_CENTER) ? (across - cross_len) / 2 : 0;
    if (_vertical) {
      fit_child(*c, {cross_pos, pos, cross_len, len});
    } else {
      fit_child(*c, {pos, cross_pos, len, cross_len});
    }
    c->update_layout(nullptr);
    pos += len + _separation;
  }
}

std::vector<Control*> GridBox::shown_children() const { return visible_controls(*this); }

Vector2 GridBox::content_minimum_size() {
  auto kids = shown_children();
  std::vector<float> col, row;
  cell_sizes(kids, _columns, col, row);
  Vector2 m{0, 0};
  for (float c : col)
    m.x += c;
  for (float r : row)
    m.y += r;
  if (!kids.empty()) {
    // Columns without a child add no gap: 3 children in 4 columns have 2 gaps, not 3.
    std::size_t used_cols = std::min<std::size_t>(kids.size(), _columns);
    m.x += _hsep * static_cast<float>(used_cols - 1);
    m.y += _vsep * static_cast<float>(row.size() - 1);
  }
  return m;
}

// Cells keep the sizes from cell_sizes() even when the grid itself is larger; spare room stays
// empty at the right and bottom.
void GridBox::layout_children() {
  auto kids = shown_children();
  std::vector<float> col, row;
  cell_sizes(kids, _columns, col, row);
  float y = 0;
  for (std::size_t r = 0; r < row.size(); ++r) {
    float x = 0;
    for (int c = 0; c < _columns; ++c) {
      std::size_t i = r * _columns + static_cast<std::size_t>(c);
      if (i >= kids.size())
        break;
      fit_child(*kids[i], {x, y, col[c], row[r]});
      kids[i]->update_layout(nullptr);
      x += col[c] + _hsep;
    }
    y += row[r] + _vsep;
  }
}

} // namespace kasdor
