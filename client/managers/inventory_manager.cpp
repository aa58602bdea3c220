/*
 * Mirrors the backpack list and draws it as a grid of item buttons. A new list comes in through
 * `set_items`, which only stores it and marks the change, or through `replace_items`, which also
 * redraws and announces it. A press on a button leads to `_on_inventory_item_used`, which passes
 * the entry on by signal and leaves the list as it is. The `_change_unannounced` flag links the
 * two ways in: `process` announces what nobody has announced by then.
 */
#include "client/managers/inventory_manager.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/icon_lookup.hpp"
#include "engine/button.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/systems/inventory_system.hpp"

namespace kasdor {

namespace {

constexpr int ABBREVIATION_FONT_SIZE = 6;
constexpr int QUANTITY_FONT_SIZE = 6;

// The look of a slot that shows an icon: a dark well, lighter under the pointer.
void make_flat(Button& b) {
  StyleBox well = StyleBox::filled({0.08f, 0.07f, 0.06f, 0.85f}, {0.35f, 0.3f, 0.22f, 1}, 1, 0);
  StyleBox hover = well;
  hover.bg = {0.2f, 0.18f, 0.14f, 0.9f};
  hover.border = {0.8f, 0.68f, 0.4f, 1};
  StyleBox down = hover;
  down.bg = {0.3f, 0.26f, 0.18f, 0.95f};
  b.set_style(Button::State::NORMAL, well);
  b.set_style(Button::State::HOVER, hover);
  b.set_style(Button::State::PRESSED, down);
  b.set_style(Button::State::DISABLED, well);
}

} // namespace

InventoryManager::InventoryManager() : Node("InventoryManager") {
  // Connected first, so it runs before any listener can replace the list again.
  inventory_changed.connect(lifetime(), [this] { _change_unannounced = false; });
}

// The reference is to whichever list is in use now; after `set_stats_manager` a new call may
// return the other one.
const Array& InventoryManager::items() const { return _stats ? _stats->entity.items : _own_items; }

void InventoryManager::set_items(const Array& items) {
  if (_stats)
    _stats->entity.items = items;
  else
    _own_items = items;
  // The callers that raise inventory_changed themselves do it right after; for the others it
  // comes with the next frame, so the counts shown never stay stale.
  _change_unannounced = true;
  items_replaced.emit();
}

void InventoryManager::replace_items(const Array& items) {
  // The list and grid are new before the signal goes out, so listeners see both up to date. The
  // signal clears the flag, and `process` does not announce the same change twice.
  set_items(items);
  update_ui();
  // The fixed hotkeys' potion counter listens here.
  inventory_changed.emit();
}

void InventoryManager::process(double) {
  // The handler connected in the constructor clears the flag, so several `set_items` calls before
  // one frame give a single signal here.
  if (_change_unannounced)
    inventory_changed.emit();
}

std::int64_t InventoryManager::get_item_count(const std::string& item_name) const {
  return InventorySystem::get_item_count(items(), item_name);
}

void InventoryManager::_on_inventory_item_used(const Dictionary& item, std::int64_t index) {
  click_sound_requested.emit();
  // Only equipment passes its index on, as an equip request names the backpack position; a
  // consumable is passed as the entry alone.
  if (item.has("slot"))
    equipment_used.emit(item, index);
  else
    consumable_used.emit(item);
}

Node* InventoryManager::item_grid() const {
  Node* scene = parent();
  return scene ? scene->find_child(GRID_NAME) : nullptr;
}

void InventoryManager::update_ui() {
  // Raised even when the scene has no grid, so other views of the backpack can still redraw.
  ui_update_requested.emit();
  Node* grid = item_grid();
  if (!grid)
    return;
  while (grid->child_count() > 0)
    grid->remove_child(*grid->child(grid->child_count() - 1));
  const Array list = items();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Skipped entries still count in the index, which must stay the position in the backpack: for
    // a sword, a nil and a potion the two buttons carry 0 and 2.
    if (!list[i].is_dictionary())
      continue;
    const Dictionary entry = list[i].as_dictionary();
    const auto index = static_cast<std::int64_t>(i);
    // Each button keeps the entry and index it was drawn with, so after a change of the list the
    // grid must be rebuilt before its presses name the right positions.
    grid->add_child(build_item_slot(
        entry, _tooltip, [this, entry, index] { _on_inventory_item_used(entry, index); }));
  }
}

std::string InventoryManager::item_icon(const std::string& item_name) const {
  return IconLookup::of(screen()).item_icon(item_name);
}

std::shared_ptr<Control> InventoryManager::make_quantity_label(std::int64_t quantity) {
  auto label = std::make_shared<Label>(std::to_string(quantity), "QuantityLabel");
  label->set_anchors(0, 0, 1, 1);
  label->set_offsets(0, 0, -1, 0);
  label->set_h_align(HAlign::RIGHT);
  label->set_v_align(VAlign::BOTTOM);
  label->set_font_size(QUANTITY_FONT_SIZE);
  label->set_font_color(QUANTITY_COLOR);
  label->set_outline(1, {0, 0, 0, 1});
  // The label covers the whole button and must leave presses and hovering to it.
  label->set_mouse_filter(Control::MouseFilter::IGNORE);
  return label;
}

std::shared_ptr<Button> InventoryManager::build_item_slot(const Dictionary& entry,
                                                          const ItemTooltipHooks& tooltip,
                                                          std::function<void()> action) const {
  const std::string name = readers::read_string(entry, "name");
  auto button = std::make_shared<Button>(std::string(), "ItemSlot");
  button->set_focus_mode(Control::FocusMode::NONE);
  button->set_custom_minimum_size({SLOT_SIZE, SLOT_SIZE});
  const std::string icon = item_icon(name);
  if (!icon.empty()) {
    make_flat(*button);
    auto& image = button->add<ImageBox>(icon, "Icon");
    image.set_stretch(ImageBox::Stretch::KEEP_ASPECT);
    image.set_anchors(0, 0, 1, 1);
    // Anchored to all four sides with 2 units off each, a button of side 20 leaves the picture 16
    // by 16.
    image.set_offsets(ICON_MARGIN, ICON_MARGIN, -ICON_MARGIN, -ICON_MARGIN);
    image.set_mouse_filter(Control::MouseFilter::IGNORE);
  } else {
    // Without a picture the button shows the start of the name. The log line below comes again
    // with every button built for such an item.
    ButtonThemeUtils::apply_to(*button, ABBREVIATION_FONT_SIZE);
    button->set_text(name.substr(0, 3));
    Log::info("Aviso: Imagem não encontrada em: " + std::string(IconLookup::ITEM_ICONS_PATH) +
              name + ".png");
  }
  // An entry without a quantity counts as one piece and gets no label.
  const std::int64_t quantity = readers::read_int(entry, "quantity", 1);
  if (quantity > 1)
    button->add_child(make_quantity_label(quantity));
  // Checked first, since calling an empty `std::function` throws; the same goes for both tooltip
  // hooks.
  if (action)
    button->pressed.connect(button->lifetime(), std::move(action));
  if (tooltip.entered) {
    // A plain pointer, because a shared one held by the button's own signal would keep the button
    // alive for good. The connection is bound to the button's lifetime.
    Button* b = button.get();
    button->mouse_entered.connect(
        button->lifetime(), [hook = tooltip.entered, copy = entry, b] { hook(Variant(copy), b); });
  }
  if (tooltip.exited)
    button->mouse_exited.connect(button->lifetime(), tooltip.exited);
  return button;
}

} // namespace kasdor
