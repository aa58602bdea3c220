/*
 * Forwards the launcher's map requests to the map manager, passes the manager's load and abort
 * signals on as its own, and counts the puppets in the session's current world view.
 */
#include "client/app/map_manager_world_port.hpp"

#include "client/managers/map_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/world/world_sync.hpp"

namespace kasdor {

MapManagerWorldPort::MapManagerWorldPort(MapManager& maps) : _maps(maps) {
  // The connection can outlive this port. The weak token expires with it, and is checked before
  // `this` is touched.
  maps.map_loaded.connect([this, life = std::weak_ptr<int>(_life)](const std::string& id) {
    if (!life.expired())
      map_loaded.emit(id);
  });
  maps.transition_aborted.connect([this, life = std::weak_ptr<int>(_life)](const std::string& id) {
    if (!life.expired())
      map_aborted.emit(id);
  });
}

void MapManagerWorldPort::preload_all_maps() { _maps.preload_all_maps(); }

void MapManagerWorldPort::transition_to(const std::string& map_id, Vector2 position) {
  _maps.transition_to(map_id, position);
}

int MapManagerWorldPort::puppet_count() const {
  NetworkSession* s = NetworkSession::instance();
  if (!s)
    return 0;
  auto view = std::dynamic_pointer_cast<WorldSync>(s->active_world_sync.lock());
  return view ? static_cast<int>(view->puppets.size()) : 0;
}

} // namespace kasdor
