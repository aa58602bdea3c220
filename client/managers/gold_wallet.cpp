#include "client/managers/gold_wallet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clock.hpp"

namespace kasdor {

namespace {
constexpr double MS_PER_HOUR = 3600.0 * 1000.0;
// The first minute counts as a whole minute, so the first kill gives no wild figure.
constexpr double MIN_HOURS = 1.0 / 60.0;
} // namespace

GoldWallet::GoldWallet() : Node("GoldWallet"), _started_ms(Clock::now_ms()) {}

void GoldWallet::gain_gold(std::int64_t amount) {
  _gold += amount;
  figures_changed.emit();
}

void GoldWallet::gain_xp_progress(double amount) {
  if (!(amount > 0))
    return;
  _xp += amount;
  figures_changed.emit();
}

void GoldWallet::reset() {
  _gold = 0;
  _xp = 0.0;
  _started_ms = Clock::now_ms();
  figures_changed.emit();
}

double GoldWallet::hours_elapsed() const {
  return std::max(MIN_HOURS, static_cast<double>(Clock::now_ms() - _started_ms) / MS_PER_HOUR);
}

double GoldWallet::gold_per_hour() const { return static_cast<double>(_gold) / hours_elapsed(); }

double GoldWallet::xp_per_hour() const { return _xp / hours_elapsed(); }

std::string GoldWallet::format_k(double value) {
  const double rounded = std::round(value);
  char buf[64];
  if (std::fabs(rounded) < 1000.0) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(rounded));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.1f", rounded / 1000.0);
  std::string text = buf;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
    text.erase(text.size() - 2);
  return text + "k";
}

} // namespace kasdor
