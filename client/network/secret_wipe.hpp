#pragma once

#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// Overwrites a secret's characters (password, session token, hand-off token) in place, in a way
// the compiler keeps, and leaves the string empty.
void wipe_secret(std::string& secret);
// The same for a text value held in a dictionary (a payload that carried a secret).
void wipe_secret_in(Dictionary& payload, std::string_view key);

} // namespace kasdor
