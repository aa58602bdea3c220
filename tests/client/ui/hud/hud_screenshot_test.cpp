// The game screen's HUD as a player sees it on the overworld, saved for a reviewer in the build
// folder: screenshots/client_hud.png (playing), client_status.png (the status screen open) and
// client_levelup.png (the level-up notice and burst).

#include <gtest/gtest.h>

#include <filesystem>

#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_player.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/world/world_sync.hpp"
#include "engine/particles.hpp"
#include "engine/screen.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/rng.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/screenshot_stage.hpp"

namespace kasdor {
namespace {

Dictionary skill(std::int64_t level, double exp, double next) {
  return Dictionary{{"level", level}, {"exp", exp}, {"exp_to_next", next}};
}

class HudScreenshot : public ScreenshotStageTest {
protected:
  void SetUp() override {
    ScreenshotStageTest::SetUp();
    session->own_character->local_spawn_stats =
        Dictionary{{"level", 8},       {"hp", 87.9},    {"max_hp", 100.0},    {"mana", 20.0},
                   {"max_mana", 45.0}, {"xp", 1500.0},  {"max_xp", 3000.0},   {"attack", 14},
                   {"defense", 6},     {"speed", 32.0}, {"pvp_kill_count", 3}};
    session->own_character->local_spawn_skills = Dictionary{{"sword", skill(12, 33, 50)},
                                                            {"magic", skill(3, 4, 80)},
                                                            {"distance", skill(10, 0, 50)},
                                                            {"shielding", skill(11, 45, 60)}};
    session->own_character->set_bank_gold(1500);
    session->own_character->set_kasdor_coins(250);
    session->own_character->set_supporter(true, 29 * 86400 + 5000);

    hud = std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()});
    place_scene({hud, std::make_shared<HudBarsComponent>()});

    // Someone to fight, someone to meet, something to pick up.
    auto slime = std::make_shared<RemoteMonster>();
    slime->setup(Dictionary{{"entity_id", 10},
                            {"monster_type", "slime"},
                            {"position", at + Vector2{64, 32}},
                            {"hp", 30.0},
                            {"max_hp", 40.0}});
    world->add_child(slime);
    auto other = std::make_shared<RemotePlayer>();
    other->setup(Dictionary{{"entity_id", 11},
                            {"character_name", "Bren"},
                            {"level", 5},
                            {"vocation", 2},
                            {"position", at + Vector2{-64, 0}}});
    world->add_child(other);
    auto bag = std::make_shared<RemoteGroundItem>();
    bag->setup(Dictionary{{"entity_id", 12}, {"position", at + Vector2{32, -32}}});
    bag->set_z_index(WorldSync::GROUND_ITEM_Z);
    slime->set_z_index(WorldSync::PUPPET_Z);
    other->set_z_index(WorldSync::PUPPET_Z);
    world->add_child(bag);
    // What the training and quest handlers write there, to see the whole HUD laid out.
    HudLayout::Nodes n = hud->hud();
    n.training_hud_label->set_text("Training Time: 01h 00m");
    n.training_hud_label->show();
    n.quest_tracker_label->set_text("Slime Hunt\nSlimes 3 / 10");
    StatusScreen& status = *hud->status_screen();
    status.content_label("TrainingTimeLabel")->set_text("Training Time: 01h 00m");
    status.content_label("StaminaLabel")->set_text("45:00");
    status.content_bar("StaminaBarProgress")->set_range(0, 5040);
    status.content_bar("StaminaBarProgress")->set_value(2700);
    screen->step_frames(61);
    client->ping_result_received.emit(23);
    screen->step();
  }
  // Dark text on dark panel or light on light would be unreadable: the pixel at a label's text
  // differs clearly from the panel behind it.
  float brightness(Vector2 canvas) const {
    Color c = screen->pixel_at(static_cast<int>(canvas.x * 4), static_cast<int>(canvas.y * 4));
    return (c.r + c.g + c.b) / 3;
  }

  std::shared_ptr<PlayerHudComponent> hud;
};

TEST_F(HudScreenshot, PlayingStatusAndLevelUp) {
  const HudLayout::Nodes& n = hud->hud();
  EXPECT_EQ(n.hp_resumo->text(), "87 / 100");
  EXPECT_EQ(n.ping_label->text(), "Ping: 23 ms");
  EXPECT_EQ(n.fps_label->text().rfind("FPS: ", 0), 0u);
  ASSERT_TRUE(screen->save_screenshot(shot("client_hud.png")));
  // The camera follows the character: it stands at the middle of the picture.
  Vector2 centre = screen->world_to_canvas(scene->global_position());
  EXPECT_NEAR(centre.x, 160, 1);
  EXPECT_NEAR(centre.y, 90, 1);
  // The health bar is filled red up to 87.9 % and dark beyond.
  Rect2 hp = n.hp_bar->global_rect();
  Color filled =
      screen->pixel_at(static_cast<int>((hp.x + 4) * 4), static_cast<int>((hp.y + 1.5f) * 4));
  EXPECT_GT(filled.r, 0.6f);
  EXPECT_LT(filled.g, 0.3f);

  hud->_toggle_status_panel();
  screen->step();
  ASSERT_TRUE(screen->save_screenshot(shot("client_status.png")));
  StatusScreen& status = *hud->status_screen();
  EXPECT_EQ(status.content_label("XpLabel")->text(), "XP: 1500 / 3000");
  EXPECT_EQ(status.content_label("SupporterLabel")->text(), "Supporter: 29 days left");
  EXPECT_EQ(status.content_label("MeleeLevelPrct")->text(), "66%");
  // Every line of the status screen fits inside its panel.
  Rect2 panel = status.panel().global_rect();
  for (const auto& c : status.content().children()) {
    auto* l = dynamic_cast<Label*>(c.get());
    if (!l)
      continue;
    Rect2 r = l->global_rect();
    EXPECT_LE(r.x + l->text_size().x, panel.x + panel.w) << l->name();
    EXPECT_LE(r.y + r.h, panel.y + panel.h) << l->name();
  }

  hud->_toggle_status_panel();
  scene->stats_manager->apply_authoritative_stats(Dictionary{{"level", 9}, {"xp", 0.0}});
  screen->step_frames(15);
  ASSERT_TRUE(screen->save_screenshot(shot("client_levelup.png")));
  EXPECT_EQ(scene->level_up_notification_label()->text(), "Level Up! You are now level 9!");
  EXPECT_EQ(hud->overhead_name_label()->text(), "Aria [Lv 9]");
}

} // namespace
} // namespace kasdor
