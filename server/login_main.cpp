/*
 * Runs the login server: it parses the options, answers a help request or an option error at once,
 * and otherwise starts the server, steps it from the loop and shuts it down once the loop returns.
 */
#include <cstdio>

#include "server/runtime/program_options.hpp"
#include "server/runtime/server_loop.hpp"
#include "server/runtime/server_program.hpp"

int main(int argc, char** argv) {
  using namespace kasdor;
  const ProgramOptions::Program program = ProgramOptions::Program::LOGIN;
  ProgramOptions options = ProgramOptions::parse(program, argc, argv);
  if (options.show_help) {
    std::fputs(ProgramOptions::usage(program).c_str(), stdout);
    return 0;
  }
  // Exit code 2 and stderr set a bad command line apart from requested help.
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n%s", options.error.c_str(), ProgramOptions::usage(program).c_str());
    return 2;
  }
  ServerLoop::install_signal_handlers();
  ServerProgram server(program, options);
  server.start();
  ServerLoop::run([&](double delta_sec) { server.frame(delta_sec); });
  server.shutdown();
  return 0;
}
