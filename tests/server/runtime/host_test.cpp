// The all-in-one host: its start order and lines in process, and a real kasdor-host process
// that saves everyone when it is told to stop.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
#include "tests/support/child_program.hpp"
#include "tests/support/envelope_client.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stored_character.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::ChildProgram;
using testing::EnvelopeClient;
using testing::exited_cleanly;

// Tests append a program name straight onto this folder, so the trailing slash has to stay.
const std::string BIN = std::string(KASDOR_BINARY_DIR) + "/server/";

// Port 0 lets the system pick a free port, so tests running side by side do not fight over one.
// The data folder is the test's own store, which is how a test can plant records before a start
// and read them back after a stop.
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
  // The squatter takes whatever port is free, and that number is then handed to the host as its
  // login port. The clash is certain without fixing a port number in the test.
  ASSERT_TRUE(squatter.start(0));
  // The capture has to exist before the host starts, because the lines checked below are written
  // during start().
  ScopedLogCapture log;
  ServerProgram host(ServerProgram::Program::HOST, host_options(store, squatter.port()));
  host.start();
  const std::string port = std::to_string(squatter.port());
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: LoginServer failed to start on port " + port));
  // And in words: what holds the port, what the host goes on without, what to do.
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: port " + port +
                           " could not be opened, most likely because another program (another "
                           "Kasdor host?) is using it. This process keeps running without its "
                           "login server; stop it and start again with a free port "
                           "(--login-port N)."));
  // The login server object still exists after the failed start, so callers have to ask
  // is_started() rather than test the pointer.
  EXPECT_FALSE(host.login_server()->is_started());
  ASSERT_NE(host.game_server(), nullptr);
  EXPECT_TRUE(host.game_server()->is_listening());
  // This store is empty, so the sweep finds nothing to remove, and a sweep that removes nothing
  // writes no line.
  EXPECT_FALSE(log.contains("tokens de sessão expirados"));
  EXPECT_FALSE(log.contains("sessões de login expiradas"));
  // One frame and a shutdown are run in this half-started state, since both have to cope with a
  // login server that never opened.
  host.frame(0.0);
  host.shutdown();
}

TEST(Host, SweepsExpiredTokensAndSessionsBeforeStarting) {
  TempStore store;
  {
    // The fake clock applies only inside this block. Once it ends the real time is back, and what
    // was issued near the fake time is long expired when the host starts.
    ScopedFakeClock clock(0, 1000.0);
    TokenService::issue_token("old", "Old");
    TokenService::issue_token("older", "Older");
    LoginSessionService::issue("old");
  }
  ScopedLogCapture log;
  ServerProgram host(ServerProgram::Program::HOST, host_options(store));
  host.start();
  // Two tokens against one session: the differing counts show that each line reports its own
  // sweep.
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: 2 tokens de sessão expirados removidos."));
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: 1 sessões de login expiradas removidas."));
  host.shutdown();
}

// Writes the character and its token directly into the store, so a test can enter the game server
// without going through the login server.
std::string token_for(const std::string& account, const std::string& name) {
  return testing::store_character_and_issue_token(account, name);
}

TEST(HostProcess, SigtermSavesEveryPlayerOnline) {
  TempStore store; // the child shares this store through --data-dir
  // The tokens are issued by the test process, yet the child accepts them because both work on the
  // same folder. They are written before the child starts.
  const std::string token_a = token_for("acc_a", "Anders");
  const std::string token_b = token_for("acc_b", "Bodil");
  ChildProgram host({BIN + "kasdor-host", "--data-dir", store.dir().string(), "--login-port", "0",
                     "--game-port", "0"});
  ASSERT_TRUE(host.started());
  // With port 0 the real number is known only from the child's output. A result of 0 means no such
  // line was found, so the assertion prints what the child did say.
  const int port = host.wait_for_port("Kasdor MMORPG host: GameServer");
  ASSERT_NE(port, 0) << host.output();

  // The vector keeps both clients connected until the signal. The expected count of two saved
  // characters depends on neither of them leaving earlier.
  std::vector<std::unique_ptr<EnvelopeClient>> players;
  for (const std::string& token : {token_a, token_b}) {
    // No pump function is passed because the server runs in its own process. A server inside the
    // test process needs one that calls frame(), as in the version gate test.
    players.push_back(std::make_unique<EnvelopeClient>(nullptr));
    ASSERT_TRUE(players.back()->connect(static_cast<std::uint16_t>(port)));
    auto auth = players.back()->request(P::AUTH_REQUEST, Dictionary{{"token", token}});
    ASSERT_TRUE(auth);
    ASSERT_EQ(auth->payload, (Dictionary{{"ok", true}}));
  }
  // Nothing was saved while they played.
  EXPECT_TRUE(PersistenceService::load_player_location("Anders").missing());

  host.signal(SIGTERM);
  // The store is read only after the child has ended, so the checks below see finished saves and
  // not a write in progress.
  const std::optional<int> status = host.wait_exit();
  EXPECT_TRUE(exited_cleanly(status)) << host.output();
  EXPECT_NE(host.output().find("Kasdor MMORPG host: stopped; 2 characters saved."),
            std::string::npos)
      << host.output();
  // The location was missing while they played, so finding it now proves that the stop itself
  // wrote it.
  for (const char* name : {"Anders", "Bodil"}) {
    Loaded<Dictionary> location = PersistenceService::load_player_location(name);
    EXPECT_TRUE(location.found()) << name;
    EXPECT_EQ(location.value.get("map_id"), Variant("overworld")) << name;
    EXPECT_GT(PersistenceService::load_player(name).value->last_seen_at, 0.0) << name;
  }
}

// Registers an account with one character at the login server and selects it; the hand-off
// token, or empty when a step was refused.
std::string register_and_select(std::uint16_t login_port, const std::string& account,
                                const std::string& character) {
  // This connection closes when the function returns, before the token is used. The token alone
  // carries the sign-in over to the game server.
  EnvelopeClient launcher(nullptr);
  EXPECT_TRUE(launcher.connect(login_port));
  // One dictionary serves all three requests: the name and password identify the account each
  // time, and character_name is added once the account exists.
  Dictionary request{{"username", account}, {"password", "secret123"}};
  // The EXPECT forms are used here because the ASSERT forms of GoogleTest return without a value
  // and do not compile in a function that returns a string.
  EXPECT_EQ(launcher.request(P::REGISTER_REQUEST, request)->payload, (Dictionary{{"ok", true}}));
  request.set("character_name", character);
  EXPECT_EQ(launcher.request(P::CREATE_CHARACTER_REQUEST, request)->payload,
            (Dictionary{{"ok", true}}));
  auto selected = launcher.request(P::SELECT_CHARACTER_REQUEST, request);
  // A missing reply and a refused selection both end as an empty string, so the caller has a
  // single thing to check.
  if (!selected || !selected->payload.get("ok").to_bool())
    return {};
  return selected->payload.get("token").to_string();
}

// A game client that presented the token; its "auth_result" payload in `auth`.
std::unique_ptr<EnvelopeClient> enter(std::uint16_t game_port, const std::string& token,
                                      Dictionary& auth) {
  // The client is handed back to the caller, who decides by keeping or dropping it how long the
  // player stays connected.
  auto player = std::make_unique<EnvelopeClient>(nullptr);
  EXPECT_TRUE(player->connect(game_port));
  auto reply = player->request(P::AUTH_REQUEST, Dictionary{{"token", token}});
  // A missing reply becomes an empty dictionary. It differs from {"ok": true}, so the caller's one
  // comparison catches silence as well as refusal.
  auth = reply ? reply->payload : Dictionary{};
  return player;
}

// Registers, selects and enters; answers the game server's reply.
Dictionary sign_in(std::uint16_t login_port, std::uint16_t game_port, const std::string& account,
                   const std::string& character) {
  Dictionary auth;
  // The client returned by enter() is not kept and is destroyed at the end of this statement. The
  // player is therefore already gone when the reply is returned.
  enter(game_port, register_and_select(login_port, account, character), auth);
  return auth;
}

// What an operator reads on the host's output while players come and go, and at its stop.
TEST(HostProcess, TellsItsOperatorWhoComesAndGoesAndWhatTheStopSaved) {
  TempStore store;
  ChildProgram host({BIN + "kasdor-host", "--data-dir", store.dir().string(), "--login-port", "0",
                     "--game-port", "0"});
  // The two servers announce their ports on separate lines, each found by its own prefix.
  const int login_port = host.wait_for_port("Kasdor MMORPG host: LoginServer");
  const int game_port = host.wait_for_port("Kasdor MMORPG host: GameServer");
  ASSERT_TRUE(login_port != 0 && game_port != 0) << host.output();
  const auto login = static_cast<std::uint16_t>(login_port);
  const auto game = static_cast<std::uint16_t>(game_port);

  // Kept in a variable because the end of the test searches the whole output for it.
  const std::string token = register_and_select(login, "watcher", "Wade Watch");
  ASSERT_FALSE(token.empty());
  // The child's output arrives on its own schedule, so these checks wait for a line instead of
  // searching once. A plain search is used only after the child has exited.
  EXPECT_TRUE(host.wait_for("[INFO] AccountManager: account 'watcher' created.")) << host.output();
  EXPECT_TRUE(
      host.wait_for("[INFO] AccountManager: 'watcher' signed in with the character 'Wade Watch'."))
      << host.output();

  Dictionary auth;
  // Held until the explicit disconnect below; destroying the client earlier would end the session
  // before the logout is asked for.
  std::unique_ptr<EnvelopeClient> wade = enter(game, token, auth);
  ASSERT_EQ(auth, (Dictionary{{"ok", true}}));
  EXPECT_TRUE(host.wait_for("[INFO] GameServer: 'Wade Watch' (account 'watcher') entered the "
                            "world on floor 'overworld'."))
      << host.output();

  // A logout, told that it may leave at once: a new character stands on a protection tile.
  wade->send(P::LOGOUT_REQUEST, Dictionary{});
  // The wait names the reply type, so the answer to the logout is picked out by type from what the
  // client receives.
  auto logout = wade->next_of(P::LOGOUT_RESULT);
  ASSERT_TRUE(logout);
  ASSERT_EQ(logout->payload, (Dictionary{{"ok", true}}));
  // The disconnect comes after the granted logout, which is why the line below gives "logged out"
  // as the reason. Dora disconnects without asking and is reported as "connection lost".
  wade->disconnect();
  EXPECT_TRUE(host.wait_for("[INFO] GameServer: 'Wade Watch' left the world (logged out)."))
      << host.output();

  // A drop, without asking to leave.
  std::unique_ptr<EnvelopeClient> dora =
      enter(game, register_and_select(login, "dropper", "Dora"), auth);
  ASSERT_EQ(auth, (Dictionary{{"ok", true}}));
  dora->disconnect();
  EXPECT_TRUE(host.wait_for("[INFO] GameServer: 'Dora' left the world (connection lost)."))
      << host.output();

  // One still in the world at the stop.
  std::unique_ptr<EnvelopeClient> stan =
      enter(game, register_and_select(login, "stayer", "Stan"), auth);
  ASSERT_EQ(auth, (Dictionary{{"ok", true}}));
  // Wade and Dora have left by now, so Stan is the only one the stop has to save. The expected
  // line says "1 character", in the singular, where two players give "2 characters".
  host.signal(SIGTERM);
  EXPECT_TRUE(exited_cleanly(host.wait_exit())) << host.output();
  EXPECT_NE(host.output().find("Kasdor MMORPG host: stopped; 1 character saved."),
            std::string::npos)
      << host.output();
  // Searched after the exit so that the output of the whole run is covered: registration,
  // selection, entry and stop.
  EXPECT_EQ(host.output().find("secret123"), std::string::npos) << "no password on the output";
  EXPECT_EQ(host.output().find(token), std::string::npos) << "no hand-off token on the output";
}

// The spell table reads every effect file when the server starts: a broken one is named then,
// before the first line that says the server listens, not at the first cast.
TEST(ServerPrograms, ABrokenEffectFileIsReportedWhenTheServerStarts) {
  TempStore store;
  // The program gets a private copy of the resources, so the effect file can be damaged without
  // touching the source tree.
  const std::filesystem::path resources = store.dir() / "resources";
  std::filesystem::create_directories(resources);
  // The maps are copied too because a server without floors refuses to start and would never reach
  // its listening line.
  for (const char* folder : {"maps", "assets"}) {
    std::filesystem::copy(std::filesystem::path(KASDOR_SOURCE_DIR) / folder, resources / folder,
                          std::filesystem::copy_options::recursive);
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child starts reading it.
  std::ofstream(resources / "assets/effects/fire_blast_spell.json", std::ios::trunc)
      << "{\"root\": [not json";
  ChildProgram game({BIN + "kasdor-server", "--data-dir", store.dir().string(), "--resource-dir",
                     resources.string(), "--port", "0"});
  ASSERT_NE(game.wait_for_port("Kasdor MMORPG server"), 0) << game.output();
  // Both positions come from the same output, so comparing them compares the order in which the
  // lines were written.
  const std::size_t broken = game.output().find("SpellSystem: wave geometry of 'Fire Blast'");
  const std::size_t listening = game.output().find("Kasdor MMORPG server listening on port");
  EXPECT_NE(broken, std::string::npos) << game.output();
  // A line that is not found has position npos, the largest value there is, so a missing report
  // cannot pass as an early one.
  EXPECT_LT(broken, listening) << game.output();
  EXPECT_EQ(game.output().find("SpellSystem: wave geometry of 'Ice Blast'"), std::string::npos)
      << "the other effect files are read without complaint";
  game.signal(SIGTERM);
  EXPECT_TRUE(exited_cleanly(game.wait_exit())) << game.output();
}

TEST(SplitPrograms, LoginAndGameProcessesShareOneStore) {
  TempStore store;
  // In the split programs each process has one port and takes it as --port; the host needs
  // --login-port and --game-port to tell its two apart.
  ChildProgram login({BIN + "kasdor-login", "--data-dir", store.dir().string(), "--port", "0"});
  ChildProgram game({BIN + "kasdor-server", "--data-dir", store.dir().string(), "--port", "0"});
  const int login_port = login.wait_for_port("Kasdor MMORPG login server");
  const int game_port = game.wait_for_port("Kasdor MMORPG server");
  ASSERT_NE(login_port, 0) << login.output();
  ASSERT_NE(game_port, 0) << game.output();

  // The token is issued by one process and presented to the other, so this succeeds only if the
  // game program reads what the login program stored.
  EXPECT_EQ(sign_in(static_cast<std::uint16_t>(login_port), static_cast<std::uint16_t>(game_port),
                    "splitter", "Spliff"),
            (Dictionary{{"ok", true}}));
  // SIGINT is sent here and SIGTERM to the login program below; both have to lead to an orderly
  // stop.
  game.signal(SIGINT);
  EXPECT_TRUE(exited_cleanly(game.wait_exit())) << game.output();
  // Checked after the game process has ended and while the login process still runs on the same
  // store.
  EXPECT_TRUE(PersistenceService::load_player_location("Spliff").found());
  login.signal(SIGTERM);
  EXPECT_TRUE(exited_cleanly(login.wait_exit()));
  EXPECT_NE(login.output().find("Kasdor MMORPG login server: stopped."), std::string::npos)
      << login.output();
}

TEST(ServerPrograms, AWorldWithoutFloorsRefusesToStart) {
  TempStore store;
  // The folder exists but is empty, so the start fails for want of floors and not because the
  // resource path is wrong.
  const std::filesystem::path nothing = store.dir() / "no-resources";
  std::filesystem::create_directories(nothing);
  struct Case {
    const char* program;
    const char* line;
  } cases[] = {{"kasdor-host", "Kasdor MMORPG host: no floors found in '"},
               {"kasdor-server", "Kasdor MMORPG server: no floors found in '"}};
  for (const Case& c : cases) {
    // No port flags are given: the program is expected to end before it listens, so its default
    // ports do not come into play.
    ChildProgram child(
        {BIN + c.program, "--data-dir", store.dir().string(), "--resource-dir", nothing.string()});
    ASSERT_TRUE(child.started()) << c.program;
    // An empty status means that the child was still running when the wait gave up.
    const std::optional<int> status = child.wait_exit();
    ASSERT_TRUE(status) << c.program << " still running";
    // WIFEXITED rules out a death by signal, so the non-zero code is one the program chose to
    // return.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << c.program << " " << *status;
    // The full line is put together from the case's prefix, the maps folder and a closing quote,
    // so the message has to name the exact folder searched.
    EXPECT_NE(child.output().find(c.line + (nothing / "maps").string() + "'"), std::string::npos)
        << c.program << ":\n"
        << child.output();
    EXPECT_EQ(child.output().find("listening"), std::string::npos) << c.program;
  }
}

TEST(LoginProgram, TheVersionGateComesFromTheDeploymentSettings) {
  // The version settings are shared by the whole process, and starting a server below changes
  // them. This guard puts them back for the tests that follow.
  const ScopedGameVersion restore(GameVersionConfig::DEFAULT_CURRENT,
                                  GameVersionConfig::DEFAULT_DOWNLOAD_URL);
  // Both variables have to be set before the servers are built and started, because that is when
  // the settings are taken up.
  const testing::ScopedEnv version("KASDOR_CLIENT_VERSION", "1.1.0");
  const testing::ScopedEnv url("KASDOR_CLIENT_DOWNLOAD_URL", "https://kasdor.example/download");
  // The gate is checked in the two programs that run a login server; the game program has none.
  for (ServerProgram::Program program :
       {ServerProgram::Program::LOGIN, ServerProgram::Program::HOST}) {
    // A new store for each program lets the user name "late" be registered both times.
    TempStore store;
    ServerProgram server(program, host_options(store));
    ASSERT_TRUE(server.start());
    // Server and client share one thread here, so the client has to run server frames while it
    // waits, or no reply would ever be produced.
    EnvelopeClient client([&] { server.frame(0.0); });
    ASSERT_TRUE(client.connect(server.login_server()->port()));
    Dictionary request{
        {"username", "late"}, {"password", "secret123"}, {"client_version", "1.0.0"}};
    // The account does not exist yet, but the answer is about the version: the gate comes before
    // the look at the user name and password.
    auto old = client.request(P::LOGIN_REQUEST, request);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->type, P::LOGIN_RESULT);
    EXPECT_EQ(old->payload, (Dictionary{{"ok", false},
                                        {"reason", "client_outdated"},
                                        {"latest_version", "1.1.0"},
                                        {"download_url", "https://kasdor.example/download"}}));
    // A client at exactly the configured version passes: 1.0.0 is turned away against 1.1.0, and
    // 1.1.0 is let in.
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
  // Runs the real install step into a folder inside the test's store, so the layout checked is the
  // one cmake produces.
  ChildProgram install(
      {KASDOR_CMAKE_COMMAND, "--install", KASDOR_BINARY_DIR, "--prefix", prefix.string()});
  EXPECT_TRUE(exited_cleanly(install.wait_exit())) << install.output();
  for (const char* file : {"bin/kasdor-host", "bin/kasdor-server", "bin/kasdor-login",
                           "share/kasdor/maps/overworld/config.json", "share/kasdor/assets"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  }

  // The resource variable is removed from the child's environment and its working folder is the
  // root, so neither can lead it to the floors. Only the place of the executable is left to go by.
  ChildProgram host({(prefix / "bin/kasdor-host").string(), "--data-dir", store.dir().string(),
                     "--login-port", "0", "--game-port", "0"},
                    {}, {"KASDOR_RESOURCE_DIR"}, "/");
  const int login_port = host.wait_for_port("Kasdor MMORPG host: LoginServer");
  const int game_port = host.wait_for_port("Kasdor MMORPG host: GameServer");
  ASSERT_TRUE(login_port != 0 && game_port != 0) << host.output();
  // Signing in uses both servers and the floors, which shows more than a listening port would.
  EXPECT_EQ(sign_in(static_cast<std::uint16_t>(login_port), static_cast<std::uint16_t>(game_port),
                    "installed", "Stowe"),
            (Dictionary{{"ok", true}}));
  host.signal(SIGTERM);
  EXPECT_TRUE(exited_cleanly(host.wait_exit())) << host.output();
}

} // namespace
} // namespace kasdor
