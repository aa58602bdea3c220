/*
 * Builds the item panels and the rate lines on the HUD layer and wires them to the scene's
 * managers, the network client and the NPC panels. The work is spread over the start-up steps: the
 * panels must exist before the NPC hooks and the depot replies can be attached to them. Nodes
 * already on the layer under the expected names are used as they are, and only absent ones are
 * created. The pointers kept here serve the later steps and stay null when the scene has no HUD
 * layer.
 */
#include "client/ui/items/item_panels_component.hpp"

#include "client/audio/audio_manager.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/network/network_client.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/items/depot_panel.hpp"
#include "client/ui/items/item_grid_box.hpp"
#include "client/ui/items/merchant_panel.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/kit/tooltip_manager.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scroll_area.hpp"

namespace kasdor {

namespace {

constexpr int TEXT_SIZE = 6;
constexpr Color TITLE_COLOR{1.0f, 0.85f, 0.2f, 1};
constexpr Color GOLD_RATE_COLOR{1.0f, 0.85f, 0.2f, 1};
constexpr Color XP_RATE_COLOR{0.75f, 0.85f, 1.0f, 1};

// Gives null both when there is no child of that name and when the child is of another type, so
// callers treat either case as absent.
template <typename T> T* child_as(const Node& parent, const char* name) {
  return dynamic_cast<T*>(parent.find_child(name, false));
}

// An opaque panel of the shared look with its title on the first line.
Panel& titled_panel(Layer& hud, const char* name, const char* title, Rect2 at) {
  auto& panel = hud.add<Panel>(name);
  panel.set_theme(SharedTheme::load());
  // The style is copied before its alpha changes, so the opaque background applies to this panel
  // alone and the shared theme keeps its own value.
  StyleBox box = SharedTheme::load()->box("panel");
  box.bg.a = 1.0f;
  panel.set_style(box);
  panel.set_rect(at);
  auto& caption = panel.add<Label>(title, "TitleLabel");
  caption.set_rect({4, 2, at.w - 8, 9});
  caption.set_font_size(TEXT_SIZE);
  caption.set_font_color(TITLE_COLOR);
  caption.set_mouse_filter(Control::MouseFilter::IGNORE);
  panel.hide();
  return panel;
}

// Splits the rectangle into an 18 wide caption and a value label in the rest: a width of 70 at x 4
// puts the value at x 22 with width 52. The value label alone gets the plain name and the colour,
// and it starts empty; it is returned so that it can be filled.
Label& rate_line(Layer& hud, const char* name, const char* caption, Rect2 at, Color color) {
  auto& c = hud.add<Label>(caption, std::string(name) + "Caption");
  c.set_rect({at.x, at.y, 18, at.h});
  c.set_font_size(TEXT_SIZE);
  c.set_outline(1);
  c.set_v_align(VAlign::CENTER);
  c.set_mouse_filter(Control::MouseFilter::IGNORE);
  auto& l = hud.add<Label>(std::string(), name);
  l.set_rect({at.x + 18, at.y, at.w - 18, at.h});
  l.set_font_size(TEXT_SIZE);
  l.set_font_color(color);
  l.set_outline(1);
  l.set_v_align(VAlign::CENTER);
  l.set_mouse_filter(Control::MouseFilter::IGNORE);
  return l;
}

} // namespace

ItemTooltipHooks ItemPanelsComponent::tooltip_of(PlayerScene& scene) {
  if (!scene.tooltip_manager)
    return {};
  // The hooks hold the tooltip weakly and look it up on each call, so a slot that outlives the
  // tooltip node does nothing instead of reaching a destroyed object.
  std::weak_ptr<Node> node = scene.tooltip_manager->shared();
  ItemTooltipHooks hooks;
  hooks.entered = [node](const Variant& entry, Control* slot) {
    auto* tooltip = dynamic_cast<TooltipManager*>(node.lock().get());
    if (!tooltip)
      return;
    if (entry.is_dictionary())
      tooltip->on_slot_mouse_entered(entry.as_dictionary(), slot);
    else
      tooltip->on_slot_mouse_entered(std::nullopt, slot);
  };
  hooks.exited = [node] {
    if (auto* tooltip = dynamic_cast<TooltipManager*>(node.lock().get()))
      tooltip->on_slot_mouse_exited();
  };
  return hooks;
}

void ItemPanelsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  _scene = &scene;
  switch (step) {
  case Step::BUILD_HUD:
    build(scene);
    break;
  case Step::CONNECT_TARGETING:
    // Every component has built its HUD by now, the NPC panels included.
    hook_npc_panels(scene);
    break;
  case Step::CONNECT_RESULTS:
    // The depot is null here if the HUD was never built. The connections are tied to the panel's
    // lifetime, since the handlers hold a plain pointer to it.
    if (client && _depot) {
      DepotPanel* depot = _depot;
      const LifetimeToken life = depot->lifetime();
      client->depot_content_received.connect(
          life, [depot](const Dictionary& p) { depot->on_content_received(p); });
      client->depot_update_received.connect(
          life, [depot](const Dictionary& p) { depot->on_update_received(p); });
      client->depot_error_received.connect(
          life, [depot](const Dictionary& p) { depot->on_error_received(p); });
    }
    break;
  default:
    break;
  }
}

void ItemPanelsComponent::build(PlayerScene& scene) {
  if (!scene.canvas_layer)
    return;
  Layer& hud = *scene.canvas_layer;
  const ItemTooltipHooks tooltip = tooltip_of(scene);
  InventoryManager* inventory = scene.inventory_manager;
  // The tooltip is handed over before the panels are built, and the equipment also learns of the
  // inventory here, which may be null.
  if (inventory)
    inventory->set_tooltip(tooltip);
  if (EquipmentManager* equipment = scene.equipment_manager) {
    equipment->set_tooltip(tooltip);
    equipment->set_inventory_manager(inventory);
    equipment->click_sound_requested.connect(equipment->lifetime(), [&scene] {
      if (scene.audio_manager)
        scene.audio_manager->play_ui_click();
    });
  }
  build_backpack_and_equipment(hud);
  build_rate_lines(hud);
  // The backpack and the equipment open together, so Escape closes them together.
  Panel* backpack = _inventory_panel;
  Panel* worn = _equipment_panel;
  // Both pointers are captured by value because the locals are gone by the time a window closes.
  // The same function is registered for each panel, so closing either one hides the other too.
  auto close_both = [backpack, worn] {
    backpack->hide();
    worn->hide();
  };
  scene.windows().add(*_inventory_panel, close_both);
  scene.windows().add(*_equipment_panel, close_both);
  scene.add_ui_panel(*_inventory_panel);
  scene.add_ui_panel(*_equipment_panel);
  if (scene.gold_wallet)
    scene.gold_wallet->update_ui();

  PlayerScene* s = &scene;
  // The client is looked up through the scene on every request, so the panels need no new setup
  // when the scene's client changes.
  auto network = [s] { return s->network_client(); };
  // A depot panel found on the layer is only adopted: setup runs just for a new one, which keeps
  // its items_replaced handler from being connected a second time by this code. The merchant panel
  // follows the same rule.
  if (!(_depot = child_as<DepotPanel>(hud, DepotPanel::NAME))) {
    _depot = &hud.add<DepotPanel>();
    _depot->setup(network, inventory, tooltip);
  }
  if (!(_merchant = child_as<MerchantPanel>(hud, MerchantPanel::NAME))) {
    _merchant = &hud.add<MerchantPanel>();
    MerchantPanel::Host host;
    host.network = network;
    host.inventory = inventory;
    host.tooltip = tooltip;
    // Read on demand, so the merchant's gold line shows the balance at the time of each refresh.
    host.gold = [s] { return s->own_character().bank_gold(); };
    // The market is opened by the HUD component; without one, the press closes the scene's panels
    // instead.
    host.open_market = [s](std::int64_t npc_id) {
      if (auto* hud_component = s->find_component<PlayerHudComponent>())
        hud_component->open_market(npc_id);
      else
        s->close_all_ui_panels();
    };
    _merchant->setup(std::move(host));
  }
  scene.add_ui_panel(*_merchant);
  scene.add_ui_panel(*_depot);
}

void ItemPanelsComponent::build_backpack_and_equipment(Layer& hud) {
  _equipment_panel = child_as<Panel>(hud, EquipmentManager::PANEL_NAME);
  if (!_equipment_panel) {
    _equipment_panel =
        &titled_panel(hud, EquipmentManager::PANEL_NAME, "Equipment", EQUIPMENT_RECT);
    // Buttons and places are paired by index, so SLOT_BUTTONS must stay in the order of
    // EQUIPMENT_SLOTS and may not grow past its eight places.
    for (std::size_t i = 0; i < EquipmentManager::SLOT_BUTTONS.size(); ++i) {
      auto& b =
          _equipment_panel->add<Button>(std::string(), EquipmentManager::SLOT_BUTTONS[i].button);
      ButtonThemeUtils::apply_to(b, TEXT_SIZE);
      b.set_rect({EQUIPMENT_SLOTS[i].x, EQUIPMENT_SLOTS[i].y, InventoryManager::SLOT_SIZE,
                  InventoryManager::SLOT_SIZE});
      b.set_focus_mode(Control::FocusMode::NONE);
    }
  }
  _inventory_panel = child_as<Panel>(hud, "InventoryPanel");
  if (!_inventory_panel) {
    _inventory_panel = &titled_panel(hud, "InventoryPanel", "Backpack", BACKPACK_RECT);
    GridBox& grid = ItemGridBox::add_to(*_inventory_panel, InventoryManager::GRID_NAME,
                                        BACKPACK_COLUMNS, BACKPACK_ROWS);
    // The panel places its scroll area by hand, at the minimum size that add_to worked out. The
    // top of 13 clears the title, which ends at 11.
    if (auto* scroll = dynamic_cast<ScrollArea*>(grid.parent())) {
      Vector2 size = scroll->custom_minimum_size();
      scroll->set_rect({4, 13, size.x, size.y});
    }
  }
}

void ItemPanelsComponent::build_rate_lines(Layer& hud) {
  // Only the value label is looked for; its caption is created along with it.
  if (!child_as<Label>(hud, "GoldLabel"))
    rate_line(hud, "GoldLabel", "Gold", GOLD_RATE_RECT, GOLD_RATE_COLOR);
  if (!child_as<Label>(hud, "XPLabel"))
    rate_line(hud, "XPLabel", "XP", XP_RATE_RECT, XP_RATE_COLOR);
}

void ItemPanelsComponent::hook_npc_panels(PlayerScene& scene) {
  // Runs after the build step because it reads the panels made there. Each hook captures its panel
  // and not this component, and a panel that is missing leaves its hooks unset.
  auto* npc = scene.find_component<NpcPanelsComponent>();
  if (!npc)
    return;
  if (MerchantPanel* merchant = _merchant) {
    NpcPanels::MerchantHooks hooks;
    hooks.open = [merchant](std::int64_t id) { merchant->open(id); };
    hooks.visible = [merchant] { return merchant->visible(); };
    hooks.on_trade_result = [merchant](bool ok, const std::string& text) {
      merchant->on_trade_result(ok, text);
    };
    hooks.on_shop_catalog_received = [merchant](const Dictionary& reply) {
      merchant->on_shop_catalog_received(reply);
    };
    npc->use_merchant(std::move(hooks));
  }
  if (DepotPanel* depot = _depot)
    npc->use_depot([depot](std::int64_t id) { depot->open(id); });
}

} // namespace kasdor
