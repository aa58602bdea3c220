// The client as its main runs it (the game screen on the launcher, the launcher driven by the
// same script steps a --script file holds), against a real all-in-one host on free loopback
// ports, played by clicks at the screen positions of what it shows: sign up, create a
// character, enter, walk out of the town to the northern slimes, kill one, see "+N XP" and the
// XP bar rise, and its bag on the floor. A stored sorcerer casts Fire Storm where it clicked.
// The screenshots go to screenshots/ in the build folder for a reviewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/app/game_screen.hpp"
#include "client/effects/area_spell_effect.hpp"
#include "client/entities/remote_ground_item.hpp"
#include "client/entities/remote_monster.hpp"
#include "client/managers/map_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_scene.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/world/world_sync.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/script_runner.hpp"
#include "engine/slider.hpp"
#include "platform/data_dir.hpp"
#include "platform/rng.hpp"
#include "server/entities/server_monster.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/world.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/client_host_fixture.hpp"
#include "tests/support/sent_requests.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::SentRequests;

constexpr const char* PASSWORD = "road-secret-7731";
// Where the map puts the northern slimes, and the town's north gate on the way there.
constexpr Vector2 NORTH_SLIMES{-240, -688};
constexpr Vector2 NORTH_GATE_INSIDE{16, -272};
constexpr Vector2 NORTH_GATE_OUTSIDE{16, -368};

Vector2 tile_centre(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }
float distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The floor loads in the background, in real time: the script's own bound is set so far out
// that play()'s wall-clock budget decides, and the step ends as soon as the text shows.
const std::string UNTIL_IN_WORLD = "wait 36000 ";

std::string sign_up_and_create(const std::string& account, const std::string& character) {
  return "wait 600 Server on\nclick CONNECT\nclick Username\ntype " + account +
         "\nclick Password\ntype " + PASSWORD +
         "\nclick Create Account\n"
         "wait 600 Account created! Now click Login.\n"
         "click Login\nwait 600 No characters yet.\n"
         "click New Name\ntype " +
         character + "\nclick Create\nwait 600 " + character + " (Lvl 1 Knight)\n";
}

class GameScreenRoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The same rolls every run: the slimes' wandering, the hits and the loot.
    Rng::install(std::make_unique<SeededRngSource>(20261231));
    ASSERT_TRUE(f.started());
    DataDir::set_current(f.store.dir() / "client");
    spell_table_from_source_tree();
    Screen::Options o;
    o.pixel_width = 1280;
    o.pixel_height = 720;
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    ASSERT_NE(screen, nullptr);
    Launcher::Options options;
    options.make_transport = sent.factory();
    options.default_server_ip = "127.0.0.1";
    options.login_port = f.login_port();
    options.game_port = f.game_port();
    game = GameScreen::install(*screen, std::move(options));
    f.each_frame = [this] { screen->step(); };
    shots = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
  }
  void TearDown() override {
    game.reset();
    screen.reset();
    DataDir::set_current({});
    Rng::reset_to_os_seed();
  }

  // Plays script steps in the running screen, as --script does; false when a step failed. The
  // script signs in and loads floors, real work: it may take up to twice the real-time budget.
  bool play(const std::string& script) {
    std::string error;
    auto steps = ScriptRunner::parse(script, &error);
    if (!steps) {
      ADD_FAILURE() << error;
      return false;
    }
    ScriptRunner::Options o;
    o.screenshot_dir = shots;
    auto runner = std::make_shared<ScriptRunner>(std::move(*steps), std::move(o));
    screen->root().add_child(runner);
    f.until([&] { return runner->done(); }, 2 * testing::REAL_TIME_BUDGET);
    const bool ok = runner->done() && !runner->failed();
    EXPECT_TRUE(ok) << runner->failure();
    runner->queue_free();
    return ok;
  }
  void shot(const std::string& name) {
    EXPECT_TRUE(screen->save_screenshot(shots / (name + ".png"))) << name;
  }

  PlayerScene* player() const {
    return dynamic_cast<PlayerScene*>(screen->first_in_group("player"));
  }
  WorldSync* view() const {
    return dynamic_cast<WorldSync*>(game->session().active_world_sync.lock().get());
  }
  // The nearest live slime puppet to a point, or null.
  RemoteMonster* nearest_slime(Vector2 to) const {
    RemoteMonster* best = nullptr;
    if (WorldSync* v = view())
      for (const auto& [id, p] : v->puppets)
        if (auto* m = dynamic_cast<RemoteMonster*>(p.get());
            m && m->species() == "slime" && !m->dying() &&
            (!best || distance(m->global_position(), to) < distance(best->global_position(), to)))
          best = m;
    return best;
  }
  // Shown on the canvas where no HUD control takes the click.
  bool clickable(Vector2 world) const {
    const Vector2 c = screen->world_to_canvas(world);
    const Vector2 size = screen->canvas_size();
    return c.x > 8 && c.y > 8 && c.x < size.x - 8 && c.y < size.y - 8 &&
           screen->control_at(c) == nullptr;
  }
  // Well inside the view, so that a few steps of its own keep it there.
  bool in_clear_view(Vector2 world) const {
    const Vector2 c = screen->world_to_canvas(world);
    return clickable(world) && c.x > 60 && c.x < 260 && c.y > 40 && c.y < 150;
  }
  void click_world(Vector2 at) { screen->click(screen->world_to_canvas(at)); }

  // One click toward a point as a player makes it: the farthest walkable tile on the way that
  // shows well inside the screen; the body gets there (or the walk ends). False when no click
  // started a walk.
  bool step_toward(Vector2 goal) {
    PlayerScene& scene = *player();
    CombatStateMachine& machine = *scene.combat_state_machine;
    const Vector2 from = scene.position();
    for (float part = 1.0f; part > 0.05f; part *= 0.7f) {
      Vector2 d{(goal.x - from.x) * part, (goal.y - from.y) * part};
      // At most the screen's half, less the HUD's margins.
      const float fit = std::min(
          {1.0f, 110.0f / std::max(std::abs(d.x), 1.0f), 64.0f / std::max(std::abs(d.y), 1.0f)});
      const Vector2i tile = MovementSystem::world_to_tile(from + d * fit);
      if (MovementSystem::is_tile_solid(tile) || tile == MovementSystem::world_to_tile(from) ||
          !clickable(MovementSystem::tile_to_world_center(tile)))
        continue;
      click_world(MovementSystem::tile_to_world_center(tile));
      f.frames(2);
      if (machine.current_path().empty())
        continue;
      f.frames_until([&] { return machine.current_path().empty(); }, 60 * 20);
      return true;
    }
    return false;
  }
  bool walk_to(Vector2 goal, float within = 24, int max_clicks = 40) {
    for (int i = 0; i < max_clicks; ++i) {
      if (distance(player()->position(), goal) <= within)
        return true;
      if (!step_toward(goal))
        return false;
    }
    return distance(player()->position(), goal) <= within;
  }

  SentRequests sent;
  ClientHostFixture f;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<GameScreen> game;
  std::filesystem::path shots;
};

TEST_F(GameScreenRoadTest, ANewPlayerWalksToASlimeAndKillsIt) {
  const std::int64_t started_ms = Clock::now_ms();
  ASSERT_TRUE(play(sign_up_and_create("road_hunter", "Road Hunter") +
                   "click Road Hunter (Lvl 1 Knight)\n" + UNTIL_IN_WORLD + "Tobin\nframes 30\n"));
  PlayerScene* scene = player();
  ASSERT_NE(scene, nullptr);
  const std::int64_t entered_ms = Clock::now_ms();
  EXPECT_EQ(scene->position(), (Vector2{16, 16}));

  // In the town, a slime strayed in among the NPCs.
  // Around the pond north of the spawn, up to the captain.
  ASSERT_TRUE(walk_to(tile_centre(2, -1)));
  ASSERT_TRUE(walk_to(tile_centre(2, -4)));
  std::shared_ptr<ServerMonster> stray = f.host.world()->spawn_monster("slime", tile_centre(0, -5));
  ASSERT_NE(stray, nullptr);
  f.frames(40);
  shot("client_town");
  f.host.world()->remove_monster(stray->id);

  // Out of the north gate, a path line drawn while walking.
  scene->targeting_manager->debug_line_enabled = true;
  ASSERT_TRUE(walk_to(NORTH_GATE_INSIDE));
  click_world(NORTH_GATE_OUTSIDE);
  f.frames(40);
  shot("client_walk");
  f.frames_until([&] { return scene->combat_state_machine->current_path().empty(); }, 600);
  scene->targeting_manager->debug_line_enabled = false;

  // On to the slimes until one shows well on the screen.
  RemoteMonster* slime = nullptr;
  for (int i = 0; i < 30 && !slime; ++i) {
    RemoteMonster* near = nearest_slime(scene->position());
    if (near && in_clear_view(near->global_position())) {
      slime = near;
      break;
    }
    ASSERT_TRUE(step_toward(near ? near->global_position() : NORTH_SLIMES));
  }
  ASSERT_NE(slime, nullptr) << "no slime came into view";
  const std::int64_t slime_id = slime->entity_id;
  // Alone with it: how many others wander close depends on when the sign-in's hashing ended on
  // this machine, and a pack kills a new knight.
  std::vector<std::int64_t> others;
  if (WorldSync* v = view())
    for (const auto& [id, p] : v->puppets)
      if (auto* m = dynamic_cast<RemoteMonster*>(p.get()); m && id != slime_id)
        others.push_back(id);
  for (std::int64_t id : others)
    f.host.world()->remove_monster(id);
  f.frames(2);
  const double xp_before = scene->stats_manager->xp();
  auto* xp_bar = dynamic_cast<ProgressBar*>(scene->canvas_layer->find_child("XpBar"));
  ASSERT_NE(xp_bar, nullptr);
  const double bar_before = xp_bar->value();

  // Chase on, by its button; then the slime, clicked where it shows.
  Button* chase = scene->chase_mode_button();
  ASSERT_NE(chase, nullptr);
  const Rect2 r = chase->global_rect();
  for (int i = 0; i < 2 && !scene->chase_mode; ++i) {
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
    f.frames(2);
  }
  ASSERT_TRUE(scene->chase_mode);
  // It moves: a player clicks again when a click missed.
  for (int i = 0; i < 5 && scene->target_mob.lock().get() != slime; ++i) {
    click_world(slime->global_position());
    f.frames(1);
  }
  ASSERT_EQ(scene->target_mob.lock().get(), slime);

  // The first hit shows its yellow number over the target square.
  Vector2 last_seen = slime->global_position();
  auto alive = [&] {
    WorldSync* v = view();
    if (!v)
      return false;
    auto it = v->puppets.find(slime_id);
    auto* m = it == v->puppets.end() ? nullptr : dynamic_cast<RemoteMonster*>(it->second.get());
    if (m != nullptr)
      last_seen = m->global_position();
    return m != nullptr && !m->dying();
  };
  // The first hit that lands shows its yellow number over the target square.
  auto shows_label = [&](const std::function<bool(const Label&)>& match) {
    for (Node* n : screen->all_nodes())
      if (auto* l = dynamic_cast<Label*>(n); l && l->is_visible_in_tree() && match(*l))
        return true;
    return false;
  };
  auto yellow_number = [](const Label& l) {
    return l.modulate() == RemoteMonster::DAMAGE_COLOR && !l.text().empty() &&
           std::isdigit(static_cast<unsigned char>(l.text()[0]));
  };
  ASSERT_TRUE(f.frames_until([&] { return !alive() || shows_label(yellow_number); }, 60 * 30))
      << sent.count("attack_request") << " attacks sent, state "
      << to_string(scene->combat_state_machine->current_state()) << ", "
      << distance(scene->position(), last_seen) << " units away, target "
      << (scene->target_mob.lock() != nullptr) << "\n"
      << [&] {
           std::string out = "at " + std::to_string(scene->position().x) + "," +
                             std::to_string(scene->position().y) + " slime " +
                             std::to_string(last_seen.x) + "," + std::to_string(last_seen.y);
           for (const auto& r : sent.all)
             if (r.type == "move_request")
               out += "\nmove " + std::to_string(r.at_ms) + " " +
                      std::to_string(r.payload.get("target_position").as_vector2().x) + "," +
                      std::to_string(r.payload.get("target_position").as_vector2().y);
           return out;
         }();
  EXPECT_TRUE(alive()) << "killed by the first hit: no fight to show";
  f.frames(6);
  shot("client_fight");
  ASSERT_TRUE(f.frames_until([&] { return !alive() || scene->_is_dying; }, 60 * 60))
      << "the slime lives";
  ASSERT_FALSE(scene->_is_dying) << "the new player died first";
  const std::int64_t killed_ms = Clock::now_ms();

  // "+N XP" over the player, the XP bar up, and its bag where it died, all at once.
  auto xp_gain = [](const Label& l) {
    return l.text().size() > 4 && l.text()[0] == '+' && l.text().ends_with(" XP");
  };
  RemoteGroundItem* bag = nullptr;
  auto bag_there = [&] {
    if (WorldSync* v = view())
      for (const auto& [id, p] : v->puppets)
        if (auto* g = dynamic_cast<RemoteGroundItem*>(p.get());
            g && distance(g->global_position(), last_seen) <= 48)
          bag = g;
    return bag != nullptr;
  };
  ASSERT_TRUE(f.until([&] { return shows_label(xp_gain); }));
  ASSERT_TRUE(f.until(bag_there));
  EXPECT_TRUE(shows_label(xp_gain)) << "the gain was gone before the bag came";
  EXPECT_GT(scene->stats_manager->xp(), xp_before);
  EXPECT_GT(xp_bar->value(), bar_before);
  f.frames(10);
  shot("client_kill");
  std::cout << "[road] in the world after " << (entered_ms - started_ms) / 1000.0
            << " s, the first slime killed " << (killed_ms - entered_ms) / 1000.0
            << " s after entering (" << (killed_ms - started_ms) / 1000.0 << " s in all)\n";
}

TEST_F(GameScreenRoadTest, AStoredSorcererCastsFireStormWhereItClicks) {
  ASSERT_TRUE(play(sign_up_and_create("road_caster", "Road Caster")));
  // Made a sorcerer of level 8 with mana, north of the town, before it enters.
  Loaded<std::shared_ptr<PlayerEntity>> stored = PersistenceService::load_player("Road Caster");
  ASSERT_TRUE(stored.found());
  PlayerEntity p = *stored.value;
  p.level = 8;
  p.vocation = 3;
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
  p.mana = p.max_mana;
  ASSERT_TRUE(PersistenceService::save_player(p, "Road Caster"));
  PersistenceService::save_player_location("Road Caster", World::DEFAULT_FLOOR_ID,
                                           tile_centre(0, -13));
  ASSERT_TRUE(
      play("click Road Caster (Lvl 1 Knight)\n" + UNTIL_IN_WORLD + "Road Caster\nframes 60\n"));
  PlayerScene* scene = player();
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->position(), tile_centre(0, -13));
  std::shared_ptr<ServerMonster> slime =
      f.host.world()->spawn_monster("slime", tile_centre(3, -13));
  ASSERT_NE(slime, nullptr);
  f.frames(20);

  scene->set_armed_spell("Fire Storm");
  sent.clear();
  const Vector2 aim = tile_centre(3, -13);
  click_world(aim);
  ASSERT_TRUE(f.until([&] {
    for (Node* n : screen->all_nodes())
      if (dynamic_cast<AreaSpellEffect*>(n))
        return true;
    return false;
  }));
  f.frames(10);
  shot("client_cast");
  ASSERT_EQ(sent.count("cast_spell_request"), 1u);
  const Vector2 aimed =
      sent.of_type("cast_spell_request")[0].payload.get("target_position").as_vector2();
  EXPECT_NEAR(aimed.x, aim.x, 1.0);
  EXPECT_NEAR(aimed.y, aim.y, 1.0);
}

} // namespace
} // namespace kasdor
