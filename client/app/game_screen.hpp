#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "client/app/player_scene_setup.hpp"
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
  struct Options {
    // The launcher's; its transport is the session's too, and its world port is set here.
    Launcher::Options launcher;
    // Builds the launcher scene, the first one and every one after a logout or a lost link, from
    // the launcher options; empty: the game's Launcher.
    std::function<std::shared_ptr<Node>(const Launcher::Options&)> make_launcher;
    // The player scene's components; empty: PlayerSceneSetup::default_components().
    std::vector<PlayerSceneSetup::ComponentFactory> player_scene_components;
  };

  // Builds it on the screen and shows the launcher.
  static std::unique_ptr<GameScreen> install(Screen& screen, Launcher::Options launcher_options);
  static std::unique_ptr<GameScreen> install(Screen& screen, Options options);
  ~GameScreen();
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;

  MapManager& maps() const { return *_maps; }
  NetworkSession& session() const { return *_session; }
  const SceneTable& scenes() const { return _scenes; }

private:
  GameScreen() = default;

  Launcher::Options _launcher_options;
  std::function<std::shared_ptr<Node>(const Launcher::Options&)> _make_launcher;
  std::shared_ptr<MapManager> _maps;
  std::unique_ptr<MapManagerWorldPort> _world;
  std::shared_ptr<NetworkSession> _session;
  SceneTable _scenes;
};

} // namespace kasdor
