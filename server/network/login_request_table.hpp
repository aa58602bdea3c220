#pragma once

#include <string_view>

#include "platform/variant.hpp"
#include "server/managers/account_manager.hpp"

namespace kasdor {

// How the login server serves one request type. Every type with a row is version-gated; a type
// without one is answered "unknown_request_type" under "error_result".
struct LoginRequestRoute {
  enum class PasswordJob {
    never,
    always,
    // Only when the request offers no login session, and so a password.
    without_session,
  };
  // Cuts the request around its password work (AccountManager::Staged).
  using Handler = AccountManager::Staged (*)(const Dictionary& payload);

  // The reply type, the version refusal's included.
  std::string_view reply_type;
  PasswordJob password_job = PasswordJob::never;
  // Null for the provider sign-in: the login server asks the provider itself, and the reply
  // follows the provider's answer.
  Handler handler = nullptr;

  bool needs_password_job(const Dictionary& payload) const;
};

class LoginRequestTable {
public:
  // Null for a type the login server does not serve.
  static const LoginRequestRoute* find(std::string_view type);
};

} // namespace kasdor
