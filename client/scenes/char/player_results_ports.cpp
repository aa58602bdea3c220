/*
 * Adapts the map manager singleton and the player scene to the ports, looking the manager up anew
 * on each call so that its absence always has a defined answer.
 */
#include "client/scenes/char/player_results_ports.hpp"

#include "client/managers/map_manager.hpp"
#include "client/scenes/char/player_scene.hpp"

namespace kasdor {

std::string MapManagerFloorSwitch::current_map_id() const {
  MapManager* m = MapManager::instance();
  return m ? m->current_map_id : std::string();
}

bool MapManagerFloorSwitch::is_idle() const {
  MapManager* m = MapManager::instance();
  // No manager counts as idle.
  return !m || m->state == MapManager::State::IDLE;
}

void MapManagerFloorSwitch::transition_to(const std::string& map_id, Vector2 position) {
  // Without a manager the request is dropped.
  if (MapManager* m = MapManager::instance())
    m->transition_to(map_id, position);
}

Signal<const std::string&>* MapManagerFloorSwitch::map_loaded() {
  MapManager* m = MapManager::instance();
  // The signal belongs to the manager; callers must check for null before connecting.
  return m ? &m->map_loaded : nullptr;
}

Signal<const std::string&>* MapManagerFloorSwitch::transition_aborted() {
  MapManager* m = MapManager::instance();
  return m ? &m->transition_aborted : nullptr;
}

void SceneBodyWalker::snap_to_position(Vector2 position) {
  _scene.snap_to_position(position, true);
}

} // namespace kasdor
