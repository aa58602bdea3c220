// The all-in-one host: its start order and lines in process, and a real kasdor-host process
// that saves everyone when it is told to stop.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/network/game_server.hpp"
#include "server/network/login_server.hpp"
#include "server/runtime/server_program.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/login_session_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/envelope_client.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stored_character.hpp"
#include "tests/support/temp_store.hpp"

extern char** environ;

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;

ProgramOptions host_options(const TempStore& store, std::uint16_t login_port = 0) {
  ProgramOptions o;
  o.data_dir = store.dir();
  o.login_port = login_port;
  o.game_port = 0;
  return o;
}

TEST(Host, ATakenLoginPortIsReportedAndTheGameServerStillStarts) {
  TempStore store;
  LoginServer squatter;
  ASSERT_TRUE(squatter.start(0));
  ScopedLogCapture log;
  ServerProgram host(ServerProgram::Program::HOST, host_options(store, squatter.port()));
  host.start();
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: LoginServer failed to start on port " +
                           std::to_string(squatter.port())));
  EXPECT_FALSE(host.login_server()->is_started());
  ASSERT_NE(host.game_server(), nullptr);
  EXPECT_TRUE(host.game_server()->is_listening());
  EXPECT_FALSE(log.contains("tokens de sessão expirados"));
  EXPECT_FALSE(log.contains("sessões de login expiradas"));
  host.frame(0.0);
  host.shutdown();
}

TEST(Host, SweepsExpiredTokensAndSessionsBeforeStarting) {
  TempStore store;
  {
    ScopedFakeClock clock(0, 1000.0);
    TokenService::issue_token("old", "Old");
    TokenService::issue_token("older", "Older");
    LoginSessionService::issue("old");
  }
  ScopedLogCapture log;
  ServerProgram host(ServerProgram::Program::HOST, host_options(store));
  host.start();
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: 2 tokens de sessão expirados removidos."));
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: 1 sessões de login expiradas removidas."));
  host.shutdown();
}

// A child process with its standard output and error on one pipe, started in `cwd` (empty: this
// process's working folder) with this process's environment less the variables in `unset`.
class Child {
public:
  explicit Child(const std::vector<std::string>& args, const std::string& cwd = {},
                 const std::vector<std::string>& unset = {}) {
    int fds[2];
    if (pipe(fds) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!cwd.empty())
      posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      bool keep = true;
      for (const std::string& name : unset)
        keep = keep && entry.rfind(name + "=", 0) != 0;
      if (keep)
        envp.push_back(*e);
    }
    envp.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
      _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    _out = fds[0];
    fcntl(_out, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (_pid > 0 && !_reaped) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0)
      close(_out);
  }
  // The first port number named by a line that holds `marker`; 0 if none comes.
  std::uint16_t wait_for_port(const std::string& marker, const std::function<void()>& idle) {
    const std::regex port_re(marker + " listening on port ([0-9]+)");
    for (int i = 0; i < 20000; ++i) {
      read_available();
      std::smatch m;
      if (std::regex_search(_text, m, port_re))
        return static_cast<std::uint16_t>(std::stoi(m[1]));
      idle();
    }
    return 0;
  }
  int stop_and_wait(int signal_number) {
    kill(_pid, signal_number);
    return wait();
  }
  // Waits for the child to end on its own, reading what it writes meanwhile so that it never
  // blocks on a full pipe; one still running after the budget is killed.
  int wait(int budget_ms = 60000) {
    int status = 0;
    for (int waited = 0; waitpid(_pid, &status, WNOHANG) == 0; ++waited) {
      if (waited >= budget_ms) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
        break;
      }
      read_available();
      usleep(1000);
    }
    _reaped = true;
    read_available();
    return status;
  }
  bool started() const { return _pid > 0; }
  const std::string& output() const { return _text; }

private:
  void read_available() {
    char buf[4096];
    for (ssize_t n; (n = read(_out, buf, sizeof buf)) > 0;)
      _text.append(buf, static_cast<std::size_t>(n));
  }

  pid_t _pid = -1;
  int _out = -1;
  bool _reaped = false;
  std::string _text;
};

std::string token_for(const std::string& account, const std::string& name) {
  return testing::store_character_and_issue_token(account, name);
}

TEST(HostProcess, SigtermSavesEveryPlayerOnline) {
  TempStore store; // the child shares this store through --data-dir
  const std::string token_a = token_for("acc_a", "Anders");
  const std::string token_b = token_for("acc_b", "Bodil");
  Child host({std::string(KASDOR_BINARY_DIR) + "/server/kasdor-host", "--data-dir",
              store.dir().string(), "--login-port", "0", "--game-port", "0"});
  ASSERT_TRUE(host.started());
  const std::uint16_t port = host.wait_for_port("GameServer", [] { usleep(1000); });
  ASSERT_NE(port, 0);

  std::vector<std::unique_ptr<EnvelopeClient>> players;
  for (const std::string& token : {token_a, token_b}) {
    players.push_back(std::make_unique<EnvelopeClient>(nullptr));
    ASSERT_TRUE(players.back()->connect(port));
    auto auth = players.back()->request(P::AUTH_REQUEST, Dictionary{{"token", token}});
    ASSERT_TRUE(auth);
    ASSERT_EQ(auth->payload, (Dictionary{{"ok", true}}));
  }
  // Nothing was saved while they played.
  EXPECT_TRUE(PersistenceService::load_player_location("Anders").missing());

  const int status = host.stop_and_wait(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const char* name : {"Anders", "Bodil"}) {
    Loaded<Dictionary> location = PersistenceService::load_player_location(name);
    EXPECT_TRUE(location.found()) << name;
    EXPECT_EQ(location.value.get("map_id"), Variant("overworld")) << name;
    EXPECT_GT(PersistenceService::load_player(name).value->last_seen_at, 0.0) << name;
  }
}

// Registers an account with one character at the login server, selects it and presents the
// hand-off token to the game server; answers the game server's reply.
Dictionary sign_in(std::uint16_t login_port, std::uint16_t game_port, const std::string& account,
                   const std::string& character) {
  EnvelopeClient launcher(nullptr);
  EXPECT_TRUE(launcher.connect(login_port));
  Dictionary request{{"username", account}, {"password", "secret123"}};
  EXPECT_EQ(launcher.request(P::REGISTER_REQUEST, request)->payload, (Dictionary{{"ok", true}}));
  request.set("character_name", character);
  EXPECT_EQ(launcher.request(P::CREATE_CHARACTER_REQUEST, request)->payload,
            (Dictionary{{"ok", true}}));
  auto selected = launcher.request(P::SELECT_CHARACTER_REQUEST, request);
  if (!selected || !selected->payload.get("ok").to_bool())
    return {};

  EnvelopeClient player(nullptr);
  EXPECT_TRUE(player.connect(game_port));
  auto auth =
      player.request(P::AUTH_REQUEST, Dictionary{{"token", selected->payload.get("token")}});
  return auth ? auth->payload : Dictionary{};
}

TEST(SplitPrograms, LoginAndGameProcessesShareOneStore) {
  TempStore store;
  const std::string bin = std::string(KASDOR_BINARY_DIR) + "/server/";
  Child login({bin + "kasdor-login", "--data-dir", store.dir().string(), "--port", "0"});
  Child game({bin + "kasdor-server", "--data-dir", store.dir().string(), "--port", "0"});
  const std::uint16_t login_port =
      login.wait_for_port("Kasdor MMORPG login server", [] { usleep(1000); });
  const std::uint16_t game_port = game.wait_for_port("Kasdor MMORPG server", [] { usleep(1000); });
  ASSERT_NE(login_port, 0);
  ASSERT_NE(game_port, 0);

  EXPECT_EQ(sign_in(login_port, game_port, "splitter", "Spliff"), (Dictionary{{"ok", true}}));
  EXPECT_EQ(game.stop_and_wait(SIGINT), 0);
  EXPECT_TRUE(PersistenceService::load_player_location("Spliff").found());
}

TEST(ServerPrograms, AWorldWithoutFloorsRefusesToStart) {
  TempStore store;
  const std::filesystem::path nothing = store.dir() / "no-resources";
  std::filesystem::create_directories(nothing);
  const std::string bin = std::string(KASDOR_BINARY_DIR) + "/server/";
  struct Case {
    const char* program;
    const char* line;
  } cases[] = {{"kasdor-host", "Kasdor MMORPG host: no floors found in '"},
               {"kasdor-server", "Kasdor MMORPG server: no floors found in '"}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {bin + c.program, "--data-dir", store.dir().string(),
                                     "--resource-dir", nothing.string()};
    Child child(args);
    ASSERT_TRUE(child.started()) << c.program;
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.program << " " << status;
    EXPECT_NE(child.output().find(c.line + (nothing / "maps").string() + "'"), std::string::npos)
        << c.program << ":\n"
        << child.output();
    EXPECT_EQ(child.output().find("listening"), std::string::npos) << c.program;
  }
}

TEST(LoginProgram, TheVersionGateComesFromTheDeploymentSettings) {
  const ScopedGameVersion restore(GameVersionConfig::DEFAULT_CURRENT,
                                  GameVersionConfig::DEFAULT_DOWNLOAD_URL);
  const testing::ScopedEnv version("KASDOR_CLIENT_VERSION", "1.1.0");
  const testing::ScopedEnv url("KASDOR_CLIENT_DOWNLOAD_URL", "https://kasdor.example/download");
  for (ServerProgram::Program program :
       {ServerProgram::Program::LOGIN, ServerProgram::Program::HOST}) {
    TempStore store;
    ServerProgram server(program, host_options(store));
    ASSERT_TRUE(server.start());
    EnvelopeClient client([&] { server.frame(0.0); });
    ASSERT_TRUE(client.connect(server.login_server()->port()));
    Dictionary request{
        {"username", "late"}, {"password", "secret123"}, {"client_version", "1.0.0"}};
    auto old = client.request(P::LOGIN_REQUEST, request);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->type, P::LOGIN_RESULT);
    EXPECT_EQ(old->payload, (Dictionary{{"ok", false},
                                        {"reason", "client_outdated"},
                                        {"latest_version", "1.1.0"},
                                        {"download_url", "https://kasdor.example/download"}}));
    request.set("client_version", "1.1.0");
    EXPECT_EQ(client.request(P::REGISTER_REQUEST, request)->payload, (Dictionary{{"ok", true}}));
    server.shutdown();
  }
}

// What `cmake --install` lays out: started from / with no resource setting, the host finds its
// floors beside its bin/ and a player signs in.
TEST(InstalledHost, StartsFromAnyFolderFindsItsFloorsAndSignsIn) {
  TempStore store;
  const std::filesystem::path prefix = store.dir() / "prefix";
  Child install(
      {KASDOR_CMAKE_COMMAND, "--install", KASDOR_BINARY_DIR, "--prefix", prefix.string()});
  const int installed = install.wait();
  ASSERT_TRUE(WIFEXITED(installed) && WEXITSTATUS(installed) == 0) << install.output();
  for (const char* file : {"bin/kasdor-host", "bin/kasdor-server", "bin/kasdor-login",
                           "share/kasdor/maps/overworld/config.json", "share/kasdor/assets"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  }

  Child host({(prefix / "bin/kasdor-host").string(), "--data-dir", store.dir().string(),
              "--login-port", "0", "--game-port", "0"},
             "/", {"KASDOR_RESOURCE_DIR"});
  const std::uint16_t game_port = host.wait_for_port("GameServer", [] { usleep(1000); });
  ASSERT_NE(game_port, 0) << host.output();
  const std::regex login_re("LoginServer listening on port ([0-9]+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(host.output(), m, login_re)) << host.output();
  EXPECT_EQ(sign_in(static_cast<std::uint16_t>(std::stoi(m[1])), game_port, "installed", "Stowe"),
            (Dictionary{{"ok", true}}));
  EXPECT_EQ(host.stop_and_wait(SIGTERM), 0);
}

} // namespace
} // namespace kasdor
