/*
 * Builds account records in memory and guards the list of character names they hold. Password
 * accounts get their salt and hash from AuthSystem, while provider accounts get a username derived
 * from the provider's id. Adding a character changes the caller's account only after both checks
 * pass, and the outcome goes back as a SuccessResult reply.
 */
#include "shared/systems/account_system.hpp"

#include "shared/events/request_result.hpp"
#include "shared/systems/auth_system.hpp"

namespace kasdor {

std::string AccountSystem::google_username(std::string_view google_sub) {
  return std::string(GOOGLE_USERNAME_PREFIX) + std::string(google_sub);
}

bool AccountSystem::is_reserved_username(std::string_view username) {
  // `substr` cuts at the end of a shorter name rather than throwing, so "goo" is simply compared
  // as "goo" and is not reserved.
  return username.substr(0, GOOGLE_USERNAME_PREFIX.size()) == GOOGLE_USERNAME_PREFIX;
}

AccountEntity AccountSystem::create_account(std::string_view username, std::string_view password) {
  const std::string salt = AuthSystem::generate_salt();
  // The hash is worked out on the calling thread; `password_account` takes one that was made
  // elsewhere, such as by a password job.
  return password_account(username, salt, AuthSystem::hash_password(password, salt));
}

AccountEntity AccountSystem::password_account(std::string_view username, std::string_view salt,
                                              std::string_view hash) {
  AccountEntity account;
  account.username = std::string(username);
  account.password_salt = std::string(salt);
  account.password_hash = std::string(hash);
  return account;
}

AccountEntity AccountSystem::create_google_account(std::string_view google_sub,
                                                   std::string_view email) {
  AccountEntity account;
  account.username = google_username(google_sub);
  account.google_sub = std::string(google_sub);
  account.email = std::string(email);
  return account;
}

bool AccountSystem::can_add_character(const AccountEntity& account) {
  // Counts raw entries, so one that is not a string still takes up a place although
  // `lists_character` skips it.
  return account.character_names.size() < static_cast<std::size_t>(MAX_CHARACTERS);
}

bool AccountSystem::lists_character(const AccountEntity& account, std::string_view character_name) {
  for (const Variant& v : account.character_names) {
    if (v.is_string() && v.as_string() == character_name)
      return true;
  }
  return false;
}

Dictionary AccountSystem::add_character(AccountEntity& account, std::string_view character_name) {
  // Tested before the limit, so a full account asked for a name it already lists answers
  // "already_exists".
  if (lists_character(account, character_name)) {
    return SuccessResult::refuse("already_exists");
  }
  if (!can_add_character(account)) {
    return SuccessResult::refuse("character_limit_reached");
  }
  account.character_names.push_back(std::string(character_name));
  return SuccessResult::ok();
}

} // namespace kasdor
