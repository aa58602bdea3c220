#pragma once

// An account with one stored character, and that character's hand-off token: what a client
// holds after selecting a character at the login server. An existing account keeps its other
// characters; an existing character is kept as stored. A new one is at full health and mana.

#include <optional>
#include <string>

#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor::testing {

inline std::string store_character_and_issue_token(
    const std::string& account, const std::string& name,
    std::optional<Vector2> position = std::nullopt,
    const std::string& floor = std::string(PersistenceService::DEFAULT_MAP_ID)) {
  Loaded<std::shared_ptr<AccountEntity>> existing = AccountService::load_account(account);
  AccountEntity a = existing.found() ? *existing.value : AccountEntity{};
  a.username = account;
  bool listed = false;
  for (const Variant& v : a.character_names)
    listed = listed || v == Variant(name);
  if (!listed)
    a.character_names.push_back(name);
  AccountService::save_account(a);
  if (!PersistenceService::load_player(name).found()) {
    PlayerEntity p;
    p.owner_account = account;
    StatCalculator::recalculate(p);
    p.hp = p.max_hp;
    p.mana = p.max_mana;
    PersistenceService::save_player(p, name);
  }
  if (position)
    PersistenceService::save_player_location(name, floor, *position);
  return TokenService::issue_token(account, name);
}

} // namespace kasdor::testing
