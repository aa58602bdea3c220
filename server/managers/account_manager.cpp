/*
 * Answers the login server's requests to register, sign in, create a character and choose one.
 * Each stage function does the checks that need no hashing and returns either a finished reply or
 * a password job with a finish step that reads the store again. Requests on an existing account go
 * through _stage_authenticate(), which hands the account, or null, to the request's own
 * continuation. The matching handle functions run the job in place. Google sign-in has no password
 * to hash, so it has no stage.
 */
#include "server/managers/account_manager.hpp"

#include <string>

#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/login_session_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/account_system.hpp"
#include "shared/systems/auth_system.hpp"
#include "shared/systems/name_validation_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

namespace {

using readers::read_string;

// Reported when the store could not take a change: the request did not happen.
constexpr std::string_view STORAGE_ERROR = "storage_error";

// Null stands for a missing and for an unreadable record alike, so callers answer both the same
// way; the log tells them apart.
std::shared_ptr<AccountEntity> load_found(std::string_view username) {
  Loaded<std::shared_ptr<AccountEntity>> read = AccountService::load_account(username);
  if (read.unreadable()) {
    Log::error("AccountManager: " +
               DatabaseService::unreadable_record(AccountService::ACCOUNTS_TABLE, username));
  }
  return read.found() ? read.value : nullptr;
}

} // namespace

AccountManager::Staged AccountManager::_stage_authenticate(const Dictionary& payload,
                                                           Authenticated then) {
  Staged out;
  const std::string session_token = read_string(payload, "session_token");
  if (!session_token.empty()) {
    // A session token decides alone; the same request's password is never tried.
    Dictionary session = LoginSessionService::validate(session_token);
    // A refused token and a token whose account does not load both give null. No work is set, so
    // this reply is final, and attempt_username stays empty, so a failed token counts against no
    // name.
    out.reply = then(
        readers::read_bool(session, "ok") ? load_found(read_string(session, "username")) : nullptr);
    return out;
  }
  const std::string username = read_string(payload, "username");
  const std::string password = read_string(payload, "password");
  // Refused before attempt_username is set, so a request without credentials is not counted as a
  // failed sign-in.
  if (username.empty() || password.empty()) {
    out.reply = then(nullptr);
    return out;
  }
  out.attempt_username = username;
  std::shared_ptr<AccountEntity> account = load_found(username);
  // A stored hash must have two characters per hash byte. An account with any other length, such
  // as an empty hash, cannot be opened by password and fails here without a job.
  if (!account || account->password_hash.size() != AuthSystem::HASH_BYTES * 2) {
    out.attempt_failed = true;
    out.reply = then(nullptr);
    return out;
  }
  out.work = AuthSystem::verify_job(*account, password);
  // Salt and hash are copied to identify the password that was checked. If it is changed while the
  // job runs, the comparison with the reloaded account fails and the request gets null; a
  // character added meanwhile is simply part of the reloaded account.
  out.finish = [username, salt = account->password_salt, hash = account->password_hash,
                then = std::move(then)](const AuthSystem::PasswordJobResult& result) {
    if (!result.verified)
      return then(nullptr);
    // The store may have moved on while the hash ran: go on with the account as it is now,
    // and only if it is still the one whose password was checked.
    std::shared_ptr<AccountEntity> now = load_found(username);
    if (!now || now->password_salt != salt || now->password_hash != hash)
      return then(nullptr);
    return then(now);
  };
  return out;
}

std::shared_ptr<AccountEntity> AccountManager::_authenticate(const Dictionary& payload) {
  std::shared_ptr<AccountEntity> found;
  // The continuation runs before finish_inline() returns, so the reference to the local is still
  // valid. Its empty reply is dropped; the account is the real result.
  finish_inline(_stage_authenticate(payload, [&found](std::shared_ptr<AccountEntity> account) {
    found = std::move(account);
    return Dictionary{};
  }));
  return found;
}

Dictionary AccountManager::finish_inline(Staged staged) {
  // Without work, finish may be unset and must not be called.
  if (!staged.work)
    return staged.reply;
  return staged.finish(AuthSystem::run_password_job(*staged.work));
}

Array AccountManager::_character_summaries(const AccountEntity& account) {
  Array out;
  for (const Variant& v : account.character_names) {
    if (!v.is_string())
      continue;
    // These values stand when the character's record is missing or unreadable: the name is still
    // listed, as level 1 with vocation 0, instead of vanishing from the account.
    std::int64_t level = 1;
    std::int64_t vocation = 0;
    Loaded<std::shared_ptr<PlayerEntity>> player = PersistenceService::load_player(v.as_string());
    if (player.found()) {
      level = player.value->level;
      vocation = player.value->vocation;
    }
    out.push_back(Dictionary{{"name", v.as_string()}, {"level", level}, {"vocation", vocation}});
  }
  return out;
}

// Every check that can refuse without hashing comes first, so a job is made just for a name and
// password that could be registered.
AccountManager::Staged AccountManager::stage_register(const Dictionary& payload) {
  Staged out;
  const std::string username = read_string(payload, "username");
  const std::string password = read_string(payload, "password");
  if (username.empty() || password.empty()) {
    out.reply = RequestResult::refuse("missing_credentials");
    return out;
  }
  if (AccountSystem::is_reserved_username(username)) {
    out.reply = RequestResult::refuse("username_reserved");
    return out;
  }
  Dictionary name_check = NameValidationSystem::validate_username(username);
  if (!readers::read_bool(name_check, "valid")) {
    out.reply = RequestResult::refuse(read_string(name_check, "reason"));
    return out;
  }
  Dictionary password_check = NameValidationSystem::validate_password(password);
  if (!readers::read_bool(password_check, "valid")) {
    out.reply = RequestResult::refuse(read_string(password_check, "reason"));
    return out;
  }
  if (AccountService::account_exists(username)) {
    out.reply = RequestResult::refuse("username_taken");
    return out;
  }
  const std::string salt = AuthSystem::generate_salt();
  out.work = AuthSystem::make_hash_job(password, salt);
  out.finish = [username, salt](const AuthSystem::PasswordJobResult& result) {
    // Another request may have taken the name while the hash ran.
    if (AccountService::account_exists(username))
      return RequestResult::refuse("username_taken");
    AccountEntity account = AccountSystem::password_account(username, salt, result.hash);
    // An account with an empty hash is not stored: nobody could open it by password, yet it would
    // hold the name.
    if (account.password_hash.empty() || !AccountService::save_account(account)) {
      return RequestResult::refuse(STORAGE_ERROR);
    }
    Log::info("AccountManager: account '" + username + "' created.");
    return RequestResult::ok();
  };
  return out;
}

Dictionary AccountManager::handle_register(const Dictionary& payload) {
  return finish_inline(stage_register(payload));
}

AccountManager::Staged AccountManager::stage_login(const Dictionary& payload) {
  return _stage_authenticate(payload, [](std::shared_ptr<AccountEntity> account) {
    if (!account)
      return RequestResult::refuse("invalid_credentials");
    // The user name comes from the stored account, since a request with a session token need not
    // carry one.
    return RequestResult::ok(
        {{"characters", _character_summaries(*account)}, {"username", account->username}});
  });
}

Dictionary AccountManager::handle_login(const Dictionary& payload) {
  return finish_inline(stage_login(payload));
}

Dictionary AccountManager::handle_google_login(const Dictionary& claims) {
  // The subject is taken as text or as an integer, which becomes its decimal digits, so 12345 and
  // "12345" name the same account. Any other type leaves it empty and is refused.
  const std::string sub = claims.get("sub").is_string() ? claims.get("sub").as_string()
                          : claims.get("sub").is_int()  ? std::to_string(claims.get("sub").as_int())
                                                        : std::string();
  if (sub.empty())
    return RequestResult::refuse("invalid_google_token");
  const std::string key = AccountSystem::google_username(sub);
  // A subject that cannot name a record is refused as such, on every path that signs in.
  if (!DatabaseService::is_safe_key(key))
    return RequestResult::refuse("invalid_google_sub");
  Loaded<std::shared_ptr<AccountEntity>> read = AccountService::load_account(key);
  std::shared_ptr<AccountEntity> account;
  if (read.unreadable()) {
    // Never replaced by a fresh account: that would drop the characters it lists.
    Log::error("AccountManager: " +
               DatabaseService::unreadable_record(AccountService::ACCOUNTS_TABLE, key));
    return RequestResult::refuse(STORAGE_ERROR);
  }
  if (read.missing()) {
    account = std::make_shared<AccountEntity>(
        AccountSystem::create_google_account(sub, read_string(claims, "email")));
    // Saved before a session is issued, so a new token does not name an account that the store
    // failed to take.
    if (!AccountService::save_account(*account))
      return RequestResult::refuse(STORAGE_ERROR);
    Log::info("AccountManager: account '" + account->username + "' created (Google sign-in).");
  } else {
    account = read.value;
    // Finding a record under the key is not enough: it must carry the same subject, or the sign-in
    // is refused and the record stays as it is.
    if (account->google_sub != sub)
      return RequestResult::refuse("account_conflict");
  }
  // Later requests can send this token in place of a password; _stage_authenticate() looks for it
  // first.
  std::string session_token = LoginSessionService::issue(account->username);
  if (session_token.empty())
    return RequestResult::refuse(STORAGE_ERROR);
  return RequestResult::ok({{"characters", _character_summaries(*account)},
                            {"username", account->username},
                            {"session_token", session_token}});
}

AccountManager::Staged AccountManager::stage_create_character(const Dictionary& payload) {
  // Name and vocation are read now and captured by value, because the continuation may run after
  // the payload is gone.
  const std::string trimmed(text::trim_controls(read_string(payload, "character_name")));
  const std::int64_t vocation = readers::read_int(payload, "vocation", VocationData::KNIGHT);
  return _stage_authenticate(payload, [trimmed, vocation](std::shared_ptr<AccountEntity> account) {
    if (!account)
      return RequestResult::refuse("invalid_credentials");
    Dictionary check = NameValidationSystem::validate_character_name(trimmed);
    if (!readers::read_bool(check, "valid"))
      return RequestResult::refuse(read_string(check, "reason"));
    // The lookup, the account's list and the player record below all use this normalized form;
    // mixing it with the trimmed input could make them disagree on the name.
    const std::string name = NameValidationSystem::normalize_character_name(trimmed);
    // An unreadable record holds the name as well: it is somebody's character.
    if (DatabaseService::record_exists(PersistenceService::PLAYERS_TABLE, name)) {
      return RequestResult::refuse("character_name_taken");
    }
    // This changes the loaded account; the new name reaches the store with save_group() below.
    Dictionary added = AccountSystem::add_character(*account, name);
    if (!readers::read_bool(added, "success"))
      return RequestResult::refuse(read_string(added, "reason"));

    PlayerEntity player;
    player.owner_account = account->username;
    // An unknown vocation number gives a knight, not a refusal.
    player.vocation = VocationData::has(vocation) ? vocation : VocationData::KNIGHT;
    // Comes after the vocation is set and before the write, so the saved record holds the
    // calculated stats.
    StatCalculator::recalculate(player);
    // The account's list and the character record are written together, so a crash can never
    // leave a listed name without its character or a character that no account lists.
    if (!DatabaseService::save_group({AccountService::account_write(*account),
                                      PersistenceService::player_write(player, name)})) {
      return RequestResult::refuse(STORAGE_ERROR);
    }
    return RequestResult::ok();
  });
}

Dictionary AccountManager::handle_create_character(const Dictionary& payload) {
  return finish_inline(stage_create_character(payload));
}

AccountManager::Staged AccountManager::stage_select_character(const Dictionary& payload) {
  const std::string name = read_string(payload, "character_name");
  return _stage_authenticate(payload, [name](std::shared_ptr<AccountEntity> account) {
    if (!account)
      return RequestResult::refuse("invalid_credentials");
    // The token ties an account to a character, so the list is checked before one is issued. A
    // name that belongs to another account gets the same answer as one that does not exist.
    if (!AccountSystem::lists_character(*account, name))
      return RequestResult::refuse("character_not_found");
    std::string token = TokenService::issue_token(account->username, name);
    // An empty token means that none was issued, so the client is not told it may proceed.
    if (token.empty())
      return RequestResult::refuse(STORAGE_ERROR);
    Log::info("AccountManager: '" + account->username + "' signed in with the character '" + name +
              "'.");
    return RequestResult::ok({{"token", token}});
  });
}

Dictionary AccountManager::handle_select_character(const Dictionary& payload) {
  return finish_inline(stage_select_character(payload));
}

} // namespace kasdor
