#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct PlayerSession;
struct ServerMonster;

// What the kill of a monster by a player gives that player.
struct KillResult {
  std::int64_t gold = 0;
  Array items;        // item names, in roll order
  Array quest_events; // QuestEvent dictionaries
  std::int64_t xp_gained = 0;
  double new_xp = 0.0;
  double new_max_xp = 0.0;
  std::int64_t new_level = 0;
  bool leveled_up = false;
};

// The outcome of the shared attack roll: a refusal reason, or the raw damage.
struct AttackRoll {
  std::string reason; // empty when the attack went ahead
  std::int64_t raw_damage = 0;
  bool ammo_spent = false;
  std::int64_t weapon_type = 0; // WeaponData::WeaponType
  std::string skill;            // the skill the attack trains
};

// "attack_request", kills and the bookkeeping of damaging strikes on players, shared by weapon
// attacks and spells.
class CombatManager {
public:
  static constexpr double RESPAWN_DELAY_SEC = 15.0;
  static constexpr double RESPAWN_POSITION_JITTER = 64.0;
  static constexpr double LOOT_DESPAWN_SEC = 60.0;

  // A weapon attack on a monster or a player: {ok, reason} or the hit's result.
  static Dictionary handle_attack(World& world, ClientConnection& connection,
                                  const Dictionary& payload, Scheduler& scheduler);
  // Zone, reach, sight, ammunition and cooldown, then the roll. A refusal changes nothing; from
  // the cooldown on, the interval runs and a piece of ammunition is spent even for a miss.
  static AttackRoll _roll_attack_against(World& world, ClientConnection& connection,
                                         Vector2 target_position, std::int64_t now_ms,
                                         bool allow_in_protection_zone = false);

  // Loot bag for the top damager, experience, the quest kill event, removal at once and the
  // scheduled respawn of the same species near its origin.
  static KillResult _finalize_kill(World& world, ServerMonster& monster,
                                   ClientConnection& connection, Scheduler& scheduler);
  // Before the deadline of the session's entry against that aggressor (none counts as 0).
  static bool _has_valid_self_defense(const PlayerSession& session,
                                      std::int64_t aggressor_entity_id, std::int64_t now_ms);
  // The killer's skull and kill count after a kill outside self-defense; a ghost victim's
  // disconnect is finished at once.
  static void _finalize_pvp_kill(World& world, ClientConnection& connection,
                                 ClientConnection& target_connection, std::int64_t now_ms);

  // What follows a strike that took damage above 0 off another player, up to the victim's
  // "pvp_attack_result" (the caller sends "entity_damaged"); true when it was self-defense.
  // The attacker's login protection ends; `mark_hit_dealt` also sets its last hit dealt.
  static bool _record_damaging_player_hit(World& world, ClientConnection& attacker,
                                          ClientConnection& target, std::int64_t damage,
                                          std::int64_t now_ms, Scheduler* scheduler,
                                          bool mark_hit_dealt);
  // A player killed by another player's strike: "player_died" to the attacker's floor and,
  // unless in self-defense, the killer's bookkeeping.
  static void _on_player_killed(World& world, ClientConnection& attacker, ClientConnection& target,
                                bool self_defense, std::int64_t now_ms);
  // Ends the attacker's login protection after its own damaging hit, with the broadcast.
  static void _end_login_protection(World& world, PlayerSession& session, std::int64_t now_ms);
  // The PvE block after a damaging hit on a monster, with the broadcast on a change.
  static void _trigger_pve_block(World& world, PlayerSession& session, std::int64_t now_ms);
};

} // namespace kasdor
