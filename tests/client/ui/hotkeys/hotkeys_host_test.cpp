// The spell hotkey bar against a real all-in-one host on 127.0.0.1: a spell slot on F1 sends one
// cast; after the server's "spell_result" the slot counts down in milliseconds and the countdown
// hides at its end.

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "engine/label.hpp"
#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"
#include "tests/client/ui/hotkeys/physical_keys.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::GameClient;

TEST(HotkeysHostTest, ASpellSlotOnF1SendsOneCastAndCountsDownAfterItsResult) {
  ClientHostFixture f;
  ASSERT_TRUE(f.started());
  spell_table_from_source_tree();

  HotkeyTestDir dir;
  SpellHotkeysConfig file;
  file.slots[0] = {"spell", "Heal", SDL_SCANCODE_F1, "", std::nullopt};
  const std::filesystem::path cfg = dir.dir() / "spell_hotkeys.cfg";
  ASSERT_TRUE(file.save(cfg));

  GameClient world{&ClientHostFixture::waiting_transport, {[cfg] {
                     return std::make_shared<HotkeysComponent>(HotkeysComponent::Options{cfg});
                   }}};
  ASSERT_NE(world.screen, nullptr);
  f.each_frame = [&] { world.step(); };
  ASSERT_TRUE(world.enter(f, "Atalho"));
  PlayerScene* player = world.player();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->spell_hotkey_bar, nullptr);
  f.frames(2);

  std::vector<Dictionary> results;
  world.session->client->spell_result_received.connect(
      [&](const Dictionary& r) { results.push_back(r); });
  // The server answers every cast request: one answer, one cast.
  press_physical(*world.screen, SDL_SCANCODE_F1, SDLK_F1);
  ASSERT_TRUE(f.until([&] { return !results.empty(); }));
  f.frames(30);
  EXPECT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].get("ok"), Variant(true)) << results[0].get("reason").to_string();

  SpellHotkeyBar& bar = *player->spell_hotkey_bar;
  Label* countdown = bar.cooldown_label(0);
  ASSERT_NE(countdown, nullptr);
  // Heal's cooldown is one second; half a second after the answer less is left.
  const int shown = std::stoi(countdown->text());
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 1000);
  EXPECT_TRUE(countdown->visible());
  ASSERT_TRUE(f.frames_until([&] { return !countdown->visible(); }, 90));
  EXPECT_FALSE(bar.countdown_running(0));
}

} // namespace
} // namespace kasdor
