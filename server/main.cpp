/*
 * Runs the game server and returns its result as exit code.
 */
#include "server/runtime/server_program.hpp"

int main(int argc, char** argv) {
  return kasdor::ServerProgram::run_main(kasdor::ProgramOptions::Program::GAME, argc, argv);
}
