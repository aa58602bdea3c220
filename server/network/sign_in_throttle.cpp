/*
 * Keeps failure times in three tables, by account and source pair, by account, and by source, and
 * turns their counts into a decision. check only reads the tables, so a caller must report each
 * outcome through record_failure or record_success for later decisions to change. Old times are
 * dropped when a key fails again, and whole stale entries by a sweep that record_failure starts.
 */
#include "server/network/sign_in_throttle.hpp"

#include <algorithm>

#include "platform/env_setting.hpp"

namespace kasdor {

SignInThrottleSettings SignInThrottleSettings::from_environment() {
  SignInThrottleSettings s;
  s.pair_failures =
      static_cast<int>(EnvSetting::positive("KASDOR_SIGNIN_PAIR_FAILURES", s.pair_failures));
  s.account_failures =
      static_cast<int>(EnvSetting::positive("KASDOR_SIGNIN_ACCOUNT_FAILURES", s.account_failures));
  s.address_failures =
      static_cast<int>(EnvSetting::positive("KASDOR_SIGNIN_ADDRESS_FAILURES", s.address_failures));
  // The variables are in seconds and the fields in milliseconds: the default 60,000 goes in as 60
  // and comes back as 60,000.
  s.window_ms = EnvSetting::positive("KASDOR_SIGNIN_WINDOW_SEC", s.window_ms / 1000) * 1000;
  s.lockout_ms = EnvSetting::positive("KASDOR_SIGNIN_LOCKOUT_SEC", s.lockout_ms / 1000) * 1000;
  s.delay_ms = EnvSetting::positive("KASDOR_SIGNIN_DELAY_SEC", s.delay_ms / 1000) * 1000;
  return s;
}

std::string SignInThrottle::pair_key(std::string_view username, std::string_view source) {
  // No user name holds a control character, so the pair cannot be mistaken for another.
  std::string key(username);
  key += '\n';
  key += source;
  return key;
}

int SignInThrottle::recent(const Table& table, const std::string& key, std::int64_t now_ms) const {
  auto it = table.find(key);
  if (it == table.end())
    return 0;
  // Filtered by time because reading does not prune. With a 60,000 window at 100,000, a failure at
  // 40,001 counts and one at 40,000 does not.
  const std::int64_t since = now_ms - _settings.window_ms;
  return static_cast<int>(std::count_if(it->second.failures.begin(), it->second.failures.end(),
                                        [since](std::int64_t at) { return at > since; }));
}

SignInThrottle::Decision SignInThrottle::check(std::string_view username, std::string_view source,
                                               std::int64_t now_ms) const {
  auto pair = _pairs.find(pair_key(username, source));
  // Tested before the wider counts, so a refusal wins over a delay. The flag stays set; the time
  // comparison is what ends the lockout.
  if (pair != _pairs.end() && pair->second.limited && now_ms < pair->second.limited_until)
    return {Decision::Kind::REFUSE, 0};
  const bool account_busy =
      recent(_accounts, std::string(username), now_ms) >= _settings.account_failures;
  const bool source_busy = !source.empty() && recent(_sources, std::string(source), now_ms) >=
                                                  _settings.address_failures;
  if (account_busy || source_busy)
    return {Decision::Kind::DELAY, _settings.delay_ms};
  return {};
}

void SignInThrottle::add(Table& table, const std::string& key, int lock_at, std::int64_t now_ms) {
  Track& t = table[key];
  t.failures.push_back(now_ms);
  while (!t.failures.empty() && t.failures.front() <= now_ms - _settings.window_ms)
    t.failures.pop_front();
  // A lock_at of 0 only counts. With the defaults, a fifth pair failure at 10,000 refuses the pair
  // until 40,000.
  if (lock_at > 0 && static_cast<int>(t.failures.size()) >= lock_at) {
    t.limited = true;
    t.limited_until = now_ms + _settings.lockout_ms;
  }
}

void SignInThrottle::record_failure(std::string_view username, std::string_view source,
                                    std::int64_t now_ms) {
  if (now_ms - _last_sweep_ms >= _settings.window_ms)
    sweep(now_ms);
  add(_pairs, pair_key(username, source), _settings.pair_failures, now_ms);
  add(_accounts, std::string(username), 0, now_ms);
  if (!source.empty())
    add(_sources, std::string(source), 0, now_ms);
}

void SignInThrottle::record_success(std::string_view username, std::string_view source) {
  _pairs.erase(pair_key(username, source));
  _accounts.erase(std::string(username));
}

void SignInThrottle::sweep(std::int64_t now_ms) {
  _last_sweep_ms = now_ms;
  for (Table* table : {&_pairs, &_accounts, &_sources}) {
    for (auto it = table->begin(); it != table->end();) {
      const Track& t = it->second;
      // Times are appended in order, so the newest alone tells whether any is still in the window.
      const bool recent = !t.failures.empty() && t.failures.back() > now_ms - _settings.window_ms;
      // A lockout can outlast the window, so a locked entry is kept even when its failures are
      // old.
      const bool locked = t.limited && now_ms < t.limited_until;
      it = recent || locked ? std::next(it) : table->erase(it);
    }
  }
}

} // namespace kasdor
