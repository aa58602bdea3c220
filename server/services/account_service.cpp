/*
 * Turns AccountEntity objects into dictionaries of the accounts table and back, with
 * DatabaseService doing the storage; no state is kept between calls.
 */
#include "server/services/account_service.hpp"

namespace kasdor {

bool AccountService::account_exists(std::string_view username) {
  return DatabaseService::record_exists(ACCOUNTS_TABLE, username);
}

bool AccountService::save_account(const AccountEntity& account) {
  return DatabaseService::save_record(ACCOUNTS_TABLE, account.username, account.to_dict());
}

Loaded<std::shared_ptr<AccountEntity>> AccountService::load_account(std::string_view username) {
  Loaded<Dictionary> read = DatabaseService::load_record(ACCOUNTS_TABLE, username);
  Loaded<std::shared_ptr<AccountEntity>> out;
  // The status is copied whatever it is, so a caller can tell a missing account from an unreadable
  // one although value is null for both.
  out.status = read.status;
  if (read.found()) {
    out.value = std::make_shared<AccountEntity>();
    out.value->apply_dict(read.value);
  }
  return out;
}

RecordWrite AccountService::account_write(const AccountEntity& account) {
  return RecordWrite{std::string(ACCOUNTS_TABLE), account.username, account.to_dict()};
}

} // namespace kasdor
