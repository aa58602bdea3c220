#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/variant.hpp"
#include "shared/entities/account_entity.hpp"
#include "shared/systems/auth_system.hpp"

namespace kasdor {

// The login server's requests. Each handler takes the request payload and answers the reply
// payload; every request is authenticated afresh from the store.
class AccountManager {
public:
  // A request cut around its password work, so the hashing can run off the main thread. Without
  // `work`, `reply` is the answer. With it, `work` is run (anywhere) and `finish` makes the
  // reply from its result on the main thread, against the store as it is by then.
  struct Staged {
    Dictionary reply;
    std::optional<AuthSystem::PasswordJob> work;
    std::function<Dictionary(const AuthSystem::PasswordJobResult&)> finish;
    // A sign-in with a user name and password: the name it counts against when it fails, and,
    // without work, whether it already failed.
    std::string attempt_username;
    bool attempt_failed = false;
  };
  static Staged stage_register(const Dictionary& payload);
  static Staged stage_login(const Dictionary& payload);
  static Staged stage_create_character(const Dictionary& payload);
  static Staged stage_select_character(const Dictionary& payload);
  // Runs the work here and now: the one-thread form of every handler.
  static Dictionary finish_inline(Staged staged);

  // The handlers, each the one-thread form of its stage.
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
  // The same, cut around the password check: `then` gets the account or null.
  using Authenticated = std::function<Dictionary(std::shared_ptr<AccountEntity>)>;
  static Staged _stage_authenticate(const Dictionary& payload, Authenticated then);
};

} // namespace kasdor
