/*
 * Checks how the default data folder is derived from the environment, and that a folder set
 * explicitly overrides it. The variables are replaced through scoped guards, while the chosen
 * folder is static state that the test itself has to clear.
 */
#include "platform/data_dir.hpp"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.hpp"

namespace kasdor {
namespace {

using testing::ScopedEnv;

TEST(DataDir, FollowsXdgThenHome) {
  struct Case {
    const char* what;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"xdg wins", "/data", "/home/u", "/data/kasdor"},
      {"relative xdg is ignored", "rel/data", "/home/u", "/home/u/.local/share/kasdor"},
      {"empty xdg is ignored", "", "/home/u", "/home/u/.local/share/kasdor"},
      {"no home", nullptr, nullptr, "kasdor-data"},
  };
  for (const Case& c : cases) {
    // The guards live for one iteration, so a row doesn't see the values of the row before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataDir::default_path().string(), c.expected) << c.what;
  }
}

TEST(DataDir, TheChosenFolderWinsUntilItIsCleared) {
  ScopedEnv xdg("XDG_DATA_HOME", "/data");
  EXPECT_EQ(DataDir::current().string(), "/data/kasdor");
  DataDir::set_current("/tmp/client-data");
  EXPECT_EQ(DataDir::current().string(), "/tmp/client-data");
  // An empty path clears the choice, so current() follows the environment again and later tests
  // aren't affected.
  DataDir::set_current({});
  EXPECT_EQ(DataDir::current().string(), "/data/kasdor");
}

} // namespace
} // namespace kasdor
