// The HUD layout as a player sees it over the overworld, saved to screenshots/hud_layout.png and
// screenshots/hud_status_layout.png in the build folder for a reviewer.

#include <gtest/gtest.h>

#include <filesystem>

#include "client/entities/remote_player.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hud/hud_layout.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "engine/screen.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"

namespace kasdor {
namespace {

// Text and figures are written straight into the nodes, with no player scene or session behind
// them. The assertions cover only the map loading, the screen starting, the status labels being
// found and both pictures being saved; how the layout looks is left to the reader of the pictures.
TEST(HudLayoutScreenshot, BarsLabelsButtonsAndStatus) {
  auto def = MapRegistry::instance().get_data("overworld");
  ASSERT_TRUE(def);
  auto loaded = FloorSceneLoader::load(def->scene_path);
  ASSERT_TRUE(loaded.scene);
  // The loaded scene is moved out here, so loaded.scene must not be read after this line.
  auto data = std::make_shared<const TilemapGridMap>(std::move(*loaded.scene));
  Screen::Options o;
  o.pixel_width = 1280;
  o.pixel_height = 720;
  o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
  auto screen = Screen::create(o);
  ASSERT_NE(screen, nullptr);
  auto floor = FloorScene::instantiate(data);
  screen->change_scene(floor);
  auto& hud = floor->add<Layer>(1, "CanvasLayer");
  auto nodes = HudLayout::build(hud);
  auto status = StatusScreen::make();
  floor->add_child(status);
  screen->step_frames(2);
  nodes.hp_bar->set_range(0, 100);
  // The bar takes the fraction while its label shows whole points, so 87.9 of 100 stands beside
  // "87 / 100".
  nodes.hp_bar->set_value(87.9);
  nodes.hp_resumo->set_text("87 / 100");
  nodes.mana_bar->set_range(0, 30);
  nodes.mana_bar->set_value(20);
  nodes.mp_resumo->set_text("20 / 30");
  nodes.xp_bar->set_range(0, 100);
  nodes.xp_bar->set_value(49.5);
  nodes.xp_resumo->set_text("50%");
  nodes.level_label->set_text("Level: 8");
  nodes.vocation_label->set_text("Vocation: Knight");
  nodes.ping_label->set_text("Ping: 23 ms");
  nodes.fps_label->set_text("FPS: 60");
  nodes.notice_label->set_text("Level Up! You are now level 8!");
  nodes.notice_label->set_modulate({1, 1, 1, 1});
  // A frame has to run after the texts and values are set, so that the picture is drawn with them.
  screen->step_frames(1);
  auto dir = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots";
  ASSERT_TRUE(screen->save_screenshot(dir / "hud_layout.png"));
  // Opened only once the first picture is on disk, because both pictures come from the same
  // screen. The HUD values set above stay in place for the second one.
  status->panel().show();
  // The first string is the node name used for the lookup and must match it letter for letter; the
  // second is the text shown.
  const char* rows[][2] = {{"AttackLabel", "Attack: 14"},
                           {"DefenseLabel", "Defense: 5"},
                           {"SpeedLabel", "Speed: 32.0"},
                           {"XpLabel", "XP: 1500 / 3000"},
                           {"GoldLabel", "Gold: 1.5k"},
                           {"KasdurCoinsLabel", "Kasdor Coins: 250"},
                           {"SupporterLabel", "Supporter: 29 days left"},
                           {"PvpKillsLabel", "Kills PVP: 3 / 10"},
                           {"SkullTimerLabel", "Skull: 23h59m remaining"},
                           {"StaminaLabel", "45:00"},
                           {"TrainingTimeLabel", "Training Time: 01h 00m"},
                           {"MeleeLevel", "10"},
                           {"MeleeLevelPrct", "66%"},
                           {"MagicLevel", "0"},
                           {"MagicLevelPrct", "5%"},
                           {"DistanceLevel", "12"},
                           {"DistanceLevelPrct", "100%"},
                           {"DefenseLevel", "10"},
                           {"DefenseLevelPrct", "0%"}};
  for (auto& r : rows) {
    // Stops the test at a name that is not found, before the next line would dereference null, and
    // prints that name.
    ASSERT_NE(status->content_label(r[0]), nullptr) << r[0];
    status->content_label(r[0])->set_text(r[1]);
  }
  // The bar counts in units of which 60 make one on the left of "45:00": 45 * 60 = 2700, about 54%
  // of 5040.
  status->content_bar("StaminaBarProgress")->set_range(0, 5040);
  status->content_bar("StaminaBarProgress")->set_value(2700);
  // No range is set for this bar, so 66 is measured against the range it already has.
  status->content_bar("MeleeBarProgress")->set_value(66);
  screen->step_frames(1);
  ASSERT_TRUE(screen->save_screenshot(dir / "hud_status_layout.png"));
}

} // namespace
} // namespace kasdor
