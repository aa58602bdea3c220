#pragma once

#include <memory>

#include "client/scenes/scene_table.hpp"
#include "client/ui/launcher/launcher.hpp"

namespace kasdor {

class MapManager;
class MapManagerWorldPort;
class NetworkSession;
class Screen;

// The client as the program runs it: the game's keys, the map manager and the session in the
// screen's root, the scene table that brings back a fresh launcher after a logout or a lost link,
// and the first launcher shown. Everything the game screen is made of is put together here, in one
// place.
class GameScreen {
public:
  // Builds it on the screen and shows the launcher.
  static std::unique_ptr<GameScreen> install(Screen& screen, Launcher::Options launcher_options);
  ~GameScreen();
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;

  MapManager& maps() const { return *_maps; }
  NetworkSession& session() const { return *_session; }
  const SceneTable& scenes() const { return _scenes; }

private:
  GameScreen() = default;

  Launcher::Options _launcher_options;
  std::shared_ptr<MapManager> _maps;
  std::unique_ptr<MapManagerWorldPort> _world;
  std::shared_ptr<NetworkSession> _session;
  SceneTable _scenes;
};

} // namespace kasdor
