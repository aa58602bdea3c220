#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kasdor {

struct SignInThrottleSettings {
  int account_failures = 5;
  int address_failures = 20;
  std::int64_t window_ms = 60'000;
  std::int64_t lockout_ms = 30'000;

  // KASDOR_SIGNIN_ACCOUNT_FAILURES, KASDOR_SIGNIN_ADDRESS_FAILURES, KASDOR_SIGNIN_WINDOW_SEC
  // and KASDOR_SIGNIN_LOCKOUT_SEC: whole numbers of at least 1; anything else keeps the
  // default.
  static SignInThrottleSettings from_environment();
};

// Slows down password guessing: after too many failed sign-ins within a window, for one
// account or from one address, further password attempts there are refused for a while,
// without any hashing. Time is the caller's monotonic milliseconds.
class SignInThrottle {
public:
  using Settings = SignInThrottleSettings;

  explicit SignInThrottle(Settings settings = Settings{}) : _settings(settings) {}

  // An empty address (no transport peer) is never limited by address.
  bool is_limited(std::string_view username, std::string_view address, std::int64_t now_ms) const;
  void record_failure(std::string_view username, std::string_view address, std::int64_t now_ms);
  // The account's failures are forgotten; the address's stay, so that signing in to one's own
  // account does not buy more guesses at others.
  void record_success(std::string_view username);

  const Settings& settings() const { return _settings; }

private:
  struct Track {
    std::deque<std::int64_t> failures; // instants within the window, oldest first
    std::int64_t limited_until = 0;
    bool limited = false;
  };
  using Table = std::unordered_map<std::string, Track>;

  static bool limited(const Table& table, std::string_view key, std::int64_t now_ms);
  void add(Table& table, std::string_view key, int limit, std::int64_t now_ms);
  // Forgets every entry with nothing left in the window, so the tables stay small.
  void sweep(std::int64_t now_ms);

  Settings _settings;
  Table _accounts;
  Table _addresses;
  std::int64_t _last_sweep_ms = 0;
};

} // namespace kasdor
