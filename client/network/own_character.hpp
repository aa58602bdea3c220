#pragma once

#include <cstdint>
#include <string>

#include "engine/signal.hpp"
#include "platform/variant.hpp"
#include "shared/data/map_registry.hpp"

namespace kasdor {

// The own character's state on the client, in one place. The session keeps it from program
// start to exit: the private spawn of the selected character fills it at sign-in, the player
// scene adopts it when it starts, and the server's results and pushes keep it current through
// the setters. Every setter announces its field with `changed` (also when the value stays the
// same); the HUD, the own indicators and the panels follow that signal instead of being
// refreshed by hand. No close clears it: it holds the last values until the next spawn.
//
// What the spawn carries only for the start keeps the spawn's names (local_spawn_*): the player
// scene hands the floor and place to the map switch, the backpack and equipment to the item
// nodes and the stats and skills to the stats mirror, which own them from then on.
class OwnCharacter {
public:
  // A field (or the pair set together) that changed, in the order the adoption announces them.
  enum class Field {
    BANK_GOLD,      // bank_gold: the gold carried ("gold in hand")
    BANK_BANK_GOLD, // bank_bank_gold: the gold in the bank
    KASDOR_COINS,
    SUPPORTER, // is_supporter with supporter_seconds_left
    GUILD,     // the spawn's guild tag: local_spawn_in_guild, _guild_abbreviation, _shield_color
    ACTIVE_QUESTS,
    STAMINA, // stamina_minutes with bonus_stamina_minutes
    TRAINING,
    PK_MODE,
    COMBAT_STATE,
    IN_PZ,
    LOGIN_PROTECT, // in_login_protect
  };

  OwnCharacter() = default;
  OwnCharacter(const OwnCharacter&) = delete;
  OwnCharacter& operator=(const OwnCharacter&) = delete;

  Signal<Field> changed;

  // Written on every spawn of the selected character.
  Vector2 local_spawn_position;
  // The rest only from the private spawn (the one with "items").
  std::string local_spawn_map_id = std::string(MapRegistry::DEFAULT_MAP_ID);
  Array local_spawn_items;
  Dictionary local_spawn_equipment;
  Dictionary local_spawn_stats;
  Dictionary local_spawn_skills;
  bool local_spawn_in_guild = false;
  std::string local_spawn_guild_abbreviation;
  Color local_spawn_guild_shield_color;

  // Every field but the position from the private spawn; a missing or unreadable value takes
  // its default. Then announces every field (announce_all).
  void fill_from_private_spawn(const Dictionary& payload);
  // Each field once, in the order of Field: what a listener that starts late (the player
  // scene adopting the spawn) needs to show all of it.
  void announce_all();

  std::int64_t bank_gold() const { return _bank_gold; }
  std::int64_t bank_bank_gold() const { return _bank_bank_gold; }
  std::int64_t kasdor_coins() const { return _kasdor_coins; }
  bool is_supporter() const { return _is_supporter; }
  std::int64_t supporter_seconds_left() const { return _supporter_seconds_left; }
  // quest id -> {quest_name, progress, objectives}
  const Dictionary& active_quests() const { return _active_quests; }
  double stamina_minutes() const { return _stamina_minutes; }
  double bonus_stamina_minutes() const { return _bonus_stamina_minutes; }
  std::int64_t training_seconds() const { return _training_seconds; }
  bool pk_mode_enabled() const { return _pk_mode_enabled; }
  // The own PlayerStateSystem::PlayerCombatState.
  std::int64_t combat_state() const { return _combat_state; }
  bool in_pz() const { return _in_pz; }
  bool in_login_protect() const { return _in_login_protect; }

  void set_bank_gold(std::int64_t gold);
  void set_bank_bank_gold(std::int64_t gold);
  void set_kasdor_coins(std::int64_t coins);
  void set_supporter(bool is_supporter, std::int64_t seconds_left);
  void set_active_quests(Dictionary quests);
  void set_stamina(double minutes, double bonus_minutes);
  void set_training_seconds(std::int64_t seconds);
  void set_pk_mode_enabled(bool enabled);
  void set_combat_state(std::int64_t state);
  void set_in_pz(bool in_pz);
  void set_in_login_protect(bool in_login_protect);

  // The spawn's "active_quests" list as the tracked quests: one record per entry with a
  // quest_id; other entries are skipped.
  static Dictionary quests_from_spawn(const Array& active_quests);

private:
  std::int64_t _bank_gold = 0;
  std::int64_t _bank_bank_gold = 0;
  std::int64_t _kasdor_coins = 0;
  bool _is_supporter = false;
  std::int64_t _supporter_seconds_left = 0;
  Dictionary _active_quests;
  double _stamina_minutes = 0.0;
  double _bonus_stamina_minutes = 0.0;
  std::int64_t _training_seconds = 0;
  bool _pk_mode_enabled = false;
  std::int64_t _combat_state = 0;
  bool _in_pz = false;
  bool _in_login_protect = false;
};

} // namespace kasdor
