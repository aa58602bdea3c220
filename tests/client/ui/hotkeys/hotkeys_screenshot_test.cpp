// The hotkeys as a player sees them on the overworld, saved for a reviewer in the build folder:
// screenshots/hotkey_dialog.png (a slot's dialog over the game), hotkey_ally_prompt.png (the
// prompt for an ally spell's target) and item_tooltip.png (an item's tooltip at the pointer).

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <filesystem>

#include "client/managers/inventory_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hotkeys/hotkey_slot_dialog.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/tooltip_manager.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "engine/sprite_frames.hpp"
#include "engine/text_field.hpp"
#include "platform/clock.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"
#include "tests/support/screenshot_stage.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

constexpr float PX = 4; // pixels per canvas unit

// Each test calls build() with a vocation and level, opens one piece of interface, saves the
// picture and then checks in numbers what can be checked without looking at it. The fake clock
// keeps the countdown in the picture the same on every run.
class HotkeysScreenshot : public ScreenshotStageTest {
protected:
  // Stats, items and settings are written before place_scene(), since the components fill the HUD
  // from them as the scene starts. Vocation 3 gets Fire Storm in the first slot and every other
  // value Ice Storm. Slots 3 and 4 stay empty, and the ally prompt test configures slot 3.
  void build(std::int64_t vocation, std::int64_t level) {
    spell_table_from_source_tree();
    session->own_character->local_spawn_stats =
        Dictionary{{"level", level}, {"vocation", vocation}, {"hp", 80.0},  {"max_hp", 100.0},
                   {"mana", 40.0},   {"max_mana", 60.0},     {"xp", 100.0}, {"max_xp", 400.0}};
    session->own_character->local_spawn_items =
        Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 12}},
              Dictionary{{"name", "Small Health Potion"}, {"quantity", 4}},
              Dictionary{{"name", "Bronze Sword"},
                         {"slot", "weapon"},
                         {"attack", 12},
                         {"defense", 3},
                         {"quantity", 1}}};

    SpellHotkeysConfig c;
    c.slots[0] = {"spell", vocation == 3 ? "Fire Storm" : "Ice Storm", SDL_SCANCODE_F1, "", {}};
    c.slots[1] = {"spell", "Heal", SDL_SCANCODE_1, "", {}};
    c.slots[2] = {"item", "Small Mana Potion", SDL_SCANCODE_2, "", {}};
    c.slots[5] = {"action", "autoloot", SDL_SCANCODE_SPACE, "", {}};
    c.slots[6] = {"action", "attack_nearest", SDL_SCANCODE_3, "", {}};
    ASSERT_TRUE(c.save(dir.dir() / "spell_hotkeys.cfg"));

    place_scene({std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()}),
                 std::make_shared<HudBarsComponent>(),
                 std::make_shared<HotkeysComponent>(
                     HotkeysComponent::Options{dir.dir() / "spell_hotkeys.cfg"})});
    screen->step_frames(2);
  }
  // Every label and option of a panel lies inside it.
  void expect_inside(const Control& panel) {
    const Rect2 p = panel.global_rect();
    for (Node* n : screen->all_nodes()) {
      auto* c = dynamic_cast<Control*>(n);
      // Only visible descendants of the panel are measured. Direct children of a scroll area or a
      // vertical box are left out, because the content of a scrolled list may run past the part
      // that shows.
      if (!c || !panel.is_ancestor_of(*c) || !c->is_visible_in_tree() ||
          dynamic_cast<ScrollArea*>(c->parent()) || dynamic_cast<VBox*>(c->parent()))
        continue;
      const Rect2 r = c->global_rect();
      EXPECT_GE(r.x, p.x) << c->name();
      // The right and bottom edges get half a canvas unit of slack.
      EXPECT_LE(r.x + r.w, p.x + p.w + 0.5f) << c->name();
      EXPECT_LE(r.y + r.h, p.y + p.h + 0.5f) << c->name();
    }
  }

  HotkeyTestDir dir;
  ScopedFakeClock clock{5'000};
};

TEST_F(HotkeysScreenshot, SlotDialog) {
  build(3, 30);
  SpellHotkeyBar& bar = *scene->spell_hotkey_bar;
  // Heal sits in slot 1, so with 350 ms of its second gone the picture shows that slot at 650
  // behind the dialog.
  bar.iniciar_cooldown_spell("Heal", 1.0);
  Clock::advance_ms(350);
  screen->step();
  bar.abrir_configuracao_slot(0);
  screen->step();
  HotkeySlotDialog* d = bar.dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(screen->save_screenshot(shot("hotkey_dialog.png")));
  // Titles count from one, so slot index 0 is "Atalho 1".
  EXPECT_EQ(d->title().text(), "Atalho 1");
  expect_inside(d->panel());
  // The backdrop darkens the game: the slot row shows through dimmed.
  Rect2 slot = bar.slots()[1].button()->global_rect();
  // Samples a point two canvas units inside the slot's corner. Screenshots and pixel_at work in
  // pixels, hence the factor: a slot at x 10 would be sampled at (10 + 2) * 4 = 48.
  Color under =
      screen->pixel_at(static_cast<int>((slot.x + 2) * PX), static_cast<int>((slot.y + 2) * PX));
  // The three channels add up to at most 3, so the limit means darker than a middle grey.
  EXPECT_LT(under.r + under.g + under.b, 1.5f);
}

TEST_F(HotkeysScreenshot, AllyPrompt) {
  build(2, 12);
  SpellHotkeyBar& bar = *scene->spell_hotkey_bar;
  bar.abrir_configuracao_slot(3);
  ASSERT_NE(bar.dialog(), nullptr);
  Button* heal_friend = bar.dialog()->option("Heal Friend (Lv 1)");
  ASSERT_NE(heal_friend, nullptr);
  // An ally spell needs a name, so choosing it opens the prompt instead of finishing the slot at
  // once.
  heal_friend->pressed.emit();
  // The prompt's field takes the focus with this frame; without it the typed text below would have
  // nowhere to go.
  screen->step();
  ASSERT_NE(bar.ally_prompt(), nullptr);
  screen->type_text("Bren");
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("hotkey_ally_prompt.png")));
  expect_inside(bar.ally_prompt()->panel());
  EXPECT_EQ(bar.ally_prompt()->field().text(), "Bren");
}

TEST_F(HotkeysScreenshot, ItemTooltip) {
  build(0, 8);
  // A stand-in for the backpack's grid: one slot per entry, bound as the backpack binds them.
  auto& grid = scene->canvas_layer->add<Panel>("BackpackStandIn");
  // Wide enough for the three spawn items: the slots start at x 3, 23 and 43, and the last one
  // ends at 59 of 62.
  grid.set_rect({120, 100, 62, 22});
  const Array& items = scene->inventory_manager->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Dictionary& item = items[i].as_dictionary();
    // The cut is in bytes, which is fine for the plain ASCII names of build(): "Bronze Sword"
    // becomes "Bron".
    std::shared_ptr<Button> b =
        ButtonThemeUtils::create_button(item.get("name").to_string().substr(0, 4), 5);
    b->set_rect({3 + 20 * static_cast<float>(i), 3, 16, 16});
    scene->tooltip_manager->bind_slot(*b, item);
    grid.add_child(b);
  }
  screen->step();
  // Children follow the order of the spawn items, so index 2 is the sword, the entry with attack
  // and defense for the tooltip to show.
  Button* sword = dynamic_cast<Button*>(grid.child(2));
  ASSERT_NE(sword, nullptr);
  Rect2 r = sword->global_rect();
  // Eight units in is the middle of a 16-unit slot. The pointer then rests there for 24 frames,
  // 0.4 s, by which time the tooltip must be open.
  screen->mouse_move({r.x + 8, r.y + 8});
  screen->step_frames(24);
  Layer* tip = scene->tooltip_manager->current_tooltip();
  ASSERT_NE(tip, nullptr);
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("item_tooltip.png")));
  auto* panel = dynamic_cast<Control*>(tip->find_child("TooltipPanel"));
  ASSERT_NE(panel, nullptr);
  const Rect2 p = panel->global_rect();
  // The canvas is 320 by 180 units, and the whole tooltip has to fit on it even though it opens at
  // the pointer.
  EXPECT_LE(p.x + p.w, 320.0f);
  EXPECT_LE(p.y + p.h, 180.0f);
}

} // namespace
} // namespace kasdor
