// The local player played by clicks and keys against a real all-in-one host on 127.0.0.1, with
// the game's own components: a click walks the predicted body one tile a second and the server's
// moves do not pull it back; a key steps one tile and a wall stops it unsent; a slime clicked in
// chase mode is walked to and punched at the weapon's pace; an armed Fire Storm lands where the
// player clicked; a walk whose clicked tile a slime takes ends beside it, on the client and
// the server alike.

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/effects/area_spell_effect.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/managers/map_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_scene.hpp"
#include "client/world/world_sync.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_frames.hpp"
#include "platform/rng.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/sent_requests.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using testing::SentRequests;

constexpr Vector2 SPAWN{16, 16}; // the centre of tile (0, 0), in the walled town

Vector2 tile_centre(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

// Strong enough that a slime's bites do not matter to the test, at full health.
void level_eight(PlayerEntity& p) {
  p.level = 8;
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
}

// Made before the game client, whose links record into it.
struct SentLog {
  SentRequests sent;
};

class PlaytestHostTest : protected SentLog, public testing::CharacterInWorld {
protected:
  PlaytestHostTest() : CharacterInWorld(sent.factory()) {}
  void SetUp() override {
    Rng::install(std::make_unique<SeededRngSource>(20261231));
    CharacterInWorld::SetUp();
    spell_table_from_source_tree();
    SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
  }
  void TearDown() override { Rng::reset_to_os_seed(); }

  // A new character, changed as the test needs, in the world on the default floor with its
  // state machine ready to walk.
  void enter(const std::string& name, const std::function<void(PlayerEntity&)>& prepare,
             std::optional<Vector2> at = std::nullopt) {
    ASSERT_TRUE(CharacterInWorld::enter(name, prepare, at));
    ASSERT_TRUE(f.until([&] { return player()->combat_state_machine->is_active(); }));
    // The first snapshot's puppets and pushes settle.
    f.frames(30);
  }

  CombatStateMachine& machine() const { return *player()->combat_state_machine; }
  RemoteMonster* monster(std::int64_t id) const {
    WorldSync* view = world.world_view();
    if (!view)
      return nullptr;
    auto it = view->puppets.find(id);
    return it == view->puppets.end() ? nullptr : dynamic_cast<RemoteMonster*>(it->second.get());
  }
  // A left click where a world position shows on the canvas.
  void click_world(Vector2 at) { world.screen->click(world.screen->world_to_canvas(at)); }
  void hold_key(std::int32_t key, int frames) {
    world.screen->key_down(key);
    f.frames(frames);
    world.screen->key_up(key);
  }
  template <typename T> std::vector<T*> on_floor() const {
    std::vector<T*> out;
    for (Node* n : world.screen->all_nodes())
      if (auto* t = dynamic_cast<T*>(n); t && !t->is_queued_for_deletion())
        out.push_back(t);
    return out;
  }
};

TEST_F(PlaytestHostTest, AClickFiveTilesAwayWalksOneTileASecondUncorrected) {
  enter("Walker", [](PlayerEntity&) {});
  PlayerScene& scene = *player();
  ASSERT_EQ(scene.position(), SPAWN);
  ASSERT_EQ(scene.speed(), 32.0);
  sent.clear();

  // Tile (-5, 0) is half on screen at the canvas' left edge: the click lands on its right half
  // (the right edge holds the HUD's buttons).
  const Vector2 goal = tile_centre(-5, 0);
  world.screen->click(world.screen->world_to_canvas(goal) + Vector2{8, 0});
  struct Sample {
    std::int64_t ms;
    Vector2 at;
  };
  std::vector<Sample> samples;
  ASSERT_TRUE(f.frames_until(
      [&] {
        samples.push_back({Clock::now_ms(), scene.position()});
        return scene.position() == goal && machine().current_path().empty();
      },
      60 * 8));
  f.frames(60); // the server's last moves arrive, and change nothing

  ASSERT_EQ(sent.count("move_request"), 1u);
  EXPECT_EQ(sent.of_type("move_request")[0].payload.get("target_position"), Variant(goal));
  // A straight line along the row, each tile in one second, never pulled back.
  std::optional<std::int64_t> started;
  float last_x = SPAWN.x;
  for (const Sample& s : samples) {
    EXPECT_EQ(s.at.y, SPAWN.y);
    EXPECT_LE(s.at.x, last_x);
    last_x = s.at.x;
    if (!started && s.at.x < SPAWN.x)
      started = s.ms - 17;
    if (started && s.at.x > goal.x) {
      const double expected = SPAWN.x - 32.0 * static_cast<double>(s.ms - *started) / 1000.0;
      EXPECT_NEAR(s.at.x, expected, 1.5) << "at " << s.ms - *started << " ms";
    }
  }
  ASSERT_TRUE(started);
  EXPECT_EQ(scene.position(), goal);
}

TEST_F(PlaytestHostTest, AKeyStepsOneTileAndTowardAWallNothingIsSent) {
  // Beside the town's north wall: tile (1, -10) is wall, (1, -9) inside the town.
  enter(
      "Stepper", [](PlayerEntity&) {}, tile_centre(1, -9));
  PlayerScene& scene = *player();
  ASSERT_EQ(scene.position(), tile_centre(1, -9));
  ASSERT_TRUE(f.until([] {
    return MovementSystem::is_tile_solid({1, -10});
  })) << "the floor's walls never reached the grid";
  sent.clear();

  hold_key(SDLK_UP, 3);
  f.frames(90);
  EXPECT_EQ(sent.count("move_request"), 0u);
  EXPECT_EQ(scene.position(), tile_centre(1, -9));

  // A short press of "right": one tile, one request to its centre.
  hold_key(SDLK_RIGHT, 3);
  ASSERT_TRUE(f.frames_until([&] { return !machine().is_moving_by_input; }, 120));
  f.frames(60);
  EXPECT_EQ(scene.position(), tile_centre(2, -9));
  ASSERT_EQ(sent.count("move_request"), 1u);
  EXPECT_EQ(sent.of_type("move_request")[0].payload.get("target_position"),
            Variant(tile_centre(2, -9)));
}

TEST_F(PlaytestHostTest, ASlimeClickedInChaseModeIsWalkedToAndHitOnceASecond) {
  // North-east of the town, away from the natural spawns; the slime is seeded four tiles west
  // (east of the body, the HUD's buttons cover the screen).
  enter("Hunter", level_eight, tile_centre(12, -16));
  PlayerScene& scene = *player();
  std::shared_ptr<ServerMonster> seeded =
      f.host.world()->spawn_monster("slime", tile_centre(8, -16));
  ASSERT_NE(seeded, nullptr);
  const std::int64_t slime_id = seeded->id;
  ASSERT_TRUE(f.until([&] { return monster(slime_id) != nullptr; }));
  f.frames(10);

  scene._on_chase_mode_button_pressed();
  ASSERT_TRUE(scene.chase_mode);
  sent.clear();
  click_world(monster(slime_id)->global_position());
  ASSERT_EQ(scene.target_mob.lock().get(), monster(slime_id));

  ASSERT_TRUE(f.frames_until([&] { return sent.count("attack_request") > 0; }, 60 * 10));
  RemoteMonster* slime = monster(slime_id);
  ASSERT_NE(slime, nullptr);
  const Vector2i own = MovementSystem::world_to_tile(scene.position());
  const Vector2i its = MovementSystem::world_to_tile(slime->global_position());
  EXPECT_LE(std::max(std::abs(own.x - its.x), std::abs(own.y - its.y)), 1) << "attacked from afar";
  EXPECT_GE(sent.count("move_request"), 1u) << "never walked";

  // Until the slime is dead or four seconds have passed: never two attacks within a second.
  f.frames_until([&] { return monster(slime_id) == nullptr || monster(slime_id)->dying(); },
                 60 * 4);
  const std::vector<testing::SentRequest> attacks = sent.of_type("attack_request");
  for (std::size_t i = 0; i < attacks.size(); ++i) {
    EXPECT_EQ(attacks[i].payload.get("target_id"), Variant(slime_id));
    if (i > 0) {
      EXPECT_GE(attacks[i].at_ms - attacks[i - 1].at_ms, 1000 - 17) << "attack " << i;
    }
  }
}

TEST_F(PlaytestHostTest, AStoredSorcererArmsFireStormAndCastsItWhereClicked) {
  // Just north of the town, outside its protection.
  enter(
      "Pyra",
      [](PlayerEntity& p) {
        p.level = 8;
        p.vocation = 3;
        Dictionary magic = p.skills.get("magic").as_dictionary();
        magic.set("level", 6);
        p.skills.set("magic", magic);
        StatCalculator::recalculate(p);
        p.hp = p.max_hp;
        p.mana = p.max_mana;
      },
      tile_centre(0, -13));
  PlayerScene& scene = *player();
  EXPECT_EQ(scene.stats_manager->level(), 8);
  EXPECT_EQ(scene.stats_manager->skills().get("magic").as_dictionary().get("level").as_int(), 6);
  EXPECT_EQ(scene.texture->texture_path(), "entities/sorcerer.png");
  EXPECT_EQ(scene.vocation_label()->text(), "Vocation: Sorcerer");

  scene.set_armed_spell("Fire Storm");
  ASSERT_EQ(scene.armed_spell_name, "Fire Storm");
  sent.clear();
  const Vector2 aim = tile_centre(3, -13);
  click_world(aim);
  ASSERT_EQ(sent.count("cast_spell_request"), 1u);
  EXPECT_EQ(sent.count("move_request"), 0u);
  const Dictionary cast = sent.of_type("cast_spell_request")[0].payload;
  EXPECT_EQ(cast.get("spell_name").to_string(), "Fire Storm");
  EXPECT_EQ(cast.get("target_id"), Variant(std::int64_t{-1}));
  const Vector2 aimed = cast.get("target_position").as_vector2();
  EXPECT_NEAR(aimed.x, aim.x, 1.0);
  EXPECT_NEAR(aimed.y, aim.y, 1.0);

  // The server agrees; the storm shows where it was aimed.
  const double mana_before = scene.stats_manager->mp();
  ASSERT_TRUE(f.until([&] { return !on_floor<AreaSpellEffect>().empty(); }));
  f.frames(5);
  // The scene's own, with its local numbers, and the floor's broadcast of the cast, which
  // reaches the caster too: both where the click was.
  std::vector<AreaSpellEffect*> storms = on_floor<AreaSpellEffect>();
  ASSERT_EQ(storms.size(), 2u);
  int with_numbers = 0;
  for (AreaSpellEffect* storm : storms) {
    EXPECT_NEAR(storm->global_position().x, aim.x, 1.0);
    EXPECT_NEAR(storm->global_position().y, aim.y, 1.0);
    with_numbers += storm->has_label_scene();
  }
  EXPECT_EQ(with_numbers, 1);
  EXPECT_LT(scene.stats_manager->mp(), mana_before);
  EXPECT_EQ(sent.count("cast_spell_request"), 1u);
}

// A slime that stands still takes the clicked tile while the player walks there; it leaves
// (dies) after a while, before or after the server would have given up waiting on its own.
struct BlockedGoalRow {
  const char* name;
  int waited_frames;
};

class BlockedGoalHostTest : public PlaytestHostTest,
                            public ::testing::WithParamInterface<BlockedGoalRow> {};

TEST_P(BlockedGoalHostTest, ClientAndServerEndOnTheSameTile) {
  enter("Waiter", level_eight, tile_centre(12, -16));
  PlayerScene& scene = *player();
  auto on_server = [&] {
    auto c = f.host.world()->find_player_connection_by_name("Waiter");
    return c && c->session ? c->session->position : Vector2{};
  };
  const Vector2 beside = tile_centre(11, -16);
  const Vector2 goal = tile_centre(10, -16);

  click_world(goal);
  std::shared_ptr<ServerMonster> blocker = f.host.world()->spawn_monster("slime", goal);
  ASSERT_NE(blocker, nullptr);
  blocker->data.speed = 0.0;
  ASSERT_TRUE(f.frames_until(
      [&] { return scene.position() == beside && !machine().is_step_running(); }, 60 * 3));
  f.frames(GetParam().waited_frames);
  EXPECT_EQ(scene.position(), beside);
  EXPECT_EQ(on_server(), beside) << "the two end the walk on the same tile";

  // The tile frees: neither steps on by itself any more.
  f.host.world()->remove_monster(blocker->id);
  f.frames(60 * 3);
  EXPECT_EQ(scene.position(), beside);
  EXPECT_EQ(on_server(), beside);
  EXPECT_TRUE(machine().current_path().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, BlockedGoalHostTest,
                         ::testing::Values(BlockedGoalRow{"freed_within_a_second", 60},
                                           BlockedGoalRow{"freed_after_four_seconds", 240}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor
