/*
 * Builds, places and empties the scrolled slot grids that the item panels share.
 */
#include "client/ui/items/item_grid_box.hpp"

#include "client/ui/npc/npc_panel_view.hpp"
#include "engine/scroll_area.hpp"

namespace kasdor {

// The height leaves out the gap under the last row: 4 visible rows have 3 gaps between them.
GridBox& ItemGridBox::add_to(Node& parent, const std::string& name, int columns, int rows) {
  auto& scroll = parent.add<ScrollArea>(name + "Scroll");
  // Room for the bar beside the last column.
  scroll.set_custom_minimum_size(
      {columns * (SLOT + GAP) + ScrollArea::BAR_WIDTH + 1, rows * (SLOT + GAP) - GAP});
  auto& grid = scroll.add<GridBox>(columns, name);
  grid.set_separation(GAP, GAP);
  return grid;
}

void ItemGridBox::place_beside_hud_lines(Control& panel) {
  const float below = NpcPanelView::CENTRE_BELOW_MIDDLE;
  panel.set_offsets(PANEL_LEFT, below, PANEL_LEFT, below);
}

void ItemGridBox::clear(Node& grid) {
  // Taking the last child each time means no remaining child has to move up.
  while (grid.child_count() > 0)
    grid.remove_child(*grid.child(grid.child_count() - 1));
}

} // namespace kasdor
