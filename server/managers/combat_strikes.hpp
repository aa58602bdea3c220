#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/variant.hpp"
#include "shared/systems/experience_system.hpp"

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

// The strikes on monsters and players and what follows a kill, one set for weapon attacks
// (CombatManager), spells (SpellManager) and wave follow-ups (SpellWaveFollowUp), so that a
// kill gives the same loot, experience and quest progress however it was made.
class CombatStrikes {
public:
  // A strike on a monster: damage, the damage record, a taunt, a dummy's hit points back, and
  // for a weapon its projectile and, when it dealt damage, training; "entity_damaged" (for a
  // weapon only when it dealt damage); a weapon hit's block and end of login protection; then
  // the kill when the monster died. A spell's own bookkeeping follows the whole cast or run
  // (spell_hits_landed).
  static MonsterStrikeResult strike_monster(World& world, ClientConnection& striker,
                                            ServerMonster& monster, const Strike& strike,
                                            Scheduler& scheduler);
  // A strike on a player: damage; a weapon's projectile, or a spell's "entity_damaged" and root;
  // when it dealt damage, the striker's and the victim's bookkeeping (a weapon's
  // "entity_damaged" last of it), "pvp_attack_result" to the victim, and a death.
  static PlayerStrikeResult strike_player(World& world, ClientConnection& striker,
                                          ClientConnection& target, const Strike& strike,
                                          Scheduler& scheduler);
  // After a cast's or a follow-up run's strikes, when one dealt damage (a run: struck anybody
  // new): the caster's last hit, the end of its login protection, and its block against
  // monsters when it struck one.
  static void spell_hits_landed(World& world, PlayerSession& caster, std::int64_t now_ms,
                                bool struck_a_monster);

  // Loot bag for the top damager, experience (through the party's share), the quest kill
  // event, removal at once and the scheduled respawn of the same species near its origin.
  static KillResult finalize_kill(World& world, ServerMonster& monster,
                                  ClientConnection& connection, Scheduler& scheduler);
  // The killer's skull and kill count after a kill outside self-defense; a ghost victim's
  // disconnect is finished at once.
  static void finalize_pvp_kill(World& world, ClientConnection& connection,
                                ClientConnection& target_connection, std::int64_t now_ms,
                                Scheduler* scheduler = nullptr);

  // Before the deadline of the session's entry against that aggressor (none counts as 0).
  static bool has_valid_self_defense(const PlayerSession& session, std::int64_t aggressor_entity_id,
                                     std::int64_t now_ms);
  // Ends the attacker's login protection after its own damaging hit, with the broadcast.
  static void end_login_protection(World& world, PlayerSession& session, std::int64_t now_ms);
  // The PvE block after a damaging hit on a monster (or by one), with the broadcast on a change.
  static void trigger_pve_block(World& world, PlayerSession& session, std::int64_t now_ms);
};

} // namespace kasdor
