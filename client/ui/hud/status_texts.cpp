/*
 * Turns the character's numbers into finished display lines; each function works from its
 * arguments alone and keeps no state. The level, attack and defense lines print the integer as it
 * is, speed goes through the shared decimal formatter, and the skull and supporter lines choose
 * their form from the state and the time left.
 */
#include "client/ui/hud/status_texts.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "client/managers/gold_wallet.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "shared/systems/player_state_system.hpp"

namespace kasdor {

std::string StatusTexts::level_line(std::int64_t level) {
  return "Level: " + std::to_string(level);
}

std::string StatusTexts::attack_line(std::int64_t attack) {
  return "Attack: " + std::to_string(attack);
}

std::string StatusTexts::defense_line(std::int64_t defense) {
  return "Defense: " + std::to_string(defense);
}

std::string StatusTexts::speed_line(double speed) { return "Speed: " + decimal(speed); }

std::string StatusTexts::skull_line(std::int64_t combat_state, std::int64_t skull_seconds) {
  // A negative time counts as zero, so neither form below can print a minus sign.
  std::int64_t s = skull_seconds > 0 ? skull_seconds : 0;
  char buf[64];
  switch (combat_state) {
  case PlayerStateSystem::PK_WHITE:
    // Minutes are not wrapped into hours: 4000 seconds give "66:40".
    std::snprintf(buf, sizeof buf, "Skull: %02lld:%02lld remaining", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
    return buf;
  case PlayerStateSystem::PK_RED:
  case PlayerStateSystem::PK_BLACK:
    // Leftover seconds are dropped: 7384 seconds give "2h03m".
    std::snprintf(buf, sizeof buf, "Skull: %lldh%02lldm remaining",
                  static_cast<long long>(s / 3600), static_cast<long long>(s % 3600 / 60));
    return buf;
  default:
    return "Skull: none";
  }
}

std::string StatusTexts::gold_line(std::int64_t gold) {
  return "Gold: " + GoldWallet::format_k(static_cast<double>(gold));
}

std::string StatusTexts::kasdor_coins_line(std::int64_t coins) {
  return "Kasdor Coins: " + GoldWallet::format_k(static_cast<double>(coins));
}

StatusTexts::Colored StatusTexts::supporter_line(bool is_supporter, std::int64_t seconds_left) {
  if (!is_supporter || seconds_left <= 0)
    return {"Supporter: not active", NOT_ACTIVE};
  // Whole days, rounded down: 90000 seconds read "1 day left" and 172800 read "2 days left". Under
  // one day the line reads "0 days left" and keeps the active colour.
  std::int64_t days = seconds_left / SECONDS_PER_DAY;
  return {"Supporter: " + std::to_string(days) + (days == 1 ? " day left" : " days left"),
          SupporterIndicator::GOLD};
}

std::string StatusTexts::decimal(double value) {
  // Infinity would otherwise come out of the steps below as "inf.0".
  if (!std::isfinite(value))
    return "0.0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc())
    return "0.0";
  std::string s(buf, end);
  // 32 becomes "32.0", while 32.5 and exponent forms such as "1e+30" stay as they are.
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

} // namespace kasdor
