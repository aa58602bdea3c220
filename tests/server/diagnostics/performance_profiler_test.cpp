/*
 * Checks that the profiler sums timings by section name and prints them as a report, and that the
 * log obeys its debug switch. Samples are either recorded directly or measured by a begin and end
 * pair on a fake clock. Log output is captured in memory so its lines can be compared.
 */
#include "server/diagnostics/performance_profiler.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace kasdor {
namespace {

class PerformanceProfilerTest : public ::testing::Test {
protected:
  void SetUp() override { profiler.reset(); }
  void TearDown() override {
    profiler.reset();
    profiler.set_enabled(true);
  }
  PerformanceProfiler profiler;
};

TEST_F(PerformanceProfilerTest, EmptyWindow) {
  EXPECT_EQ(profiler.report(), "PerformanceProfiler: sem amostras nesta janela.");
}

TEST_F(PerformanceProfilerTest, FormatsOneLinePerSectionLargestTotalFirst) {
  // Samples are in microseconds: 1000 + 3000 gives a total of 4.00ms over 2 calls, an average of
  // 2.000ms and a maximum of 3.000ms. The sections are recorded from the smallest total to the
  // largest, so a report in recording order would fail.
  profiler.record("Broadcast", 1000);
  profiler.record("Broadcast", 3000);
  profiler.record("Spawn", 5000);
  profiler.record("WorldTick", 12000);
  EXPECT_EQ(profiler.report(),
            "PerformanceProfiler (janela de 30s):\n"
            "  WorldTick      total=   12.00ms avg=12.000ms max=12.000ms calls=1\n"
            "  Spawn          total=    5.00ms avg= 5.000ms max= 5.000ms calls=1\n"
            "  Broadcast      total=    4.00ms avg= 2.000ms max= 3.000ms calls=2");
}

TEST_F(PerformanceProfilerTest, LongNamesAreNotCut) {
  // Names are padded to 14 characters; this one has 20, so it pushes the columns to the right
  // instead of being shortened.
  profiler.record("AVeryLongSectionName", 1);
  EXPECT_NE(profiler.report().find("  AVeryLongSectionName total="), std::string::npos);
}

TEST_F(PerformanceProfilerTest, BeginAndEndMeasureOnTheMonotonicClock) {
  ScopedFakeClock clock(1000);
  // The caller keeps the start value and passes it to end(). The clock moves by hand, so the 2 ms
  // are exact.
  std::int64_t start = profiler.begin("Pathfinding");
  Clock::advance_ms(2);
  profiler.end("Pathfinding", start);
  EXPECT_NE(profiler.report().find("total=    2.00ms"), std::string::npos);
}

TEST_F(PerformanceProfilerTest, PrintAndResetLogsAtInfoAndStartsANewWindow) {
  ScopedLogCapture capture;
  profiler.record("NPC", 10);
  profiler.print_and_reset_report();
  ASSERT_EQ(capture.lines().size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix check. The report spans
  // several lines but is logged as one entry.
  EXPECT_EQ(capture.lines()[0].text.rfind("[INFO] PerformanceProfiler (janela de 30s):\n  NPC", 0),
            0u);
  EXPECT_EQ(profiler.report(), "PerformanceProfiler: sem amostras nesta janela.");
}

TEST_F(PerformanceProfilerTest, SwitchedOffMeasuresAndWritesNothing) {
  ScopedLogCapture capture;
  profiler.set_enabled(false);
  EXPECT_EQ(profiler.begin("Loot"), 0);
  profiler.end("Loot", 0);
  profiler.print_and_reset_report();
  EXPECT_TRUE(capture.lines().empty());
  // Switched on again before the report is read, to show that the begin and end pair left no
  // sample behind.
  profiler.set_enabled(true);
  EXPECT_EQ(profiler.report(), "PerformanceProfiler: sem amostras nesta janela.");
}

TEST(Log, DebugIsSilentWhenOffAndInfoAlwaysWrites) {
  ScopedLogCapture capture;
  // The debug switch is shared by the whole process, so its old value is kept and put back for
  // later tests.
  bool was = Log::debug_enabled();
  Log::set_debug_enabled(false);
  Log::debug("hidden");
  Log::info("shown");
  Log::set_debug_enabled(true);
  Log::debug("visible");
  Log::warn("careful");
  Log::set_debug_enabled(was);
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].text, "[INFO] shown");
  EXPECT_EQ(capture.lines()[1].text, "[DEBUG] visible");
  EXPECT_EQ(capture.lines()[2].text, "careful");
  EXPECT_EQ(capture.lines()[2].level, Log::Level::WARN);
}

} // namespace
} // namespace kasdor
