/*
 * Keeps the client version and download address in two process-wide strings that start at their
 * defaults. Each way of changing them ends in set, which replaces both; the environment variant
 * passes getenv through the same lookup path.
 */
#include "shared/config/game_version_config.hpp"

#include <cstdlib>

namespace kasdor {

namespace {

// Built on first call, so it is ready even for code that runs during static initialisation.
std::string& current_value() {
  static std::string v(GameVersionConfig::DEFAULT_CURRENT);
  return v;
}

std::string& download_url_value() {
  static std::string v(GameVersionConfig::DEFAULT_DOWNLOAD_URL);
  return v;
}

} // namespace

const std::string& GameVersionConfig::current() { return current_value(); }
const std::string& GameVersionConfig::download_url() { return download_url_value(); }

void GameVersionConfig::set(std::string_view current, std::string_view download_url) {
  // Assigned in place, so a reference obtained earlier from current() shows the new text.
  current_value() = std::string(current);
  download_url_value() = std::string(download_url);
}

void GameVersionConfig::set_from_lookup(const Lookup& lookup) {
  const auto read = [&](std::string_view name, std::string_view fallback) {
    std::optional<std::string> value = lookup(name);
    return value && !value->empty() ? *value : std::string(fallback);
  };
  set(read(ENV_CURRENT, DEFAULT_CURRENT), read(ENV_DOWNLOAD_URL, DEFAULT_DOWNLOAD_URL));
}

void GameVersionConfig::set_from_environment() {
  set_from_lookup([](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  });
}

} // namespace kasdor
