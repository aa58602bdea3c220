#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.hpp"

namespace kasdor {

struct AccountEntity {
  std::string username;      // the key: a user name, or "google_" + provider subject
  std::string password_hash; // empty for a provider account
  std::string password_salt; // empty for a provider account
  Array character_names;     // texts, creation order, at most 4
  std::string google_sub;
  std::string email;
  std::int64_t supporter_expires_at = 0;

  Dictionary to_dict() const;
  void apply_dict(const Dictionary& d);
};

} // namespace kasdor
