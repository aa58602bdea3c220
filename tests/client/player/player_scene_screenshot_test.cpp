// The local player as a player sees it, saved to screenshots/client_player.png in the build
// folder for a reviewer: a sorcerer on grass beside a slime, Fire Storm landing on the slime,
// the HUD notice, the vocation line and the chase button switched on.

#include <gtest/gtest.h>

#include <filesystem>

#include "client/entities/remote_monster.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/shape.hpp"
#include "platform/rng.hpp"
#include "tests/support/screen_fixture.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

TEST(PlayerSceneScreenshot, SorcererCastsBesideASlime) {
  std::unique_ptr<Screen> screen = make_game_window();
  ASSERT_NE(screen, nullptr);
  const std::filesystem::path root_before = ResourcePaths::root();
  spell_table_from_source_tree();
  Rng::install(std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::LOW));

  auto floor = std::make_shared<Visual>("Floor");
  screen->change_scene(floor);
  for (int ty = -6; ty < 8; ++ty) {
    for (int tx = -8; tx < 12; ++tx) {
      auto& t = floor->add<Shape>(Shape::Kind::RECT);
      t.set_rect({tx * 32.0f, ty * 32.0f, 32, 32});
      const bool odd = (tx + ty) % 2 != 0;
      t.set_fill(odd ? Color{0.33f, 0.55f, 0.24f, 1} : Color{0.36f, 0.58f, 0.26f, 1});
    }
  }
  auto& world = floor->add<Visual>("World");
  world.set_y_sort_enabled(true);

  auto session = std::make_shared<NetworkSession>();
  session->own_character->local_spawn_stats = Dictionary{{"level", 8}, {"vocation", 3}};
  PlayerScene::Options options;
  options.session = session.get();
  options.targeting_debug_path =
      std::filesystem::path(KASDOR_BINARY_DIR) / "player_screenshot_targeting_debug.cfg";
  std::shared_ptr<PlayerScene> player = PlayerScene::create(std::move(options));
  player->set_position({80, 48});
  world.add_child(player);

  auto slime = std::make_shared<RemoteMonster>();
  slime->setup(Dictionary{{"entity_id", 5},
                          {"position", Vector2{176, 48}},
                          {"species", "slime"},
                          {"hp", 30.0},
                          {"max_hp", 40.0}});
  slime->set_z_index(PlayerScene::BODY_Z);
  world.add_child(slime);

  player->_on_chase_mode_button_pressed();
  player->cast_spell("Fire Storm", {176, 48});
  player->_on_spell_result(Dictionary{{"ok", true}, {"spell_name", "Fire Storm"}, {"mana", 5.0}});
  player->_show_level_notification("Level too low for this spell!");
  screen->step_frames(20);

  std::filesystem::path png =
      std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / "client_player.png";
  ASSERT_TRUE(screen->save_screenshot(png));

  EXPECT_EQ(player->vocation_label()->text(), "Vocation: Sorcerer");
  EXPECT_EQ(player->chase_mode_button()->modulate(), PlayerScene::CHASE_ON_TINT);
  // The camera follows the player: it stands in the middle of the picture, drawn over the grass.
  const Color centre = screen->pixel_at(640, 360 - 40);
  EXPECT_FALSE(centre.g > centre.r + 0.15f && centre.g > centre.b + 0.15f);

  player->queue_free();
  slime->queue_free();
  screen->change_scene(nullptr);
  Node::flush_queued_frees();
  session.reset();
  Rng::reset_to_os_seed();
  ResourcePaths::set_root(root_before);
}

} // namespace
} // namespace kasdor
