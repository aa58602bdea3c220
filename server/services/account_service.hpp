#pragma once

#include <memory>
#include <string_view>

#include "server/services/database_service.hpp"
#include "shared/entities/account_entity.hpp"

namespace kasdor {

// Accounts on the store, keyed by user name (letter case included).
class AccountService {
public:
  static constexpr std::string_view ACCOUNTS_TABLE = "accounts";

  // True for a readable or unreadable record alike, so that a damaged account is never taken
  // over by a new registration.
  static bool account_exists(std::string_view username);
  static bool save_account(const AccountEntity& account);
  // value is null unless found; an unreadable record says so and stays as it is.
  static Loaded<std::shared_ptr<AccountEntity>> load_account(std::string_view username);
  // The account's record for a group save.
  static RecordWrite account_write(const AccountEntity& account);
};

} // namespace kasdor
