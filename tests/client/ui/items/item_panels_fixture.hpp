#pragma once

// The player scene of the game (HUD, results, NPC panels) with the item panels plugged in, on a
// headless screen with a scripted link: a test opens a panel, clicks by position and delivers
// the server's replies.

#include <memory>
#include <string>
#include <vector>

#include "client/entities/remote_npc.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/ui/items/depot_panel.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/items/merchant_panel.hpp"
#include "engine/button.hpp"
#include "engine/image_box.hpp"
#include "engine/panel.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "tests/client/player/player_results_fixture.hpp"

namespace kasdor::testing {

inline Dictionary entry(const std::string& name, std::int64_t quantity = 1) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}
inline Dictionary gear(const std::string& name) { return WeaponData::get_equipment_template(name); }

class ItemPanelsTest : public PlayerResultsTest {
protected:
  ItemPanelsTest() { with_hud = true; }

  void before_ready(PlayerScene& s) override {
    items = std::make_shared<ItemPanelsComponent>();
    s.add_component(items);
    session->own_character->local_spawn_items = spawn_backpack;
  }

  InventoryManager& inventory() { return *scene->inventory_manager; }
  EquipmentManager& equipment() { return *scene->equipment_manager; }
  DepotPanel& depot() { return *items->depot_panel(); }
  MerchantPanel& merchant() { return *items->merchant_panel(); }
  Node& item_grid() { return *inventory().item_grid(); }

  // The item buttons of a grid, in order.
  static std::vector<Button*> slots(Node& grid) {
    std::vector<Button*> out;
    for (const auto& c : grid.children())
      if (auto* b = dynamic_cast<Button*>(c.get()))
        out.push_back(b);
    return out;
  }
  static std::string icon_of(const Control& slot) {
    auto* icon = dynamic_cast<ImageBox*>(slot.find_child("Icon", false));
    return icon ? icon->texture_path() : std::string();
  }
  static std::string quantity_of(const Control& slot) {
    auto* l = dynamic_cast<Label*>(slot.find_child("QuantityLabel", false));
    return l ? l->text() : std::string();
  }
  static std::string badge_of(const Control& slot) {
    auto* l = dynamic_cast<Label*>(slot.find_child("PriceBadge", false));
    return l ? l->text() : std::string();
  }
  // The item names a grid shows, in order.
  std::vector<std::string> names_in(Node& grid) {
    std::vector<std::string> out;
    for (Button* b : slots(grid)) {
      std::string icon = icon_of(*b);
      if (icon.empty()) {
        out.push_back(b->text());
        continue;
      }
      // "Itens/<name>.png"
      out.push_back(icon.substr(6, icon.size() - 10));
    }
    return out;
  }
  // Clicks the middle of a control, as a player would.
  void click(const Control& c) {
    Rect2 r = c.global_rect();
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
    screen->step();
  }
  void open_backpack() {
    items->inventory_panel()->show();
    items->equipment_panel()->show();
    inventory().update_ui();
    equipment().update_ui();
    screen->step();
  }
  // An NPC of that kind clicked by the player.
  void select_npc(std::int64_t id, NpcData::NpcType type) {
    auto n = std::make_shared<RemoteNpc>();
    n->setup({{"entity_id", id}, {"npc_type", static_cast<std::int64_t>(type)}});
    npc->panels()->on_npc_selected(n.get());
    screen->step();
  }
  std::vector<std::string> sent_types() const { return net.wires.back()->sent_types(); }

  Array spawn_backpack{entry("Small Health Potion", 5), gear("Spike Sword"),
                       entry("Small Mana Potion", 2)};
  std::shared_ptr<ItemPanelsComponent> items;
};

} // namespace kasdor::testing
