#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/events/network_protocol.hpp"

namespace kasdor {

// The command line of the three server programs:
//   kasdor-host   [--data-dir DIR] [--resource-dir DIR] [--login-port N] [--game-port N]
//   kasdor-server [--data-dir DIR] [--resource-dir DIR] [--port N]
//   kasdor-login  [--data-dir DIR] [--resource-dir DIR] [--port N]
// Port 0 lets the system pick a free port; the "listening" line names the port in use.
struct ProgramOptions {
  enum class Program { HOST, GAME, LOGIN };

  static constexpr std::uint16_t PORT_LOGIN = NetworkProtocol::PORT_LOGIN;
  static constexpr std::uint16_t PORT_GAME = NetworkProtocol::PORT_GAME;

  std::filesystem::path data_dir; // empty: the per-user data folder
  // The folder holding maps/ and assets/; empty: looked for (ResourceDir).
  std::filesystem::path resource_dir;
  std::uint16_t login_port = PORT_LOGIN;
  std::uint16_t game_port = PORT_GAME;
  bool show_help = false;
  std::string error; // non-empty when the command line was refused

  static ProgramOptions parse(Program program, const std::vector<std::string>& args);
  static ProgramOptions parse(Program program, int argc, char** argv);
  static std::string usage(Program program);
};

} // namespace kasdor
