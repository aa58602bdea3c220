#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/managers/floor_scene_load_queue.hpp"
#include "client/network/session_ports.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "engine/task.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class FloorScene;

// The only place where the game screen changes floors: asks the server for a stairs change or
// goes straight to a floor, loads its scene in the background (every loaded scene stays in the
// cache), swaps the floor, moves the one player scene into it and announces each phase.
// A node of the scene tree's root, so that its waits follow frames; one per process.
class MapManager : public Node, public MapManagerPort {
public:
  enum class State { IDLE, WAITING_SERVER, LOADING, TRANSITIONING };

  explicit MapManager(std::unique_ptr<FloorSceneLoadQueue> loader = nullptr);
  ~MapManager() override;
  static MapManager* instance();

  State state = State::IDLE;
  std::string current_map_id;
  FloorScene* current_map_node() const;

  Signal<const std::string&> transition_started;
  Signal<const std::string&> transition_aborted;
  Signal<const std::string&> map_unloading;
  Signal<const std::string&> map_loaded;

  // Makes the player scene at the first entry; a bare body in group "player" until the player
  // scene exists.
  std::function<std::shared_ptr<Node>()> make_player_scene;

  Task request_transition(std::string transition_id);
  Task transition_to(std::string map_id, Vector2 spawn_position);
  Task preload_all_maps();
  void reset_for_logout() override;

  bool is_cached(const std::string& scene_path) const { return _scene_cache.count(scene_path); }
  std::size_t cache_size() const { return _scene_cache.size(); }

private:
  Task change(std::string map_id, Vector2 spawn_position, double network_ms);
  bool load_started(const std::string& path);
  // The scene of a load once it has ended (cached then); null while it runs or when it failed.
  std::shared_ptr<const TilemapGridMap> take_loaded(const std::string& path, bool* failed);
  void log_dev(const std::string& line);
  void swap_in(const std::string& map_id, Vector2 spawn, std::shared_ptr<const TilemapGridMap> data,
               double network_ms, double load_ms, bool cached);

  std::unique_ptr<FloorSceneLoadQueue> _loader;
  std::map<std::string, std::shared_ptr<const TilemapGridMap>> _scene_cache;
  std::weak_ptr<Node> _current_map_node;
  std::uint64_t _generation = 0;
};

} // namespace kasdor
