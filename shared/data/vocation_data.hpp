#pragma once

#include <cstdint>

namespace kasdor {

// The fixed per-vocation table shared by client and server.
class VocationData {
 public:
  enum Vocations : std::int64_t { KNIGHT = 0, PALADIN = 1, DRUID = 2, SORCERER = 3 };

  // A level-1 character before equipment.
  static constexpr std::int64_t BASE_HP = 100;
  static constexpr std::int64_t BASE_MANA = 30;
  static constexpr double BASE_CAP = 400.0;
  static constexpr double BASE_SPEED = 32.0;  // one tile per second
  static constexpr std::int64_t BASE_DEFENSE = 5;
  static constexpr std::int64_t BASE_ATTACK_UNARMED = 7;
};

}  // namespace kasdor
