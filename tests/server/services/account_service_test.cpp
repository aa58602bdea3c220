/*
 * Saves accounts through the account service and loads them again, comparing whole records. A load
 * has three outcomes that callers must keep apart: found, missing and unreadable. The existence
 * check must agree with them in one particular way, since a damaged record still counts as taken.
 * Each test works on its own temporary store.
 */
#include "server/services/account_service.hpp"

#include <gtest/gtest.h>

#include "tests/server/services/store_files.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

class AccountServiceTest : public ::testing::Test {
protected:
  TempStore store;
};

TEST_F(AccountServiceTest, AccountComesBackWithEveryField) {
  AccountEntity account;
  account.username = "Alice";
  account.password_hash = std::string(64, 'a');
  account.password_salt = std::string(32, 'b');
  account.character_names = Array{"Sir Alice", "Lady Alice"};
  account.email = "alice@example.org";
  account.supporter_expires_at = 1'900'000'000;
  ASSERT_TRUE(AccountService::save_account(account));

  EXPECT_TRUE(AccountService::account_exists("Alice"));
  // User names are exact keys: "alice" does not reach the record of "Alice".
  EXPECT_FALSE(AccountService::account_exists("alice"));
  Loaded<std::shared_ptr<AccountEntity>> back = AccountService::load_account("Alice");
  ASSERT_TRUE(back.found());
  ASSERT_NE(back.value, nullptr);
  EXPECT_EQ(back.value->to_dict(), account.to_dict());
}

TEST_F(AccountServiceTest, OldRecordWithoutSupporterFieldLoadsZero) {
  // Written through the database layer, because save_account would add the very fields this record
  // has to lack.
  ASSERT_TRUE(DatabaseService::save_record(
      AccountService::ACCOUNTS_TABLE, "old",
      Dictionary{{"username", "old"}, {"password_hash", "h"}, {"character_names", Array{"Old"}}}));
  Loaded<std::shared_ptr<AccountEntity>> back = AccountService::load_account("old");
  ASSERT_TRUE(back.found());
  EXPECT_EQ(back.value->supporter_expires_at, 0);
  EXPECT_EQ(back.value->character_names, Array{"Old"});
}

TEST_F(AccountServiceTest, MissingUnsafeAndDamagedAccountsAreToldApart) {
  EXPECT_TRUE(AccountService::load_account("nobody").missing());
  EXPECT_FALSE(AccountService::account_exists("nobody"));
  // These names cannot be record keys, so they answer as absent and not as an error.
  for (const char* key : {"a/b", ".hidden", ""}) {
    EXPECT_TRUE(AccountService::load_account(key).missing()) << key;
    EXPECT_FALSE(AccountService::account_exists(key)) << key;
  }
  // The file is planted directly, since the service itself would not write bytes that fail to
  // decode.
  store_files::write_bytes(store.record_file(AccountService::ACCOUNTS_TABLE, "broken"), "\xc1");
  Loaded<std::shared_ptr<AccountEntity>> broken = AccountService::load_account("broken");
  EXPECT_TRUE(broken.unreadable());
  EXPECT_EQ(broken.value, nullptr);
  // Still taken, so a registration cannot overwrite it.
  EXPECT_TRUE(AccountService::account_exists("broken"));
}

} // namespace
} // namespace kasdor
