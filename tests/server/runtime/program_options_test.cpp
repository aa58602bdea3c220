/*
 * Runs the command-line parser over tables of arguments for the three programs and checks what
 * comes back. Which port flags are accepted depends on the program, while the folder flags work in
 * the ones tried here. A refused command line is reported through the error text in the returned
 * options, so callers have to look at it before they use any other field.
 */
#include "server/runtime/program_options.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

using Program = ProgramOptions::Program;

TEST(ProgramOptions, FlagsOfEachProgram) {
  struct Case {
    const char* what;
    Program program;
    // The arguments without the program name, one element for each word; a flag may carry its
    // value after "=" or in the next element.
    std::vector<std::string> args;
    std::string data_dir;
    std::uint16_t login_port;
    std::uint16_t game_port;
    bool error;
  } cases[] = {
      {"defaults", Program::HOST, {}, "", 9998, 9999, false},
      {"host ports and folder",
       Program::HOST,
       {"--data-dir", "/tmp/k", "--login-port", "0", "--game-port=7000"},
       "/tmp/k",
       0,
       7000,
       false},
      {"game port", Program::GAME, {"--port", "8000"}, "", 9998, 8000, false},
      {"login port", Program::LOGIN, {"--port=8001"}, "", 8001, 9999, false},
      {"the host has no single port", Program::HOST, {"--port", "1"}, "", 9998, 9999, true},
      {"the game program has no login port",
       Program::GAME,
       {"--login-port", "1"},
       "",
       9998,
       9999,
       true},
      {"port out of range", Program::LOGIN, {"--port", "65536"}, "", 9998, 9999, true},
      {"port not a number", Program::GAME, {"--port", "12a"}, "", 9998, 9999, true},
      {"missing value", Program::GAME, {"--port"}, "", 9998, 9999, true},
      {"empty folder", Program::GAME, {"--data-dir="}, "", 9998, 9999, true},
      {"unknown flag", Program::LOGIN, {"--verbose"}, "", 9998, 9999, true},
  };
  for (const Case& c : cases) {
    ProgramOptions o = ProgramOptions::parse(c.program, c.args);
    // An empty error text means success. For example, 65536 is one above the largest 16-bit port
    // and must give a text, while port 0 is accepted.
    EXPECT_EQ(!o.error.empty(), c.error) << c.what << ": " << o.error;
    // After an error the other fields are not compared, so the ports and folder in those rows only
    // fill the table.
    if (c.error)
      continue;
    EXPECT_EQ(o.data_dir.string(), c.data_dir) << c.what;
    EXPECT_EQ(o.login_port, c.login_port) << c.what;
    EXPECT_EQ(o.game_port, c.game_port) << c.what;
  }
  EXPECT_TRUE(ProgramOptions::parse(Program::HOST, {"--help"}).show_help);
}

TEST(ProgramOptions, EveryProgramTakesAResourceFolder) {
  for (Program program : {Program::HOST, Program::GAME, Program::LOGIN}) {
    EXPECT_EQ(ProgramOptions::parse(program, {"--resource-dir", "/opt/k"}).resource_dir, "/opt/k");
    EXPECT_EQ(ProgramOptions::parse(program, {"--resource-dir=rel"}).resource_dir, "rel");
    EXPECT_TRUE(ProgramOptions::parse(program, {}).resource_dir.empty());
    // An empty value after "=" and a missing value are both errors, so an empty resource_dir
    // always means that the flag was not given.
    EXPECT_FALSE(ProgramOptions::parse(program, {"--resource-dir="}).error.empty());
    EXPECT_FALSE(ProgramOptions::parse(program, {"--resource-dir"}).error.empty());
    EXPECT_NE(ProgramOptions::usage(program).find("--resource-dir DIR"), std::string::npos);
  }
}

} // namespace
} // namespace kasdor
