// Area spells on a crowded floor: 32 casters of ring, splash and wave spells among 2 000
// monsters, and one explosion that kills 200 monsters at once (loot, experience, removal and
// the scheduled respawns included).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {
namespace {

constexpr int CASTERS = 32;
constexpr int MONSTERS = 2000;
constexpr int KILLED = 200;

// The world, one floor and its casters, shared by both benchmarks. The log sink and the
// SpellSystem are process-wide, so whatever a run changes in them has to be undone by the
// destructor, or it would carry over into the next benchmark.
struct SpellWorld {
  World world;
  Scheduler scheduler;
  std::vector<std::shared_ptr<ClientConnection>> casters;
  std::shared_ptr<MapInstance> floor;

  SpellWorld() {
    Log::set_sink([](Log::Level, std::string_view) {});
    SpellSystem::instance();
    floor = world.add_map_instance(World::DEFAULT_FLOOR_ID);
    // The region must span every tile used below. The widest layout is the monster grid, which
    // ends at tile (118, 98).
    MovementSystem::configure_region({{0, 0}, {200, 200}}, &floor->movement_grid);
  }
  ~SpellWorld() {
    // Cooldowns are kept in the SpellSystem by peer id, and each SpellWorld numbers its casters
    // from 2 again. Entries left behind would fall on the casters of the next world.
    for (const auto& c : casters)
      SpellSystem::instance().clear_cooldowns(c->peer_id);
    Log::set_sink({});
  }

  std::shared_ptr<ClientConnection> add_caster(std::int64_t vocation, Vector2i tile) {
    auto c = std::make_shared<ClientConnection>();
    // Ids follow the vector's size: the first caster gets peer id 2 and the name C0, the second 3
    // and C1. This holds only while the caster is pushed after its id is taken.
    c->peer_id = 2 + static_cast<int>(casters.size());
    std::string name = "C";
    name += std::to_string(casters.size());
    c->session = std::make_shared<PlayerSession>(c->peer_id, name);
    c->session->position = MovementSystem::tile_to_world_center(tile);
    world.add_player(c);
    PlayerEntity& e = *c->session->entity;
    e.vocation = vocation;
    e.level = 100;
    // Far more mana than a benchmark can spend, so the cost of a spell does not end the casting.
    e.max_mana = e.mana = 1e12;
    casters.push_back(c);
    return c;
  }

  // The caster may cast again at once (kills level it up, which recalculates its mana).
  void ready(ClientConnection& c) {
    // The wait between casts is held in two places, on the session and in the SpellSystem. Both
    // must be reset, since either one left standing could refuse the next cast.
    c.session->next_spell_ready_ms = 0;
    c.session->entity->max_mana = c.session->entity->mana = 1e12;
    SpellSystem::instance().clear_cooldowns(c.peer_id);
  }
};

void BM_AreaCastsOnACrowdedFloor(benchmark::State& state) {
  SpellWorld w;
  for (int i = 0; i < MONSTERS; ++i) {
    // Fills rows of 50 on every second tile: monster 0 stands on (20, 20), monster 51 on (22, 22)
    // and monster 1999 on (118, 98).
    auto m = w.world.spawn_monster(
        "slime", MovementSystem::tile_to_world_center({20 + (i % 50) * 2, 20 + (i / 50) * 2}));
    m->entity->max_hp = m->entity->hp = 1e15; // nothing dies: only the gathering is measured
  }
  // Paired by index with the spells array below: caster i takes entry i % 4 of both, so the two
  // must keep the same order.
  const std::int64_t vocations[] = {VocationData::SORCERER, VocationData::DRUID,
                                    VocationData::KNIGHT, VocationData::PALADIN};
  for (int i = 0; i < CASTERS; ++i) {
    // Eight casters to a row, so caster 9 stands on (33, 39). Both coordinates are odd while those
    // of the monsters are even, so no caster shares a tile with a monster.
    w.add_caster(vocations[i % 4], {21 + (i % 8) * 12, 21 + (i / 8) * 18});
  }
  const char* spells[] = {"Ultimate Fire Explosion", "Ultimate Ice Explosion", "Blade Storm",
                          "Divine Blast"};
  for (auto _ : state) {
    for (int i = 0; i < CASTERS; ++i) {
      ClientConnection& c = *w.casters[i];
      w.ready(c);
      Dictionary payload{{"spell_name", spells[i % 4]}};
      benchmark::DoNotOptimize(SpellManager::handle_cast_spell(w.world, c, payload, w.scheduler));
    }
    // Nothing drains these queues here, so without the clearing they would grow with every
    // iteration.
    w.world.outbound_events.clear();
    w.world.outbound_broadcasts.clear();
  }
  state.SetItemsProcessed(state.iterations() * CASTERS);
}
BENCHMARK(BM_AreaCastsOnACrowdedFloor)->Unit(benchmark::kMillisecond);

void BM_OneCastKills200Monsters(benchmark::State& state) {
  SpellWorld w;
  const Vector2i home{100, 100};
  auto caster = w.add_caster(VocationData::SORCERER, home);
  const auto spell = SpellSystem::instance().get_spell("Ultimate Fire Explosion");
  // Besides reporting the missing data, this keeps the modulo below from dividing by zero.
  if (spell->wave_points.empty()) {
    state.SkipWithError("no wave geometry: run from the repository root");
    return;
  }
  const Vector2 centre = MovementSystem::tile_to_world_center(home);
  for (auto _ : state) {
    // A fresh scheduler drops the respawns left by the last iteration's kills, so each cast starts
    // with the same empty schedule.
    w.scheduler = Scheduler();
    for (int i = 0; i < KILLED; ++i) {
      // Each victim is put on a point of the spell's own wave, so the cast reaches it. With fewer
      // than 200 points the index wraps and several monsters share a point.
      const Vector2 offset =
          spell->wave_points[static_cast<std::size_t>(i) % spell->wave_points.size()];
      auto m = w.world.spawn_monster("slime", {centre.x + offset.x, centre.y + offset.y});
      m->entity->max_hp = m->entity->hp = 1;
    }
    w.ready(*caster);
    // Spawning queues messages of its own; they are dropped so that the cast starts with empty
    // queues.
    w.world.outbound_events.clear();
    w.world.outbound_broadcasts.clear();

    Dictionary payload{{"spell_name", "Ultimate Fire Explosion"}};
    const auto start = std::chrono::steady_clock::now();
    Dictionary result = SpellManager::handle_cast_spell(w.world, *caster, payload, w.scheduler);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(result);
  }
  // One look after the loop is enough, because a survivor of any iteration would stay on the
  // floor.
  if (!w.floor->monsters.empty())
    state.SkipWithError("not every monster died");
  state.SetItemsProcessed(state.iterations() * KILLED);
}
// Only the cast is timed, not the making of its 200 victims.
BENCHMARK(BM_OneCastKills200Monsters)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
