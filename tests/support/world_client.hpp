#pragma once

// A headless client with the real world parts: the game's keys, the world view, the health monitor
// and the map manager (with its loader thread) made by the session, and a launcher stand-in that
// counts.

#include <memory>
#include <string>

#include "client/app/game_keys.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/scene_table.hpp"
#include "client/world/client_health_monitor.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"

namespace kasdor::testing {

class WorldClient {
public:
  explicit WorldClient(TransportFactory transport) {
    Screen::Options o;
    o.pixel_width = 320;
    o.pixel_height = 180;
    // The checkout's images, whatever folder the test runs in.
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    if (screen)
      GameKeys::bind(screen->input_map());
    maps = std::make_shared<MapManager>();
    scenes.set(SceneTable::LAUNCHER, [this] {
      ++launchers_built;
      return std::make_shared<Node>("Launcher");
    });
    NetworkSession::Parts parts;
    parts.make_transport = std::move(transport);
    parts.make_world_view = [] { return std::make_shared<WorldSync>(); };
    parts.make_health_monitor = [] { return std::make_shared<ClientHealthMonitor>(); };
    parts.map_manager = maps.get();
    parts.scenes = &scenes;
    parts.quit = [] {};
    session = std::make_shared<NetworkSession>(std::move(parts));
    if (screen) {
      screen->root().add_child(maps);
      screen->root().add_child(session);
      screen->change_scene(std::make_shared<Node>("Launcher"));
    }
  }
  ~WorldClient() {
    if (session)
      session->queue_free();
    if (maps)
      maps->queue_free();
    session.reset();
    maps.reset();
    Node::flush_queued_frees();
    screen.reset();
  }
  WorldClient(const WorldClient&) = delete;
  WorldClient& operator=(const WorldClient&) = delete;

  void step() { screen->step(); }
  WorldSync* world_view() const {
    return dynamic_cast<WorldSync*>(session->active_world_sync.lock().get());
  }

  std::unique_ptr<Screen> screen;
  std::shared_ptr<MapManager> maps;
  SceneTable scenes;
  std::shared_ptr<NetworkSession> session;
  int launchers_built = 0;
};

} // namespace kasdor::testing
