/*
 * Tests login tokens from issue to use: issue_token stores a record under the token's hash, and
 * validate_and_consume spends it and returns the character and account. A token holds for 60
 * seconds, works once, and is replaced when its account selects again, apart from a quick repeat
 * of the same selection. The sweeps clear out what was never used, either in one call or a few
 * records per step. A fake clock sets the ages, and some tests write records straight into the
 * store to get states that issue_token would not leave.
 */
#include "server/services/token_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/clock.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/services/database_service.hpp"
#include "server/services/token_sweep.hpp"
#include "shared/systems/auth_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

// Refusals are compared as whole dictionaries, so they may carry nothing beyond the reason, such
// as a username.
const Dictionary INVALID{{"ok", false}, {"reason", "invalid_token"}};
const Dictionary EXPIRED{{"ok", false}, {"reason", "token_expired"}};

class TokenServiceTest : public ::testing::Test {
protected:
  TempStore store;
  // Starts at 0 on the millisecond clock and at 1000.0 Unix seconds; issue times written by hand
  // below are relative to that 1000.
  ScopedFakeClock clock{0, 1000.0};
};

TEST_F(TokenServiceTest, TokenWorksOnceThenIsInvalid) {
  std::string token = TokenService::issue_token("alice", "Sir Alice");
  ASSERT_EQ(token.size(), 64u);
  Clock::advance_unix(60.0); // exactly the lifetime still holds
  EXPECT_EQ(TokenService::validate_and_consume(token),
            (Dictionary{{"ok", true}, {"character_name", "Sir Alice"}, {"username", "alice"}}));
  EXPECT_EQ(TokenService::validate_and_consume(token), INVALID);
}

TEST_F(TokenServiceTest, UnknownTokensAreInvalid) {
  TokenService::issue_token("alice", "Sir Alice");
  // An empty string, a well-formed token never issued, a path, and text of the right length that
  // is not hex. All get the same answer, which does not reveal what was wrong.
  for (const std::string& token : {std::string(), AuthSystem::generate_token(),
                                   std::string("../sessions/x"), std::string(64, 'g')}) {
    EXPECT_EQ(TokenService::validate_and_consume(token), INVALID) << token;
  }
}

TEST_F(TokenServiceTest, LateTokenIsExpiredAndSpent) {
  std::string token = TokenService::issue_token("alice", "Sir Alice");
  Clock::advance_unix(61.0);
  // The first attempt finds the record, reports it as late and deletes it. The next one finds
  // nothing, so its answer changes to invalid.
  EXPECT_EQ(TokenService::validate_and_consume(token), EXPIRED);
  EXPECT_TRUE(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).empty());
  EXPECT_EQ(TokenService::validate_and_consume(token), INVALID);
}

TEST_F(TokenServiceTest, StoreHoldsOnlyTheTokensHash) {
  std::string token = TokenService::issue_token("alice", "Sir Alice");
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE),
            std::vector<std::string>{AuthSystem::sha256_hex(token)});
  // File names are searched across the whole store, contents in the folder of the sessions table.
  for (const std::string& name : store_files::all_file_names(store.dir())) {
    EXPECT_EQ(name.find(token), std::string::npos) << name;
    EXPECT_EQ(
        store_files::read_bytes(store.table_dir(TokenService::SESSIONS_TABLE) / name).find(token),
        std::string::npos);
  }
}

TEST_F(TokenServiceTest, SweepRemovesExpiredAndUnreadableRecords) {
  const auto table = TokenService::SESSIONS_TABLE;
  std::string old_token = TokenService::issue_token("alice", "Old");
  Clock::advance_unix(30.0);
  std::string fresh_token = TokenService::issue_token("bob", "Fresh");
  // Three records that cannot show a valid age: one without issued_at, one where it is text, and
  // one whose bytes do not decode. MessagePack never uses the byte 0xc1.
  ASSERT_TRUE(
      DatabaseService::save_record(table, std::string(64, 'c'), Dictionary{{"username", "carol"}}));
  ASSERT_TRUE(DatabaseService::save_record(table, std::string(64, 'd'),
                                           Dictionary{{"issued_at", "yesterday"}}));
  store_files::write_bytes(store.record_file(table, std::string(64, 'e')), "\xc1 damaged");
  Clock::advance_unix(31.0); // old: 61 s, fresh: 31 s

  // Four removed: the 61 s old token and the three planted records. The fresh one is 31 s old and
  // stays.
  EXPECT_EQ(TokenService::sweep_expired(), 4);
  EXPECT_EQ(DatabaseService::list_keys(table),
            std::vector<std::string>{AuthSystem::sha256_hex(fresh_token)});
  EXPECT_EQ(TokenService::sweep_expired(), 0);
  EXPECT_EQ(TokenService::validate_and_consume(fresh_token).get("ok"), Variant(true));
}

TEST_F(TokenServiceTest, RecordWithoutIssueTimeCountsAsExpired) {
  std::string token = AuthSystem::generate_token();
  // Written by hand under the key that validation looks up, so the record is found. That is why
  // the answer is expired and not invalid.
  ASSERT_TRUE(DatabaseService::save_record(
      TokenService::SESSIONS_TABLE, AuthSystem::token_record_key(token),
      Dictionary{{"username", "alice"}, {"character_name", "Sir Alice"}}));
  EXPECT_EQ(TokenService::validate_and_consume(token), EXPIRED);
}

TEST_F(TokenServiceTest, ANewSelectionReplacesTheAccountsLastToken) {
  const std::string first = TokenService::issue_token("alice", "Sir Alice");
  const std::string other = TokenService::issue_token("bob", "Bob");
  const std::string second = TokenService::issue_token("alice", "Lady Alice");
  // The limit is one token per account, not per character: Lady Alice replaces Sir Alice, and
  // Bob's token is untouched.
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).size(), 2u);
  EXPECT_EQ(TokenService::validate_and_consume(first), INVALID);
  EXPECT_EQ(TokenService::validate_and_consume(second),
            (Dictionary{{"ok", true}, {"character_name", "Lady Alice"}, {"username", "alice"}}));
  EXPECT_EQ(TokenService::validate_and_consume(other).get("ok"), Variant(true));
  // Once consumed, the account holds none, and the next selection stands alone.
  const std::string third = TokenService::issue_token("alice", "Sir Alice");
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE),
            std::vector<std::string>{AuthSystem::sha256_hex(third)});
}

// Selecting the same character again and again within seconds writes nothing: the same token,
// still unconsumed, is the answer; later, or once it is consumed, a new one replaces it.
TEST_F(TokenServiceTest, ARepeatedSelectionWithinSecondsGetsTheSameTokenAndWritesNothing) {
  const std::string first = TokenService::issue_token("alice", "Sir Alice");
  const auto written =
      store.table_dir(TokenService::SESSIONS_TABLE) / (AuthSystem::sha256_hex(first) + ".bin");
  // File times come from the real file system, not the fake clock, so an unchanged stamp means the
  // record was not rewritten.
  const auto stamp = std::filesystem::last_write_time(written);
  Clock::advance_unix(TokenService::REPEAT_SELECTION_SEC - 0.5);
  EXPECT_EQ(TokenService::issue_token("alice", "Sir Alice"), first);
  EXPECT_EQ(std::filesystem::last_write_time(written), stamp);
  EXPECT_NE(TokenService::issue_token("alice", "Lady Alice"), first); // another character
  // Going back to the first character does not bring its token back: the selection of Lady Alice
  // has replaced it.
  const std::string again = TokenService::issue_token("alice", "Sir Alice");
  EXPECT_NE(again, first);
  // Exactly the length of the window has passed, and that is already too late for a repeat.
  Clock::advance_unix(TokenService::REPEAT_SELECTION_SEC);
  const std::string later = TokenService::issue_token("alice", "Sir Alice");
  EXPECT_NE(later, again);
  EXPECT_EQ(TokenService::validate_and_consume(later).get("ok"), Variant(true));
  EXPECT_NE(TokenService::issue_token("alice", "Sir Alice"), later); // consumed: a new one
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).size(), 1u);
}

// Records that another process (or an earlier run) left: the sweep keeps an account's newest.
TEST_F(TokenServiceTest, TheSweepKeepsOnlyTheNewestUnexpiredTokenOfAnAccount) {
  const auto table = TokenService::SESSIONS_TABLE;
  // Saves past issue_token, which would have replaced the account's previous record each time.
  auto left_behind = [&](char fill, const char* user, double issued_at) {
    ASSERT_TRUE(DatabaseService::save_record(
        table, std::string(64, fill),
        Dictionary{{"username", user}, {"character_name", "X"}, {"issued_at", issued_at}}));
  };
  // Alice's newest record is written second of three, so keeping the last one written would be
  // wrong.
  left_behind('a', "alice", 990.0);
  left_behind('c', "alice", 1000.0);
  left_behind('b', "alice", 995.0);
  left_behind('d', "bob", 995.0);
  // The return value counts expired records only; the two replaced ones are deleted without being
  // counted.
  EXPECT_EQ(TokenService::sweep_expired(), 0); // none expired, two replaced
  std::vector<std::string> keys = DatabaseService::list_keys(table);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{std::string(64, 'c'), std::string(64, 'd')}));
  // A selection after the sweep replaces the newest one it kept.
  TokenService::issue_token("alice", "Sir Alice");
  EXPECT_FALSE(DatabaseService::record_exists(table, std::string(64, 'c')));
}

TEST_F(TokenServiceTest, TheRunningSweepRemovesExpiredTokensAFewPerStep) {
  TokenSweep sweep(Clock::now_ms());
  // One more than two full steps, so a pass cannot finish within two. Each token gets its own
  // user, or they would replace one another.
  const std::size_t count = 2 * TokenSweep::RECORDS_PER_STEP + 1;
  for (std::size_t i = 0; i < count; ++i)
    TokenService::issue_token("user" + std::to_string(i), "X");
  Clock::advance_both_ms(30'000);
  const std::string fresh = TokenService::issue_token("fresh", "X");
  Clock::advance_both_ms(31'000); // the first ones 61 s old, the fresh one 31 s
  // One step checks at most its share; the fresh one may be among them.
  int removed = sweep.step(Clock::now_ms());
  // A full share if the fresh token was not among the records checked, one less if it was.
  EXPECT_LE(removed, static_cast<int>(TokenSweep::RECORDS_PER_STEP));
  EXPECT_GE(removed, static_cast<int>(TokenSweep::RECORDS_PER_STEP) - 1);
  // Records checked but kept also leave the queue. With a share of 10, for example, there would be
  // 21 old tokens and 1 fresh one, and 12 would remain.
  EXPECT_EQ(sweep.remaining(), count + 1 - TokenSweep::RECORDS_PER_STEP);
  while (sweep.remaining() > 0)
    removed += sweep.step(Clock::now_ms());
  EXPECT_EQ(removed, static_cast<int>(count));
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE),
            std::vector<std::string>{AuthSystem::sha256_hex(fresh)});
  EXPECT_EQ(TokenService::validate_and_consume(fresh).get("ok"), Variant(true));
  // Nothing more until the next interval.
  TokenService::issue_token("late", "X");
  Clock::advance_both_ms(TokenSweep::INTERVAL_MS - 1);
  EXPECT_EQ(sweep.step(Clock::now_ms()), 0);
  Clock::advance_both_ms(1'001); // the next pass, and the late one is past its lifetime
  // The fresh token was consumed above, so the late one is the only record left and a single step
  // reaches it.
  EXPECT_EQ(sweep.step(Clock::now_ms()), 1);
}

} // namespace
} // namespace kasdor
