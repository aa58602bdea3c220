#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.hpp"

namespace kasdor {

// The lines of the status screen, made from the mirrored figures. Pure, so the screen and its
// tests share one wording.
class StatusTexts {
public:
  static constexpr Color NOT_ACTIVE{1.0f, 0.3f, 0.3f, 1.0f};
  static constexpr std::int64_t SECONDS_PER_DAY = 86400;

  static std::string level_line(std::int64_t level);
  static std::string attack_line(std::int64_t attack);
  static std::string defense_line(std::int64_t defense);
  // A decimal number; a whole value keeps its ".0" ("Speed: 32.0").
  static std::string speed_line(double speed);
  // The mirror's status record already joins both figures ("150 / 300").
  static std::string xp_line(const std::string& figures) { return "XP: " + figures; }
  static std::string pvp_kills_line(const std::string& figures) { return "Kills PVP: " + figures; }
  // `skull_seconds` is the time the skull has left, as the server sends it.
  static std::string skull_line(std::int64_t combat_state, std::int64_t skull_seconds);
  // In the gold wallet's short thousands form ("Gold: 1.5k").
  static std::string gold_line(std::int64_t gold);
  static std::string kasdor_coins_line(std::int64_t coins);

  struct Colored {
    std::string text;
    Color color;
  };
  static Colored supporter_line(bool is_supporter, std::int64_t seconds_left);

  // Shortest text that reads back as the same number, with ".0" on whole values.
  static std::string decimal(double value);
};

} // namespace kasdor
