/*
 * Checks which folder ResourceDir::find picks from several candidate sources, using a temporary
 * tree built on disk for each test. The fixture makes the tree before a test and removes it
 * afterwards, and its helper turns short relative names into paths inside it. A table walks
 * through the order of the sources, a second test covers relative choices, and the last looks at
 * the values gathered from the running process itself.
 */
#include "platform/resource_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <system_error>

#include "tests/support/scoped_env.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// A private folder tree with maps/ in some places: a source checkout with its build below it,
// an install prefix, and a folder that holds nothing.
class ResourceDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the string holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "kasdor-resources-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _top = pattern;
    for (const char* dir : {"checkout/maps", "checkout/build/server", "prefix/bin",
                            "prefix/share/kasdor/maps", "system/kasdor/maps", "empty"}) {
      fs::create_directories(_top / dir);
    }
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(_top, ec);
  }
  // Null stands for a source that was not given and becomes an empty path. That differs from
  // "empty", which is a real folder in the tree.
  fs::path at(const char* relative) const { return relative ? _top / relative : fs::path(); }

  fs::path _top;
};

TEST_F(ResourceDirTest, TakesTheFirstSourceThatGivesAFolder) {
  struct Case {
    const char* what;
    const char* option;
    const char* environment;
    const char* working_dir;
    const char* executable;
    const char* install_dir;
    std::optional<const char*> expected; // nothing: no folder found
  };
  // The first two rows choose "empty", which has no maps/, and still expect it: an explicit choice
  // is taken as it is. The same folder given as the working folder is passed over. For the program
  // in checkout/build/server, the search climbs past server and build to checkout, the first one
  // holding maps/.
  const Case cases[] = {
      {"the option wins", "empty", "checkout", "checkout", "checkout/build/server/kasdor-host",
       "system/kasdor", "empty"},
      {"then the environment", nullptr, "empty", "checkout", nullptr, nullptr, "empty"},
      {"then the working folder", nullptr, nullptr, "checkout", "prefix/bin/kasdor-host", nullptr,
       "checkout"},
      {"then a folder above the program", nullptr, nullptr, "empty",
       "checkout/build/server/kasdor-host", "system/kasdor", "checkout"},
      {"then the install layout beside bin/", nullptr, nullptr, "empty", "prefix/bin/kasdor-host",
       "system/kasdor", "prefix/share/kasdor"},
      {"then the install folder compiled in", nullptr, nullptr, "empty", "empty/kasdor-host",
       "system/kasdor", "system/kasdor"},
      {"an install folder without maps does not count", nullptr, nullptr, "empty",
       "empty/kasdor-host", "empty", std::nullopt},
      {"nothing at all", nullptr, nullptr, nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    ResourceDir::Sources s;
    s.option = at(c.option);
    s.environment = at(c.environment);
    s.working_dir = at(c.working_dir);
    s.executable = at(c.executable);
    s.installed_subdir = "share/kasdor";
    s.install_dir = at(c.install_dir);
    const std::optional<fs::path> found = ResourceDir::find(s);
    // This must be fatal: past it, a found folder implies an expected one, so *c.expected below
    // can be read.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(*found, at(*c.expected)) << c.what;
    }
  }
}

TEST_F(ResourceDirTest, ARelativeChoiceIsTakenFromTheWorkingFolder) {
  ResourceDir::Sources s;
  s.working_dir = at("checkout/build");
  s.option = "../";
  // Path comparison goes element by element and a trailing slash counts, so the expected value
  // needs it: "checkout/" is not equal to "checkout".
  EXPECT_EQ(ResourceDir::find(s), at("checkout/"));
  // The option has to be emptied first, since it would win over the environment.
  s.option.clear();
  s.environment = "server";
  EXPECT_EQ(ResourceDir::find(s), at("checkout/build/server"));
}

TEST_F(ResourceDirTest, TheProcessSourcesNameThisProgramAndTheEnvironment) {
  const testing::ScopedEnv env("KASDOR_RESOURCE_DIR", "/from/env");
  const ResourceDir::Sources s = ResourceDir::of_process("/from/option");
  EXPECT_EQ(s.option, fs::path("/from/option"));
  EXPECT_EQ(s.environment, fs::path("/from/env"));
  EXPECT_EQ(s.working_dir, fs::current_path());
  EXPECT_EQ(s.executable.filename(), "kasdor_platform_tests");
  EXPECT_TRUE(s.install_dir.is_absolute()) << s.install_dir;
  EXPECT_EQ(s.install_dir.filename(), "kasdor");
}

} // namespace
} // namespace kasdor
