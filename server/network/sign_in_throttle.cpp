#include "server/network/sign_in_throttle.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace kasdor {

namespace {

// A whole number of at least 1 from the environment, or the fallback.
std::int64_t positive_setting(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr)
    return fallback;
  const std::string_view s(text);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 1 ||
      value > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return value;
}

} // namespace

SignInThrottleSettings SignInThrottleSettings::from_environment() {
  SignInThrottleSettings s;
  s.account_failures =
      static_cast<int>(positive_setting("KASDOR_SIGNIN_ACCOUNT_FAILURES", s.account_failures));
  s.address_failures =
      static_cast<int>(positive_setting("KASDOR_SIGNIN_ADDRESS_FAILURES", s.address_failures));
  s.window_ms = positive_setting("KASDOR_SIGNIN_WINDOW_SEC", s.window_ms / 1000) * 1000;
  s.lockout_ms = positive_setting("KASDOR_SIGNIN_LOCKOUT_SEC", s.lockout_ms / 1000) * 1000;
  return s;
}

bool SignInThrottle::limited(const Table& table, std::string_view key, std::int64_t now_ms) {
  auto it = table.find(std::string(key));
  return it != table.end() && it->second.limited && now_ms < it->second.limited_until;
}

bool SignInThrottle::is_limited(std::string_view username, std::string_view address,
                                std::int64_t now_ms) const {
  return limited(_accounts, username, now_ms) ||
         (!address.empty() && limited(_addresses, address, now_ms));
}

void SignInThrottle::add(Table& table, std::string_view key, int limit, std::int64_t now_ms) {
  Track& t = table[std::string(key)];
  t.failures.push_back(now_ms);
  while (!t.failures.empty() && t.failures.front() <= now_ms - _settings.window_ms)
    t.failures.pop_front();
  if (static_cast<int>(t.failures.size()) >= limit) {
    t.limited = true;
    t.limited_until = now_ms + _settings.lockout_ms;
  }
}

void SignInThrottle::record_failure(std::string_view username, std::string_view address,
                                    std::int64_t now_ms) {
  if (now_ms - _last_sweep_ms >= _settings.window_ms)
    sweep(now_ms);
  add(_accounts, username, _settings.account_failures, now_ms);
  if (!address.empty())
    add(_addresses, address, _settings.address_failures, now_ms);
}

void SignInThrottle::record_success(std::string_view username) {
  _accounts.erase(std::string(username));
}

void SignInThrottle::sweep(std::int64_t now_ms) {
  _last_sweep_ms = now_ms;
  for (Table* table : {&_accounts, &_addresses}) {
    for (auto it = table->begin(); it != table->end();) {
      const Track& t = it->second;
      const bool recent = !t.failures.empty() && t.failures.back() > now_ms - _settings.window_ms;
      const bool locked = t.limited && now_ms < t.limited_until;
      it = recent || locked ? std::next(it) : table->erase(it);
    }
  }
}

} // namespace kasdor
