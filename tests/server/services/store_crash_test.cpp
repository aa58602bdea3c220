#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "platform/readers.hpp"
#include "server/services/database_service.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

// Two tables that a group save changes together, and one of single saves.
constexpr const char* GROUP_A = "group_a";
constexpr const char* GROUP_B = "group_b";
constexpr const char* SINGLES = "singles";

std::int64_t generation_of(const char* table) {
  Loaded<Dictionary> read = DatabaseService::load_record(table, "pair");
  return read.found() ? readers::read_int(read.value, "generation", -1) : 0;
}

// The child: saves in a loop from where the store stands, one progress byte per round.
[[noreturn]] void write_forever(int progress_fd, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::int64_t generation = generation_of(GROUP_A);
  for (;;) {
    ++generation;
    // Records large enough that a write takes a while, so kills land inside writes too.
    std::string pad(4096 + rng() % 60000, static_cast<char>('a' + generation % 26));
    Dictionary record{{"generation", generation}, {"pad", pad}};
    DatabaseService::save_group({{GROUP_A, "pair", record}, {GROUP_B, "pair", record}});
    // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    DatabaseService::save_record(SINGLES, "k" + std::to_string(generation % 8), record);
#pragma GCC diagnostic pop
    char byte = 1;
    if (::write(progress_fd, &byte, 1) != 1)
      ::_exit(1);
  }
}

TEST(StoreCrashSafety, KilledWriterLeavesWholeRecordsAndWholeGroups) {
  TempStore store;
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::int64_t last_generation = 0;

  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(testing::kill_child_at_random_moment(
        rng, 3, 4000, [](int fd, std::uint32_t seed) { write_forever(fd, seed); }));

    // What the next start of a server does.
    DatabaseService::open(store.dir());

    for (const char* table : {GROUP_A, GROUP_B, SINGLES}) {
      for (const std::string& key : DatabaseService::list_keys(table)) {
        EXPECT_TRUE(DatabaseService::load_record(table, key).found()) << table << "/" << key;
      }
    }
    const std::int64_t a = generation_of(GROUP_A);
    const std::int64_t b = generation_of(GROUP_B);
    ASSERT_EQ(a, b) << "a group save was torn";
    ASSERT_GE(a, last_generation) << "a finished group was lost";
    last_generation = a;
    for (const std::string& name : store_files::all_file_names(store.dir())) {
      EXPECT_EQ(name.rfind(".", 0), std::string::npos) << "left behind: " << name;
    }
  }
  EXPECT_GT(last_generation, 0);
}

} // namespace
} // namespace kasdor
