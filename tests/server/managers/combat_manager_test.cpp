/*
 * Runs attacks in a small world whose dice are fixed, and checks the reply, the state of both
 * sides and the exact messages queued. Most tests go through the attack handler, which first
 * applies its gates and then strikes; a few call the strike functions directly to reach a step
 * without those gates. The later tests follow a death further: loot, skulls, ghosts and respawn.
 * Nothing runs by itself: cooldowns end when a test advances the clock, and scheduled work such as
 * respawns and bag removal happens in the ticks it asks for.
 */
#include "server/managers/combat_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/combat_strikes.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/pk_mode_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Conn = std::shared_ptr<ClientConnection>;
using Mon = std::shared_ptr<ServerMonster>;
using PS = PlayerStateSystem;

// The quantity is written over the template. Zero is a useful value: it makes an ammo stack that
// exists but is empty.
Dictionary item(const char* name, std::int64_t quantity = 1) {
  Dictionary d = WeaponData::get_equipment_template(name);
  d.set("quantity", quantity);
  return d;
}

double skill_exp(const Conn& c, const char* skill) {
  return c->session->entity->skills.get(skill).as_dictionary().get("exp").to_real();
}

// Rolls always hit for exactly the attacker's least damage; loot takes the least gold and
// every drop.
struct Arena {
  // Only the fallback for an empty script. A test can still push a value first to decide the next
  // roll, as the missed arrow does.
  Arena() { fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW); }

  // With defense and armor at zero nothing is taken off a hit, so the default damage brings a
  // victim from 100 to exactly 95.
  Conn fighter(const std::string& name, Vector2 at, std::int64_t damage = 5) {
    Conn c = fx.connect(name, at);
    PlayerEntity& e = *c->session->entity;
    e.max_hp = e.hp = 100.0;
    e.hit_chance = 100;
    e.min_damage = damage;
    e.attack_damage = damage;
    e.defense = 0;
    e.armor = 0;
    return c;
  }

  // The high default keeps the monster alive through several hits of 5. Tests that want a kill
  // lower hp themselves.
  Mon monster(Vector2 at, double hp = 1000.0, const std::string& species = "slime") {
    Mon m = fx.world.spawn_monster(species, at);
    m->entity->max_hp = m->entity->hp = hp;
    m->entity->defense = 0;
    return m;
  }

  Dictionary attack(const Conn& c, std::int64_t target_id) {
    return CombatManager::handle_attack(fx.world, *c, Dictionary{{"target_id", target_id}},
                                        fx.scheduler);
  }

  // Counts the queued broadcasts of one type, and with an entity id only those about that entity.
  // Ids are compared only when not negative, so a payload without an id, read as -2, can't match
  // one by accident.
  int broadcasts(std::string_view type, std::int64_t entity_id = -1) const {
    int n = 0;
    for (const auto& b : fx.world.outbound_broadcasts) {
      if (b.type() == type &&
          (entity_id < 0 || b.payload().get("entity_id").to_int(-2) == entity_id))
        ++n;
    }
    return n;
  }

  // Marks the tile under a world position, on the default floor only.
  void protect(Vector2 at) {
    fx.floor()->protection_tiles.insert(MovementSystem::world_to_tile(at));
  }

  WorldFixture fx;
};

std::string reason(const Dictionary& r) { return r.get("reason").to_string(); }

TEST(CombatManager, RefusalsNameTheirGateAndChangeNothing) {
  struct Case {
    const char* shows;
    // Runs after the attacker has been placed, so it can also change the attacker. Each row clears
    // the gates that would answer first, so that the one it names gives the reason.
    std::function<std::int64_t(Arena&, const Conn&)> setup; // the target id
    const char* reason;
  };
  const Case cases[] = {
      {"an id that names nothing", [](Arena&, const Conn&) { return 9999; }, "invalid_target"},
      {"an NPC",
       [](Arena& a, const Conn&) { return a.fx.world.spawn_npc(NpcData{}, tile_centre(1, 0))->id; },
       "invalid_target"},
      {"a ground bag",
       [](Arena& a, const Conn&) {
         return a.fx.world.add_ground_item(Array{}, 5, tile_centre(1, 0));
       },
       "invalid_target"},
      {"the attacker itself", [](Arena&, const Conn& c) { return c->session->entity_id; },
       "invalid_target"},
      {"a dead attacker",
       [](Arena& a, const Conn& c) {
         c->session->entity->hp = 0.0;
         return a.monster(tile_centre(1, 0))->id;
       },
       "player_dead"},
      {"a monster on another floor",
       [](Arena& a, const Conn&) {
         // The same coordinates as a neighbour in reach, so only the floor can be the cause of the
         // refusal.
         a.fx.floor("cave");
         return a.fx.world.spawn_monster("slime", tile_centre(1, 0), "cave")->id;
       },
       "invalid_target"},
      {"a monster on a protection tile",
       [](Arena& a, const Conn&) {
         a.protect(tile_centre(1, 0));
         return a.monster(tile_centre(1, 0))->id;
       },
       "protection_zone"},
      {"an attacker on a protection tile",
       [](Arena& a, const Conn& c) {
         a.protect(c->session->position);
         return a.monster(tile_centre(1, 0))->id;
       },
       "protection_zone"},
      {"a player in a protection zone, with PK mode",
       [](Arena& a, const Conn& c) {
         // PK mode is on to rule out pk_mode_disabled as the answer; the protected tiles alone
         // must refuse.
         c->session->entity->pk_mode_enabled = true;
         Conn v = a.fighter("Victim", tile_centre(0, 1));
         a.protect(tile_centre(0, 0));
         a.protect(tile_centre(0, 1));
         return v->session->entity_id;
       },
       "protection_zone"},
      {"melee two tiles away",
       [](Arena& a, const Conn&) { return a.monster(tile_centre(2, 0))->id; }, "out_of_range"},
      {"a wall between",
       [](Arena& a, const Conn& c) {
         // Melee would already fail on range at two tiles. The wand reaches that far, so the solid
         // tile between the two is what stops the attack.
         c->session->entity->equipment.set("weapon", item("Wand"));
         a.fx.floor()->movement_grid.set_point_solid({1, 0}, true);
         return a.monster(tile_centre(2, 0))->id;
       },
       "no_line_of_sight"},
      {"a bow without arrows",
       [](Arena& a, const Conn& c) {
         c->session->entity->equipment.set("weapon", item("Bow"));
         return a.monster(tile_centre(3, 0))->id;
       },
       "no_ammo"},
      {"a bow with an empty stack",
       [](Arena& a, const Conn& c) {
         // A stack with quantity 0 has to count like an empty slot.
         c->session->entity->equipment.set("weapon", item("Bow"));
         c->session->entity->equipment.set("ammo", item("Arrow", 0));
         return a.monster(tile_centre(3, 0))->id;
       },
       "no_ammo"},
      {"a player without PK mode or a right",
       [](Arena& a, const Conn&) {
         return a.fighter("Victim", tile_centre(1, 0))->session->entity_id;
       },
       "pk_mode_disabled"},
      {"a login-protected player",
       [](Arena& a, const Conn& c) {
         // Without PK mode the attack would be refused before the login protection of the victim
         // showed.
         c->session->entity->pk_mode_enabled = true;
         Conn v = a.fighter("Victim", tile_centre(1, 0));
         PS::trigger_login_protect(*v->session, Clock::now_ms());
         return v->session->entity_id;
       },
       "login_protect"},
      {"a dead player",
       [](Arena& a, const Conn& c) {
         c->session->entity->pk_mode_enabled = true;
         Conn v = a.fighter("Victim", tile_centre(1, 0));
         v->session->entity->hp = 0.0;
         return v->session->entity_id;
       },
       "invalid_target"},
  };
  for (const Case& c : cases) {
    Arena a;
    Conn attacker = a.fighter("Attacker", tile_centre(0, 0));
    const std::int64_t target = c.setup(a, attacker);
    // Copied after the setup, which may have put a weapon into the hand. Only changes made by the
    // attack itself count.
    const Dictionary equipment = attacker->session->entity->equipment;
    // Setting up the scene can queue messages too, and the check below expects none at all.
    a.fx.clear_queues();
    const Dictionary r = a.attack(attacker, target);
    EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", c.reason}})) << c.shows;
    // A refusal must not start the cooldown, or a player would pay for an attack that never took
    // place.
    EXPECT_EQ(attacker->session->next_attack_ready_ms, 0) << c.shows;
    EXPECT_EQ(attacker->session->entity->equipment, equipment) << c.shows;
    EXPECT_TRUE(a.fx.world.outbound_broadcasts.empty()) << c.shows;
    // Not every target is a monster: for the other ids there is no monster, and the check is
    // skipped.
    if (auto m = a.fx.world.get_monster(target)) {
      EXPECT_EQ(m->entity->hp, m->entity->max_hp) << c.shows;
    }
  }
}

TEST(CombatManager, TheCooldownAcceptsTheNextAttackExactlyAtItsDeadline) {
  Arena a;
  Conn attacker = a.fighter("Attacker", tile_centre(0, 0));
  attacker->session->entity->equipment.set("weapon", item("Dagger"));
  Mon slime = a.monster(tile_centre(0, 0)); // the own tile is in reach
  const std::int64_t start = Clock::now_ms();
  ASSERT_TRUE(a.attack(attacker, slime->id).get("ok").to_bool());
  // The dagger's cooldown is 714 ms. At 713 ms the attack is still refused; at 714 ms, the
  // deadline itself, it is accepted.
  EXPECT_EQ(attacker->session->next_attack_ready_ms, start + 714);
  Clock::advance_ms(713);
  EXPECT_EQ(reason(a.attack(attacker, slime->id)), "attack_on_cooldown");
  Clock::advance_ms(1);
  EXPECT_TRUE(a.attack(attacker, slime->id).get("ok").to_bool());
}

TEST(CombatManager, TheLastArrowEmptiesTheSlotAndAMissStillSpendsOne) {
  Arena a;
  Conn archer = a.fighter("Archer", tile_centre(0, 0));
  PlayerEntity& e = *archer->session->entity;
  e.equipment.set("weapon", item("Bow"));
  e.equipment.set("ammo", item("Arrow", 2));
  Mon slime = a.monster(tile_centre(5, 0));

  a.fx.rng->push_int(100); // a miss
  // Lowered from 100 so that the pushed roll of 100 misses.
  e.hit_chance = 50;
  Dictionary miss = a.attack(archer, slime->id);
  EXPECT_EQ(miss.get("damage").to_int(), 0);
  // The shot is spent although it missed: two arrows become one, and the reply carries the new
  // equipment.
  EXPECT_EQ(miss.get("equipment").as_dictionary().get("ammo").as_dictionary().get("quantity"),
            Variant(1));
  EXPECT_EQ(a.broadcasts(NetworkProtocol::ENTITY_DAMAGED), 0);
  // A miss deals no valid hit, but it does count as combat activity, which is stamped with the
  // current time.
  EXPECT_EQ(archer->session->last_valid_hit_dealt_ms, PlayerSession::LONG_AGO_MS);
  EXPECT_EQ(archer->session->last_combat_activity_ms, Clock::now_ms());

  // Lets the bow's cooldown pass, so the next attack is judged on its own.
  Clock::advance_ms(1000);
  e.hit_chance = 100;
  Dictionary hit = a.attack(archer, slime->id);
  // Using the last arrow empties the slot; it doesn't leave a stack with quantity 0.
  EXPECT_TRUE(hit.get("equipment").as_dictionary().get("ammo").is_nil());
  const auto& projectile = a.fx.world.outbound_broadcasts;
  int projectiles = 0;
  for (const auto& b : projectile) {
    if (b.type() != NetworkProtocol::ENTITY_PROJECTILE)
      continue;
    ++projectiles;
    EXPECT_EQ(b.payload().get("weapon_type"), Variant("distance"));
  }
  // One for the miss and one for the hit: the arrow flies either way.
  EXPECT_EQ(projectiles, 2);
  Clock::advance_ms(1000);
  EXPECT_EQ(reason(a.attack(archer, slime->id)), "no_ammo");
}

TEST(CombatManager, ADamagingHitOnAMonsterTrainsBlocksAndEndsLoginProtection) {
  Arena a;
  Conn attacker = a.fighter("Attacker", tile_centre(0, 0));
  PlayerSession& s = *attacker->session;
  // Started here so that the hit has a protection to end, which shows up as one broadcast of its
  // own.
  PS::trigger_login_protect(s, Clock::now_ms());
  Mon slime = a.monster(tile_centre(1, 0));
  const std::int64_t first = Clock::now_ms();
  Dictionary r = a.attack(attacker, slime->id);
  EXPECT_EQ(r.get("damage").to_int(), 5);
  EXPECT_EQ(r.get("monster_hp").to_real(), 995.0);
  // Equipment is part of the reply when ammunition was spent. Bare hands use none.
  EXPECT_FALSE(r.has("equipment"));
  EXPECT_EQ(s.entity->combat_state, PS::PZ_BLOCK_PVE);
  // The block lasts 30 seconds from the hit.
  EXPECT_EQ(s.pz_block_pve_expires_at_ms, first + 30000);
  EXPECT_EQ(s.last_valid_hit_dealt_ms, first);
  EXPECT_FALSE(PS::is_login_protected(s, first));
  EXPECT_GT(skill_exp(attacker, "fist"), 0.0);
  EXPECT_EQ(a.fx.queued_to(attacker->peer_id, NetworkProtocol::SKILLS_UPDATE).size(), 1u);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::ENTITY_DAMAGED, slime->id), 1);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::PLAYER_STATE_UPDATE), 1);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE), 1);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::ENTITY_PROJECTILE), 0); // melee
  EXPECT_EQ(slime->get_top_damage_player_id(), s.entity_id);

  Clock::advance_ms(5000);
  a.attack(attacker, slime->id);
  // Another hit moves the end of the block on, to 35 s after the first one. The state itself
  // doesn't change and the protection is already gone, so neither is broadcast again.
  EXPECT_EQ(s.pz_block_pve_expires_at_ms, first + 5000 + 30000);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::PLAYER_STATE_UPDATE), 1);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE), 1);
}

TEST(CombatManager, AKillDropsTheBagRewardsAndRespawnsAfterItsDelay) {
  Arena a;
  // A quest that needs a single slime, so this one kill completes it and the reply has exactly one
  // event to report.
  a.fx.world.quest_definitions.add(QuestData::from_dict(Dictionary{
      {"quest_id", "one_slime"},
      {"objectives",
       Array{Dictionary{{"type", QuestData::KILL}, {"target", "slime"}, {"required_count", 1}}}}}));
  Conn killer = a.fighter("Killer", tile_centre(0, 0));
  Conn helper = a.fighter("Helper", tile_centre(0, 1));
  QuestSystem::start_quest(*killer->session->entity,
                           *a.fx.world.quest_definitions.find("one_slime"));
  Mon slime = a.monster(tile_centre(1, 0), 30.0);
  slime->respawn_delay_sec = 3.0;
  slime->spawn_position = tile_centre(1, 0);
  slime->record_damage(helper->session->entity_id, 20); // the top damager owns the bag
  // One point left, so the next hit kills. The killer's share stays far below the helper's 20,
  // which separates the owner of the bag from the one who gets the experience.
  slime->entity->hp = 1.0;
  // Kept aside because the kill removes the monster from the world, and later checks still need
  // its id.
  const std::int64_t slime_id = slime->id;
  const double xp_before = killer->session->entity->xp;

  Dictionary r = a.attack(killer, slime_id);
  EXPECT_TRUE(r.get("died").to_bool());
  EXPECT_GT(r.get("damage").to_int(), 0);
  EXPECT_EQ(r.get("xp_gained").to_int(), 40);
  EXPECT_EQ(killer->session->entity->xp, xp_before + 40);
  const Dictionary& loot = r.get("loot").as_dictionary();
  // The dice take the lowest roll, which gives the least gold, 5, and lets every possible drop
  // succeed, seven items in all.
  EXPECT_EQ(loot.get("gold"), Variant(5));
  EXPECT_EQ(loot.get("items").as_array().size(), 7u);
  ASSERT_EQ(r.get("quest_events").as_array().size(), 1u);
  EXPECT_TRUE(r.get("quest_events").as_array()[0].as_dictionary().get("completed").to_bool());
  // The dead monster has to leave both the registry and its floor, or it could still be found as a
  // target.
  EXPECT_FALSE(a.fx.world.entity_registry.is_registered(slime_id));
  EXPECT_FALSE(a.fx.floor()->monsters.contains(slime_id));
  ASSERT_EQ(a.fx.floor()->ground_items.size(), 1u);
  const auto bag = a.fx.floor()->ground_items.begin()->second;
  EXPECT_EQ(bag->owner_entity_id, helper->session->entity_id);
  EXPECT_EQ(bag->gold, 5);
  EXPECT_EQ(bag->items.front(),
            (Variant(Dictionary{{"name", "Small Health Potion"}, {"quantity", 1}})));

  // A tick is a tenth of a second: 29 of them make 2.9 s, and the thirtieth reaches the delay of 3
  // s.
  a.fx.tick(29); // 2.9 s: not yet
  EXPECT_TRUE(a.fx.floor()->monsters.empty());
  a.fx.tick(1);
  ASSERT_EQ(a.fx.floor()->monsters.size(), 1u);
  const Mon reborn = a.fx.floor()->monsters.begin()->second;
  // The monster that comes back is a new entity with a new id. It takes over the species, the
  // spawn position and the delay, so it can respawn again after its next death.
  EXPECT_NE(reborn->id, slime_id);
  EXPECT_EQ(reborn->species, "slime");
  EXPECT_EQ(reborn->spawn_position, tile_centre(1, 0));
  EXPECT_EQ(reborn->respawn_delay_sec, 3.0);

  // 30 ticks have passed already, so this makes 599, or 59.9 s. The next one reaches 60 s and
  // removes the bag.
  a.fx.tick(569); // 59.9 s after the kill
  EXPECT_EQ(a.fx.floor()->ground_items.size(), 1u);
  a.fx.tick(1);
  EXPECT_TRUE(a.fx.floor()->ground_items.empty());
}

TEST(CombatManager, TheDummyNeverDiesAndTrainsAtHalfTheRate) {
  struct Case {
    const char* shows;
    Variant shield; // what the shield slot holds
    bool trains_shielding;
  };
  const Case cases[] = {
      {"without a shield", Variant(), false},
      {"with a shield", item("Wooden Shield"), true},
      {"with anything in the shield slot", Variant("Wooden Shield"), true},
  };
  // Both fighters strike once in the same arena with the same damage. The one on the slime gives
  // the full rate against which the dummy's half is measured.
  for (const Case& c : cases) {
    Arena a;
    Conn on_slime = a.fighter("Slimer", tile_centre(0, 0));
    Conn on_dummy = a.fighter("Trainee", tile_centre(5, 5));
    // Nil stands for an empty slot. The check looks only at whether something is there, so a bare
    // string trains shielding as well as a real item.
    on_dummy->session->entity->equipment.set("shield", c.shield);
    Mon slime = a.monster(tile_centre(1, 0));
    Mon dummy = a.fx.world.spawn_monster("training_dummy", tile_centre(5, 6));
    a.protect(tile_centre(5, 5)); // the dummy may be hit from and on protection tiles
    a.protect(tile_centre(5, 6));
    a.attack(on_slime, slime->id);
    Dictionary r = a.attack(on_dummy, dummy->id);
    EXPECT_TRUE(r.get("ok").to_bool()) << c.shows;
    EXPECT_FALSE(r.get("died").to_bool()) << c.shows;
    // The hit counts for training, yet the dummy's hp must stay at its maximum.
    EXPECT_EQ(r.get("monster_hp"), r.get("monster_max_hp")) << c.shows;
    EXPECT_FALSE(r.has("xp_gained") || r.has("loot")) << c.shows;
    EXPECT_EQ(skill_exp(on_dummy, "fist"), skill_exp(on_slime, "fist") / 2) << c.shows;
    EXPECT_EQ(skill_exp(on_dummy, "shielding") > 0.0, c.trains_shielding) << c.shows;
    // Training still starts the ordinary block from fighting monsters.
    EXPECT_EQ(on_dummy->session->entity->combat_state, PS::PZ_BLOCK_PVE) << c.shows;
  }
}

TEST(CombatManager, SelfDefenseLetsAVictimStrikeBackWithoutASkullOrBlock) {
  Arena a;
  Conn aggressor = a.fighter("Aggressor", tile_centre(0, 0));
  Conn victim = a.fighter("Victim", tile_centre(1, 0));
  Conn third = a.fighter("Third", tile_centre(1, 1));
  // Only the aggressor may attack freely. The victim and the third player keep PK mode off, so
  // whatever the victim is allowed to do must come from self-defense.
  aggressor->session->entity->pk_mode_enabled = true;
  const std::int64_t hit_at = Clock::now_ms();
  Dictionary r = a.attack(aggressor, victim->session->entity_id);
  EXPECT_EQ(r.get("target_hp").to_real(), 95.0);
  EXPECT_EQ(aggressor->session->entity->combat_state, PS::PZ_BLOCK_PVP);
  // The entry stores when the right ends, 60 s after the hit, under the entity id of the
  // aggressor.
  EXPECT_EQ(*victim->session->self_defense_entries.find(aggressor->session->entity_id),
            hit_at + 60000);
  EXPECT_EQ(victim->session->last_combat_activity_ms, hit_at);
  const auto pushed = a.fx.queued_to(victim->peer_id, NetworkProtocol::PVP_ATTACK_RESULT);
  // The victim gets the result of the hit in a message of its own, because only the attacker sees
  // the reply.
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].payload(), (Dictionary{{"attacker_id", aggressor->session->entity_id},
                                             {"hp", 95.0},
                                             {"max_hp", 100.0},
                                             {"damage", 5}}));

  EXPECT_TRUE(a.attack(victim, aggressor->session->entity_id).get("ok").to_bool());
  // Striking back leaves the defender's state normal.
  EXPECT_EQ(victim->session->entity->combat_state, PS::NORMAL);
  // The answer must not give the aggressor a right in turn, or both could go on under
  // self-defense.
  EXPECT_FALSE(aggressor->session->self_defense_entries.contains(victim->session->entity_id));
  // Past the victim's own cooldown, so that the refusal below comes from the missing right. It
  // holds against the aggressor and nobody else.
  Clock::advance_ms(1000);
  EXPECT_EQ(reason(a.attack(victim, third->session->entity_id)), "pk_mode_disabled");

  // The right ends at its deadline: valid at 59999 ms and gone at 60000. The attack cooldown
  // treats its deadline the other way round and accepts at that very moment.
  EXPECT_TRUE(CombatStrikes::has_valid_self_defense(*victim->session, aggressor->session->entity_id,
                                                    hit_at + 59999));
  EXPECT_FALSE(CombatStrikes::has_valid_self_defense(
      *victim->session, aggressor->session->entity_id, hit_at + 60000));

  // A kill in self-defense counts nothing and gives no skull.
  aggressor->session->entity->hp = 1.0;
  Dictionary kill = a.attack(victim, aggressor->session->entity_id);
  EXPECT_TRUE(kill.get("died").to_bool());
  // The death is still marked as caused by a player, although the kill isn't counted for the
  // victor.
  EXPECT_TRUE(aggressor->session->last_death_was_pvp);
  EXPECT_EQ(victim->session->entity->combat_state, PS::NORMAL);
  EXPECT_EQ(victim->session->entity->pvp_kills_total, 0);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::PLAYER_DIED, aggressor->session->entity_id), 1);
}

TEST(CombatManager, ADamagingPlayerHitCancelsTheVictimsLogoutAndEndsTheAttackersProtection) {
  Arena a;
  Conn attacker = a.fighter("Attacker", tile_centre(0, 0));
  Conn victim = a.fighter("Victim", tile_centre(1, 0));
  attacker->session->entity->pk_mode_enabled = true;
  PS::trigger_login_protect(*attacker->session, Clock::now_ms());
  // Starts a logout that has to wait, which gives the hit something to cancel. An id of -1 means
  // that none is pending.
  LogoutManager::handle_request(a.fx.world, *victim, &a.fx.scheduler);
  ASSERT_NE(victim->session->pending_logout_id, -1);
  a.attack(attacker, victim->session->entity_id);
  EXPECT_EQ(victim->session->pending_logout_id, -1);
  EXPECT_EQ(a.fx.queued_to(victim->peer_id, NetworkProtocol::LOGOUT_CANCELLED).size(), 1u);
  EXPECT_FALSE(PS::is_login_protected(*attacker->session, Clock::now_ms()));
}

TEST(CombatManager, AWeaponHitOnAPlayerShowsItsDamageAfterTheAttackersStateChanges) {
  struct Case {
    const char* shows;
    bool pk_mode;       // off: the attacker strikes back in self-defense
    bool protected_;    // the attacker's login protection runs
    const char* weapon; // empty: bare hands
    std::int64_t hit_chance;
    std::vector<std::string_view> broadcasts; // in the order queued
  };
  // Only the order is at stake here: whatever concerns the attacker is queued before the damage. A
  // strike back starts no block and so has no state update, and a miss queues nothing.
  const Case cases[] = {
      {"a protected attacker starting a block",
       true,
       true,
       "",
       100,
       {NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE, NetworkProtocol::PLAYER_STATE_UPDATE,
        NetworkProtocol::ENTITY_DAMAGED}},
      {"a wand shot comes first",
       true,
       false,
       "Wand",
       100,
       {NetworkProtocol::ENTITY_PROJECTILE, NetworkProtocol::PLAYER_STATE_UPDATE,
        NetworkProtocol::ENTITY_DAMAGED}},
      {"a strike back in self-defense starts no block",
       false,
       true,
       "",
       100,
       {NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE, NetworkProtocol::ENTITY_DAMAGED}},
      {"a miss shows nothing", true, true, "", 0, {}},
  };
  for (const Case& c : cases) {
    Arena a;
    Conn attacker = a.fighter("Attacker", tile_centre(0, 0));
    Conn victim = a.fighter("Victim", tile_centre(1, 0));
    PlayerSession& s = *attacker->session;
    s.entity->pk_mode_enabled = c.pk_mode;
    s.entity->hit_chance = c.hit_chance;
    // Without PK mode the attack would be refused, so the right to strike back is entered by hand.
    if (!c.pk_mode)
      s.self_defense_entries.set(victim->session->entity_id, Clock::now_ms() + 60000);
    if (c.protected_)
      PS::trigger_login_protect(s, Clock::now_ms());
    // An empty string means that no weapon is put on and the attacker uses bare hands.
    if (*c.weapon)
      s.entity->equipment.set("weapon", item(c.weapon));
    a.fx.clear_queues();
    ASSERT_TRUE(a.attack(attacker, victim->session->entity_id).get("ok").to_bool()) << c.shows;
    // Keeps just the types, in queue order, so one comparison covers missing, extra and misplaced
    // messages.
    std::vector<std::string_view> queued;
    for (const auto& b : a.fx.world.outbound_broadcasts)
      queued.push_back(b.type());
    EXPECT_EQ(queued, c.broadcasts) << c.shows;
    EXPECT_EQ(a.fx.queued_to(victim->peer_id, NetworkProtocol::PVP_ATTACK_RESULT).size(),
              c.hit_chance > 0 ? 1u : 0u)
        << c.shows;
  }
}

// What a strike shows and records, by where it came from, with the striker's login protection
// running and player-killing mode on.
TEST(CombatManager, EveryStrikeFollowsTheStepsOfItsSource) {
  using B = std::vector<std::string_view>;
  constexpr auto DAMAGED = NetworkProtocol::ENTITY_DAMAGED;
  constexpr auto STATE = NetworkProtocol::PLAYER_STATE_UPDATE;
  constexpr auto PROTECT = NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE;
  struct Case {
    const char* shows;
    StrikeSource source;
    bool at_player;
    std::int64_t raw_damage;
    B broadcasts;       // in the order queued
    bool marks_hit;     // the striker's last hit dealt becomes now
    bool trains_weapon; // fist experience
  };
  // The order depends on the source and on the target. A weapon shows the damage first on a
  // monster but last on a player, while a cast or a follow-up shows it first in both. With no
  // damage a weapon shows nothing, but a cast still shows its zero.
  const Case cases[] = {
      {"a weapon on a monster", StrikeSource::WEAPON, false, 5, B{DAMAGED, STATE, PROTECT}, true,
       true},
      {"a weapon missing a monster", StrikeSource::WEAPON, false, 0, B{}, false, false},
      {"a cast on a monster: the cast keeps the books", StrikeSource::SPELL_CAST, false, 5,
       B{DAMAGED}, false, false},
      {"a cast dealing a monster nothing is shown", StrikeSource::SPELL_CAST, false, 0, B{DAMAGED},
       false, false},
      {"a follow-up on a monster", StrikeSource::WAVE_FOLLOWUP, false, 5, B{DAMAGED}, false, false},
      {"a weapon on a player", StrikeSource::WEAPON, true, 5, B{PROTECT, STATE, DAMAGED}, true,
       false},
      {"a weapon missing a player", StrikeSource::WEAPON, true, 0, B{}, false, false},
      {"a cast on a player", StrikeSource::SPELL_CAST, true, 5, B{DAMAGED, PROTECT, STATE}, true,
       false},
      {"a cast dealing a player nothing is shown", StrikeSource::SPELL_CAST, true, 0, B{DAMAGED},
       false, false},
      {"a follow-up on a player: the run marks the hit", StrikeSource::WAVE_FOLLOWUP, true, 5,
       B{DAMAGED, PROTECT, STATE}, false, false},
  };
  for (const Case& c : cases) {
    Arena a;
    Conn striker = a.fighter("Striker", tile_centre(0, 0));
    PlayerSession& s = *striker->session;
    s.entity->pk_mode_enabled = true;
    PS::trigger_login_protect(s, Clock::now_ms());
    Conn victim = a.fighter("Victim", tile_centre(1, 0));
    // Stands on the victim's tile; the row decides which of the two is struck.
    Mon slime = a.monster(tile_centre(1, 0));
    a.fx.clear_queues();
    // Built by hand and handed over directly, so no range, cooldown or hit roll comes in between.
    Strike strike;
    strike.source = c.source;
    strike.raw_damage = c.raw_damage;
    strike.now_ms = Clock::now_ms();
    strike.skill = "fist";
    if (c.at_player) {
      const PlayerStrikeResult r =
          CombatStrikes::strike_player(a.fx.world, *striker, *victim, strike, a.fx.scheduler);
      // Neither target has any defense, so the damage dealt must equal the raw damage.
      EXPECT_EQ(r.dealt, c.raw_damage) << c.shows;
      EXPECT_EQ(a.fx.queued_to(victim->peer_id, NetworkProtocol::PVP_ATTACK_RESULT).size(),
                c.raw_damage > 0 ? 1u : 0u)
          << c.shows;
    } else {
      const MonsterStrikeResult r =
          CombatStrikes::strike_monster(a.fx.world, *striker, *slime, strike, a.fx.scheduler);
      EXPECT_EQ(r.dealt, c.raw_damage) << c.shows;
      EXPECT_FALSE(r.kill.has_value()) << c.shows;
    }
    B queued;
    for (const auto& b : a.fx.world.outbound_broadcasts)
      queued.push_back(b.type());
    EXPECT_EQ(queued, c.broadcasts) << c.shows;
    // Compares with the time given to the strike. The mark lies far in the past until a hit sets
    // it, so equality means that this strike did.
    EXPECT_EQ(s.last_valid_hit_dealt_ms == strike.now_ms, c.marks_hit) << c.shows;
    EXPECT_EQ(skill_exp(striker, "fist") > 0.0, c.trains_weapon) << c.shows;
  }
}

TEST(CombatManager, CountedKillsGiveWhiteRedAndBlackAndRedClearsAtItsEnd) {
  Arena a;
  Conn killer = a.fighter("Killer", tile_centre(0, 0), 1000);
  PlayerEntity& k = *killer->session->entity;
  k.pk_mode_enabled = true;
  // Kills a new victim with one blow of 1000. The wait outlasts the attacker's cooldown, and the
  // body is then taken off the floor and out of the connections, so the next victim can stand on
  // the same tile.
  auto kill_one = [&](const std::string& name) {
    Conn v = a.fighter(name, tile_centre(1, 0));
    Clock::advance_ms(2000);
    EXPECT_TRUE(a.attack(killer, v->session->entity_id).get("died").to_bool()) << name;
    a.fx.floor()->players.erase(v->peer_id);
    a.fx.world.connections.erase(v->peer_id);
  };
  kill_one("First");
  EXPECT_EQ(k.combat_state, PS::PK_WHITE);
  // Brings the count to nine, the last value that still means white. The tenth kill turns the
  // skull red and the eleventh black.
  for (int i = 2; i <= 9; ++i)
    kill_one("Victim" + std::to_string(i));
  EXPECT_EQ(k.combat_state, PS::PK_WHITE);
  kill_one("Tenth");
  EXPECT_EQ(k.combat_state, PS::PK_RED);
  const double red_since = k.pvp_skull_active_since;
  // The start of the skull is kept in Unix seconds and not on the millisecond clock used for
  // cooldowns, so the end has to be tested by setting the Unix time.
  EXPECT_EQ(red_since, Clock::unix_seconds());
  kill_one("Eleventh");
  EXPECT_EQ(k.combat_state, PS::PK_BLACK);
  EXPECT_EQ(k.pvp_kills_total, 11);

  // A red skull clears on the first tick at its end, and not a second before.
  k.combat_state = PS::PK_RED;
  // A red skull lasts 86400 seconds, one day. One second short of it the tick must change nothing.
  Clock::set_unix(red_since + 86400 - 1);
  a.fx.tick();
  EXPECT_EQ(k.combat_state, PS::PK_RED);
  Clock::set_unix(red_since + 86400);
  a.fx.clear_queues();
  a.fx.tick();
  EXPECT_EQ(k.combat_state, PS::NORMAL);
  // Clearing the skull also sets the count behind it back to zero.
  EXPECT_EQ(k.pvp_kill_count, 0);
  EXPECT_EQ(a.broadcasts(NetworkProtocol::PLAYER_STATE_UPDATE, killer->session->entity_id), 1);
}

TEST(CombatManager, NoKillIsCountedFromAProtectionTile) {
  Arena a;
  Conn killer = a.fighter("Killer", tile_centre(0, 0), 1000);
  Conn victim = a.fighter("Victim", tile_centre(1, 0));
  killer->session->entity->pk_mode_enabled = true;
  // Set by hand, because the handler would refuse an attack from a protected tile and the kill
  // would never come about.
  victim->session->entity->hp = 0.0;
  a.protect(tile_centre(0, 0));
  // Called directly to show that the counting step checks the tile by itself.
  CombatStrikes::finalize_pvp_kill(a.fx.world, *killer, *victim, Clock::now_ms());
  EXPECT_EQ(killer->session->entity->combat_state, PS::NORMAL);
  EXPECT_EQ(killer->session->entity->pvp_kills_total, 0);
}

TEST(CombatManager, KillingAGhostTakesItOutOfTheWorldAtOnce) {
  Arena a;
  Conn killer = a.fighter("Killer", tile_centre(0, 0), 1000);
  Conn watcher = a.fighter("Watcher", tile_centre(3, 3));
  Conn ghost = a.fighter("Ghost", tile_centre(1, 0));
  // Turned into a ghost after connecting, so it begins with the same stats as any other fighter.
  a.fx.make_ghost(*ghost);
  killer->session->entity->pk_mode_enabled = true;
  EXPECT_TRUE(a.attack(killer, ghost->session->entity_id).get("died").to_bool());
  EXPECT_FALSE(a.fx.world.entity_registry.is_registered(ghost->session->entity_id));
  EXPECT_FALSE(a.fx.floor()->players.contains(ghost->peer_id));
  // The record must be saved although the ghost leaves the world at once, or the death would be
  // lost.
  EXPECT_TRUE(PersistenceService::load_player("Ghost").found());
  bool told = false;
  // Looks through all queued events, because the kill queues others as well; one matching notice
  // to the watcher is enough.
  for (const auto& e : a.fx.world.outbound_events) {
    told |= e.peer_id == watcher->peer_id && e.type() == NetworkProtocol::SYSTEM_MESSAGE &&
            e.payload().get("text").to_string() == "Ghost left.";
  }
  EXPECT_TRUE(told);
}

TEST(CombatManager, RespawnAfterADeathFollowsTheSkull) {
  struct Case {
    const char* shows;
    std::int64_t skull;
    bool by_player;
    std::int64_t state_after;
    // Whether the items are dropped in a bag. Red and black lose them even to a monster, while
    // white keeps them.
    bool bag;
    double hp_after; // < 0: full
  };
  // The killer matters for the skull: a red one stays after a monster's kill and is cleared by a
  // player's. Black comes back with a single point of hp, the others with full hp.
  const Case cases[] = {
      {"red killed by a monster", PS::PK_RED, false, PS::PK_RED, true, -1},
      {"black killed by a monster", PS::PK_BLACK, false, PS::PK_BLACK, true, 1.0},
      {"red killed by a player", PS::PK_RED, true, PS::NORMAL, true, -1},
      {"white killed by a monster", PS::PK_WHITE, false, PS::PK_WHITE, false, -1},
  };
  for (const Case& c : cases) {
    Arena a;
    Conn dead = a.fighter("Dead", tile_centre(3, 3));
    PlayerEntity& e = *dead->session->entity;
    e.combat_state = c.skull;
    // Eleven is the count at which a skull turns black; the other rows get ten.
    e.pvp_kill_count = c.skull == PS::PK_BLACK ? 11 : 10;
    e.items = Array{item("Dagger")};
    e.hp = 0.0;
    // Tells the respawn who caused the death, as the killing blow would have done.
    dead->session->last_death_was_pvp = c.by_player;
    Dictionary r = RespawnManager::handle_respawn(a.fx.world, *dead, Dictionary{}, &a.fx.scheduler);
    EXPECT_TRUE(r.get("ok").to_bool()) << c.shows;
    EXPECT_EQ(e.combat_state, c.state_after) << c.shows;
    EXPECT_EQ(a.fx.floor()->ground_items.size(), c.bag ? 1u : 0u) << c.shows;
    // The items move into the bag: the player's own list is empty exactly when a bag lies on the
    // floor.
    EXPECT_EQ(e.items.empty(), c.bag) << c.shows;
    EXPECT_EQ(e.hp, c.hp_after < 0 ? e.max_hp : c.hp_after) << c.shows;
    // The mark is used up by the respawn, so a later death by a monster isn't taken for a player's
    // kill.
    EXPECT_FALSE(dead->session->last_death_was_pvp) << c.shows;
  }
}

TEST(PkModeManager, TheSwitchFlipsEveryTimeAndIsStoredAtOnce) {
  Arena a;
  Conn c = a.fighter("Switcher", tile_centre(0, 0));
  // A running block from fighting players must not stop the switch.
  c->session->entity->combat_state = PS::PZ_BLOCK_PVP;
  // The payload asks for the opposite of what is expected, which shows that its "enabled" is
  // ignored: the first call sends false and still turns the mode on.
  for (bool expected : {true, false}) {
    EXPECT_EQ(PkModeManager::handle_toggle(a.fx.world, *c, Dictionary{{"enabled", !expected}}),
              (Dictionary{{"ok", true}, {"enabled", expected}}));
    // Read back from the store and not from the session, so the change must have been written by
    // the time the call returns.
    EXPECT_EQ(PersistenceService::load_player("Switcher").value->pk_mode_enabled, expected);
  }
  EXPECT_TRUE(a.fx.world.outbound_broadcasts.empty());
}

} // namespace
} // namespace kasdor
