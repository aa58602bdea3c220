/*
 * Turns short reason codes into sentences for the player through a fixed table that is scanned
 * from the top. sentence and has share find, so they agree on which codes are known. A code with
 * no row comes back unchanged from sentence, and has lets a caller tell that case apart.
 */
#include "client/ui/launcher/friendly_reasons.hpp"

#include <array>
#include <utility>

namespace kasdor {

namespace {

using Row = std::pair<std::string_view, std::string_view>;

// The size must grow with each added row: too many rows fail to compile, while too few leave empty
// pairs at the end that would match an empty reason. Each code needs to be unique, since a second
// row for it would never be reached. Limits such as 4 to 20 characters for a username are plain
// text here, so changing a limit means editing its sentence too.
constexpr std::array<Row, 28> ROWS = {{
    {"missing_credentials", "Fill in username and password."},
    {"username_taken", "That username already exists."},
    {"invalid_credentials", "Incorrect username or password."},
    {"character_name_taken", "A character with that name already exists."},
    {"character_not_found", "Character not found."},
    {"username_reserved", "That username prefix is reserved."},
    {"username_too_short", "Username must be at least 4 characters."},
    {"username_too_long", "Username must be at most 20 characters."},
    {"username_invalid_format",
     "Username must start with a letter and contain only letters, numbers and underscores."},
    {"username_reserved_word", "That username isn't allowed."},
    {"username_offensive", "That username isn't allowed."},
    {"password_too_short", "Password must be at least 6 characters."},
    {"character_name_too_short", "Character name must be at least 3 characters."},
    {"character_name_too_long", "Character name must be at most 20 characters."},
    {"character_name_invalid_format",
     "Character name must contain only letters and single spaces between words."},
    {"character_name_reserved_word", "That character name isn't allowed."},
    {"character_name_offensive", "That character name isn't allowed."},
    {"google_auth_unavailable", "Google login is not enabled on this server."},
    {"invalid_google_token", "Google sign-in failed. Try again."},
    {"google_token_expired", "Google sign-in expired. Try again."},
    {"account_conflict", "This Google account conflicts with an existing account."},
    {"google_flow_denied", "Google sign-in was cancelled."},
    {"google_flow_timeout", "Google sign-in timed out. Try again."},
    {"google_exchange_failed", "Could not complete Google sign-in. Try again."},
    {"google_loopback_unavailable", "Could not start Google sign-in (no free local port)."},
    {"google_not_configured", "Google login is not configured in this client."},
    {"client_outdated", "Your client is outdated. Redirecting you to the download page..."},
    // The login server's answer to too many sign-in attempts in a row.
    {"rate_limited", "Too many attempts. Wait a moment and try again."},
}};

// The match is exact, case included. The pointer leads into the static table and stays valid for
// the whole run.
const Row* find(std::string_view reason) {
  for (const Row& r : ROWS)
    if (r.first == reason)
      return &r;
  return nullptr;
}

} // namespace

std::string FriendlyReasons::sentence(std::string_view reason) {
  const Row* r = find(reason);
  // "username_taken" gives "That username already exists.", while an unlisted "foo" gives "foo".
  // The result is a copy, so it may outlive the reason passed in.
  return std::string(r ? r->second : reason);
}

bool FriendlyReasons::has(std::string_view reason) { return find(reason) != nullptr; }

} // namespace kasdor
