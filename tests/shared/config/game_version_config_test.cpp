/*
 * Feeds the version gate settings from a map instead of the real environment and checks the
 * version, download address and enforcement that result. The address decides whether the gate is
 * on; a version alone does not. The config is static state shared by the rows, so each row
 * overwrites it before its own lookup runs.
 */
#include "shared/config/game_version_config.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kasdor {
namespace {

TEST(GameVersionConfig, TheDeploymentSettingsSetTheGate) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    const char* current;
    const char* download_url;
    bool enforced;
  };
  const Case cases[] = {
      {"nothing set: defaults, gate off", {}, "1.0.0", "", false},
      {"a version alone leaves the gate off",
       {{"KASDOR_CLIENT_VERSION", "1.2.0"}},
       "1.2.0",
       "",
       false},
      {"an address alone turns the gate on for the default version",
       {{"KASDOR_CLIENT_DOWNLOAD_URL", "https://dl.example/kasdor"}},
       "1.0.0",
       "https://dl.example/kasdor",
       true},
      {"both",
       {{"KASDOR_CLIENT_VERSION", "2.0.0"}, {"KASDOR_CLIENT_DOWNLOAD_URL", "https://dl.example"}},
       "2.0.0",
       "https://dl.example",
       true},
      {"empty values keep the defaults",
       {{"KASDOR_CLIENT_VERSION", ""}, {"KASDOR_CLIENT_DOWNLOAD_URL", ""}},
       "1.0.0",
       "",
       false},
  };
  const ScopedGameVersion restore("9.9.9", "https://left.over");
  for (const Case& c : cases) {
    // Leftover values expose a setting that is not reset: the first row would then report 9.9.9
    // instead of 1.0.0.
    GameVersionConfig::set("9.9.9", "https://left.over");
    GameVersionConfig::set_from_lookup([&](std::string_view name) -> std::optional<std::string> {
      const auto it = c.env.find(std::string(name));
      // An absent name gives nullopt, an empty value is passed on as text; both must end in the
      // defaults.
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    EXPECT_EQ(GameVersionConfig::current(), c.current) << c.what;
    EXPECT_EQ(GameVersionConfig::download_url(), c.download_url) << c.what;
    EXPECT_EQ(GameVersionConfig::is_enforced(), c.enforced) << c.what;
  }
}

} // namespace
} // namespace kasdor
