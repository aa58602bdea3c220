#pragma once

#include <string>

#include "client/managers/inventory_manager.hpp"
#include "engine/panel.hpp"

namespace kasdor {

class ScrollArea;

// A scrolled grid of item buttons, the shape every item panel shows: `columns` slots across and
// `rows` visible, the rest reached by the wheel or a drag.
class ItemGridBox {
public:
  static constexpr float SLOT = InventoryManager::SLOT_SIZE;
  static constexpr float GAP = 2;

  // Adds the scroll area (named `name` + "Scroll") with the grid `name` inside to `parent`.
  static GridBox& add_to(Node& parent, const std::string& name, int columns, int rows);
  // Where the tall item panels stand: right of the HUD's lines at the left edge (level,
  // vocation, rates), vertically centred a little below the middle like the NPC panels.
  static constexpr float PANEL_LEFT = 78;
  static void place_beside_hud_lines(Control& panel);
  // Removes every slot of the grid.
  static void clear(Node& grid);
};

} // namespace kasdor
