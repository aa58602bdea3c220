// The hotkeys on the player scene with its HUD: the nodes and buttons they bring, a slot key that
// sends one cast and counts down after the server's answer, the item countdown after a use, and
// the fixed hotkeys reaching the link.

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "client/app/player_scene_setup.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/ui/hotkeys/hotkey_manager.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/hotkeys/ui_controller.hpp"
#include "client/ui/kit/tooltip_manager.hpp"
#include "engine/label.hpp"
#include "platform/clock.hpp"
#include "platform/data_dir.hpp"
#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"
#include "tests/client/ui/hotkeys/physical_keys.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

// The own character spawns with five mana potions, and the settings file puts Heal on F1 in slot 0
// and the potion on F6 in slot 6. Tests press keys or emit the client's result signals, then look
// at the requests on the wire and at the labels.
class HotkeysComponentTest : public PlayerHudTest {
protected:
  void SetUp() override {
    PlayerHudTest::SetUp();
    spell_table_from_source_tree();
    session->own_character->local_spawn_items =
        Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 5}}};
    SpellHotkeysConfig c;
    c.slots[0] = {"spell", "Heal", SDL_SCANCODE_F1, "", std::nullopt};
    c.slots[6] = {"item", "Small Mana Potion", SDL_SCANCODE_F6, "", std::nullopt};
    ASSERT_TRUE(c.save(dir.dir() / "spell_hotkeys.cfg"));
    // The spell table, the spawn items and the settings file all have to be in place before this
    // call, because the tests expect the bar and its counters to come up already filled.
    start({std::make_shared<HotkeysComponent>(
        HotkeysComponent::Options{dir.dir() / "spell_hotkeys.cfg"})});
    screen->step();
    // Drops whatever the start-up sent, so that sent_of() counts only the requests a test causes
    // itself.
    wire().sent.clear();
  }
  HotkeyTestDir dir;
  // Countdowns read this clock, so they move only when a test advances it, however many frames are
  // stepped.
  ScopedFakeClock clock{50'000};
};

TEST_F(HotkeysComponentTest, TheSceneGetsItsNodesAndTheHudItsButtons) {
  ASSERT_NE(scene->spell_hotkey_bar, nullptr);
  ASSERT_NE(scene->hotkey_manager, nullptr);
  ASSERT_NE(scene->tooltip_manager, nullptr);
  ASSERT_NE(scene->ui_controller, nullptr);
  EXPECT_EQ(scene->spell_hotkey_bar->name(), "SpellHotkeyBar");
  EXPECT_EQ(scene->get_node("HotkeyManager"), scene->hotkey_manager);
  for (const char* name : SpellHotkeyBar::SLOT_NAMES)
    EXPECT_NE(scene->get_node(std::string("CanvasLayer/") + name), nullptr) << name;
  EXPECT_NE(scene->ui_controller->inventory_button, nullptr);
  // The fixed potion counter and the item slot read the same backpack entry but print it
  // differently, one with an "x" in front and one as the bare number.
  EXPECT_EQ(scene->hotkey_manager->potion_count_label->text(), "x5");
  EXPECT_EQ(scene->spell_hotkey_bar->quantity_label(6)->text(), "5");
}

TEST_F(HotkeysComponentTest, ASlotKeySendsOneCastAndItsAnswerStartsTheCountdown) {
  press_physical(*screen, SDL_SCANCODE_F1, SDLK_F1);
  std::vector<Dictionary> casts = sent_of("cast_spell_request");
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].get("spell_name").to_string(), "Heal");

  // Emitting the client's signal plays the part of the server's answer, which is what starts the
  // countdown; the key press alone only sends the request.
  client->spell_result_received.emit(
      Dictionary{{"ok", true}, {"spell_name", "Heal"}, {"mana", 10.0}, {"healed", 5}});
  Label* countdown = scene->spell_hotkey_bar->cooldown_label(0);
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(countdown->text(), "1000");
  // Heal's second shrinks from 1000 to 750 and, after 750 ms more, to nothing, which hides the
  // label. Each advance needs a frame after it, since the label is refreshed by stepping.
  Clock::advance_ms(250);
  screen->step();
  EXPECT_EQ(countdown->text(), "750");
  Clock::advance_ms(750);
  screen->step();
  EXPECT_FALSE(countdown->visible());
}

TEST_F(HotkeysComponentTest, ASuccessfulItemUseCountsTheItemSlotDown) {
  // A refused use must leave the slot alone; only the answer with ok set to true, which also names
  // the item, starts the one-second countdown.
  client->use_item_result_received.emit(Dictionary{{"ok", false}, {"reason", "item_on_cooldown"}});
  EXPECT_FALSE(scene->spell_hotkey_bar->countdown_running(6));
  client->use_item_result_received.emit(Dictionary{{"ok", true},
                                                   {"item_name", "Small Mana Potion"},
                                                   {"hp", 100.0},
                                                   {"mana", 30.0},
                                                   {"items", Array{}}});
  ASSERT_TRUE(scene->spell_hotkey_bar->countdown_running(6));
  EXPECT_EQ(scene->spell_hotkey_bar->cooldown_label(6)->text(), "1000");
}

TEST_F(HotkeysComponentTest, TheFixedHotkeysReachTheLink) {
  // Leaves mana at 5 of 30, so the potion is used while there is mana to restore.
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"mana", 5.0}, {"max_mana", 30.0}});
  press_physical(*screen, SDL_SCANCODE_F3, SDLK_F3);
  std::vector<Dictionary> uses = sent_of("use_item_request");
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].get("item_name").to_string(), "Small Mana Potion");

  // Two presses with no frame between them: the first closes Blade Storm's gate, so the second
  // sends nothing and one request is left on the wire.
  press_physical(*screen, SDL_SCANCODE_F2, SDLK_F2);
  press_physical(*screen, SDL_SCANCODE_F2, SDLK_F2);
  std::vector<Dictionary> casts = sent_of("cast_spell_request");
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].get("spell_name").to_string(), "Blade Storm");
  // The fixed hotkey aims at the player's own position, not at the pointer.
  EXPECT_EQ(casts[0].get("target_position").as_vector2(), scene->global_position());
}

TEST_F(HotkeysComponentTest, AnItemSlotGoesThroughTheBackpackToTheLink) {
  // Mana is below its maximum here too; F6 then goes through slot 6, which names the potion, and
  // must end in the same request as the fixed hotkey's.
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"mana", 5.0}, {"max_mana", 30.0}});
  press_physical(*screen, SDL_SCANCODE_F6, SDLK_F6);
  EXPECT_EQ(sent_of("use_item_request").size(), 1u);
}

} // namespace
} // namespace kasdor

namespace kasdor {
namespace {

// With the game's own components, as the game screen builds the scene.
TEST_F(PuppetTest, TheHotkeysStartBesideTheGamesOtherComponents) {
  HotkeyTestDir dir;
  // The default components are given no settings path here, so the data directory is pointed at
  // the test's own folder before they are made.
  DataDir::set_current(dir.dir());
  std::shared_ptr<PlayerScene> scene =
      PlayerSceneSetup::make(PlayerSceneSetup::default_components());
  floor->add_child(scene);
  screen->step_frames(2);
  ASSERT_NE(scene->spell_hotkey_bar, nullptr);
  EXPECT_EQ(scene->find_child("SpellSlotL1")->name(), "SpellSlotL1");
  EXPECT_EQ(scene->get_node("SpellHotkeyBar"), scene->spell_hotkey_bar);
  EXPECT_NE(scene->hotkey_manager->exori_hotkey_button, nullptr);
  scene->spell_hotkey_bar->abrir_configuracao_slot(0);
  EXPECT_NE(scene->spell_hotkey_bar->dialog(), nullptr);
  // Compared with a freshly made default list, so the check still holds when a component is added
  // to the defaults.
  EXPECT_EQ(scene->components().size(), PlayerSceneSetup::default_components().size());
  // The scene is let go and a frame stepped before the data directory is put back, so its nodes do
  // not outlive the folder they were started with.
  scene->queue_free();
  screen->step();
  DataDir::set_current({});
}

} // namespace
} // namespace kasdor
