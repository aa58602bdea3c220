#pragma once

#include <cstdint>
#include <memory>

#include "client/managers/inventory_manager.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_layout.hpp"

namespace kasdor {

class DepotPanel;
class MerchantPanel;
class Panel;

// Puts the item panels into the player scene: the backpack (`InventoryPanel` with `ItemGrid`)
// and the equipment (`EquipmentPanel` with its eight slot buttons), the gold and experience
// rate lines, the depot panel and the merchant panel, all on the HUD layer and hidden until
// opened; the four panels are closable panels of the scene. It hands the item nodes their tooltip
// and each other, routes the depot replies to the depot panel, and lets the NPC panels open the
// depot and the merchant.
class ItemPanelsComponent : public PlayerSceneComponent {
public:
  static constexpr Rect2 EQUIPMENT_RECT{80, 36, 70, 104};
  static constexpr Rect2 BACKPACK_RECT{152, 36, 122, 104};
  static constexpr int BACKPACK_COLUMNS = 5;
  static constexpr int BACKPACK_ROWS = 4;
  // Slot places in the equipment panel, in SLOT_BUTTONS order: a body shape in three columns.
  static constexpr Vector2 EQUIPMENT_SLOTS[8] = {{25, 14}, {25, 36}, {25, 58}, {25, 80},
                                                 {3, 36},  {47, 36}, {47, 14}, {3, 58}};
  static constexpr Rect2 GOLD_RATE_RECT{4, HudLayout::RATE_LINES_TOP, 70, HudLayout::LINE_STEP};
  static constexpr Rect2 XP_RATE_RECT{4, HudLayout::RATE_LINES_TOP + HudLayout::LINE_STEP, 70,
                                      HudLayout::LINE_STEP};

  // PlayerSceneComponent
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;

  // The scene's item tooltip node as the slots' hooks (none when the scene has no such node).
  static ItemTooltipHooks tooltip_of(PlayerScene& scene);

  Panel* inventory_panel() const { return _inventory_panel; }
  Panel* equipment_panel() const { return _equipment_panel; }
  DepotPanel* depot_panel() const { return _depot; }
  MerchantPanel* merchant_panel() const { return _merchant; }

private:
  void build(PlayerScene& scene);
  void build_backpack_and_equipment(Layer& hud);
  void build_rate_lines(Layer& hud);
  void hook_npc_panels(PlayerScene& scene);

  PlayerScene* _scene = nullptr;
  Panel* _inventory_panel = nullptr;
  Panel* _equipment_panel = nullptr;
  DepotPanel* _depot = nullptr;
  MerchantPanel* _merchant = nullptr;
};

} // namespace kasdor
