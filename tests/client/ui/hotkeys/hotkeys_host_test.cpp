// The spell hotkey bar against a real all-in-one host on 127.0.0.1: a spell slot on F1 sends one
// cast; after the server's "spell_result" the slot counts down in milliseconds and the countdown
// hides at its end.

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "client/app/player_scene_setup.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "engine/label.hpp"
#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"
#include "tests/client/ui/hotkeys/physical_keys.hpp"
#include "tests/support/client_host_fixture.hpp"
#include "tests/support/spell_effects.hpp"
#include "tests/support/world_client.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::WorldClient;

TEST(HotkeysHostTest, ASpellSlotOnF1SendsOneCastAndCountsDownAfterItsResult) {
  ClientHostFixture f;
  ASSERT_TRUE(f.started());
  WorldClient world{&ClientHostFixture::waiting_transport};
  ASSERT_NE(world.screen, nullptr);
  f.each_frame = [&] { world.step(); };
  spell_table_from_source_tree();

  HotkeyTestDir dir;
  SpellHotkeysConfig file;
  file.slots[0] = {"spell", "Heal", SDL_SCANCODE_F1, "", std::nullopt};
  ASSERT_TRUE(file.save(dir.dir() / "spell_hotkeys.cfg"));

  const std::string token = f.hand_off_token("acc_atalho", "password-atalho", "Atalho");
  ASSERT_FALSE(token.empty());
  const std::filesystem::path cfg = dir.dir() / "spell_hotkeys.cfg";
  PlayerSceneSetup::install(*world.maps, {[cfg] {
    return std::make_shared<HotkeysComponent>(HotkeysComponent::Options{cfg});
  }});
  world.session->selected_character_name = "Atalho";
  BoolTask attempt = world.session->connect_and_authenticate("127.0.0.1", f.game_port(), token);
  ASSERT_TRUE(f.frames_until([&] { return attempt.done(); }, 400));
  ASSERT_TRUE(attempt.value());
  world.maps->transition_to(world.session->own_character->local_spawn_map_id,
                            world.session->own_character->local_spawn_position);
  ASSERT_TRUE(f.frames_until([&] { return !world.maps->current_map_id.empty(); }, 3000));
  auto* player = dynamic_cast<PlayerScene*>(world.screen->first_in_group("player"));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->spell_hotkey_bar, nullptr);
  f.frames(2);

  std::vector<Dictionary> results;
  world.session->client->spell_result_received.connect(
      [&](const Dictionary& r) { results.push_back(r); });
  // The server answers every cast request: one answer, one cast.
  press_physical(*world.screen, SDL_SCANCODE_F1, SDLK_F1);
  ASSERT_TRUE(f.frames_until([&] { return !results.empty(); }, 300));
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
