/*
 * Feeds the account handlers plain dictionaries, as a client request would, and checks both the
 * reply and what is left in the stores behind them. The fixture gives its tests a temporary store
 * that already holds the password account player_one; characters are then created, listed by login
 * and selected for a hand-off token. Provider sign-in takes a second path, where a session token
 * stands in for user name and password in later requests. Session expiry runs on a fake clock, so
 * it can be tested at its exact limit. The last test drives the session service directly, with a
 * store of its own.
 */
#include "server/managers/account_manager.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/login_session_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

// An accepted request yields an empty string here, which lets the case tables write "" for
// success.
std::string reason(const Dictionary& r) { return r.get("reason").to_string(); }

Dictionary creds(const std::string& user, const std::string& pw) {
  return Dictionary{{"username", user}, {"password", pw}};
}

// Takes the dictionary by value and returns it, so a temporary from creds() can be extended inside
// a call.
Dictionary with(Dictionary d, std::string_view key, Variant value) {
  d.set(key, std::move(value));
  return d;
}

class AccountManagerTest : public ::testing::Test {
protected:
  // A fatal assertion in SetUp() makes GoogleTest skip the test body, so no test runs without
  // player_one.
  void SetUp() override {
    ASSERT_TRUE(
        AccountManager::handle_register(creds("player_one", "secret123")).get("ok").to_bool());
  }
  // Sends the password with the request, since creating a character has to authenticate by itself;
  // no earlier login is needed. The whole reply comes back so that callers can check either "ok"
  // or the reason.
  Dictionary create(const std::string& name) {
    return AccountManager::handle_create_character(
        with(creds("player_one", "secret123"), "character_name", name));
  }
  // Built together with the fixture object, before SetUp() runs, so the registration there already
  // finds it in place.
  TempStore store;
};

// Several payloads break more than one rule, and the reason shows which check wins. For example,
// "google_x" with the password "a" is reported as a reserved name and not as a short password.
TEST_F(AccountManagerTest, RegisterReasonsInTheirOrder) {
  struct Case {
    const char* what;
    Dictionary payload;
    const char* reason;
  } cases[] = {
      {"empty user name", creds("", "secret123"), "missing_credentials"},
      {"empty password", creds("someone", ""), "missing_credentials"},
      {"wrongly typed fields read as missing", Dictionary{{"username", 5}, {"password", true}},
       "missing_credentials"},
      {"provider prefix before the password rule", creds("google_x", "a"), "username_reserved"},
      {"user-name form", creds("1invalid", "secret123"), "username_invalid_format"},
      {"reserved word", creds("admin_lord", "secret123"), "username_reserved_word"},
      {"short password", creds("newplayer", "abc"), "password_too_short"},
      {"taken, whatever the password", creds("player_one", "other_pw"), "username_taken"},
      {"letter case makes another account", creds("Player_One", "secret123"), ""},
  };
  // The rows share one store. The last one really creates Player_One beside player_one, because
  // account names are compared with their letter case.
  for (const Case& c : cases) {
    Dictionary r = AccountManager::handle_register(c.payload);
    EXPECT_EQ(reason(r), c.reason) << c.what;
    // Ties the two fields together: "ok" is true exactly when no reason is expected.
    EXPECT_EQ(r.get("ok").to_bool(), std::string(c.reason).empty()) << c.what;
  }
  // A refused registration must leave no account record behind.
  EXPECT_FALSE(AccountService::account_exists("google_x"));
}

TEST_F(AccountManagerTest, LoginListsCharactersAndRefusesWrongCredentialsAlike) {
  ASSERT_TRUE(create("fenwick").get("ok").to_bool());
  Dictionary ok = AccountManager::handle_login(creds("player_one", "secret123"));
  // Compares the complete reply, so an added or missing key fails too. The name was sent as
  // "fenwick" and is listed as "Fenwick".
  EXPECT_EQ(ok, (Dictionary{{"ok", true},
                            {"characters",
                             Array{Dictionary{{"name", "Fenwick"}, {"level", 1}, {"vocation", 0}}}},
                            {"username", "player_one"}}));
  // Wrong password, unknown user, different letter case and empty password must give equal
  // replies, so that a caller can't learn from them whether an account exists. Registration
  // differs here: it reports an empty password as missing_credentials.
  for (const Dictionary& bad : {creds("player_one", "wrong_pw"), creds("nobody", "secret123"),
                                creds("PLAYER_ONE", "secret123"), creds("player_one", "")}) {
    EXPECT_EQ(AccountManager::handle_login(bad),
              (Dictionary{{"ok", false}, {"reason", "invalid_credentials"}}));
  }
}

// The rows build on each other and their order matters. "FENWICK" is taken only because the first
// row stored Fenwick, and Edda meets the limit because Fenwick, Brom, Cora and Dane fill the four
// places; the refused names in between use none.
TEST_F(AccountManagerTest, CreateCharacterRules) {
  struct Case {
    const char* what;
    std::string name;
    const char* reason;
  } cases[] = {
      {"stored in proper case", "fenwick", ""},
      {"same name in other letter case is taken", "FENWICK", "character_name_taken"},
      {"control characters around the name are trimmed", "\t Brom \n", ""},
      {"too short", "Ab", "character_name_too_short"},
      {"inner double space", "Dark  Knight", "character_name_invalid_format"},
      {"third", "Cora", ""},
      {"fourth", "Dane", ""},
      {"fifth", "Edda", "character_limit_reached"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reason(create(c.name)), c.reason) << c.what;
  auto account = AccountService::load_account("player_one");
  ASSERT_TRUE(account.found());
  // The list keeps the order of creation and holds the stored spelling, without the tabs, spaces
  // and line break sent around Brom.
  EXPECT_EQ(account.value->character_names, (Array{"Fenwick", "Brom", "Cora", "Dane"}));
  // A character lives in two places, the name list of the account and a player record of its own
  // that points back through owner_account. Both have to be written.
  auto fenwick = PersistenceService::load_player("Fenwick");
  ASSERT_TRUE(fenwick.found());
  EXPECT_EQ(fenwick.value->owner_account, "player_one");
  // The limit must be checked before the player record is written, or Edda would remain as a
  // record that no account lists.
  EXPECT_FALSE(DatabaseService::record_exists(PersistenceService::PLAYERS_TABLE, "Edda"));
  // Characters start without a location: the game server places them.
  EXPECT_TRUE(PersistenceService::load_player_location("Fenwick").missing());
}

TEST_F(AccountManagerTest, CreateCharacterTakesOnlyKnownVocations) {
  struct Case {
    const char* name;
    Variant vocation;
    // The vocation expected in the player record. An unknown number or a value of another type
    // doesn't refuse the request but falls back to 0: 9, -1 and the string "2" all end there.
    std::int64_t stored;
  } cases[] = {{"Sorca", 3, 3},  {"Paladi", 1, 1},  {"Nine", 9, 0},
               {"Minus", -1, 0}, {"Texto", "2", 0}, {"Nada", Variant(), 0}};
  int n = 0;
  // Each row registers its own account, because six characters would not fit within the limit of
  // one.
  for (const Case& c : cases) {
    const std::string user = "voc_user_" + std::to_string(n++);
    ASSERT_TRUE(AccountManager::handle_register(creds(user, "secret123")).get("ok").to_bool());
    Dictionary p = with(creds(user, "secret123"), "character_name", c.name);
    // The nil row leaves the key out of the payload altogether, which covers a request that names
    // no vocation.
    if (!c.vocation.is_nil())
      p.set("vocation", c.vocation);
    ASSERT_TRUE(AccountManager::handle_create_character(p).get("ok").to_bool()) << c.name;
    EXPECT_EQ(PersistenceService::load_player(c.name).value->vocation, c.stored) << c.name;
  }
}

// Uniqueness holds over the whole store and ignores letter case: "aldric" from the second account
// collides with the first account's Aldric.
TEST_F(AccountManagerTest, NamesAreUniqueAcrossAccounts) {
  ASSERT_TRUE(create("Aldric").get("ok").to_bool());
  ASSERT_TRUE(
      AccountManager::handle_register(creds("second_one", "secret123")).get("ok").to_bool());
  Dictionary r = AccountManager::handle_create_character(
      with(creds("second_one", "secret123"), "character_name", "aldric"));
  EXPECT_EQ(reason(r), "character_name_taken");
  EXPECT_EQ(reason(AccountManager::handle_create_character(
                with(creds("second_one", "bad_password"), "character_name", "Zed"))),
            "invalid_credentials");
}

TEST_F(AccountManagerTest, SelectIssuesAHandOffTokenForAListedNameOnly) {
  ASSERT_TRUE(create("Fenwick").get("ok").to_bool());
  Dictionary r = AccountManager::handle_select_character(
      with(creds("player_one", "secret123"), "character_name", "Fenwick"));
  ASSERT_TRUE(r.get("ok").to_bool());
  const std::string token = r.get("token").to_string();
  EXPECT_EQ(token.size(), 64u);
  // The token alone gives back the character and its account, so the side that redeems it needs no
  // credentials.
  EXPECT_EQ(TokenService::validate_and_consume(token),
            (Dictionary{{"ok", true}, {"character_name", "Fenwick"}, {"username", "player_one"}}));
  // Selection compares with the listed name exactly. Creation would turn "fenwick" into Fenwick
  // and trim the trailing space, but here both are unknown names.
  for (const char* name : {"fenwick", "Fenwick ", "Nobody"}) {
    EXPECT_EQ(reason(AccountManager::handle_select_character(
                  with(creds("player_one", "secret123"), "character_name", name))),
              "character_not_found")
        << name;
  }
}

// The account name is the prefix "google_" followed by the provider's "sub", so the same sub leads
// back to the same account: 42 becomes google_42.
TEST_F(AccountManagerTest, ProviderSignInMakesReusesOrRefusesTheAccount) {
  ScopedFakeClock clock;
  Dictionary first =
      AccountManager::handle_google_login(Dictionary{{"sub", "42"}, {"email", "a@x.org"}});
  ASSERT_TRUE(first.get("ok").to_bool());
  EXPECT_EQ(first.get("username").to_string(), "google_42");
  EXPECT_EQ(first.get("characters"), Variant(Array{}));
  const std::string token = first.get("session_token").to_string();
  EXPECT_EQ(LoginSessionService::validate(token),
            (Dictionary{{"ok", true}, {"username", "google_42"}}));

  Dictionary again =
      AccountManager::handle_google_login(Dictionary{{"sub", "42"}, {"email", "new@x.org"}});
  ASSERT_TRUE(again.get("ok").to_bool());
  EXPECT_NE(again.get("session_token").to_string(), token);
  EXPECT_EQ(AccountService::load_account("google_42").value->email, "a@x.org");

  // A password account that happens to sit under the provider key.
  AccountEntity squatter;
  // Only the user name is set, so nothing marks this account as made by the provider, and sign-in
  // must refuse it instead of taking it over.
  squatter.username = "google_77";
  ASSERT_TRUE(AccountService::save_account(squatter));
  EXPECT_EQ(reason(AccountManager::handle_google_login(Dictionary{{"sub", "77"}})),
            "account_conflict");
  EXPECT_EQ(reason(AccountManager::handle_google_login(Dictionary{{"email", "a@x.org"}})),
            "invalid_google_token");
  EXPECT_EQ(reason(AccountManager::handle_google_login(Dictionary{{"sub", ""}})),
            "invalid_google_token");
  // The sub becomes part of a record key, so path separators and control characters are refused.
  // This has a reason of its own, apart from a missing or empty sub.
  for (const char* sub : {"../x", "a/b", "a\nb"}) {
    EXPECT_EQ(reason(AccountManager::handle_google_login(Dictionary{{"sub", sub}})),
              "invalid_google_sub")
        << sub;
  }
}

TEST_F(AccountManagerTest, AnUnreadableAccountIsRefusedKeptAndNamedInTheLog) {
  struct Case {
    const char* what;
    std::string key;
    // A plain function pointer, which a lambda without captures converts to. The call is made
    // later, once the record has been spoiled.
    Dictionary (*sign_in)();
    const char* reason;
  } cases[] = {
      {"password", "player_one",
       [] { return AccountManager::handle_login(creds("player_one", "secret123")); },
       "invalid_credentials"},
      {"provider", "google_42",
       [] {
         return AccountManager::handle_google_login(Dictionary{{"sub", "42"}});
       },
       "storage_error"},
  };
  for (const Case& c : cases) {
    const auto file = store.record_file(AccountService::ACCOUNTS_TABLE, c.key);
    // For player_one this overwrites a good record. No google_42 exists in this test, so there the
    // write creates the file.
    store_files::write_bytes(file, "\xc1");
    ScopedLogCapture log;
    // Password login hides the storage fault behind the usual refusal, while provider sign-in
    // reports it. The log names the record in both cases.
    EXPECT_EQ(reason(c.sign_in()), c.reason) << c.what;
    EXPECT_TRUE(log.contains("AccountManager: unreadable accounts record '" + c.key + "'"))
        << c.what;
    // The bytes must survive. Treating an unreadable record as an absent one would let provider
    // sign-in write a new account over it.
    EXPECT_EQ(store_files::read_bytes(file), "\xc1") << c.what;
  }
}

TEST_F(AccountManagerTest, SessionTokenAloneOpensTheAccountUntilItExpires) {
  ScopedFakeClock clock;
  Dictionary signed_in = AccountManager::handle_google_login(Dictionary{{"sub", "9"}});
  // Holds nothing but the token; the account is found through the session.
  Dictionary session{{"session_token", signed_in.get("session_token")}};
  ASSERT_TRUE(AccountManager::handle_create_character(with(session, "character_name", "Ivar"))
                  .get("ok")
                  .to_bool());
  EXPECT_EQ(AccountManager::handle_login(session).get("characters"),
            Variant(Array{Dictionary{{"name", "Ivar"}, {"level", 1}, {"vocation", 0}}}));
  EXPECT_TRUE(AccountManager::handle_select_character(with(session, "character_name", "Ivar"))
                  .get("ok")
                  .to_bool());

  // A session token decides alone: valid credentials beside a forged token do not help.
  Dictionary forged = with(creds("player_one", "secret123"), "session_token", std::string(64, 'a'));
  EXPECT_EQ(reason(AccountManager::handle_login(forged)), "invalid_credentials");
  EXPECT_EQ(reason(AccountManager::handle_create_character(with(forged, "character_name", "Olaf"))),
            "invalid_credentials");
  EXPECT_EQ(reason(AccountManager::handle_select_character(with(forged, "character_name", "Ivar"))),
            "invalid_credentials");

  // The limit itself still counts as valid; one second more ends the session.
  Clock::advance_unix(LoginSessionService::SESSION_TTL_SEC);
  EXPECT_TRUE(AccountManager::handle_login(session).get("ok").to_bool());
  Clock::advance_unix(1.0);
  EXPECT_EQ(reason(AccountManager::handle_login(session)), "invalid_credentials");
  EXPECT_EQ(reason(LoginSessionService::validate(session.get("session_token").to_string())),
            "invalid_token"); // the expired record is gone
}

// Calls the summary step directly with an account that is never saved. Names without a player
// record are still listed, with level 1 and vocation 0, while the entry 7 is skipped because it is
// no string.
TEST_F(AccountManagerTest, SummariesOfCharactersThatAreNotStored) {
  AccountEntity account;
  account.username = "ghosty";
  account.character_names = Array{"Gone", 7, "Also Gone"};
  EXPECT_EQ(AccountManager::_character_summaries(account),
            (Array{Dictionary{{"name", "Gone"}, {"level", 1}, {"vocation", 0}},
                   Dictionary{{"name", "Also Gone"}, {"level", 1}, {"vocation", 0}}}));
}

TEST(LoginSessionService, ValidateExpireAndSweep) {
  TempStore store;
  ScopedFakeClock clock(0, 1000.0);
  const std::string old_token = LoginSessionService::issue("old");
  // Puts the first token exactly at the limit while the second one is new, so a single later step
  // can separate them.
  Clock::advance_unix(LoginSessionService::SESSION_TTL_SEC);
  const std::string fresh = LoginSessionService::issue("fresh");
  EXPECT_TRUE(LoginSessionService::validate(old_token).get("ok").to_bool()); // exactly 6 h old
  for (const char* t : {"", "not-a-token"}) {
    EXPECT_EQ(reason(LoginSessionService::validate(t)), "invalid_token") << t;
  }
  // Half a second takes the old session past its limit and leaves the fresh one only 0.5 s old.
  Clock::advance_unix(0.5);
  // An unreadable record and an expired one are swept; the fresh one stays.
  store_files::write_bytes(
      store.record_file(LoginSessionService::LOGIN_SESSIONS_TABLE, std::string(64, 'f')),
      "\x01\x02");
  EXPECT_EQ(LoginSessionService::sweep_expired(), 2);
  EXPECT_EQ(reason(LoginSessionService::validate(old_token)), "invalid_token");
  EXPECT_TRUE(LoginSessionService::validate(fresh).get("ok").to_bool());
  // Tokens never become file names.
  for (const std::string& key :
       DatabaseService::list_keys(LoginSessionService::LOGIN_SESSIONS_TABLE)) {
    EXPECT_NE(key, fresh);
  }
}

} // namespace
} // namespace kasdor
