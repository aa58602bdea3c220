#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/network/bool_task.hpp"
#include "client/network/client_transport.hpp"
#include "client/network/frames_until.hpp"
#include "client/network/network_client.hpp"
#include "client/network/own_character.hpp"
#include "client/network/session_ports.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "engine/task.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class SceneTable;

// The client's process-wide session: owns the link to the game server, the health monitor and
// (until it moves into the floor scene) the world view; signs a character in with its hand-off
// token; keeps what the launcher must remember across scenes; guards logout and closing the
// window; tears everything down on a logout or a lost link and shows the launcher again.
//
// The kept login (password, provider session token) and the hand-off token stay in memory
// only, never reach a log, and are wiped when the session ends.
class NetworkSession : public Node {
public:
  enum class Mode { OFFLINE, ONLINE };

  // What the session makes and talks to; the parts not given are simply absent.
  struct Parts {
    TransportFactory make_transport = make_enet_transport;
    std::function<std::shared_ptr<WorldViewPort>()> make_world_view;
    std::function<std::shared_ptr<HealthMonitorPort>()> make_health_monitor;
    MapManagerPort* map_manager = nullptr;
    const SceneTable* scenes = nullptr;
    // Ends the program; by default the screen's quit.
    std::function<void()> quit;
    // Called with each new game-server link before it connects, for listeners that must hear
    // what arrives before the game screen exists (the chat held from sign-in).
    std::function<void(NetworkClient&)> link_made;
  };

  NetworkSession();
  explicit NetworkSession(Parts parts);
  ~NetworkSession() override;

  // The live session of the process (the last one made), or null.
  static NetworkSession* instance();

  Signal<const std::string&> log_emitted;
  Signal<> local_player_spawned;

  Mode mode = Mode::OFFLINE;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<HealthMonitorPort> health_monitor;
  std::weak_ptr<WorldViewPort> active_world_sync;
  std::string selected_character_name;
  std::int64_t player_entity_id = -1;
  std::string logged_in_username;
  std::string logged_in_password;
  std::string logged_in_session_token;
  // The server that accepted the kept login: later launchers start from it, so the kept
  // password and token only ever go back to the server that accepted them.
  std::string logged_in_server_address;
  std::string pending_reconnect_character;
  std::string last_auth_failure_reason;
  std::string last_auth_failure_character;

  // The own character: what the world view stored from the spawn of the selected character,
  // then kept current for the player scene. Read by the launcher (the first floor switch) and
  // by the player scene, which adopts it when it starts.
  std::shared_ptr<OwnCharacter> own_character = std::make_shared<OwnCharacter>();
  // The last hunt-helper state the server pushed ("hunt_helper_update"), kept in memory from
  // the sign-in on, so that the settings panel, built after the push, still shows it.
  bool has_hunt_helper_state = false;
  Dictionary hunt_helper_state;

  // The connection log: "[Network] " and the message on standard output, and log_emitted.
  void log_message(std::string_view msg);
  // The development log (debug builds only).
  void log_dev(std::string_view msg);

  // Waits frame by frame until the condition holds or max_frames have passed; co_await gives the
  // condition's value after the last check.
  FramesUntil await_until(std::function<bool()> condition, int max_frames) {
    return FramesUntil{*this, std::move(condition), max_frames};
  }

  bool is_online() const { return mode == Mode::ONLINE; }
  // True when the character is in the world and its own spawn has been stored.
  BoolTask connect_and_authenticate(std::string address, int port, std::string token,
                                    int timeout_frames = 100);
  void close_session();
  void logout_to_launcher();
  void force_reconnect(const std::string& reason);

  // The own character's spawn (called by the world view for every "spawn_player"): false when
  // it is not the selected character. Every own spawn sets the entity id and the position; the
  // private one (with "items") fills the rest of own_character and emits local_player_spawned.
  bool adopt_own_spawn(const Dictionary& payload);

  // Input and window events: the logout key, a window-close request, the application losing
  // focus or being paused (acts on mobile systems only).
  Task try_logout();
  Task try_quit();
  void on_window_close_request() { try_quit(); }
  void on_focus_lost();
  bool is_mobile;

  bool deliberate_logout_pending() const { return _deliberate_logout_pending; }

protected:
  void process(double delta) override;
  void unhandled_input(InputEvent& event) override;

private:
  void tear_down_world_view();
  void show_notice(const std::string& text);
  void change_to_launcher();
  void quit_program();

  Parts _parts;
  bool _deliberate_logout_pending = false;
};

} // namespace kasdor
