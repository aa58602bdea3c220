// The fixed hotkeys: the mana potion and Blade Storm by button or key, Blade Storm's gate, and
// the potion counter.

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "client/app/game_keys.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/ui/hotkeys/hotkey_buttons.hpp"
#include "client/ui/hotkeys/hotkey_manager.hpp"
#include "engine/label.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// The manager gets its cooldown as a callable that reads the member, so a test can change the gate
// after SetUp by assigning cooldown. Its two signals are recorded in mana and exori, the latter
// with the cooldown each one carried.
class HotkeyManagerTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    GameKeys::bind(screen->input_map());
    scene = &screen->root().add<Visual>("Scene");
    auto& layer = scene->add<Layer>(1, "CanvasLayer");
    HotkeyButtons::build(*scene, layer);
    inventory = &scene->add<InventoryManager>();
    manager = &scene->add<HotkeyManager>();
    manager->start(*scene, inventory, [this] { return cooldown; });
    manager->mana_potion_hotkey_used.connect([this] { ++mana; });
    manager->exori_hotkey_used.connect([this](double c) { exori.push_back(c); });
  }
  Visual* scene = nullptr;
  InventoryManager* inventory = nullptr;
  HotkeyManager* manager = nullptr;
  double cooldown = 2.0;
  int mana = 0;
  std::vector<double> exori;
};

TEST_F(HotkeyManagerTest, BladeStormTwiceWithinItsGateEmitsOnceThenWorksAgain) {
  ASSERT_NE(manager->exori_hotkey_button, nullptr);
  manager->exori_hotkey_button->pressed.emit();
  // At 60 frames a second this is one second into a two-second gate, so the F2 press below is
  // refused and exori keeps a single entry.
  screen->step_frames(60);
  screen->press_key(SDLK_F2);
  EXPECT_EQ(exori, std::vector<double>{2.0});
  EXPECT_FALSE(manager->can_cast_exori);
  // Together with the first 60 this makes 121 frames, one past the 120 that fill two seconds.
  screen->step_frames(61);
  EXPECT_TRUE(manager->can_cast_exori);
  screen->press_key(SDLK_F2);
  EXPECT_EQ(exori.size(), 2u);
}

TEST_F(HotkeyManagerTest, TheGateFollowsTheScenesCooldown) {
  cooldown = 0.5;
  manager->use_exori_hotkey();
  // 31 frames are just over the half second set above; under the default of 2.0 the second call
  // would still be refused.
  screen->step_frames(31);
  manager->use_exori_hotkey();
  EXPECT_EQ(exori, (std::vector<double>{0.5, 0.5}));
}

TEST_F(HotkeyManagerTest, TheManaHotkeyEmitsByButtonAndKeyWhateverHasTheFocus) {
  manager->mana_hotkey_button->pressed.emit();
  screen->press_key(SDLK_F3);
  EXPECT_EQ(mana, 2);
}

TEST_F(HotkeyManagerTest, ThePotionCounterShowsTheFirstManaPotionEntry) {
  ASSERT_NE(manager->potion_count_label, nullptr);
  EXPECT_EQ(manager->potion_count_label->text(), "x0");
  // Two stacks of 7 and 3 tell the first entry from the sum, which would read "x10"; the health
  // potion in front must be passed over.
  inventory->set_items(Array{Dictionary{{"name", "Small Health Potion"}, {"quantity", 9}},
                             Dictionary{{"name", "Small Mana Potion"}, {"quantity", 7}},
                             Dictionary{{"name", "Small Mana Potion"}, {"quantity", 3}}});
  inventory->inventory_changed.emit();
  EXPECT_EQ(manager->potion_count_label->text(), "x7");
}

} // namespace
} // namespace kasdor
