// The local player's own work on the town with 232 puppets (Release): one frame of the combat
// state machine (keyboard, state update, stepper) and click targeting (cursor query) under
// 0.5 ms; a chase re-plan around the 232 puppet tiles with p99 under 1 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_screen.hpp"
#include "bench/bench_stats.hpp"
#include "client/entities/remote_entity.hpp"
#include "client/player/combat_body.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/scenes/click_layer.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/world/world_sync.hpp"
#include "engine/click_area.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

constexpr int PUPPETS = 232;

using SteadyClock = std::chrono::steady_clock;
double ms(SteadyClock::time_point a, SteadyClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The player scene as far as the state machine and targeting read it; no link.
class BenchBody : public Visual, public CombatBody {
public:
  BenchBody() : Visual("Player") {
    auto sprite = std::make_shared<AnimatedSprite>("", "Texture");
    _sprite = sprite.get();
    add_child(sprite);
  }
  Visual& body() override { return *this; }
  Node* target_mob() const override { return target.lock().get(); }
  void set_target_mob(Node* t) override {
    target = t ? t->weak_from_this() : std::weak_ptr<Node>();
  }
  bool chase_mode() const override { return chase; }
  double speed() const override { return 32.0; }
  double attack_speed() const override { return 1.0; }
  Variant equipped_item(std::string_view) const override { return {}; }
  AnimatedSprite* sprite() override { return _sprite; }
  Visual* click_indicator() override { return nullptr; }
  SQMSelecionado* tile_highlight() override { return nullptr; }
  bool is_dead() const override { return false; }
  void start_footsteps() override {}
  void stop_footsteps() override {}
  void play_attack_sound() override {}
  const std::string& armed_spell_name() const override { return _armed; }
  void set_armed_spell(const std::string&) override {}
  void cast_spell(const std::string&, Vector2, const std::string&) override {}
  bool pk_mode_enabled() const override { return false; }
  CombatStateMachine* combat_state_machine() override { return machine; }
  bool text_input_has_focus() const override { return false; }
  NetworkClient* network_client() const override { return nullptr; }
  const WorldSync* world_view() const override { return view.get(); }

  std::weak_ptr<Node> target;
  bool chase = false;
  CombatStateMachine* machine = nullptr;
  std::shared_ptr<WorldSync> view = std::make_shared<WorldSync>();

private:
  AnimatedSprite* _sprite = nullptr;
  std::string _armed;
};

struct Town {
  Town() {
    Screen::Options o;
    o.canvas_width = 640;
    o.canvas_height = 360;
    screen = Screen::create(o);
    if (!screen)
      return;
    auto def = MapRegistry::instance().get_data("overworld");
    auto loaded = FloorSceneLoader::load(def->scene_path);
    floor =
        FloorScene::instantiate(std::make_shared<const TilemapGridMap>(std::move(*loaded.scene)));
    floor->set_active_grid(&MovementSystem::instance().active_grid);
    screen->change_scene(floor);
    body = std::make_shared<BenchBody>();
    body->set_position(MovementSystem::tile_to_world_center({0, 0}));
    floor->ysort()->add_child(body);
    auto m = std::make_shared<CombatStateMachine>(*body);
    machine = m.get();
    body->machine = machine;
    body->add_child(m);
    auto t = std::make_shared<TargetingManager>(*body, "/nonexistent/targeting_debug.cfg");
    t->mobile = false;
    t->apply_cursor = [](CursorShape) {};
    targeting = t.get();
    body->add_child(t);
    // A lattice of monsters around the player, each clickable.
    for (int i = 0; i < PUPPETS; ++i) {
      auto p = std::make_shared<RemoteEntity>(RemoteEntity::Kind::MONSTER, "Monster");
      p->entity_id = 1000 + i;
      p->set_position(MovementSystem::tile_to_world_center({(i % 16) * 2 - 15, (i / 16) * 2 - 14}));
      p->add_to_group("enemies");
      auto& area = p->add<ClickArea>();
      area.set_collision_layer(CLICK_LAYER);
      floor->ysort()->add_child(p);
      body->view->puppets[p->entity_id] = p;
    }
    while (!floor->grid_build_done())
      screen->step();
    screen->step_frames(2);
  }
  std::unique_ptr<Screen> screen;
  std::shared_ptr<FloorScene> floor;
  std::shared_ptr<BenchBody> body;
  CombatStateMachine* machine = nullptr;
  TargetingManager* targeting = nullptr;
};

// One frame of the state machine and the cursor query while the player walks back and forth
// among the puppets (the frame's other nodes do nothing of their own here).
void BM_PlayerFrameAmongPuppets(benchmark::State& state) {
  Town town;
  if (!town.screen) {
    state.SkipWithError("no screen");
    return;
  }
  town.targeting->pointer_world = [] { return MovementSystem::tile_to_world_center({-3, -2}); };
  std::vector<double> frames;
  bool east = true;
  for (auto _ : state) {
    if (town.machine->current_path().empty() && !town.machine->is_step_running()) {
      const Vector2 from = town.body->position();
      const Vector2 to = from + Vector2{east ? 96.0f : -96.0f, 0};
      east = !east;
      town.machine->set_current_path(
          MovementSystem::find_path(from, to, nullptr, town.machine->puppet_blocked_tiles()));
    }
    auto t0 = SteadyClock::now();
    town.screen->step();
    frames.push_back(ms(t0, SteadyClock::now()));
  }
  state.counters["p99_ms"] = percentile(frames, 0.99);
}
BENCHMARK(BM_PlayerFrameAmongPuppets)->Unit(benchmark::kMicrosecond)->Iterations(1200);

// A chase re-plan toward a monster across the lattice: the puppet tiles gathered, the route
// found around them and cut at weapon range.
void BM_ChaseReplanAmongPuppets(benchmark::State& state) {
  Town town;
  if (!town.screen) {
    state.SkipWithError("no screen");
    return;
  }
  auto target = town.body->view->puppets.at(1000 + PUPPETS - 1);
  town.body->set_target_mob(target.get());
  town.body->chase = true;
  std::vector<double> samples;
  for (auto _ : state) {
    town.machine->clear_path_in_place();
    town.machine->enter_state(CombatStateMachine::State::IDLE);
    auto t0 = SteadyClock::now();
    // Entering the chase with no path re-plans at once.
    town.machine->enter_state(CombatStateMachine::State::CHASE);
    samples.push_back(ms(t0, SteadyClock::now()));
    benchmark::DoNotOptimize(town.machine->current_path().size());
  }
  state.counters["p99_ms"] = percentile(samples, 0.99);
  state.counters["path_tiles"] = static_cast<double>(town.machine->current_path().size());
}
BENCHMARK(BM_ChaseReplanAmongPuppets)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
} // namespace kasdor
