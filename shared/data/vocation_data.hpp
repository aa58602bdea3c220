#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kasdor {

// Hit points and mana restored once per interval (seconds).
struct VocationRegen {
  std::int64_t hp_amount = 0;
  double hp_interval = 0.0;
  std::int64_t mana_amount = 0;
  double mana_interval = 0.0;
};

struct VocationEntry {
  std::string_view name; // display name
  std::int64_t hp_per_level = 0;
  std::int64_t mana_per_level = 0;
  std::int64_t cap_per_level = 0;
  VocationRegen regen;
  // Factor on every skill-experience gain, in the order of SkillData::SKILLS.
  std::array<double, 7> skill_multipliers{};

  // 1.0 for a name outside the seven skills.
  double skill_multiplier(std::string_view skill_name) const;
};

// The fixed per-vocation table shared by client and server.
class VocationData {
public:
  enum Vocations : std::int64_t { KNIGHT = 0, PALADIN = 1, DRUID = 2, SORCERER = 3 };

  // A level-1 character before equipment.
  static constexpr std::int64_t BASE_HP = 100;
  static constexpr std::int64_t BASE_MANA = 30;
  static constexpr double BASE_CAP = 400.0;
  static constexpr double BASE_SPEED = 32.0; // one tile per second
  static constexpr std::int64_t BASE_DEFENSE = 5;

  // The table's key test: ids 0 to 3.
  static bool has(std::int64_t vocation);
  // nullptr for an id the table does not hold.
  static const VocationEntry* find(std::int64_t vocation);
  // Empty for an id the table does not hold.
  static std::string_view display_name(std::int64_t vocation);
};

} // namespace kasdor
