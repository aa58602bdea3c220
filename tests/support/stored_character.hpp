#pragma once

// An account with one stored character, and that character's hand-off token: what a client
// holds after selecting a character at the login server. An existing account keeps its other
// characters.

#include <optional>
#include <string>
#include <utility>

#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor::testing {

// Lists the character on the account, making the account when it is missing.
inline void list_character_on_account(const std::string& account, const std::string& name) {
  Loaded<std::shared_ptr<AccountEntity>> existing = AccountService::load_account(account);
  AccountEntity a = existing.found() ? *existing.value : AccountEntity{};
  a.username = account;
  bool listed = false;
  for (const Variant& v : a.character_names)
    listed = listed || v == Variant(name);
  if (!listed)
    a.character_names.push_back(name);
  AccountService::save_account(a);
}

// Lists the character on the account and stores it as given.
inline void store_character(const std::string& account, const std::string& name,
                            PlayerEntity character) {
  list_character_on_account(account, name);
  character.owner_account = account;
  PersistenceService::save_player(character, name);
}

// A character the test prepared (backpack, equipment, health), stored as given.
inline std::string store_character_and_issue_token(const std::string& account,
                                                   const std::string& name,
                                                   PlayerEntity character) {
  store_character(account, name, std::move(character));
  return TokenService::issue_token(account, name);
}

// A new character is at full health and mana; an existing one is kept as stored. With a
// position, the character is placed there on that floor.
inline std::string store_character_and_issue_token(
    const std::string& account, const std::string& name,
    std::optional<Vector2> position = std::nullopt,
    const std::string& floor = std::string(PersistenceService::DEFAULT_MAP_ID)) {
  if (!PersistenceService::load_player(name).found()) {
    PlayerEntity p;
    StatCalculator::recalculate(p);
    p.hp = p.max_hp;
    p.mana = p.max_mana;
    store_character(account, name, std::move(p));
  } else {
    list_character_on_account(account, name);
  }
  if (position)
    PersistenceService::save_player_location(name, floor, *position);
  return TokenService::issue_token(account, name);
}

} // namespace kasdor::testing
