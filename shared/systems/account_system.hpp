#pragma once

#include <string>
#include <string_view>

#include "platform/variant.hpp"
#include "shared/entities/account_entity.hpp"

namespace kasdor {

// How accounts are made and how characters are added to them. Nothing here touches the store.
class AccountSystem {
public:
  static constexpr int MAX_CHARACTERS = 4;
  static constexpr std::string_view GOOGLE_USERNAME_PREFIX = "google_";

  static std::string google_username(std::string_view google_sub);
  // Case-sensitive: "Google_x" is not reserved by this rule.
  static bool is_reserved_username(std::string_view username);

  // A password account with a fresh salt and the password's hash, without characters.
  static AccountEntity create_account(std::string_view username, std::string_view password);
  // The same account from a salt and the hash already made of the password with it.
  static AccountEntity password_account(std::string_view username, std::string_view salt,
                                        std::string_view hash);
  // A provider account: no hash and no salt, so no password opens it.
  static AccountEntity create_google_account(std::string_view google_sub, std::string_view email);

  static bool can_add_character(const AccountEntity& account);
  // {"success": true} or {"success": false, "reason": "already_exists" |
  // "character_limit_reached"}.
  static Dictionary add_character(AccountEntity& account, std::string_view character_name);
  static bool lists_character(const AccountEntity& account, std::string_view character_name);
};

} // namespace kasdor
