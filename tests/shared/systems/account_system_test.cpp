/*
 * Checks how accounts are created and how character names are added to them. Accounts come in two
 * kinds: those with a salt and a hash, which AuthSystem can verify, and provider accounts, which
 * have neither and must refuse every password tried here. Provider usernames share a prefix, and
 * the last test fixes exactly which names count as reserved.
 */
#include "shared/systems/account_system.hpp"

#include <gtest/gtest.h>

#include "shared/systems/auth_system.hpp"

namespace kasdor {
namespace {

TEST(AccountSystem, AddCharacterKeepsOrderAndRefusesDuplicatesBeforeTheLimit) {
  AccountEntity account;
  // The steps run in order on one account, each building on the list left by the one before. The
  // four accepted names fill it, and the last step shows that a repeated name is reported as such
  // even when the account is full.
  struct Step {
    const char* what;
    const char* name;
    bool success;
    const char* reason;
  } steps[] = {
      {"first on a new account", "Aldric", true, ""},
      {"same name again", "Aldric", false, "already_exists"},
      {"case differs: another name", "ALDRIC", true, ""},
      {"third", "Brom", true, ""},
      {"fourth fills the account", "Cora", true, ""},
      {"fifth", "Dane", false, "character_limit_reached"},
      {"a listed name on a full account", "Brom", false, "already_exists"},
  };
  for (const Step& s : steps) {
    Dictionary r = AccountSystem::add_character(account, s.name);
    EXPECT_EQ(r.get("success").to_bool(), s.success) << s.what;
    EXPECT_EQ(r.get("reason").to_string(), s.reason) << s.what;
  }
  EXPECT_EQ(account.character_names, (Array{"Aldric", "ALDRIC", "Brom", "Cora"}));
  EXPECT_FALSE(AccountSystem::can_add_character(account));
}

TEST(AccountSystem, PasswordAccountsVerifyOnlyTheirPassword) {
  ScopedPasswordCost cheap;
  AccountEntity account = AccountSystem::create_account("player_one", "secret123");
  EXPECT_EQ(account.username, "player_one");
  EXPECT_TRUE(account.character_names.empty());
  // The sizes count hex digits: 32 digits are 16 bytes of salt, 64 digits are 32 bytes of hash.
  EXPECT_EQ(account.password_salt.size(), 32u);
  EXPECT_EQ(account.password_hash.size(), 64u);
  EXPECT_NE(account.password_hash, "secret123");
  EXPECT_TRUE(AuthSystem::verify_password(account, "secret123"));
  EXPECT_FALSE(AuthSystem::verify_password(account, "secret124"));
  // The same name and password still get a new salt each time.
  EXPECT_NE(AccountSystem::create_account("player_one", "secret123").password_salt,
            account.password_salt);
}

TEST(AccountSystem, ProviderAccountsAreNamedBySubjectAndOpenWithNoPassword) {
  AccountEntity account = AccountSystem::create_google_account("1234567890", "a@example.com");
  EXPECT_EQ(account.username, "google_1234567890");
  EXPECT_EQ(account.google_sub, "1234567890");
  EXPECT_EQ(account.email, "a@example.com");
  EXPECT_TRUE(account.password_hash.empty());
  EXPECT_TRUE(account.password_salt.empty());
  // The empty password matters most here: it must not match the empty stored hash.
  for (const char* pw : {"", "x", "secret123"}) {
    EXPECT_FALSE(AuthSystem::verify_password(account, pw)) << pw;
  }
}

TEST(AccountSystem, OnlyTheExactProviderPrefixIsReserved) {
  // The prefix must stand at the start, in lower case and with its underscore; nothing needs to
  // follow it.
  struct Case {
    const char* name;
    bool reserved;
  } cases[] = {{"google_abc", true},
               {"google_", true},
               {"Google_abc", false},
               {"googleabc", false},
               {"my_google_", false}};
  for (const Case& c : cases)
    EXPECT_EQ(AccountSystem::is_reserved_username(c.name), c.reserved) << c.name;
}

} // namespace
} // namespace kasdor
