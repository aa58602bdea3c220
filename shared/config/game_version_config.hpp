#pragma once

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
