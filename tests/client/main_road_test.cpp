// The whole road with the real programs: a kasdor-host on free ports and kasdor-client run by
// scripts. Sign up, create a character, enter, log out, re-enter from the character card, close
// the window; a new client signs in and enters where it left off; the host is stopped and started
// again on the same ports, and the client re-enters by itself. The screenshots are kept in the
// build folder's screenshots/ for a reviewer.

#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_program.hpp"

namespace kasdor {
namespace {

using testing::ChildProgram;
using testing::exited_cleanly;

constexpr int START_MS = 60'000;
constexpr const char* PASSWORD = "road-secret-7731";

std::string bin(const std::string& program) { return std::string(KASDOR_BINARY_DIR) + program; }

class RoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kasdor-road-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    shots = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A host on the given ports (0: free ones); false when it did not come up.
  bool start_host(int login = 0, int game = 0) {
    host = std::make_unique<ChildProgram>(
        std::vector<std::string>{bin("/server/kasdor-host"), "--data-dir", (dir / "host").string(),
                                 "--resource-dir", KASDOR_SOURCE_DIR, "--login-port",
                                 std::to_string(login), "--game-port", std::to_string(game)});
    login_port = host->wait_for_port("Kasdor MMORPG host: LoginServer", START_MS);
    game_port = host->wait_for_port("Kasdor MMORPG host: GameServer", START_MS);
    host_output += host->output();
    return login_port != 0 && game_port != 0;
  }
  std::unique_ptr<ChildProgram> client(const std::string& name, const std::string& script) {
    std::filesystem::path file = dir / (name + ".txt");
    std::ofstream(file) << script;
    // Leaks inside the system's graphics libraries are not ours to find here.
    return std::make_unique<ChildProgram>(
        std::vector<std::string>{bin("/client/kasdor-client"), "--data-dir",
                                 (dir / "client").string(), "--resource-dir", KASDOR_SOURCE_DIR,
                                 "--login-port", std::to_string(login_port), "--game-port",
                                 std::to_string(game_port), "--script", file.string(),
                                 "--screenshot-dir", shots.string()},
        std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"});
  }
  // Shots of an earlier run must not pass for this one's.
  void remove_shots(const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(shots, ec))
      if (entry.path().filename().string().rfind(prefix, 0) == 0)
        std::filesystem::remove(entry.path(), ec);
  }
  void expect_shot(const std::string& name) {
    EXPECT_TRUE(std::filesystem::exists(shots / (name + ".png"))) << name;
  }

  std::filesystem::path dir;
  std::filesystem::path shots;
  std::unique_ptr<ChildProgram> host;
  std::string host_output;
  int login_port = 0;
  int game_port = 0;
};

// The sign-in card, filled in by a player.
std::string sign_in_steps() {
  return std::string("click CONNECT\nclick Username\ntype road_player\nclick Password\ntype ") +
         PASSWORD + "\n";
}

// The programs run their normal loop of at most 60 frames a second, so a script's "wait N"
// lasts at least N / 60 seconds of real time: 1800 frames give a sign-in's password hash, a
// connection or a floor thirty seconds, and each wait ends as soon as its text shows.

// The last lines a child wrote, for a failure message.
std::string tail(const std::string& output) {
  return output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
}

// In the world: the spawn town's NPC names show once the floor is on screen.
constexpr const char* IN_WORLD = "wait 1800 Tobin\nframes 30\n";

TEST_F(RoadTest, SignUpPlayLogOutComeBackAndSurviveAHostRestart) {
  remove_shots("road_");
  ASSERT_TRUE(start_host()) << host->output();

  // The first client: sign up, create, enter, log out, enter again from the card, close.
  auto first =
      client("first", std::string("wait 1800 Server on\nshot road_1_main\n") + sign_in_steps() +
                          "click Create Account\n"
                          "wait 1800 Account created! Now click Login.\n"
                          "click Login\nwait 1800 No characters yet.\n"
                          "click New Name\ntype Road Runner\nclick Create\n"
                          "wait 1800 Road Runner (Lvl 1 Knight)\nshot road_2_characters\n"
                          "click Road Runner (Lvl 1 Knight)\n" +
                          IN_WORLD +
                          "shot road_3_world\n"
                          "action logout\nwait 1800 Road Runner (Lvl 1 Knight)\n"
                          "shot road_4_logged_out\n"
                          "click Road Runner (Lvl 1 Knight)\n" +
                          IN_WORLD + "shot road_5_entered_again\nquit\n");
  ASSERT_TRUE(first->started());
  std::optional<int> first_status = first->wait_exit(240'000);
  ASSERT_TRUE(exited_cleanly(first_status)) << tail(first->output());
  EXPECT_NE(first->output().find("Logging out."), std::string::npos);

  // A new client signs in by hand and enters where the character left off; then the host goes
  // away and comes back on the same ports, and the client re-enters by itself.
  auto second = client("second", "wait 1800 Server on\n" + sign_in_steps() +
                                     "click Login\nwait 1800 Road Runner (Lvl 1 Knight)\n"
                                     "click Road Runner (Lvl 1 Knight)\n" +
                                     IN_WORLD +
                                     "shot road_6_signed_in\n"
                                     "wait 3600 Resuming session for 'road_player'\n"
                                     "shot road_7_reconnecting\n" +
                                     "wait 3600 Tobin\nframes 30\nshot road_8_reentered\nquit\n");
  ASSERT_TRUE(second->wait_for("road_6_signed_in.png", 240'000)) << tail(second->output());
  const int login = login_port, game = game_port;
  host->signal(SIGTERM);
  std::optional<int> host_status = host->wait_exit(60'000);
  host_output += host->output();
  ASSERT_TRUE(exited_cleanly(host_status)) << host->output();
  ASSERT_TRUE(start_host(login, game)) << host->output();
  std::optional<int> second_status = second->wait_exit(240'000);
  ASSERT_TRUE(exited_cleanly(second_status)) << tail(second->output());
  EXPECT_NE(second->output().find("Launcher: Resuming session for 'road_player'..."),
            std::string::npos);

  for (const char* name :
       {"road_1_main", "road_2_characters", "road_3_world", "road_4_logged_out",
        "road_5_entered_again", "road_6_signed_in", "road_7_reconnecting", "road_8_reentered"})
    expect_shot(name);

  // The password shows in no output and in no file of the client's data folder.
  host->signal(SIGTERM);
  host->wait_exit(60'000);
  host_output += host->output();
  for (const std::string* out :
       std::vector<const std::string*>{&first->output(), &second->output(), &host_output})
    EXPECT_EQ(out->find(PASSWORD), std::string::npos);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir / "client", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file())
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.find(PASSWORD), std::string::npos) << it->path();
  }
}

// A player's session driven by the script steps that need time or the pointer: the vocation
// list opened, the gear dragged onto the middle of where its panel opens and clicked there, the
// wheel turned over the Config tab's list, a key held to walk, the pointer resting on a button
// for its tooltip, and the window resized. The shots are kept for a reviewer.
TEST_F(RoadTest, AScriptDragsHoldsWheelsHoversAndResizes) {
  remove_shots("script_");
  ASSERT_TRUE(start_host()) << host->output();
  auto c = client("pointer", std::string("wait 600 Server on\n") + sign_in_steps() +
                                 "click Create Account\n"
                                 "wait 600 Account created! Now click Login.\n"
                                 "click Login\nwait 600 No characters yet.\n"
                                 "click New Name\ntype Wheel Walker\n"
                                 "click Vocation\nframes 10\nshot script_1_vocations\nkey Escape\n"
                                 "click Create\nwait 600 Wheel Walker (Lvl 1 Knight)\n"
                                 "click Wheel Walker (Lvl 1 Knight)\n" +
                                 IN_WORLD +
                                 "drag Settings -> 640 300\nframes 5\nclick Settings\nframes 10\n"
                                 "shot script_2_gear_over_its_panel\n"
                                 "wheel -6 Minimap\nframes 5\nshot script_3_config_scrolled\n"
                                 "key Escape\nframes 5\n"
                                 "hold Right 1.2\nframes 30\n"
                                 "move Bag\nframes 45\nshot script_4_bag_tooltip\n"
                                 "resize 960 540\nframes 20\nshot script_5_resized\nquit\n");
  ASSERT_TRUE(c->started());
  std::optional<int> status = c->wait_exit(240'000);
  ASSERT_TRUE(exited_cleanly(status)) << tail(c->output());
  for (const char* name : {"script_1_vocations", "script_2_gear_over_its_panel",
                           "script_3_config_scrolled", "script_4_bag_tooltip", "script_5_resized"})
    expect_shot(name);
  // The drag moved the gear, and its new place was saved.
  std::ifstream saved(dir / "client" / "settings_panel.cfg");
  std::string settings((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_NE(settings.find("gear_x"), std::string::npos) << settings;
}

struct FailingScript {
  const char* name;
  const char* script;
  const char* line; // what the client names on its way out
};

TEST_F(RoadTest, AScriptThatCannotGoOnNamesItsLineAndExitsOne) {
  const FailingScript rows[] = {
      {"a step that fails", "frames 2\nclick Nowhere At All\nquit\n",
       "line 2: click Nowhere At All"},
      {"a malformed step", "frames 2\n\nfly away\n", "line 3: fly away"},
  };
  for (const FailingScript& r : rows) {
    SCOPED_TRACE(r.name);
    login_port = 1; // nothing answers there; the launcher just shows
    game_port = 2;
    auto c = client("failing", r.script);
    std::optional<int> status = c->wait_exit(120'000);
    ASSERT_TRUE(status) << tail(c->output());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << tail(c->output());
    EXPECT_NE(c->output().find(r.line), std::string::npos) << tail(c->output());
  }
}

} // namespace
} // namespace kasdor
