#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kasdor {

// The client version gate shared by client and server builds. The gate is on only when a
// download address is set; the client sends its current version with every login request.
class GameVersionConfig {
public:
  static constexpr std::string_view DEFAULT_CURRENT = "1.0.0";
  static constexpr std::string_view DEFAULT_DOWNLOAD_URL = "";

  static const std::string& current();
  static const std::string& download_url();
  static bool is_enforced() { return !download_url().empty(); }

  // A deployment (or a test) sets both at start-up, before any server runs.
  static void set(std::string_view current, std::string_view download_url);

  // The deployment settings; an unset or empty one takes its default.
  static constexpr std::string_view ENV_CURRENT = "KASDOR_CLIENT_VERSION";
  static constexpr std::string_view ENV_DOWNLOAD_URL = "KASDOR_CLIENT_DOWNLOAD_URL";
  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
  static void set_from_lookup(const Lookup& lookup);
  static void set_from_environment();
  static void reset_to_defaults() { set(DEFAULT_CURRENT, DEFAULT_DOWNLOAD_URL); }
};

// Sets the gate for one scope (tests).
class ScopedGameVersion {
public:
  ScopedGameVersion(std::string_view current, std::string_view download_url)
      : _current(GameVersionConfig::current()), _url(GameVersionConfig::download_url()) {
    GameVersionConfig::set(current, download_url);
  }
  ~ScopedGameVersion() { GameVersionConfig::set(_current, _url); }
  ScopedGameVersion(const ScopedGameVersion&) = delete;
  ScopedGameVersion& operator=(const ScopedGameVersion&) = delete;

private:
  std::string _current;
  std::string _url;
};

} // namespace kasdor
