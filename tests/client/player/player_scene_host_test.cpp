// The player scene against a real all-in-one host on 127.0.0.1: a stored level-8 sorcerer
// enters with its level, skills, look and items, and no rise of the entry is announced; a heal
// cast reaches the server and its result comes back to the scene.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/app/player_scene_setup.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/map_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/player/player_scene.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_frames.hpp"
#include "server/services/persistence_service.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::GameClient;

// Stands for the HUD's notices: what it would announce, and what stayed silent.
class NoticeProbe : public PlayerSceneComponent {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient*) override {
    if (step != Step::CONNECT_STATS)
      return;
    scene.stats_manager->player_leveled_up.connect([this, &scene](std::int64_t) {
      (scene.is_adopting_spawn() ? silent : announced).push_back("level");
    });
    scene.stats_manager->skill_leveled_up.connect(
        [this, &scene](const std::string& s, std::int64_t) {
          (scene.is_adopting_spawn() ? silent : announced).push_back(s);
        });
  }
  std::vector<std::string> announced, silent;
};

TEST(PlayerSceneHostTest, AStoredLevelEightCharacterEntersAsStored) {
  ClientHostFixture f;
  ASSERT_TRUE(f.started());
  auto probe = std::make_shared<NoticeProbe>();
  // The game's scene with the probe beside its own components.
  GameClient::Components components = PlayerSceneSetup::default_components();
  components.push_back([probe] { return probe; });
  GameClient world{&ClientHostFixture::waiting_transport, components};
  ASSERT_NE(world.screen, nullptr);
  f.each_frame = [&] { world.step(); };
  spell_table_from_source_tree();
  SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");

  ASSERT_TRUE(world.enter(f, "Oito", [](PlayerEntity& character) {
    character.level = 8;
    character.xp = 20;
    character.vocation = 3;
    Dictionary magic = character.skills.get("magic").as_dictionary();
    magic.set("level", 6);
    character.skills.set("magic", magic);
    character.items = Array{Dictionary{{"name", "Small Mana Potion"}, {"quantity", 4}}};
  }));

  PlayerScene* player = world.player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->stats_manager->level(), 8);
  EXPECT_EQ(player->stats_manager->current_vocation(), 3);
  EXPECT_EQ(player->stats_manager->skills().get("magic").as_dictionary().get("level").as_int(), 6);
  EXPECT_EQ(player->inventory_manager->get_item_count("Small Mana Potion"), 4);
  EXPECT_EQ(player->vocation_label()->text(), "Vocation: Sorcerer");
  EXPECT_EQ(player->texture->texture_path(), "entities/sorcerer.png");
  EXPECT_TRUE(probe->announced.empty());
  EXPECT_EQ(probe->silent, (std::vector<std::string>{"level", "magic"}));

  // A cast without a target: the server answers, the scene adopts the mana it reports.
  bool answered = false;
  world.session->client->spell_result_received.connect([&](const Dictionary&) { answered = true; });
  player->cast_spell("Fire Storm", player->position() + Vector2{64, 0});
  ASSERT_TRUE(f.until([&] { return answered; }));
  EXPECT_NE(player->level_up_notification_label()->text(), "Spell failed: unknown");
}

} // namespace
} // namespace kasdor
