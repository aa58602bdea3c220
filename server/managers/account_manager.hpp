#pragma once

#include <memory>

#include "platform/variant.hpp"
#include "shared/entities/account_entity.hpp"

namespace kasdor {

// The login server's requests. Each handler takes the request payload and answers the reply
// payload; every request is authenticated afresh from the store.
class AccountManager {
public:
  static Dictionary handle_register(const Dictionary& payload);
  static Dictionary handle_login(const Dictionary& payload);
  static Dictionary handle_create_character(const Dictionary& payload);
  static Dictionary handle_select_character(const Dictionary& payload);
  // Claims that have already passed the ID-token check: at least "sub", maybe "email".
  static Dictionary handle_google_login(const Dictionary& claims);

  // One {name, level, vocation} per listed character, in the account's order.
  static Array _character_summaries(const AccountEntity& account);
  // The account that the request's session token, or else its user name and password, opens.
  static std::shared_ptr<AccountEntity> _authenticate(const Dictionary& payload);
};

} // namespace kasdor
