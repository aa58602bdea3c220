#pragma once

#include <memory>

#include "server/runtime/program_options.hpp"

namespace kasdor {

class LoginServer;
class GameServer;
class World;
class Simulation;
class GoogleTokenVerifier;
class InternalApiServer;

// The parts of one server program, built in its start order and run in its frame order:
//   host:  sweeps, login server, world, simulation, game server, internal API (when set)
//   game:  world, simulation, game server
//   login: login server
// A part that cannot start is reported and the others go on.
class ServerProgram {
public:
  using Program = ProgramOptions::Program;

  // The whole life of one of the three programs: options, start, the main loop until a stop
  // signal, and the saving shutdown. Returns the process exit code.
  static int run_main(Program program, int argc, char** argv);

  ServerProgram(Program program, ProgramOptions options);
  ~ServerProgram();
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  // Opens the store and starts the parts. False, with nothing started, when a program with a
  // world finds no floor to build it from.
  bool start();
  // One frame of the main loop.
  void frame(double delta_sec);
  // Saves every character still in the world (ghosts included) with its location and closes
  // every server. Run once when the process is asked to stop.
  void shutdown();

  LoginServer* login_server() const { return _login.get(); }
  GameServer* game_server() const { return _game.get(); }
  World* world() const { return _world.get(); }

private:
  Program _program;
  ProgramOptions _options;
  std::unique_ptr<LoginServer> _login;
  std::unique_ptr<GoogleTokenVerifier> _verifier;
  std::unique_ptr<World> _world;
  std::unique_ptr<Simulation> _simulation;
  std::unique_ptr<GameServer> _game;
  std::unique_ptr<InternalApiServer> _internal_api;
  // Seconds until the host's next purchase-bridge scan.
  double _bridge_timer_sec = 0.0;
  bool _bridge_enabled = false;
  bool _shut_down = false;
};

} // namespace kasdor
