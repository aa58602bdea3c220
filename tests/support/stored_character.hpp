#pragma once

// A new account with one stored character at full health, and that character's hand-off
// token: what a client holds after selecting a character at the login server.

#include <string>

#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor::testing {

inline std::string store_character_and_issue_token(const std::string& account,
                                                   const std::string& name) {
  AccountEntity a;
  a.username = account;
  a.character_names.push_back(name);
  AccountService::save_account(a);
  PlayerEntity p;
  p.owner_account = account;
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
  PersistenceService::save_player(p, name);
  return TokenService::issue_token(account, name);
}

} // namespace kasdor::testing
