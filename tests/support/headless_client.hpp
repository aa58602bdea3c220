#pragma once

// A headless client: a screen without a window, the session singleton in its root, the scene
// table with a stand-in launcher, and stand-ins for the world view, the map manager and the
// local player's HUD notice. Later client tests put their real parts in the same places.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/network/session_ports.hpp"
#include "client/scenes/scene_table.hpp"
#include "engine/screen.hpp"

namespace kasdor::testing {

// What the stand-ins saw.
struct PortLog {
  int world_views_made = 0;
  int world_view_attaches = 0;
  int puppet_clears = 0;
  int map_resets = 0;
  int launchers_built = 0;
  std::vector<std::string> notices;
};

// Stores the own spawn as the world view does, and nothing else.
class OwnSpawnWorldView : public WorldViewPort {
public:
  explicit OwnSpawnWorldView(PortLog& log) : WorldViewPort("WorldSync"), _log(log) {}
  void attach(NetworkClient& client) override {
    ++_log.world_view_attaches;
    client.player_spawned.connect(lifetime(), [this](const Dictionary& payload) {
      if (auto* session = dynamic_cast<NetworkSession*>(parent()))
        session->adopt_own_spawn(payload);
    });
  }
  void clear_all_puppets() override { ++_log.puppet_clears; }

private:
  PortLog& _log;
};

class CountingMapManager : public MapManagerPort {
public:
  explicit CountingMapManager(PortLog& log) : _log(log) {}
  void reset_for_logout() override { ++_log.map_resets; }

private:
  PortLog& _log;
};

// The local player scene's notice, as the session finds it (first of group "player").
class NoticeBoard : public Node, public LevelNotifier {
public:
  explicit NoticeBoard(PortLog& log) : Node("Player"), _log(log) { add_to_group("player"); }
  void _show_level_notification(const std::string& text) override { _log.notices.push_back(text); }

private:
  PortLog& _log;
};

class HeadlessClient {
public:
  explicit HeadlessClient(TransportFactory transport = make_enet_transport) {
    Screen::Options o;
    o.pixel_width = 320;
    o.pixel_height = 180;
    screen = Screen::create(o);
    scenes.set(SceneTable::LAUNCHER, [this] {
      ++ports.launchers_built;
      return std::make_shared<Node>("Launcher");
    });
    NetworkSession::Parts parts;
    parts.make_transport = std::move(transport);
    parts.make_world_view = [this] {
      ++ports.world_views_made;
      return std::make_shared<OwnSpawnWorldView>(ports);
    };
    parts.map_manager = &maps;
    parts.scenes = &scenes;
    parts.quit = [this] { ++quits; };
    parts.link_made = [this](NetworkClient& link) {
      if (on_link_made)
        on_link_made(link);
    };
    session = std::make_shared<NetworkSession>(std::move(parts));
    session->log_emitted.connect([this](const std::string& m) { log.push_back(m); });
    if (screen)
      screen->root().add_child(session);
  }
  ~HeadlessClient() {
    // The session goes before the screen that runs it.
    if (session)
      session->queue_free();
    session.reset();
    Node::flush_queued_frees();
    screen.reset();
  }
  HeadlessClient(const HeadlessClient&) = delete;
  HeadlessClient& operator=(const HeadlessClient&) = delete;

  // Adds the stand-in of the local player scene (its HUD notice).
  void add_player_scene() { screen->root().add_child(std::make_shared<NoticeBoard>(ports)); }
  void step(int frames = 1) { screen->step_frames(frames); }
  std::string current_scene_name() const {
    return screen->current_scene() ? screen->current_scene()->name() : std::string();
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : log)
      if (l == line)
        return true;
    return false;
  }

  PortLog ports;
  CountingMapManager maps{ports};
  SceneTable scenes;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  std::vector<std::string> log; // the connection log, as log_emitted carried it
  int quits = 0;
  // Told of each new game-server link, as the game screen's listeners are.
  std::function<void(NetworkClient&)> on_link_made;
};

} // namespace kasdor::testing
