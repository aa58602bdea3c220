/*
 * Turns an account into a dictionary and back under one set of keys, so a key changed in one
 * direction has to change in the other.
 */
#include "shared/entities/account_entity.hpp"

#include "shared/entities/record_fields.hpp"

namespace kasdor {

Dictionary AccountEntity::to_dict() const {
  return Dictionary{{"username", username},
                    {"password_hash", password_hash},
                    {"password_salt", password_salt},
                    {"character_names", character_names},
                    {"google_sub", google_sub},
                    {"email", email},
                    {"supporter_expires_at", supporter_expires_at}};
}

// Works on top of the present values: a key that is missing leaves its field as it was, so a
// partial dictionary updates part of the account.
void AccountEntity::apply_dict(const Dictionary& d) {
  using namespace record_fields;
  take(d, "username", username);
  take(d, "password_hash", password_hash);
  take(d, "password_salt", password_salt);
  take_strings(d, "character_names", character_names);
  take(d, "google_sub", google_sub);
  take(d, "email", email);
  take(d, "supporter_expires_at", supporter_expires_at);
}

} // namespace kasdor
