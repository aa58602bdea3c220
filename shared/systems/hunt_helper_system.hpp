#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"
#include "shared/systems/name_validation_system.hpp"

namespace kasdor {

// The paid hunt helper's rules: price, duration, the per-character record (HuntHelperRecord,
// stored as the character's `hunt_helper`, which starts as HuntHelperData::default_config),
// whether it runs, how a purchase extends it and how a client's settings are cleaned before
// they are stored. Times are whole Unix seconds.
class HuntHelperSystem {
public:
  static constexpr std::int64_t COST_KASDOR_COINS = 100;
  static constexpr std::int64_t DURATION_SECONDS = 2592000; // 30 days
  static constexpr std::int64_t MIN_PERCENT = 0;
  static constexpr std::int64_t MAX_PERCENT = 99;
  // The auto-loot name that stands for a bag's gold.
  static constexpr std::string_view GOLD_COIN_NAME = "Gold Coin";
  // A friend-heal target longer than any character name can name nobody.
  static constexpr std::size_t MAX_TARGET_NAME_LENGTH =
      NameValidationSystem::MAX_CHARACTER_NAME_LENGTH;

  // The record's "expires_at" (0 when absent) lies after now.
  static bool is_active(const Dictionary& record, std::int64_t now);
  // Until the end, never below 0.
  static std::int64_t seconds_left(const Dictionary& record, std::int64_t now);
  // {expires_at, seconds_left, is_active, config: the record}.
  static Dictionary build_state_payload(const Dictionary& record, std::int64_t now);
  // The end after one purchase: 30 days more than what is left, or from now when nothing is.
  static std::int64_t grant(std::int64_t expires_at, std::int64_t now);
  // A whole number within MIN_PERCENT..MAX_PERCENT: an integer, a real cut toward zero or a text
  // that is wholly a number, cut likewise; anything else (NaN too) gives fallback, clamped as
  // well.
  static std::int64_t sanitize_percent(const Variant& value, std::int64_t fallback = MIN_PERCENT);
  // A client's settings reduced to the record's keys without "expires_at", in the record's
  // order; known_item_names maps each name that auto loot may take to anything. Each "enabled"
  // is read as a truth value: a boolean, or a number that is not zero.
  static Dictionary sanitize_config(const Dictionary& config, const Dictionary& known_item_names);
};

} // namespace kasdor
