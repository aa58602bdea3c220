#include "server/runtime/server_program.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/resource_dir.hpp"
#include "server/managers/shop_manager.hpp"
#include "server/network/game_server.hpp"
#include "server/network/internal_api_server.hpp"
#include "server/network/login_server.hpp"
#include "server/runtime/server_loop.hpp"
#include "server/services/database_service.hpp"
#include "server/services/google_token_verifier.hpp"
#include "server/services/login_session_service.hpp"
#include "server/services/purchase_bridge_service.hpp"
#include "server/services/token_service.hpp"
#include "server/simulation/simulation.hpp"
#include "server/world/world.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/config/google_auth_config.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {

namespace {

// The "listening" lines go to standard output as they are, for people and scripts to read.
void print_line(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v != nullptr ? std::string(v) : std::string();
}

std::string program_name(ProgramOptions::Program program) {
  switch (program) {
  case ProgramOptions::Program::HOST:
    return "Kasdor MMORPG host";
  case ProgramOptions::Program::GAME:
    return "Kasdor MMORPG server";
  case ProgramOptions::Program::LOGIN:
    return "Kasdor MMORPG login server";
  }
  return "Kasdor MMORPG";
}

// After the failure line itself: what it means for whoever runs the program. A port that
// cannot be opened is nearly always one that another program (often another host) holds.
void explain_start_failure(ProgramOptions::Program program, const std::string& server,
                           const std::string& port, const std::string& option) {
  Log::error(program_name(program) + ": port " + port +
             " could not be opened, most likely because another program (another Kasdor host?) "
             "is using it. This process keeps running without its " +
             server + "; stop it and start again with a free port (" + option + " N).");
}

// Whether one of the program's servers started, and on a failure what it means. The host runs
// both servers, so its lines name the one (`server_class`); the other programs run only theirs.
void report_start(ProgramOptions::Program program, bool ok, const std::string& server_class,
                  const std::string& server, const std::string& port,
                  const std::string& host_option) {
  const bool host = program == ProgramOptions::Program::HOST;
  const std::string who =
      host ? program_name(program) + ": " + server_class : program_name(program);
  if (ok) {
    print_line(who + " listening on port " + port);
    return;
  }
  Log::error(who + " failed to start on port " + port);
  explain_start_failure(program, server, port, host ? host_option : "--port");
}

} // namespace

ServerProgram::ServerProgram(Program program, ProgramOptions options)
    : _program(program), _options(std::move(options)) {}

ServerProgram::~ServerProgram() = default;

bool ServerProgram::start() {
  if (!_options.resource_dir.empty()) {
    ResourcePaths::set_root(
        ResourceDir::find_for_process(_options.resource_dir).value_or(_options.resource_dir));
  }
  if (_program == Program::HOST || _program == Program::GAME) {
    // The floors are registered before the world builds them; without any the world would be
    // empty and every sign-in would fail, so the program does not start at all.
    if (MapRegistry::instance().all_floor_ids().empty()) {
      Log::error(program_name(_program) + ": no floors found in '" +
                 (ResourcePaths::root() / std::string(MapRegistry::MAPS_ROOT)).string() +
                 "'; give --resource-dir or set " + std::string(ResourceDir::ENV_NAME) +
                 " to the folder that holds maps/");
      return false;
    }
    // The spell table reads its effect files now, so a broken one is reported at the start
    // and not at the first cast.
    SpellSystem::instance();
  }

  const std::filesystem::path data_dir =
      _options.data_dir.empty() ? DataDir::default_path() : _options.data_dir;
  DatabaseService::open(data_dir);

  if (_program == Program::HOST) {
    if (int n = TokenService::sweep_expired(); n > 0) {
      Log::info("Kasdor MMORPG host: " + std::to_string(n) +
                " tokens de sessão expirados removidos.");
    }
    if (int n = LoginSessionService::sweep_expired(); n > 0) {
      Log::info("Kasdor MMORPG host: " + std::to_string(n) +
                " sessões de login expiradas removidas.");
    }
  }

  if (_program == Program::HOST || _program == Program::LOGIN) {
    GameVersionConfig::set_from_environment();
    _login = std::make_unique<LoginServer>();
    GoogleAuthConfig google = GoogleAuthConfig::from_environment();
    if (google.is_configured()) {
      _verifier = std::make_unique<GoogleTokenVerifier>(google);
      _login->set_provider_check(
          [this](const std::string& id_token, LoginServer::ClaimsCallback done) {
            _verifier->check_id_token(id_token, std::move(done));
          });
    }
    const bool ok = _login->start(_options.login_port);
    const std::string port = std::to_string(ok ? _login->port() : _options.login_port);
    report_start(_program, ok, "LoginServer", "login server", port, "--login-port");
  }

  if (_program == Program::HOST || _program == Program::GAME) {
    ShopManager::set_test_mode_from_environment();
    _world = std::make_unique<World>();
    _world->start();
    _simulation = std::make_unique<Simulation>();
    _simulation->start(*_world);
    _game = std::make_unique<GameServer>();
    const bool ok = _game->start(*_world, _options.game_port, _simulation.get());
    const std::string port = std::to_string(ok ? _game->port() : _options.game_port);
    report_start(_program, ok, "GameServer", "game server", port, "--game-port");
  }

  if (_program == Program::HOST) {
    // The first scan comes one interval after the start.
    _bridge_enabled = true;
    _bridge_timer_sec = PurchaseBridgeService::SCAN_INTERVAL_SEC;
    _internal_api = InternalApiServer::start_for_host(env("KASDOR_INTERNAL_API_PORT"),
                                                      env(InternalApiServer::SECRET_SETTING));
    if (_internal_api && _login && _login->is_started())
      _internal_api->share_password_guard(_login->worker_pool(), _login->sign_in_throttle());
  }
  return true;
}

void ServerProgram::frame(double delta_sec) {
  if (_login) {
    _login->poll();
    if (_verifier)
      _verifier->poll();
  }
  if (_simulation)
    _simulation->process_frame(delta_sec);
  if (_game)
    _game->poll();
  // What a scan queues goes out with the next frame's drain.
  if (_bridge_enabled && _world) {
    _bridge_timer_sec -= delta_sec;
    if (_bridge_timer_sec <= 0.0) {
      _bridge_timer_sec = PurchaseBridgeService::SCAN_INTERVAL_SEC;
      PurchaseBridgeService::scan_pending_purchases(*_world);
    }
  }
  if (_internal_api)
    _internal_api->poll();
}

void ServerProgram::shutdown() {
  if (_shut_down)
    return;
  _shut_down = true;
  GameServer::SavedAtStop saved;
  if (_game)
    saved = _game->save_and_remove_everyone();
  if (_internal_api)
    _internal_api->stop();
  if (_login)
    _login->stop();
  // The operator's last line: whether the stop kept everyone who was in the world.
  if (!_game) {
    print_line(program_name(_program) + ": stopped.");
    return;
  }
  print_line(program_name(_program) + ": stopped; " + std::to_string(saved.saved) +
             (saved.saved == 1 ? " character" : " characters") + " saved.");
  if (saved.failed > 0) {
    Log::error(program_name(_program) + ": " + std::to_string(saved.failed) +
               (saved.failed == 1 ? " character" : " characters") +
               " could not be saved at the stop (see the errors above).");
  }
}

int ServerProgram::run_main(Program program, int argc, char** argv) {
  ProgramOptions options = ProgramOptions::parse(program, argc, argv);
  if (options.show_help) {
    std::fputs(ProgramOptions::usage(program).c_str(), stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n%s", options.error.c_str(), ProgramOptions::usage(program).c_str());
    return 2;
  }
  ServerLoop::install_signal_handlers();
  ServerProgram server(program, options);
  if (!server.start())
    return 1;
  ServerLoop::run([&](double delta_sec) { server.frame(delta_sec); });
  server.shutdown();
  return 0;
}

} // namespace kasdor
