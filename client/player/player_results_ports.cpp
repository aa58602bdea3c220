/*
 * Connects the two ports to the running client: floor calls go to the process's MapManager,
 * walking and death-lock calls to the scene's combat state machine. Both targets are looked up at
 * every call, so neither adapter keeps a pointer to them that could go stale. When the target is
 * absent, queries answer with an empty id, idle or a null signal, and commands do nothing, except
 * a snap, which the scene still carries out on the body.
 */
#include "client/player/player_results_ports.hpp"

#include "client/managers/map_manager.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_scene.hpp"

namespace kasdor {

std::string MapManagerFloorSwitch::current_map_id() const {
  MapManager* m = MapManager::instance();
  return m ? m->current_map_id : std::string();
}

bool MapManagerFloorSwitch::is_idle() const {
  MapManager* m = MapManager::instance();
  return !m || m->state == MapManager::State::IDLE;
}

void MapManagerFloorSwitch::transition_to(const std::string& map_id, Vector2 position) {
  if (MapManager* m = MapManager::instance())
    m->transition_to(map_id, position);
}

Signal<const std::string&>* MapManagerFloorSwitch::map_loaded() {
  MapManager* m = MapManager::instance();
  return m ? &m->map_loaded : nullptr;
}

Signal<const std::string&>* MapManagerFloorSwitch::transition_aborted() {
  MapManager* m = MapManager::instance();
  return m ? &m->transition_aborted : nullptr;
}

// The path and its destination are stored before FOLLOW_PATH is entered, so the state starts with
// both in place.
void SceneWalker::take_path(SharedTilePath rest, Vector2 destination) {
  CombatStateMachine* machine = _scene.combat_state_machine;
  if (!machine)
    return;
  machine->set_current_path(std::move(rest));
  machine->final_destination = destination;
  machine->enter_state(CombatStateMachine::State::FOLLOW_PATH);
}

void SceneWalker::clear_path() {
  if (CombatStateMachine* machine = _scene.combat_state_machine)
    machine->set_current_path(TilePath{});
}

void SceneWalker::lock_for_death() {
  if (CombatStateMachine* machine = _scene.combat_state_machine)
    machine->lock_for_death();
}

void SceneWalker::unlock_after_death() {
  if (CombatStateMachine* machine = _scene.combat_state_machine)
    machine->unlock_after_death();
}

// The scene hands a snap to its state machine when it has one.
void SceneWalker::snap_to_position(Vector2 position) { _scene.snap_to_position(position, true); }

} // namespace kasdor
