#pragma once

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_store.hpp"
#include "tests/support/child_program.hpp"

namespace kasdor {

// A real kasdor-host process for one benchmark run, over a private data folder under TMPDIR.
// The store is open in this process from construction, so the run can store what the host
// must find (characters, tokens) before start(); the folder goes once the host has stopped.
// The environment variable named at start() runs another build of the host instead.
class BenchHost {
public:
  explicit BenchHost(const std::string& name) : _store(BenchStore::Place::TEMP_FOLDER, name) {}
  ~BenchHost() { stop(); }
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  // Starts the host on free ports; false when it did not say where it listens in time.
  bool start(const char* program_env) {
    const char* program = std::getenv(program_env);
    _process = std::make_unique<testing::ChildProgram>(std::vector<std::string>{
        program != nullptr ? program : KASDOR_HOST_PROGRAM, "--data-dir", _store.dir().string(),
        "--resource-dir", KASDOR_SOURCE_DIR, "--login-port", "0", "--game-port", "0"});
    login_port = _process->wait_for_port("Kasdor MMORPG host: LoginServer", 30'000);
    game_port = _process->wait_for_port("Kasdor MMORPG host: GameServer", 30'000);
    return login_port > 0 && game_port > 0;
  }
  // Stops it as an operator would (SIGTERM) and waits for it to save and end.
  void stop() {
    if (!_process)
      return;
    _process->signal(SIGTERM);
    _process->wait_exit(60'000);
    _process.reset();
  }
  testing::ChildProgram& process() { return *_process; }

  int login_port = 0;
  int game_port = 0;

private:
  // Removed after the host has stopped: members go after the destructor's body.
  BenchStore _store;
  std::unique_ptr<testing::ChildProgram> _process;
};

} // namespace kasdor
