/*
 * Builds the sign-in settings by laying values from a lookup over the built-in defaults.
 * from_environment supplies getenv as that lookup, so both entry points share the same checks.
 */
#include "shared/config/google_auth_config.hpp"

#include <cstdlib>

#include "platform/log.hpp"

namespace kasdor {

namespace {

bool is_https(const std::string& url) {
  // The scheme alone is 8 characters, so an address needs at least one more.
  if (url.size() <= 8)
    return false;
  std::string scheme = url.substr(0, 8);
  // Lowercased because URL schemes ignore case; the unsigned char cast keeps tolower defined for
  // bytes above 127.
  for (char& c : scheme)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

// Splits at commas, trims spaces and tabs and drops blank items: "a, ,b" yields "a" and "b".
std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    std::string item = text.substr(start, end - start);
    const auto first = item.find_first_not_of(" \t");
    const auto last = item.find_last_not_of(" \t");
    if (first != std::string::npos)
      out.push_back(item.substr(first, last - first + 1));
    // For the last item end is the text size, so this moves start past it and ends the loop.
    start = end + 1;
  }
  return out;
}

} // namespace

GoogleAuthConfig GoogleAuthConfig::from_lookup(const Lookup& lookup) {
  GoogleAuthConfig config;
  const auto read = [&](std::string_view name, std::string& field) {
    if (auto value = lookup(name); value && !value->empty())
      field = *value;
  };
  const auto read_endpoint = [&](std::string_view name, std::string& field) {
    read(name, field);
    // Checks the field after reading, so a default is tested as well, and a refused override does
    // not fall back to the default.
    if (!is_https(field)) {
      Log::warn("GoogleAuthConfig: " + std::string(name) + " is not an https address; ignored");
      field.clear();
    }
  };
  read(ENV_CLIENT_ID, config.CLIENT_ID);
  read(ENV_CLIENT_SECRET, config.CLIENT_SECRET);
  read_endpoint(ENV_AUTH_ENDPOINT, config.AUTH_ENDPOINT);
  read_endpoint(ENV_TOKEN_ENDPOINT, config.TOKEN_ENDPOINT);
  read_endpoint(ENV_TOKENINFO_ENDPOINT, config.TOKENINFO_ENDPOINT);
  if (auto issuers = lookup(ENV_VALID_ISSUERS); issuers && !issuers->empty()) {
    // Replaces the built-in issuers rather than adding to them.
    config.VALID_ISSUERS = split_list(*issuers);
  }
  read(ENV_CA_BUNDLE, config.ca_bundle_path);
  return config;
}

GoogleAuthConfig GoogleAuthConfig::from_environment() {
  return from_lookup([](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
      return std::nullopt;
    return std::string(value);
  });
}

} // namespace kasdor
