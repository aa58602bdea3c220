// The HUD controls as a player sees them on the overworld, saved for a reviewer in the build
// folder: screenshots/quest_log.png (the quest log open), player_info.png (the popup on another
// player), minimap_edit.png (the minimap in edit mode) and joystick_edit.png (the fixed stick
// in edit mode).

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/entities/remote_npc.hpp"
#include "client/entities/remote_player.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/panels/quest_log_panel.hpp"
#include "client/ui/panels/touch_joystick.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/screen.hpp"
#include "engine/sprite_frames.hpp"
#include "engine/tab_container.hpp"
#include "platform/rng.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/screenshot_stage.hpp"

namespace kasdor {
namespace {

// Builds one entry of the "quests" array that the quest log reads. The state decides the tab: 1 is
// listed as in progress, 2 and 3 as completed.
Dictionary quest(const std::string& name, std::int64_t state, bool main,
                 const std::string& description) {
  return Dictionary{{"quest_name", name},
                    {"description", description},
                    {"is_main_quest", main},
                    {"state", state}};
}

// Each test calls start() itself after SetUp(), because the choice between mobile and desktop has
// to be made before the controls are built.
class PanelsScreenshot : public ScreenshotStageTest {
protected:
  // The minimap draws the grid the player walks on.
  PanelsScreenshot() { walls_on_the_active_grid = true; }
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in
    // them. Each test gets its own directory, which keeps settings saved by one test from being
    // loaded by the next.
    std::string pattern = (std::filesystem::temp_directory_path() / "kasdor-shots-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ScreenshotStageTest::SetUp();
    maps = std::make_unique<MapManager>();
    maps->current_map_id = "overworld";

    session->own_character->local_spawn_stats = Dictionary{
        {"level", 8}, {"hp", 87.9}, {"max_hp", 100.0}, {"mana", 20.0}, {"max_mana", 45.0}};
    view = std::make_shared<WorldSync>();
    // The session and the fixture share this one WorldSync, so a puppet that add_puppet() enters
    // through `view` is also found through the session.
    session->active_world_sync = view;
  }
  // `mobile` matters for the joystick: with no settings file in the fresh directory, the stick is
  // enabled on mobile and hidden on a desktop.
  void start(bool mobile) {
    hud = std::make_shared<PlayerHudComponent>(PlayerHudComponent::Options{session.get()});
    HudControlsComponent::Options co;
    co.data_dir = dir;
    co.mobile = mobile;
    co.map_manager = maps.get();
    co.session = session.get();
    controls = std::make_shared<HudControlsComponent>(co);
    place_scene({hud, std::make_shared<HudBarsComponent>(), controls});

    add_puppet<RemoteMonster>(Dictionary{{"entity_id", 10},
                                         {"monster_type", "slime"},
                                         {"position", at + Vector2{96, 32}},
                                         {"hp", 30.0},
                                         {"max_hp", 40.0}});
    add_puppet<RemoteMonster>(Dictionary{{"entity_id", 13},
                                         {"monster_type", "slime"},
                                         {"position", at + Vector2{-96, 96}},
                                         {"hp", 30.0},
                                         {"max_hp", 40.0}});
    // The popup test opens on this puppet, so its address is kept. Level 5 and vocation 2 are what
    // "Level 5 -- Healer" is checked against.
    bren = &add_puppet<RemotePlayer>(Dictionary{{"entity_id", 11},
                                                {"character_name", "Bren"},
                                                {"level", 5},
                                                {"vocation", 2},
                                                {"position", at + Vector2{-64, 0}}});
    add_puppet<RemoteNpc>(Dictionary{{"entity_id", 14},
                                     {"npc_type", 1},
                                     {"npc_name", "Tomas"},
                                     {"position", at + Vector2{32, -96}}});
    screen->step_frames(61);
  }
  // setup() has to run first, because the entity id it takes from the payload is the key used for
  // the map below. The scene tree and the map both hold the puppet, which keeps the returned
  // reference valid after the local pointer is gone. Ids must differ between calls: a repeated one
  // would replace the map entry while both nodes stayed in the world.
  template <typename T> T& add_puppet(const Dictionary& payload) {
    auto p = std::make_shared<T>();
    p->setup(payload);
    p->set_z_index(WorldSync::PUPPET_Z);
    world->add_child(p);
    view->puppets[p->entity_id] = p;
    return *p;
  }
  void TearDown() override {
    scene.reset();
    floor.reset();
    screen.reset();
    view.reset();
    session.reset();
    maps.reset();
    ScreenshotStageTest::TearDown();
    std::error_code ec;
    // With an error code passed in, a directory that can't be removed does not throw and so does
    // not fail the test.
    std::filesystem::remove_all(dir, ec);
  }
  // Every label under `root` that shows text fits inside `box`.
  static void expect_labels_inside(Node& root, Rect2 box) {
    // The walk starts at the children of `root` and calls itself for each of them; `root` itself
    // is not measured. Hidden and empty labels are passed over.
    for (Node* n : std::vector<Node*>{&root}) {
      for (const auto& c : n->children()) {
        if (auto* l = dynamic_cast<Label*>(c.get());
            l && l->is_visible_in_tree() && !l->text().empty()) {
          // The right edge is taken from the width of the text, not of the label, since text can
          // run past its label's rectangle. Half a unit of overrun is allowed: in a box from x 10
          // with width 100, a text that starts at 20 and is 90.4 wide ends at 110.4 and passes,
          // because the limit is 110.5.
          Rect2 r = l->global_rect();
          EXPECT_LE(r.x + l->text_size().x, box.x + box.w + 0.5f) << l->text();
          EXPECT_GE(r.x, box.x) << l->text();
        }
        expect_labels_inside(*c, box);
      }
    }
  }

  std::filesystem::path dir;
  std::unique_ptr<MapManager> maps;
  std::shared_ptr<WorldSync> view;
  std::shared_ptr<PlayerHudComponent> hud;
  std::shared_ptr<HudControlsComponent> controls;
  // Not owned, and null until start() has added the puppet.
  RemotePlayer* bren = nullptr;
};

TEST_F(PanelsScreenshot, QuestLogAndPlayerInfo) {
  start(false);
  QuestLogPanel& log = *controls->quest_log_panel();
  // The log must be open before the answer is handed over, because a hidden log ignores answers.
  log.toggle();
  // The handler is called directly, in place of an answer from the server. The four quests put two
  // rows in each tab, and the long first description tests the fit of the text.
  log._on_quest_action_result(Dictionary{
      {"quests",
       Array{quest("The Elder's Request", 1, true,
                   "Speak with the village elder about the slimes gathering near the well."),
             quest("Slime Hunt", 1, false, "Defeat 10 slimes in the fields east of town."),
             quest("Herbs for the Healer", 2, false, "Bring 5 healing herbs to Maren."),
             quest("Wolf Pelts", 3, false, "Deliver 3 wolf pelts to the tanner.")}}});
  screen->step_frames(3);
  ASSERT_TRUE(screen->save_screenshot(shot("quest_log.png")));
  expect_labels_inside(*log.panel(), log.panel()->global_rect());

  // Tab 1 is the list of completed quests: "Herbs for the Healer" with state 2 and "Wolf Pelts"
  // with state 3.
  log.tabs()->set_current_tab(1);
  screen->step_frames(2);
  ASSERT_TRUE(screen->save_screenshot(shot("quest_log_completed.png")));

  // The quest log is still open at this point, so the check below proves that using the popup
  // leaves the log hidden.
  controls->player_info_panel()->open(*bren);
  controls->player_info_panel()->_on_party_pressed();
  screen->step_frames(2);
  EXPECT_FALSE(log.is_shown());
  ASSERT_TRUE(screen->save_screenshot(shot("player_info.png")));
  PlayerInfoPanel& info = *controls->player_info_panel();
  EXPECT_EQ(info.details_label()->text(), "Level 5 -- Healer");
  expect_labels_inside(*info.popup(), info.popup()->global_rect());
}

TEST_F(PanelsScreenshot, MinimapAndJoystickInEditMode) {
  start(true);
  Minimap& map = *controls->minimap();
  // Walked around a little: the explored area reaches beyond the widget on some sides.
  map.mark_explored_around(at + Vector2{-320, 0});
  map.mark_explored_around(at + Vector2{0, 320});
  map.mark_explored_around(at);
  // Taken once and used again for the pixel check at the end, so nothing in between may move the
  // minimap.
  Rect2 r = map.global_rect();
  screen->click({r.x + r.w / 2 + 12, r.y + r.h / 2 - 6});
  // Button 3 is the right button, which switches edit mode on. The assertion stops the test here
  // if it did not, since the pictures would then show the wrong state.
  screen->click({r.x + r.w / 2, r.y + r.h / 2}, 3);
  ASSERT_TRUE(map.is_edit_mode());
  TouchJoystick& stick = *controls->touch_joystick();
  // A floating stick is hidden until a finger holds, so it must be fixed before there is something
  // to click. Its rectangle is read after the change, when the stick is in its fixed place.
  stick.set_mode(TouchJoystick::Mode::FIXED);
  Rect2 s = stick.global_rect();
  screen->click({s.x + s.w / 2, s.y + s.h / 2}, 3);
  ASSERT_TRUE(stick.is_edit_mode());
  screen->step_frames(2);
  // Both pictures are taken without a step between them, so they show the same frame, with the
  // minimap and the stick in edit mode together.
  ASSERT_TRUE(screen->save_screenshot(shot("minimap_edit.png")));
  ASSERT_TRUE(screen->save_screenshot(shot("joystick_edit.png")));
  // The frame of the minimap shows the edit colour.
  Color frame = screen->pixel_at(static_cast<int>((r.x + 1) * 4), static_cast<int>((r.y + 20) * 4));
  EXPECT_GT(frame.r, 0.9f);
  EXPECT_GT(frame.g, 0.75f);
}

} // namespace
} // namespace kasdor
