/*
 * Builds the running client and takes it down again. Installing binds the keys, creates the map
 * manager and its world port, hands both to the launcher options and the session, and then shows
 * the launcher through the scene table. The scene table and the session keep pointers into the
 * GameScreen's own parts, so these must outlive the scenes, and the destructor takes everything
 * apart in a fixed order.
 */
#include "client/app/game_screen.hpp"

#include "client/app/game_keys.hpp"
#include "client/app/map_manager_world_port.hpp"
#include "client/app/player_scene_setup.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/social/chat_backlog.hpp"
#include "client/world/client_health_monitor.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"

namespace kasdor {

std::unique_ptr<GameScreen> GameScreen::install(Screen& screen,
                                                Launcher::Options launcher_options) {
  Options options;
  options.launcher = std::move(launcher_options);
  return install(screen, std::move(options));
}

std::unique_ptr<GameScreen> GameScreen::install(Screen& screen, Options options) {
  GameKeys::bind(screen.input_map());
  std::unique_ptr<GameScreen> g(new GameScreen());
  g->_maps = std::make_shared<MapManager>();
  // The local player scene: MapManager::make_player_scene is set here, and nowhere else.
  if (options.player_scene_components.empty())
    PlayerSceneSetup::install(*g->_maps);
  else
    PlayerSceneSetup::install(*g->_maps, std::move(options.player_scene_components));
  g->_world = std::make_unique<MapManagerWorldPort>(*g->_maps);
  // The port must be set before the options are moved into the GameScreen, since every launcher is
  // built from that stored copy.
  options.launcher.world = g->_world.get();
  g->_launcher_options = std::move(options.launcher);
  g->_make_launcher = std::move(options.make_launcher);

  // A plain pointer is enough: the object stays at its heap address when the unique_ptr is
  // returned, and the table holding the lambda is its own member.
  GameScreen* self = g.get();
  g->_scenes.set(SceneTable::LAUNCHER, [self]() -> std::shared_ptr<Node> {
    if (self->_make_launcher)
      return self->_make_launcher(self->_launcher_options);
    return std::make_shared<Launcher>(self->_launcher_options);
  });
  NetworkSession::Parts parts;
  // Read from the stored options, as the local ones have been moved from.
  parts.make_transport = self->_launcher_options.make_transport;
  parts.make_world_view = [] { return std::make_shared<WorldSync>(); };
  parts.make_health_monitor = [] { return std::make_shared<ClientHealthMonitor>(); };
  parts.map_manager = g->_maps.get();
  parts.scenes = &g->_scenes;
  parts.link_made = [](NetworkClient& link) { ChatBacklog::attach(link); };
  g->_session = std::make_shared<NetworkSession>(std::move(parts));

  screen.root().add_child(g->_maps);
  screen.root().add_child(g->_session);
  g->_scenes.change_to(screen, SceneTable::LAUNCHER);
  return g;
}

GameScreen::~GameScreen() {
  // The scenes, the session and the map manager go before the screen that runs them.
  if (Screen* s = _session ? _session->screen() : nullptr)
    s->change_scene(nullptr);
  if (_maps)
    _maps->reset_for_logout();
  if (_session)
    _session->queue_free();
  if (_maps)
    _maps->queue_free();
  // Carries out the queued frees now, while the world port and the scene table, destroyed after
  // this body, still exist.
  Node::flush_queued_frees();
}

} // namespace kasdor
