#include "platform/data_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace kasdor {
namespace {

// Sets or clears one environment variable for a scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = ::getenv(name))
      _old = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { _old ? ::setenv(_name, _old->c_str(), 1) : ::unsetenv(_name); }

private:
  const char* _name;
  std::optional<std::string> _old;
};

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
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataDir::default_path().string(), c.expected) << c.what;
  }
}

} // namespace
} // namespace kasdor
