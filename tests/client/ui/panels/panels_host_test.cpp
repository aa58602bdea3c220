// The HUD controls on the game screen against a real all-in-one host on 127.0.0.1, clicked by
// position frame by frame: the quest log's round trip, the player info popup's party invite,
// and a walk by minimap click.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "client/app/player_scene_setup.hpp"
#include "client/entities/remote_player.hpp"
#include "client/managers/map_manager.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_results_component.hpp"
#include "client/player/player_scene.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/panels/quest_log_panel.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/settings_file.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

class PanelsHostTest : public testing::CharacterInWorld {
protected:
  void SetUp() override {
    CharacterInWorld::SetUp();
    spell_table_from_source_tree();
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
    std::string pattern = (std::filesystem::temp_directory_path() / "kasdor-ph-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Signs the character in on the world client and shows its floor with the HUD controls.
  void enter(const std::string& account, const std::string& character) {
    HudControlsComponent::Options o;
    o.data_dir = dir;
    o.mobile = false;
    o.map_manager = world.maps;
    o.session = world.session;
    PlayerSceneSetup::install(
        *world.maps, {[this] {
                        return hud = std::make_shared<PlayerHudComponent>(
                                   PlayerHudComponent::Options{world.session});
                      },
                      [] { return std::make_shared<HudBarsComponent>(); },
                      [] { return std::make_shared<PlayerResultsComponent>(); },
                      [this, o] { return controls = std::make_shared<HudControlsComponent>(o); }});
    ASSERT_TRUE(CharacterInWorld::enter(character, {}, std::nullopt, account));
    player = CharacterInWorld::player();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(controls, nullptr);
    player->targeting_manager->path_found.connect(LifetimeToken(_paths_life),
                                                  [this](const SharedTilePath& path) {
                                                    ++path_count;
                                                    last_path = path ? *path : TilePath{};
                                                  });
    f.frames(5);
  }
  void click(Control& c, int button = 1) {
    Rect2 r = c.global_rect();
    world.screen->click({r.x + r.w / 2, r.y + r.h / 2}, button);
  }

  std::filesystem::path dir;
  std::shared_ptr<PlayerHudComponent> hud;
  std::shared_ptr<HudControlsComponent> controls;
  int path_count = 0;
  TilePath last_path;
  std::shared_ptr<const int> _paths_life = std::make_shared<const int>(0);
  PlayerScene* player = nullptr;
};

TEST_F(PanelsHostTest, QuestLogRoundTrip) {
  enter("acc_quests", "Questa");
  QuestLogPanel& log = *controls->quest_log_panel();
  Button& missions = *hud->hud().missions_button;
  NetworkClient& link = *world.session->client;
  int answers = 0;
  link.quest_action_result_received.connect([&](const Dictionary& r) {
    if (r.has("quests"))
      ++answers;
  });

  // A new character: both tabs empty.
  click(missions);
  ASSERT_TRUE(log.is_shown());
  ASSERT_TRUE(f.until([&] { return answers == 1; }));
  EXPECT_EQ(QuestLogPanel::row_count(*log.in_progress_list()), 0u);
  EXPECT_EQ(QuestLogPanel::row_count(*log.completed_list()), 0u);

  // The starting quest accepted, the next opening lists it as in progress.
  bool accepted = false;
  link.quest_action_result_received.connect([&](const Dictionary& r) {
    if (!r.has("quests"))
      accepted = true;
  });
  link.send_quest_action_request("slay_slimes", "accept");
  ASSERT_TRUE(f.until([&] { return accepted; }));
  click(missions);
  EXPECT_FALSE(log.is_shown());
  click(missions);
  ASSERT_TRUE(f.until([&] { return answers == 2; }));
  f.frames(2);
  ASSERT_EQ(QuestLogPanel::row_count(*log.in_progress_list()), 1u);
  auto* row = log.in_progress_list()->child(0);
  EXPECT_EQ(dynamic_cast<Label*>(row->child(0))->text(), "Slay Slimes");
  EXPECT_EQ(dynamic_cast<Label*>(row->child(1))->text(), "Started");
  EXPECT_EQ(QuestLogPanel::row_count(*log.completed_list()), 0u);

  // Closed before its answer arrives: the answer is dropped.
  click(missions);
  link.send_quest_action_request("slay_skeletons", "accept");
  click(missions);
  click(missions);
  EXPECT_FALSE(log.is_shown());
  ASSERT_TRUE(f.until([&] { return answers == 3; }));
  EXPECT_EQ(QuestLogPanel::row_count(*log.in_progress_list()), 1u);
  click(missions);
  ASSERT_TRUE(f.until([&] { return answers == 4; }));
  EXPECT_EQ(QuestLogPanel::row_count(*log.in_progress_list()), 2u);
}

TEST_F(PanelsHostTest, PlayerInfoOnASecondCharacterAndItsPartyInvite) {
  // The second character stands on the same floor first.
  const std::string other_token = f.hand_off_token("acc_bren", "password-acc_bren", "Bren");
  ASSERT_FALSE(other_token.empty());
  auto entered = f.enter("Bren", other_token);
  ASSERT_TRUE(entered.has_value() && *entered);
  enter("acc_aria", "Aria");

  RemotePlayer* bren = nullptr;
  ASSERT_TRUE(f.until([&] {
    WorldSync* view = world.world_view();
    if (!view)
      return false;
    for (auto& [id, p] : view->puppets)
      if (auto* rp = dynamic_cast<RemotePlayer*>(p.get()); rp && rp->character_name == "Bren")
        bren = rp;
    return bren != nullptr;
  }));
  // Clicked (player-versus-player mode is off): the popup shows who it is.
  player->targeting_manager->resolve_click(bren->global_position());
  PlayerInfoPanel& info = *controls->player_info_panel();
  ASSERT_TRUE(info.is_shown());
  EXPECT_EQ(info.name_label()->text(), "Bren");
  EXPECT_EQ(info.details_label()->text(), "Level 1 -- Knight");

  auto* party = dynamic_cast<Control*>(info.popup()->find_child("PartyButton"));
  ASSERT_NE(party, nullptr);
  // Sent: the popup makes way and the HUD notice says so; the invitation is accepted quietly.
  Label& notice = *player->level_up_notification_label();
  click(*party);
  EXPECT_FALSE(info.is_shown());
  EXPECT_EQ(notice.text(), "Party invite sent.");
  f.frames(30);
  EXPECT_EQ(notice.text(), "Party invite sent.");
  // A second invitation at once is refused: the notice tells why.
  player->targeting_manager->resolve_click(bren->global_position());
  ASSERT_TRUE(info.is_shown());
  click(*party);
  ASSERT_TRUE(f.until([&] { return notice.text() == "Wait before inviting again."; }));
}

TEST_F(PanelsHostTest, MinimapClickWalksThereAndAnUnreachableOneSendsNoMove) {
  enter("acc_walker", "Walker");
  Minimap& map = *controls->minimap();
  CombatStateMachine& machine = *player->combat_state_machine;
  const Vector2 start = player->global_position();
  Rect2 r = map.global_rect();
  Vector2 centre{r.x + r.w / 2, r.y + r.h / 2};

  // The floor's cells around the player are marked: 5 by 5 of them.
  EXPECT_EQ(map.explored_count(world.maps->current_map_id), 25u);

  // A point five tiles east (at zoom 0.15 a tile is 4.8 units).
  ASSERT_EQ(MovementSystem::world_to_tile(start), (Vector2i{0, 0}));
  world.screen->click(centre + Vector2{24, 0});
  ASSERT_EQ(path_count, 1);
  ASSERT_FALSE(last_path.empty());
  const Vector2 goal = last_path.back();
  EXPECT_TRUE(map.has_click_marker());
  ASSERT_TRUE(f.frames_until([&] { return !map.has_click_marker(); }, 600));
  EXPECT_LE(MovementSystem::distance(player->global_position(), goal),
            Minimap::CLICK_MARKER_ARRIVAL_DIST);
  EXPECT_GT(MovementSystem::distance(player->global_position(), start), 32.0f);
  f.frames(30);
  EXPECT_TRUE(machine.current_path().empty());
  // From tile (0, 0) to (5, 0): into cell (1, 0), which marks one more column of five cells.
  const std::string home = world.maps->current_map_id;
  EXPECT_EQ(map.explored_count(home), 30u);

  // Nothing takes a walker into the middle of the lake south-west of the town: at the widest
  // side and the smallest zoom the minimap shows it, 33 tiles west and 20 south.
  world.screen->click(centre, 3);
  world.screen->drag(centre, centre + Vector2{100, 100}, 4);
  world.screen->click(centre, 3);
  ASSERT_FLOAT_EQ(map.widget_size(), Minimap::MAX_WIDGET_SIZE);
  for (int i = 0; i < 20; ++i)
    world.screen->wheel(centre, -1);
  ASSERT_FLOAT_EQ(map.zoom(), Minimap::MIN_ZOOM);
  r = map.global_rect();
  const Vector2 wide_centre{r.x + r.w / 2, r.y + r.h / 2};
  ASSERT_NE(world.maps->current_map_node(), nullptr);
  MorkaAStarGrid2D* grid = &world.maps->current_map_node()->active_grid();
  const Vector2i lake{-28, 20};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      ASSERT_TRUE(MovementSystem::is_tile_solid({lake.x + dx, lake.y + dy}, grid))
          << "water all round the lake's middle";
  const Vector2 before = player->global_position();
  const Vector2 offset = (MovementSystem::tile_to_world_center(lake) - before) * Minimap::MIN_ZOOM;
  ASSERT_LT(std::abs(offset.x), r.w / 2);
  ASSERT_LT(std::abs(offset.y), r.h / 2);
  world.screen->click(wide_centre + offset);
  EXPECT_EQ(path_count, 2);
  EXPECT_TRUE(last_path.empty());
  EXPECT_FALSE(map.has_click_marker());
  f.frames(30);
  EXPECT_EQ(player->global_position(), before);

  // Another floor and back: each keeps its own cells.
  std::string other;
  for (const std::string& id : MapRegistry::instance().all_floor_ids())
    if (id != home && other.empty())
      other = id;
  ASSERT_FALSE(other.empty());
  world.maps->transition_to(other, Vector2{16, 16});
  ASSERT_TRUE(f.until([&] { return world.maps->current_map_id == other; }));
  f.frames(2);
  EXPECT_EQ(map.explored_count(other), 25u);
  world.maps->transition_to(home, before);
  ASSERT_TRUE(f.until([&] { return world.maps->current_map_id == home; }));
  f.frames(2);
  EXPECT_EQ(map.explored_count(home), 30u);
  EXPECT_EQ(map.explored_count(other), 25u);
  // Both went to the file on the way.
  auto saved = SettingsFile::load(map.save_path());
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->get_int_pairs("explored", home));
  EXPECT_TRUE(saved->get_int_pairs("explored", other));
}

} // namespace
} // namespace kasdor
