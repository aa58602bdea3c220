#pragma once

// A new account with one stored character at full health, and that character's hand-off
// token: what a client holds after selecting a character at the login server.

#include <string>
#include <utility>

#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor::testing {

// The same with a character the test prepared (backpack, equipment, health), stored as given.
inline std::string store_character_and_issue_token(const std::string& account,
                                                   const std::string& name,
                                                   PlayerEntity character) {
  AccountEntity a;
  a.username = account;
  a.character_names.push_back(name);
  AccountService::save_account(a);
  character.owner_account = account;
  PersistenceService::save_player(character, name);
  return TokenService::issue_token(account, name);
}

inline std::string store_character_and_issue_token(const std::string& account,
                                                   const std::string& name) {
  PlayerEntity p;
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
  return store_character_and_issue_token(account, name, std::move(p));
}

} // namespace kasdor::testing
