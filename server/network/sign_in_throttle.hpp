#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kasdor {

struct SignInThrottleSettings {
  // One account from one source: that many failures within the window and its further
  // attempts from there are refused for the lockout.
  int pair_failures = 5;
  // One account from every source, and one source over every account: that many failures
  // within the window and each further attempt waits the delay before it is checked.
  int account_failures = 5;
  int address_failures = 20;
  std::int64_t window_ms = 60'000;
  std::int64_t lockout_ms = 30'000;
  std::int64_t delay_ms = 2'000;

  // KASDOR_SIGNIN_PAIR_FAILURES, KASDOR_SIGNIN_ACCOUNT_FAILURES, KASDOR_SIGNIN_ADDRESS_FAILURES,
  // KASDOR_SIGNIN_WINDOW_SEC, KASDOR_SIGNIN_LOCKOUT_SEC and KASDOR_SIGNIN_DELAY_SEC: whole
  // numbers of at least 1; anything else keeps the default.
  static SignInThrottleSettings from_environment();
};

// Slows password guessing without locking the owner out. Failures are counted per account and
// source (an address) pair: a guesser is refused at its own source, while the right password
// from another source still gets in. Over an account as a whole, or a source as a whole, many
// failures only delay each attempt, so a guesser elsewhere or a neighbour's mistakes never
// shut the door. Refused attempts are not hashed. Time is the caller's monotonic milliseconds.
class SignInThrottle {
public:
  using Settings = SignInThrottleSettings;

  struct Decision {
    enum class Kind { NOW, DELAY, REFUSE };
    Kind kind = Kind::NOW;
    std::int64_t delay_ms = 0; // for DELAY

    bool refused() const { return kind == Kind::REFUSE; }
    bool operator==(const Decision&) const = default;
  };

  explicit SignInThrottle(Settings settings = Settings{}) : _settings(settings) {}

  // An empty source (the internal API, whose one caller speaks for all its users) has no
  // source-wide count; its pair with the account counts like any other.
  Decision check(std::string_view username, std::string_view source, std::int64_t now_ms) const;
  void record_failure(std::string_view username, std::string_view source, std::int64_t now_ms);
  // The account's failures and the pair's are forgotten; the source's stay, so that signing in
  // to one's own account does not buy more guesses at others.
  void record_success(std::string_view username, std::string_view source);

  const Settings& settings() const { return _settings; }

private:
  struct Track {
    std::deque<std::int64_t> failures; // instants within the window, oldest first
    std::int64_t limited_until = 0;
    bool limited = false;
  };
  using Table = std::unordered_map<std::string, Track>;

  static std::string pair_key(std::string_view username, std::string_view source);
  int recent(const Table& table, const std::string& key, std::int64_t now_ms) const;
  void add(Table& table, const std::string& key, int lock_at, std::int64_t now_ms);
  // Forgets every entry with nothing left in the window, so the tables stay small.
  void sweep(std::int64_t now_ms);

  Settings _settings;
  Table _pairs;
  Table _accounts;
  Table _sources;
  std::int64_t _last_sweep_ms = 0;
};

} // namespace kasdor
