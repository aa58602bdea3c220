#pragma once

#include <memory>

#include "client/ui/launcher/launcher_world_port.hpp"
#include "engine/signal.hpp"

namespace kasdor {

class MapManager;

// The launcher's view of the process's map manager and of the session's world view.
class MapManagerWorldPort : public LauncherWorldPort {
public:
  explicit MapManagerWorldPort(MapManager& maps);
  void preload_all_maps() override;
  void transition_to(const std::string& map_id, Vector2 position) override;
  int puppet_count() const override;

private:
  MapManager& _maps;
  std::shared_ptr<int> _life = std::make_shared<int>(0);
};

} // namespace kasdor
