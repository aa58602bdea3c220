#include "server/services/token_service.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/services/database_service.hpp"
#include "shared/systems/auth_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

const Dictionary INVALID{{"ok", false}, {"reason", "invalid_token"}};
const Dictionary EXPIRED{{"ok", false}, {"reason", "token_expired"}};

class TokenServiceTest : public ::testing::Test {
protected:
  TempStore store;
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
  for (const std::string& token : {std::string(), AuthSystem::generate_token(),
                                   std::string("../sessions/x"), std::string(64, 'g')}) {
    EXPECT_EQ(TokenService::validate_and_consume(token), INVALID) << token;
  }
}

TEST_F(TokenServiceTest, LateTokenIsExpiredAndSpent) {
  std::string token = TokenService::issue_token("alice", "Sir Alice");
  Clock::advance_unix(61.0);
  EXPECT_EQ(TokenService::validate_and_consume(token), EXPIRED);
  EXPECT_TRUE(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).empty());
  EXPECT_EQ(TokenService::validate_and_consume(token), INVALID);
}

TEST_F(TokenServiceTest, StoreHoldsOnlyTheTokensHash) {
  std::string token = TokenService::issue_token("alice", "Sir Alice");
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE),
            std::vector<std::string>{AuthSystem::sha256_hex(token)});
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
  ASSERT_TRUE(
      DatabaseService::save_record(table, std::string(64, 'c'), Dictionary{{"username", "carol"}}));
  ASSERT_TRUE(DatabaseService::save_record(table, std::string(64, 'd'),
                                           Dictionary{{"issued_at", "yesterday"}}));
  store_files::write_bytes(store.record_file(table, std::string(64, 'e')), "\xc1 damaged");
  Clock::advance_unix(31.0); // old: 61 s, fresh: 31 s

  EXPECT_EQ(TokenService::sweep_expired(), 4);
  EXPECT_EQ(DatabaseService::list_keys(table),
            std::vector<std::string>{AuthSystem::sha256_hex(fresh_token)});
  EXPECT_EQ(TokenService::sweep_expired(), 0);
  EXPECT_EQ(TokenService::validate_and_consume(fresh_token).get("ok"), Variant(true));
}

TEST_F(TokenServiceTest, RecordWithoutIssueTimeCountsAsExpired) {
  std::string token = AuthSystem::generate_token();
  ASSERT_TRUE(DatabaseService::save_record(
      TokenService::SESSIONS_TABLE, AuthSystem::token_record_key(token),
      Dictionary{{"username", "alice"}, {"character_name", "Sir Alice"}}));
  EXPECT_EQ(TokenService::validate_and_consume(token), EXPIRED);
}

} // namespace
} // namespace kasdor
