/*
 * Moves the player from floor to floor: asks the server, loads the floor's scene, then swaps the
 * trees. `request_transition` waits for the server's answer and hands it to `change`, which polls
 * the loader once a frame and ends in `swap_in`; `transition_to` enters at `change` directly.
 * `state` lets one transition run at a time and must return to IDLE on every way out.
 * `_generation` rises at logout, and a task that resumes after a wait compares it with the value
 * it took at its start to learn that it was abandoned.
 */
#include "client/managers/map_manager.hpp"

#include <cstdio>

#include "client/entities/world_ports.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/scenes/stairs_trigger.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "engine/screen.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {

MapManager* g_instance = nullptr;

double ms_since(std::int64_t start_usec) {
  return static_cast<double>(Clock::now_usec() - start_usec) / 1000.0;
}

std::string format(const char* fmt, auto... args) {
  // Longer lines are cut to 511 characters.
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

} // namespace

MapManager::MapManager(std::unique_ptr<FloorSceneLoadQueue> loader)
    : Node("MapManager"),
      _loader(loader ? std::move(loader) : std::make_unique<ThreadedFloorSceneLoader>()) {
  g_instance = this;
  // A stand-alone default body; being in the "player" group is what lets `swap_in` find it again
  // and carry it to the next floor.
  make_player_scene = [] {
    auto body = std::make_shared<Visual>("Player");
    body->add_to_group("player");
    return body;
  };
  StairsTrigger::set_requester([this](const std::string& id) { request_transition(id); });
}

MapManager::~MapManager() {
  // A manager created later has taken over the instance and the requester, and must keep both when
  // an older one goes.
  if (g_instance == this) {
    g_instance = nullptr;
    StairsTrigger::set_requester({});
  }
}

MapManager* MapManager::instance() { return g_instance; }

FloorScene* MapManager::current_map_node() const {
  // The cast holds because `swap_in` stores only a `FloorScene` here; with no floor loaded the
  // result is null.
  return static_cast<FloorScene*>(_current_map_node.lock().get());
}

void MapManager::log_dev(const std::string& line) {
  if (auto* session = NetworkSession::instance())
    session->log_dev(line);
  else
    Log::debug(line);
}

// The id is taken by value because the task goes on after the caller's argument may be gone.
Task MapManager::request_transition(std::string transition_id) {
  if (state != State::IDLE)
    co_return;
  auto* session = NetworkSession::instance();
  if (!session || !session->client || !session->client->is_connected_to_server()) {
    if (session)
      session->log_message("MapManager: transition aborted — no connection to server");
    co_return;
  }
  // Taken before the wait, to be compared after it.
  const std::uint64_t gen = _generation;
  state = State::WAITING_SERVER;
  const std::int64_t sent = Clock::now_usec();
  // This copy keeps the client alive during the wait, even if the session lets go of its own.
  std::shared_ptr<NetworkClient> client = session->client;
  client->send_map_transition_request(transition_id);
  auto [answer] = co_await next(*this, client->map_transition_result_received);
  // Returns without touching `state`: the logout has already set it to IDLE, and a newer
  // transition may own it by now.
  if (gen != _generation)
    co_return;
  const double network_ms = ms_since(sent);
  if (!readers::read_bool(answer, "ok")) {
    if (auto* s = NetworkSession::instance())
      s->log_message("MapManager: transition rejected — " +
                     readers::read_string(answer, "reason", "unknown"));
    state = State::IDLE;
    co_return;
  }
  // `state` is still WAITING_SERVER here, so no second request slips in before `change` sets
  // LOADING.
  change(readers::read_string(answer, "map_id"), readers::read_vector2(answer, "position"),
         network_ms);
}

Task MapManager::transition_to(std::string map_id, Vector2 spawn_position) {
  if (state != State::IDLE)
    return {};
  return change(std::move(map_id), spawn_position, 0.0);
}

bool MapManager::load_started(const std::string& path) {
  if (_loader->start(path))
    return true;
  Log::error(format("MapManager: falha ao iniciar carregamento assíncrono de '%s' (erro %d)",
                    path.c_str(), 1));
  return false;
}

// A null result has two meanings: with `failed` false the load still runs and the caller asks
// again next frame, with `failed` true it is over. A path that was never started has status NONE
// and counts as failed.
std::shared_ptr<const TilemapGridMap> MapManager::take_loaded(const std::string& path,
                                                              bool* failed) {
  *failed = false;
  if (auto it = _scene_cache.find(path); it != _scene_cache.end())
    return it->second;
  const auto status = _loader->status(path);
  if (status == FloorSceneLoadQueue::Status::IN_PROGRESS)
    return nullptr;
  auto scene = status == FloorSceneLoadQueue::Status::LOADED ? _loader->result(path) : nullptr;
  if (!scene) {
    Log::error(format("MapManager: carregamento assíncrono de '%s' falhou (status %d)",
                      path.c_str(), static_cast<int>(status)));
    *failed = true;
    return nullptr;
  }
  // The parsed scene is kept by path, so a later visit to the floor reads no file.
  _scene_cache[path] = scene;
  return scene;
}

Task MapManager::change(std::string map_id, Vector2 spawn_position, double network_ms) {
  const std::uint64_t gen = _generation;
  transition_started.emit(map_id);
  state = State::LOADING;
  const std::int64_t started = Clock::now_usec();
  // Every failure after `transition_started` must end here, so that listeners hear the end and the
  // next transition is let in. It captures by reference, which holds because the arguments live in
  // the task itself.
  auto abort = [&] {
    state = State::IDLE;
    transition_aborted.emit(map_id);
  };
  auto def = MapRegistry::instance().get_data(map_id);
  if (!def) {
    Log::error("MapManager: map_id desconhecido '" + map_id + "'");
    abort();
    co_return;
  }
  const std::string path = def->scene_path;
  const bool cached = is_cached(path);
  std::shared_ptr<const TilemapGridMap> data;
  if (cached) {
    data = _scene_cache[path];
  } else {
    if (!load_started(path)) {
      abort();
      co_return;
    }
    for (;;) {
      // The loader is asked before the first wait, so a load that a warm-up has already finished
      // costs no frame.
      bool failed = false;
      data = take_loaded(path, &failed);
      if (data || failed)
        break;
      co_await frames(*this, 1);
      // A logout meanwhile abandoned this change: the finished load adds nothing.
      if (gen != _generation)
        co_return;
    }
    if (!data) {
      abort();
      co_return;
    }
  }
  swap_in(map_id, spawn_position, std::move(data), network_ms, ms_since(started), cached);
}

// Runs without a wait from start to end, so no frame is drawn between the two floors. The order
// matters: the player is lifted out, the old floor goes, the new one becomes current, and then the
// player is put in and placed.
void MapManager::swap_in(const std::string& map_id, Vector2 spawn,
                         std::shared_ptr<const TilemapGridMap> data, double network_ms,
                         double load_ms, bool cached) {
  Screen* s = screen();
  state = State::TRANSITIONING;
  const std::int64_t swap_started = Clock::now_usec();
  std::shared_ptr<Node> old = _current_map_node.lock();
  const std::string old_id = current_map_id;

  std::shared_ptr<Node> player;
  if (Node* p = s ? s->first_in_group("player") : nullptr) {
    // The shared pointer keeps the player alive while it has no parent. It leaves the old floor
    // first, or it would be freed along with it.
    player = p->shared();
    if (p->parent())
      p->parent()->remove_child(*p);
  } else if (make_player_scene) {
    player = make_player_scene();
  }

  if (old) {
    // Listeners are told while the old floor is still in the tree and `current_map_id` still names
    // it.
    map_unloading.emit(old_id);
    if (s && s->current_scene() == old.get())
      s->set_current_scene(nullptr);
    if (old->parent())
      old->parent()->remove_child(*old);
    old->queue_free();
  }

  auto floor = FloorScene::instantiate(std::move(data));
  // The floor shown is the one the local player walks and plans on.
  floor->set_active_grid(&MovementSystem::instance().active_grid);
  // Both are set before the scene enters the tree, so code that runs on entry already sees the new
  // floor.
  _current_map_node = floor;
  current_map_id = map_id;
  if (s)
    s->set_current_scene(floor);

  // The anchor marks a place in the tree: the player becomes its sibling, not its child. Its
  // position comes from `spawn`, not from the anchor.
  Node* anchor = floor->find_child("PlayerAnchor");
  Node* parent = anchor ? anchor->parent() : floor.get();
  if (!anchor)
    Log::error("MapManager: mapa '" + map_id +
               "' não tem um nó 'PlayerAnchor' -- Player anexado na raiz do mapa.");
  if (player) {
    parent->add_child(player);
    // Null for a body without that interface, such as the default one, which is then only
    // positioned.
    auto* motion = dynamic_cast<PlayerMotionPort*>(player.get());
    // Movement left over from the old floor is stopped before the new position is set.
    if (motion)
      motion->stop_for_floor_change();
    if (auto* body = dynamic_cast<Visual*>(player.get()))
      body->set_position(spawn);
    if (motion)
      motion->snap_to_position(spawn, false);
  }

  // `state` is still TRANSITIONING while listeners run, so a transition asked for from one of them
  // is ignored.
  map_loaded.emit(map_id);
  log_dev(format("MapManager: '%s' -> rede=%.1fms | load=%.1fms (%s) | troca_de_arvore=%.1fms",
                 map_id.c_str(), network_ms, load_ms, cached ? "cache" : "disco",
                 ms_since(swap_started)));
  state = State::IDLE;
}

// Fills the scene cache one floor after another and leaves `state` alone, so the player can change
// floors meanwhile. If both want the same path, the loader gives them one load.
Task MapManager::preload_all_maps() {
  const std::uint64_t gen = _generation;
  const std::int64_t started = Clock::now_usec();
  const std::vector<std::string> ids = MapRegistry::instance().all_floor_ids();
  int loaded = 0;
  for (const std::string& id : ids) {
    auto def = MapRegistry::instance().get_data(id);
    // Skipped and failed floors stay in the total: with five ids, one without a path and one that
    // fails, the log says 3/5.
    if (!def || def->scene_path.empty())
      continue;
    const std::string path = def->scene_path;
    if (is_cached(path)) {
      ++loaded;
      continue;
    }
    if (!load_started(path))
      continue;
    for (;;) {
      bool failed = false;
      auto data = take_loaded(path, &failed);
      if (data)
        ++loaded;
      if (data || failed)
        break;
      co_await frames(*this, 1);
      // A logout ends the warm-up too; floors cached so far stay cached.
      if (gen != _generation)
        co_return;
    }
  }
  log_dev(format("MapManager: pré-aquecimento concluído (%d/%d mapas) em %.1fms", loaded,
                 static_cast<int>(ids.size()), ms_since(started)));
}

void MapManager::reset_for_logout() {
  // Raised first, so tasks still waiting for the server or a load give up when they resume, and do
  // not bring a floor back after the logout.
  ++_generation;
  if (auto old = _current_map_node.lock()) {
    map_unloading.emit(current_map_id);
    if (Screen* s = screen(); s && s->current_scene() == old.get())
      s->set_current_scene(nullptr);
    if (old->parent())
      old->parent()->remove_child(*old);
    old->queue_free();
  }
  // Cleared at once, as `queue_free` may leave the old floor alive a little longer and the weak
  // pointer would still find it.
  _current_map_node.reset();
  current_map_id.clear();
  if (Screen* s = screen()) {
    // The player goes as well; when `swap_in` finds none in the group, it makes a new one with
    // `make_player_scene`.
    if (Node* player = s->first_in_group("player"))
      player->queue_free();
  }
  // A transition cut off by the logout does not reset this itself, and without it the next session
  // could not change floors.
  state = State::IDLE;
}

} // namespace kasdor
