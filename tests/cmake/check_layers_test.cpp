// The layer check on small trees of its own: what it lets through and how it names what it
// refuses, for the layers and the folder orders of shared/, server/ and the client.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/child_program.hpp"

namespace kasdor {
namespace {

// One row of the table: a small tree to write and the verdict expected on it. The strings are
// plain pointers, so a row must be built from literals that outlive the tests.
struct LayerCase {
  // Also becomes the end of the test's name, so it must be unique in the table and hold nothing
  // but letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // Each file holds one include line.
  std::vector<std::pair<const char*, const char*>> includes;
  // Empty: the check passes; else a piece of the line it must refuse with.
  const char* refusal;
};

// A passing row may list several includes, since all of them must be allowed. A refused row holds
// exactly one, so the refusal can come from nothing else. The included headers are named but not
// created in the tree.
const LayerCase CASES[] = {
    {"a_feature_stands_on_the_hud_the_kit_and_the_player",
     {{"client/ui/market/a.cpp", "client/ui/hud/b.hpp"},
      {"client/ui/market/c.cpp", "client/ui/kit/d.hpp"},
      {"client/ui/market/e.cpp", "client/player/f.hpp"}},
     ""},
    {"a_new_feature_folder_takes_the_features_place",
     {{"client/ui/results/a.cpp", "client/ui/hud/b.hpp"}},
     ""},
    {"a_feature_including_another",
     {{"client/ui/market/a.cpp", "client/ui/social/b.hpp"}},
     "client/ui/market/a.cpp: includes client/ui/social/b.hpp, another feature folder of ui/"},
    {"a_named_exception_holds_one_way", {{"client/ui/items/a.cpp", "client/ui/npc/b.hpp"}}, ""},
    {"the_exception_reversed",
     {{"client/ui/npc/a.cpp", "client/ui/items/b.hpp"}},
     "client/ui/npc/a.cpp: includes client/ui/items/b.hpp, another feature folder of ui/"},
    {"a_lower_folder_including_a_higher_one",
     {{"client/network/a.cpp", "client/player/b.hpp"}},
     "client/network/a.cpp: includes client/player/b.hpp, which is not below its folder"},
    {"the_hud_including_a_feature",
     {{"client/ui/hud/a.cpp", "client/ui/trade/b.hpp"}},
     "client/ui/hud/a.cpp: includes client/ui/trade/b.hpp, which is not below its folder"},
    {"a_feature_including_the_program",
     {{"client/ui/trade/a.cpp", "client/app/b.hpp"}},
     "client/ui/trade/a.cpp: includes client/app/b.hpp, which is not below its folder"},
    {"the_entry_point_stands_on_everything", {{"client/main.cpp", "client/app/b.hpp"}}, ""},
    {"a_client_folder_with_no_place",
     {{"client/misc/a.cpp", "client/network/b.hpp"}},
     "client/misc/a.cpp: folder client/misc/ has no place in the client folder order"},
    {"a_file_directly_in_ui", {{"client/ui/a.cpp", "client/ui/kit/b.hpp"}}, "folder client/ui/"},
    {"a_shared_rule_stands_on_the_tables_records_and_formulas",
     {{"shared/systems/a.cpp", "shared/data/b.hpp"},
      {"shared/systems/c.cpp", "shared/entities/d.hpp"},
      {"shared/ai/e.cpp", "shared/systems/f.hpp"},
      {"shared/entities/g.cpp", "shared/config/h.hpp"}},
     ""},
    {"a_shared_table_including_a_rule",
     {{"shared/data/a.hpp", "shared/systems/b.hpp"}},
     "shared/data/a.hpp: includes shared/systems/b.hpp, which is above its folder in the shared "
     "order"},
    {"a_formula_including_a_table",
     {{"shared/config/a.cpp", "shared/data/b.hpp"}},
     "shared/config/a.cpp: includes shared/data/b.hpp, which is above its folder in the shared "
     "order"},
    {"a_shared_folder_with_no_place",
     {{"shared/misc/a.cpp", "shared/config/b.hpp"}},
     "shared/misc/a.cpp: folder shared/misc/ has no place in the shared folder order"},
    {"a_file_directly_in_shared",
     {{"shared/a.cpp", "shared/config/b.hpp"}},
     "shared/a.cpp: a file directly in shared/ has no place in the shared folder order"},
    {"a_server_folder_including_a_higher_one",
     {{"server/world/a.cpp", "server/managers/b.hpp"}},
     "server/world/a.cpp: includes server/managers/b.hpp, which is above its folder in the server "
     "order"},
    {"the_engine_including_the_client",
     {{"engine/a.cpp", "client/app/b.hpp"}},
     "engine/a.cpp: engine/ may not include client/app/b.hpp"},
};

class CheckLayers : public ::testing::TestWithParam<LayerCase> {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the path has to be a writable string
    // and not a temporary.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kasdor-layers-XXXXXX").string();
    // A fatal failure here skips the test body, so no case writes files under an empty path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _tree = pattern;
  }
  void TearDown() override {
    // With an error code, a removal that fails does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(_tree, ec);
  }
  // The check's exit status and output on the tree.
  std::pair<std::optional<int>, std::string> check() {
    // The script comes from the real source tree while SOURCE_DIR points at the temporary one, so
    // the project's own rules judge the made-up files. CMake wants the definition before -P.
    testing::ChildProgram cmake({KASDOR_CMAKE_COMMAND, "-DSOURCE_DIR=" + _tree.string(), "-P",
                                 std::string(KASDOR_SOURCE_DIR) + "/cmake/check_layers.cmake"});
    // Empty when the wait yields no status; the test then fails and prints what output there is.
    std::optional<int> status = cmake.wait_exit(60'000);
    return {status, cmake.output()};
  }
  std::filesystem::path _tree;
};

TEST_P(CheckLayers, PassesOrNamesTheInclude) {
  const LayerCase& c = GetParam();
  for (const auto& [file, target] : c.includes) {
    std::filesystem::create_directories((_tree / file).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the line is on disk
    // before check() runs.
    std::ofstream(_tree / file) << "#include \"" << target << "\"\n";
  }
  auto [status, output] = check();
  // The status is the raw wait status: WEXITSTATUS means something only once WIFEXITED holds,
  // which a program killed by a signal does not satisfy.
  ASSERT_TRUE(status && WIFEXITED(*status)) << output;
  // An empty refusal starts with its terminator, which marks a row that must pass.
  if (*c.refusal == '\0') {
    EXPECT_EQ(WEXITSTATUS(*status), 0) << output;
    EXPECT_NE(output.find("Layer order kept"), std::string::npos) << output;
  } else {
    // A failing status alone could also come from a script that never ran, so the message is
    // compared too.
    EXPECT_NE(WEXITSTATUS(*status), 0) << output;
    EXPECT_NE(output.find(c.refusal), std::string::npos) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckLayers, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor
