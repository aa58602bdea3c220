#pragma once

#include <cstdint>
#include <string>

#include "shared/entities/entity.hpp"

namespace kasdor {

// The persistent character.
struct PlayerEntity : Entity {
  std::int64_t vocation = 0; // VocationData::Vocations
  std::int64_t outfit = -1;  // -1: the own vocation's look
  std::int64_t attack_damage = 0;
  std::int64_t gold = 0;
  std::int64_t bank_gold = 0;
  std::int64_t kasdor_coins = 500;
  std::string owner_account;
  Dictionary hunt_helper; // HuntHelperRecord
  std::int64_t guild_id = 0;
  std::int64_t guild_rank = 0;
  double last_seen_at = 0.0;
  Array items;       // backpack ItemEntry dictionaries in slot order
  Dictionary quests; // quest id -> QuestProgress
  std::int64_t quest_points = 0;
  double stamina_minutes = 2520.0;
  double bonus_stamina_minutes = 180.0;
  std::int64_t training_seconds = 0;
  std::int64_t combat_state = 0; // PlayerCombatState; rebuilt at sign-in, not trusted from storage
  bool pk_mode_enabled = false;
  std::int64_t pvp_kill_count = 0;
  double pvp_kill_window_started_at = 0.0;
  std::int64_t pvp_kills_total = 0;
  double pvp_skull_active_since = 0.0;
  double cap_total = 400.0;
  std::int64_t hit_chance = 75;
  std::int64_t min_damage = 0;

  // Base stats, the default hunt helper, the starting skills, 20 slots and the eight empty
  // equipment slots. Vocation and level are not applied: callers recalculate afterwards.
  PlayerEntity();

  Dictionary to_dict() const override;
  void apply_dict(const Dictionary& d) override;

  static const char* const EQUIPMENT_SLOTS[8];
  static Dictionary empty_equipment();
};

} // namespace kasdor
