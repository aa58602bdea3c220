/*
 * Checks the block of memory that lend() hands out per thread: it is kept between calls, reused
 * for a size that fits and replaced when a larger one is asked for. The bodies run on fresh
 * threads, so that kept_bytes() starts at 0 whatever ran before.
 */
#include "platform/password_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace kasdor {
namespace {

// Each case runs on a thread of its own, which starts with nothing kept.
template <class Body> void on_fresh_thread(Body body) { std::thread(body).join(); }

TEST(PasswordMemory, AThreadLendsTheSameBlockAgainAndGrowsItOnlyForALargerSize) {
  on_fresh_thread([] {
    EXPECT_EQ(PasswordMemory::kept_bytes(), 0u);
    std::uint8_t* first = PasswordMemory::lend(8192);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PasswordMemory::kept_bytes(), 8192u);
    EXPECT_EQ(PasswordMemory::lend(8192), first);
    EXPECT_EQ(PasswordMemory::lend(1024), first) << "a smaller size takes the kept block";
    EXPECT_EQ(PasswordMemory::kept_bytes(), 8192u);

    // 64 * 1024 = 65536 exceeds the kept 8192, so a larger block takes over, and from here on
    // small requests get it too.
    std::uint8_t* grown = PasswordMemory::lend(64 * 1024);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(PasswordMemory::kept_bytes(), 64u * 1024u);
    EXPECT_EQ(PasswordMemory::lend(8192), grown) << "it never shrinks back";
  });
}

TEST(PasswordMemory, EachThreadKeepsItsOwnBlock) {
  on_fresh_thread([] {
    std::uint8_t* mine = PasswordMemory::lend(4096);
    ASSERT_NE(mine, nullptr);
    std::uint8_t* other = nullptr;
    // Starts at 1, so the 0 expected below must have been written by the inner thread.
    std::size_t other_kept_before = 1;
    std::thread([&] {
      other_kept_before = PasswordMemory::kept_bytes();
      other = PasswordMemory::lend(4096);
    }).join();
    EXPECT_EQ(other_kept_before, 0u);
    ASSERT_NE(other, nullptr);
    // The outer thread still keeps its block, so the addresses can't match through reuse of freed
    // memory. The inner thread has ended, so its pointer is only compared, not followed.
    EXPECT_NE(other, mine);
    EXPECT_EQ(PasswordMemory::lend(4096), mine);
  });
}

} // namespace
} // namespace kasdor
