#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/variant.hpp"
#include "server/managers/party_manager.hpp"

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
  XpGrantResult xp;
};

// The outcome of the shared attack roll: a refusal reason, or the raw damage.
struct AttackRoll {
  std::string reason; // empty when the attack went ahead
  std::int64_t raw_damage = 0;
  bool ammo_spent = false;
  std::int64_t weapon_type = 0; // WeaponData::WeaponType
  std::string skill;            // the skill the attack trains
};

// Where a strike comes from. The steps of a strike are the same for all three; the few that
// differ (what is shown of a miss, who trains, who is taunted or rooted) follow from it.
enum class StrikeSource { WEAPON, SPELL_CAST, WAVE_FOLLOWUP };

// One strike by a player on a monster or on another player.
struct Strike {
  StrikeSource source = StrikeSource::WEAPON;
  std::int64_t raw_damage = 0; // before mitigation
  std::int64_t now_ms = 0;
  // A weapon strike: its WeaponData::WeaponType (the projectile) and the skill a hit trains.
  std::int64_t weapon_type = 0;
  std::string skill;
  // A spell strike at the cast: a struck monster is taunted, a struck player pulled beside the
  // striker and rooted, for so many seconds (0: not at all).
  double taunt_duration_sec = 0.0;
  double root_duration_sec = 0.0;
};

struct MonsterStrikeResult {
  std::int64_t dealt = 0; // after mitigation
  bool training_dummy = false;
  std::optional<KillResult> kill; // present when the strike killed the monster
};

struct PlayerStrikeResult {
  std::int64_t dealt = 0; // after mitigation
  bool died = false;
};

// "attack_request", kills, and the strikes on monsters and players that weapon attacks,
// spells and wave follow-ups share.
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
                                 ClientConnection& target_connection, std::int64_t now_ms,
                                 Scheduler* scheduler = nullptr);

  // A strike on a monster: damage, the damage record, a taunt, a dummy's hit points back, and
  // for a weapon its projectile and, when it dealt damage, training; "entity_damaged" (for a
  // weapon only when it dealt damage); a weapon hit's block and end of login protection; then
  // the kill when the monster died. A spell's own bookkeeping follows the whole cast or run.
  static MonsterStrikeResult _strike_monster(World& world, ClientConnection& striker,
                                             ServerMonster& monster, const Strike& strike,
                                             Scheduler& scheduler);
  // A strike on a player: damage; a weapon's projectile, or a spell's "entity_damaged" and root;
  // when it dealt damage, the striker's and the victim's bookkeeping (a weapon's
  // "entity_damaged" last of it), "pvp_attack_result" to the victim, and a death.
  static PlayerStrikeResult _strike_player(World& world, ClientConnection& striker,
                                           ClientConnection& target, const Strike& strike,
                                           Scheduler& scheduler);
  // Ends the attacker's login protection after its own damaging hit, with the broadcast.
  static void _end_login_protection(World& world, PlayerSession& session, std::int64_t now_ms);
  // The PvE block after a damaging hit on a monster, with the broadcast on a change.
  static void _trigger_pve_block(World& world, PlayerSession& session, std::int64_t now_ms);
};

} // namespace kasdor
