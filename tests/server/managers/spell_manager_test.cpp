/*
 * Tests SpellManager's handling of cast requests end to end: refusals, cooldowns, heals, thrown,
 * ring, splash and wave spells, delayed follow-up strikes, taunts and the bookkeeping of kills. A
 * test builds an Arena, places casters, victims and monsters in it, sends a payload through cast,
 * then reads the returned dictionary, the entities, the queued messages and the scheduler. Time
 * moves through Clock::advance_both_ms for cooldowns and through the scheduler's advance for
 * follow-ups, and a test drives each on its own. SpellSystem is a singleton that outlives an
 * Arena, so cooldowns and replaced spells have to be put back when a test ends.
 */
#include "server/managers/spell_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/entities/server_monster.hpp"
#include "server/network/game_request_table.hpp"
#include "shared/config/skill_formula.hpp"
#include "shared/data/monster_data.hpp"
#include "shared/data/skill_data.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/condition_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "tests/support/spell_effects.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using V = VocationData::Vocations;
using Conn = std::shared_ptr<ClientConnection>;
using Mon = std::shared_ptr<ServerMonster>;

// Swaps one spell of the table for the length of a test.
class ScopedSpell {
public:
  // Looks the shipped spell up by the replacement's name, so that name must already be in the
  // table. Construct it after the Arena, which loads the table; being destroyed in reverse order,
  // it then restores the spell before the Arena goes.
  explicit ScopedSpell(SpellData replacement)
      : _original(SpellSystem::instance().get_spell(replacement.name)) {
    // The move comes last because the initialiser above still needs replacement.name.
    SpellSystem::instance().register_spell(std::move(replacement));
  }
  // Registers the kept entry under the same name again, which undoes the swap even when an ASSERT
  // leaves the test early.
  ~ScopedSpell() { SpellSystem::instance().register_spell(*_original); }

private:
  // Shared ownership keeps the shipped entry alive while the table holds the replacement.
  std::shared_ptr<const SpellData> _original;
};

// A fresh world with the shipped spell table; the spell cooldowns of its peers are dropped
// with it, as they are when a connection ends.
struct Arena {
  Arena() { spell_table_from_source_tree(); }
  // Cooldowns are keyed by peer id in the singleton, so one left behind could refuse the first
  // cast of a later peer with the same id. The body runs before fx is destroyed, so the world can
  // still be asked for its connections.
  ~Arena() {
    for (const auto& c : fx.world.all_player_connections()) {
      SpellSystem::instance().clear_cooldowns(c->peer_id);
    }
  }

  // Connects a player and then overwrites the stats that decide whether a cast is allowed. Mana is
  // set as both current and maximum value, so a test can read a spell's cost straight off: 1000
  // before and 985 after means 15.
  Conn caster(std::int64_t vocation, std::int64_t level, Vector2 at = tile_centre(0, 0),
              double mana = 1000.0, const std::string& name = "Caster") {
    Conn c = fx.connect(name, at);
    PlayerEntity& e = *c->session->entity;
    e.vocation = vocation;
    e.level = level;
    e.max_mana = e.mana = mana;
    e.max_hp = e.hp = 500.0;
    return c;
  }

  // A player that takes every point of damage.
  Conn victim(const std::string& name, Vector2 at, double hp = 500.0) {
    // Defence and armour are zeroed so that a hit takes off exactly the rolled damage, and tests
    // can compare with round figures such as 490 after a hit of 10. The maximum stays at 500
    // whatever hp is passed, which leaves a wounded ally room to be healed.
    Conn c = fx.connect(name, at);
    PlayerEntity& e = *c->session->entity;
    e.max_hp = 500.0;
    e.hp = hp;
    e.defense = 0;
    e.armor = 0;
    return c;
  }

  // Full health equals hp, so an untouched monster can be recognised by hp == max_hp. The default
  // of 1000 outlasts the hits in these tests, while tests about kills pass 1.
  Mon monster(Vector2 at, double hp = 1000.0, const std::string& floor = World::DEFAULT_FLOOR_ID) {
    Mon m = fx.world.spawn_monster("slime", at, floor);
    m->entity->max_hp = m->entity->hp = hp;
    m->entity->defense = 0;
    m->position = at; // exact: some cases stand between tile centres
    return m;
  }

  // Calls the handler directly, without the request table, and hands it the fixture's scheduler so
  // that follow-ups can be counted and run by the test.
  Dictionary cast(const Conn& c, Dictionary payload) {
    return SpellManager::handle_cast_spell(fx.world, *c, payload, fx.scheduler);
  }
  Dictionary cast(const Conn& c, const char* spell) {
    return cast(c, Dictionary{{"spell_name", spell}});
  }

  // Counts broadcasts of one type since the queues were last cleared; a negative entity_id counts
  // them for any entity. The fallback of -2 cannot equal a requested id, which is at least 0 by
  // then, so a payload without an entity_id is not counted by mistake.
  int broadcasts(std::string_view type, std::int64_t entity_id = -1) const {
    int n = 0;
    for (const auto& b : fx.world.outbound_broadcasts) {
      if (b.type() == type &&
          (entity_id < 0 || b.payload().get("entity_id").to_int(-2) == entity_id)) {
        ++n;
      }
    }
    return n;
  }

  // All the magic experience gained, across the levels it bought.
  double magic_exp(const Conn& c) const {
    // The stored exp covers just the current level, so the cost of the levels already passed is
    // added back. At level 2 with 10 exp the total is exp_required(0) + exp_required(1) + 10,
    // which lets a test compare with the mana spent even if the cast raised the level.
    const Dictionary& magic = c->session->entity->skills.get("magic").as_dictionary();
    double total = magic.get("exp").to_real();
    for (std::int64_t level = 0; level < magic.get("level").to_int(); ++level) {
      total += SkillFormula::exp_required(level);
    }
    return total;
  }

  // Protects the whole tile that holds the point, so the point need not be a tile centre.
  void protect_tile(Vector2 at) {
    fx.floor()->protection_tiles.insert(MovementSystem::world_to_tile(at));
  }

  WorldFixture fx;
};

const Vector2 EAST{1, 0}, SOUTH{0, 1};

// Runs one refused cast per case in a world of its own. Several cases break two rules at once or
// sit one unit short of a limit, so they fix the order of the checks as well as the checks
// themselves.
TEST(SpellManager, RefusalsComeInOrderAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<Conn(Arena&)> setup; // returns the caster
    // Payloads are written before any world exists, so they name target 1 literally, meaning the
    // first entity a setup creates. A player target has to be connected before the caster, or id 1
    // would be the caster and the reason would become invalid_target.
    Dictionary payload;
    const char* reason;
  };
  const Vector2 home = tile_centre(0, 0);
  const Case cases[] = {
      {"name differing in case",
       [](Arena& t) { return t.caster(V::SORCERER, 100); },
       {{"spell_name", "fire blast"}},
       "unknown_spell"},
      {"second cast within the global cooldown",
       [](Arena& t) {
         Conn c = t.caster(V::SORCERER, 100);
         // Ready one millisecond from now is the narrowest miss, and it needs a clock that stands
         // still between setup and cast.
         c->session->next_spell_ready_ms = Clock::now_ms() + 1;
         return c;
       },
       {{"spell_name", "Heal"}},
       "on_global_cooldown"},
      {"dead caster",
       [](Arena& t) {
         Conn c = t.caster(V::SORCERER, 100);
         c->session->entity->hp = 0.0;
         return c;
       },
       {{"spell_name", "Heal"}},
       "player_dead"},
      {"wrong vocation before level",
       [](Arena& t) { return t.caster(V::KNIGHT, 19); },
       {{"spell_name", "Strong Heal"}},
       "wrong_vocation"},
      {"level too low",
       [](Arena& t) { return t.caster(V::PALADIN, 19); },
       {{"spell_name", "Strong Heal"}},
       "level_too_low"},
      {"own cooldown one millisecond short",
       [](Arena& t) {
         Conn c = t.caster(V::KNIGHT, 20);
         // War Scream's own cooldown is 2000 ms, so a cast recorded 1999 ms ago leaves one
         // millisecond to wait. The session's global cooldown is untouched here, which is why the
         // answer is on_cooldown and not on_global_cooldown.
         SpellSystem::instance().record_cast(*SpellSystem::instance().get_spell("War Scream"),
                                             Clock::now_ms() - 1999, c->peer_id);
         return c;
       },
       {{"spell_name", "War Scream"}},
       "on_cooldown"},
      {"self-centred offensive spell in a protection zone",
       [home](Arena& t) {
         t.protect_tile(home);
         return t.caster(V::KNIGHT, 20, home);
       },
       {{"spell_name", "War Scream"}},
       "protection_zone"},
      {"ultimate with 199 mana",
       [](Arena& t) { return t.caster(V::SORCERER, 100, tile_centre(0, 0), 199); },
       {{"spell_name", "Ultimate Fire Explosion"}},
       "insufficient_mana"},
      {"ally who is only a ghost",
       [](Arena& t) {
         t.fx.add_ghost("Ghosty", tile_centre(3, 0));
         return t.caster(V::DRUID, 10);
       },
       {{"spell_name", "Heal Friend"}, {"target_name", "Ghosty"}},
       "player_not_found"},
      {"ally on another floor",
       [](Arena& t) {
         t.fx.floor("underground");
         // Stands at the same coordinates as the caster, so the floor is the one thing that can
         // rule this ally out.
         t.fx.connect("Below", tile_centre(0, 0), "underground");
         return t.caster(V::DRUID, 10);
       },
       {{"spell_name", "Heal Friend"}, {"target_name", "Below"}},
       "player_not_found"},
      {"throw seven tiles away",
       [](Arena& t) {
         // Seven tiles is one more than the reach of six that ThrowReachesSixTilesExactly accepts.
         t.monster(tile_centre(7, 0));
         return t.caster(V::KNIGHT, 1);
       },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "out_of_range"},
      {"throw over a wall",
       [](Arena& t) {
         t.monster(tile_centre(4, 0));
         // The wall stands on tile 2, between the caster on tile 0 and the monster on tile 4. Four
         // tiles is within reach, so the range check passes and line of sight decides.
         MovementSystem::set_solid({2, 0}, &t.fx.floor()->movement_grid);
         return t.caster(V::KNIGHT, 1);
       },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "no_line_of_sight"},
      {"throw without a target",
       [](Arena& t) { return t.caster(V::KNIGHT, 1); },
       {{"spell_name", "Throwing Weapon"}, {"target_id", -1}},
       "invalid_target"},
      {"throw at oneself",
       [](Arena& t) { return t.caster(V::KNIGHT, 1); },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "invalid_target"},
      {"throw at a monster on another floor",
       [](Arena& t) {
         t.fx.floor("underground");
         t.monster(tile_centre(1, 0), 100, "underground");
         return t.caster(V::KNIGHT, 1);
       },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "invalid_target"},
      {"throw at a monster on a protection tile",
       [](Arena& t) {
         t.monster(tile_centre(2, 0));
         // Just the target's tile is protected; the caster stands outside the zone, so the check
         // has to look at the target too.
         t.protect_tile(tile_centre(2, 0));
         return t.caster(V::KNIGHT, 1);
       },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "protection_zone"},
      {"throw at a player without player-killing mode",
       [](Arena& t) {
         t.victim("Other", tile_centre(2, 0));
         return t.caster(V::KNIGHT, 1);
       },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "pk_mode_disabled"},
      {"throw at a login-protected player",
       [](Arena& t) {
         Conn other = t.victim("Other", tile_centre(2, 0));
         other->session->login_protect_expires_at_ms = Clock::now_ms() + 15000;
         Conn c = t.caster(V::KNIGHT, 1);
         // With player-killing mode off the cast would already be refused as pk_mode_disabled, so
         // it is switched on to get as far as the login protection.
         c->session->entity->pk_mode_enabled = true;
         return c;
       },
       {{"spell_name", "Throwing Weapon"}, {"target_id", 1}},
       "login_protect"},
      {"aim point not finite",
       [](Arena& t) { return t.caster(V::SORCERER, 10); },
       {{"spell_name", "Fire Storm"}, {"target_position", Vector2{std::nanf(""), 0}}},
       "out_of_range"},
      {"aim point absurdly far",
       [](Arena& t) { return t.caster(V::SORCERER, 10); },
       {{"spell_name", "Fire Storm"}, {"target_position", Vector2{3e38f, 3e38f}}},
       "out_of_range"},
  };
  for (const Case& c : cases) {
    Arena a;
    const Conn who = c.setup(a);
    PlayerSession& s = *who->session;
    const double mana = s.entity->mana;
    const double hp = s.entity->hp;
    // State is recorded after the setup and compared after the cast, not checked against zero,
    // because some setups start with a cooldown already running or with no health.
    const std::int64_t gcd = s.next_spell_ready_ms;
    const std::string spell = c.payload.get("spell_name").to_string();
    const std::int64_t own_cooldown =
        SpellSystem::instance().cooldown_ready_ms(who->peer_id, spell);
    // Connecting players and spawning monsters may queue messages of their own; dropping them
    // first means that anything found after the cast came from the cast.
    a.fx.clear_queues();
    const Dictionary result = a.cast(who, c.payload);
    // Compares the whole dictionary, so a refusal that carried an extra key such as mana would
    // fail as well.
    EXPECT_EQ(result, (Dictionary{{"ok", false}, {"reason", c.reason}})) << c.what;
    EXPECT_EQ(s.entity->mana, mana) << c.what;
    EXPECT_EQ(s.entity->hp, hp) << c.what;
    EXPECT_EQ(s.next_spell_ready_ms, gcd) << c.what;
    EXPECT_EQ(SpellSystem::instance().cooldown_ready_ms(who->peer_id, spell), own_cooldown)
        << c.what;
    EXPECT_TRUE(a.fx.world.outbound_events.empty() && a.fx.world.outbound_broadcasts.empty())
        << c.what;
    EXPECT_EQ(a.fx.scheduler.pending_count(), 0) << c.what;
    // Where the setup made a monster with id 1, it must not have been hurt by a cast that was
    // refused.
    if (const Mon m = a.fx.world.get_monster(1)) {
      EXPECT_EQ(m->entity->hp, m->entity->max_hp) << c.what;
    }
  }
}

// A throw is held by two timers: the global one for 1000 ms and its own for 4000 ms. The steps
// probe 999, 1000, 3999 and 4000 ms after the first cast, and the reason changes from one timer to
// the other at 1000. The refused attempts in between must not restart either timer, or the last
// cast would fail.
TEST(SpellManager, CooldownsAcceptAtTheirEnd) {
  Arena a;
  const Mon target = a.monster(tile_centre(1, 0));
  const Conn knight = a.caster(V::KNIGHT, 1);
  const Dictionary throw_at{{"spell_name", "Throwing Weapon"}, {"target_id", target->id}};
  EXPECT_EQ(a.cast(knight, throw_at).get("ok"), Variant(true));
  Clock::advance_both_ms(999);
  EXPECT_EQ(a.cast(knight, throw_at).get("reason"), Variant("on_global_cooldown"));
  Clock::advance_both_ms(1);
  EXPECT_EQ(a.cast(knight, throw_at).get("reason"), Variant("on_cooldown"));
  Clock::advance_both_ms(2999);
  EXPECT_EQ(a.cast(knight, throw_at).get("reason"), Variant("on_cooldown"));
  Clock::advance_both_ms(1);
  EXPECT_EQ(a.cast(knight, throw_at).get("ok"), Variant(true)) << "exactly at its end";
}

TEST(SpellManager, ThrowReachesSixTilesExactly) {
  Arena a;
  const Conn knight = a.caster(V::KNIGHT, 1);
  // The caster stands at (16, 16) and a tile is 32 wide, so x = 16 + 192 is a distance of exactly
  // six tiles, and the limit itself counts as in range.
  const Mon target = a.monster({16 + 192, 16});
  // The check on front() below needs the cast's own effect to be the first broadcast in the queue.
  a.fx.clear_queues();
  const Dictionary result =
      a.cast(knight, Dictionary{{"spell_name", "Throwing Weapon"}, {"target_id", target->id}});
  ASSERT_EQ(result.get("ok"), Variant(true));
  EXPECT_LT(target->entity->hp, 1000.0);
  EXPECT_EQ(result.get("target_id"), Variant(target->id));
  EXPECT_EQ(result.get("monster_hp"), Variant(target->entity->hp));
  EXPECT_EQ(knight->session->entity->combat_state, PlayerStateSystem::PZ_BLOCK_PVE);
  ASSERT_EQ(a.fx.world.outbound_broadcasts.front().type(), "entity_spell_effect");
  EXPECT_EQ(a.fx.world.outbound_broadcasts.front().payload().get("position"),
            Variant(target->position))
      << "a throw's effect plays at the aim point";
}

// Pins the roll to either end of its range to get the smallest and largest heal, 24 and 39 at
// level 20 with magic 0. The cost is the fall from 100 mana to 35, and a druid gains those 65
// points as magic experience.
TEST(SpellManager, StrongHealStaysWithinBounds) {
  struct Case {
    const char* what;
    double hp;
    ScriptedRngSource::WhenEmpty roll;
    std::int64_t healed;
    double hp_after;
  };
  const Case cases[] = {
      {"lowest roll", 50, ScriptedRngSource::WhenEmpty::LOW, 24, 74},
      {"highest roll", 50, ScriptedRngSource::WhenEmpty::HIGH, 39, 89},
      {"capped at the maximum", 195, ScriptedRngSource::WhenEmpty::HIGH, 39, 200},
  };
  for (const Case& c : cases) {
    Arena a;
    a.fx.rng->set_when_empty(c.roll);
    const Vector2 home = tile_centre(0, 0);
    a.protect_tile(home); // heals are cast anywhere
    const Conn druid = a.caster(V::DRUID, 20, home, 100);
    druid->session->entity->max_hp = 200;
    druid->session->entity->hp = c.hp;
    const Dictionary result = a.cast(druid, "Strong Heal");
    EXPECT_EQ(result, (Dictionary{{"ok", true},
                                  {"spell_name", "Strong Heal"},
                                  {"mana", 35.0},
                                  {"healed", c.healed},
                                  {"hp", c.hp_after}}))
        << c.what;
    EXPECT_TRUE(a.fx.world.outbound_broadcasts.empty()) << c.what << ": a self-heal shows nothing";
    EXPECT_EQ(a.fx.queued_to(druid->peer_id, "skills_update").size(), 1u) << c.what;
    EXPECT_EQ(a.magic_exp(druid), 65.0) << c.what;
  }
}

// The ally is found by name, with neither range nor line of sight in the way, and is told of the
// heal by a message of its own. The caster may name itself and gets the same message; a dead ally
// is answered like one who does not exist.
TEST(SpellManager, HealFriendReachesAnAllyOrTheCaster) {
  Arena a;
  a.fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
  const Conn druid = a.caster(V::DRUID, 10, tile_centre(0, 0), 100, "Healer");
  const Conn ally = a.victim("Friend", tile_centre(40, 40), 100); // far, behind anything
  const Dictionary result =
      a.cast(druid, Dictionary{{"spell_name", "Heal Friend"}, {"target_name", "Friend"}});
  ASSERT_EQ(result.get("ok"), Variant(true));
  const std::int64_t healed = result.get("healed_amount").to_int();
  EXPECT_EQ(healed, 92) << "level 10, magic 0: 2 + 90";
  EXPECT_EQ(ally->session->entity->hp, 192.0);
  EXPECT_EQ(result.get("healed_target_name"), Variant("Friend"));
  // A heal reaches onlookers through the same entity_damaged broadcast that damage uses.
  EXPECT_EQ(a.broadcasts("entity_damaged", ally->session->entity_id), 1);
  const auto pushed = a.fx.queued_to(ally->peer_id, "ally_heal_result");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].payload(), (Dictionary{{"healer_id", druid->session->entity_id},
                                             {"healer_name", "Healer"},
                                             {"hp", 192.0},
                                             {"max_hp", 500.0},
                                             {"healed", healed}}));

  Clock::advance_both_ms(1000);
  druid->session->entity->hp = 10;
  // The mana spent on the first cast gave magic experience, and a higher magic level would heal
  // for more. Resetting the skills brings back the same 92, so 10 becomes 102.
  druid->session->entity->skills = SkillData::default_skills();
  EXPECT_EQ(
      a.cast(druid, Dictionary{{"spell_name", "Heal Friend"}, {"target_name", "Healer"}}).get("ok"),
      Variant(true));
  EXPECT_EQ(druid->session->entity->hp, 102.0);
  EXPECT_EQ(a.fx.queued_to(druid->peer_id, "ally_heal_result").size(), 1u);

  Clock::advance_both_ms(1000);
  ally->session->entity->hp = 0;
  EXPECT_EQ(a.cast(druid, Dictionary{{"spell_name", "Heal Friend"}, {"target_name", "Friend"}})
                .get("reason"),
            Variant("player_not_found"))
      << "a dead ally";
}

// A wave of one circle, for the gathering rules.
SpellData one_point_wave(const char* name) {
  // Works on a copy of the table entry, so the table must be loaded and stays unchanged until a
  // ScopedSpell registers the copy. Equal minimum and maximum damage make each hit exactly 10, and
  // a duration of 0 leaves no follow-ups to blur the counts.
  SpellData s = *SpellSystem::instance().get_spell(name);
  // Offsets are written for a caster facing east; the cast turns them to the facing. From (100,
  // 100) this one gives a circle around (164, 100) facing east and around (100, 164) facing south.
  s.wave_points = {{64, 0}};
  s.wave_radii.clear();
  s.wave_hit_radius = 32;
  s.wave_duration_sec = 0.0;
  s.min_damage = s.max_damage = 10;
  return s;
}

// Surrounds the caster with entities that differ in a single respect each, then casts east and
// south to see who is gathered. Positions are set directly after connecting because the cases need
// exact distances from the circle's centre.
TEST(SpellManager, WaveGathering) {
  Arena a;
  const ScopedSpell wave(one_point_wave("Energy Beam"));
  const Vector2 home{100, 100};
  const Conn sorcerer = a.caster(V::SORCERER, 50, home);
  sorcerer->session->position = home;
  sorcerer->session->entity->pk_mode_enabled = true;
  const Mon front = a.monster({164, 100});
  const Mon behind = a.monster({36, 100});
  const Mon below = a.monster({100, 164});
  // Exactly 32 from the centre at (164, 100), which equals the hit radius.
  const Mon rim = a.monster({196, 100});
  const Mon dead = a.monster({150, 100});
  dead->entity->hp = 0;
  // About 26 from the centre and so inside the circle; its protection tile is the reason it goes
  // unhurt. That tile is (4, 3), while the monster in front stands on (5, 3) and is not covered.
  const Mon protected_one = a.monster({140, 110});
  a.protect_tile(protected_one->position);
  const Conn player_front = a.victim("InFront", tile_centre(4, 3));
  player_front->session->position = {170, 96};
  const Conn player_behind = a.victim("Behind", tile_centre(1, 3));
  player_behind->session->position = {30, 100};
  const Conn guarded = a.victim("Guarded", tile_centre(5, 3));
  guarded->session->position = {160, 110};
  guarded->session->login_protect_expires_at_ms = Clock::now_ms() + 15000;

  // The direction (5, 1) is not a pure axis and has to snap to the stronger one, east. The
  // target_id names a monster on the far side, which would be hit if a wave were aimed at its
  // target.
  const Dictionary east = a.cast(sorcerer, Dictionary{{"spell_name", "Energy Beam"},
                                                      {"direction", Vector2{5, 1}},
                                                      {"target_id", behind->id}});
  ASSERT_EQ(east.get("ok"), Variant(true));
  EXPECT_EQ(front->entity->hp, 990.0);
  EXPECT_EQ(rim->entity->hp, 990.0) << "the rim counts";
  EXPECT_EQ(behind->entity->hp, 1000.0) << "target_id never moves a wave";
  EXPECT_EQ(below->entity->hp, 1000.0);
  EXPECT_EQ(protected_one->entity->hp, 1000.0);
  EXPECT_EQ(player_front->session->entity->hp, 490.0);
  EXPECT_EQ(player_behind->session->entity->hp, 500.0);
  EXPECT_EQ(guarded->session->entity->hp, 500.0) << "login protection beats PK mode";
  EXPECT_FALSE(east.has("target_id")) << "more than one entity was hit";

  // Long enough to end both the global and the spell's own cooldown.
  Clock::advance_both_ms(6000);
  sorcerer->session->entity->pk_mode_enabled = false;
  sorcerer->session->entity->skills = SkillData::default_skills(); // same damage again
  const Dictionary south =
      a.cast(sorcerer, Dictionary{{"spell_name", "Energy Beam"}, {"direction", Vector2{1, 5}}});
  ASSERT_EQ(south.get("ok"), Variant(true));
  EXPECT_EQ(below->entity->hp, 990.0);
  EXPECT_EQ(front->entity->hp, 990.0);
  EXPECT_EQ(south.get("target_id"), Variant(below->id)) << "exactly one entity was hit";
  EXPECT_EQ(south.get("monster_hp"), Variant(990.0));
}

// The circles are centred at (48, 16) and (56, 16) with radius 32, and the monster at (48, 16)
// lies in both. One hit of 10 leaves 990; a strike per circle would leave 980 and send two
// broadcasts.
TEST(SpellManager, AnEntityInTwoCirclesIsStruckOnce) {
  Arena a;
  SpellData overlapping = one_point_wave("Divine Blast");
  overlapping.wave_points = {{32, 0}, {40, 0}};
  const ScopedSpell wave(overlapping);
  const Conn paladin = a.caster(V::PALADIN, 50);
  const Mon m = a.monster(tile_centre(1, 0));
  a.fx.clear_queues();
  ASSERT_EQ(a.cast(paladin, "Divine Blast").get("ok"), Variant(true));
  EXPECT_EQ(m->entity->hp, 990.0);
  EXPECT_EQ(a.broadcasts("entity_damaged", m->id), 1);
}

// Uses the wave shapes from the spell table as shipped, so a change to that data which opens a gap
// near the caster shows up here. Rolls are not pinned, which is why the check asks whether health
// fell and not by how much.
TEST(SpellManager, ShippedWavesStrikeWhereTheyMust) {
  struct Case {
    const char* spell;
    std::int64_t vocation;
    std::int64_t level;
    Vector2 offset; // from the caster
    bool struck;
  };
  const Case cases[] = {
      {"Ultimate Fire Explosion", V::SORCERER, 100, {40, 0}, true},
      {"Ultimate Fire Explosion", V::SORCERER, 100, {30, 0}, true},
      {"Ultimate Fire Explosion", V::SORCERER, 100, {2000, 2000}, false},
      {"Ultimate Energy Explosion", V::SORCERER, 100, {40, 0}, true},
      {"Ultimate Earth Explosion", V::DRUID, 100, {40, 0}, true},
      {"Ultimate Ice Explosion", V::DRUID, 100, {40, 0}, true},
      {"Divine Blast", V::PALADIN, 50, {32, 0}, true},
      {"Fire Blast", V::SORCERER, 25, {32, 0}, true},
      {"Fire Blast", V::SORCERER, 25, {2000, 2000}, false},
      {"Ice Blast", V::DRUID, 25, {32, 0}, true},
      {"Earth Blast", V::DRUID, 90, {32, 0}, true},
      {"Energy Blast", V::SORCERER, 90, {32, 0}, true},
      {"Energy Beam", V::SORCERER, 50, {32, 0}, true},
  };
  for (const Case& c : cases) {
    Arena a;
    // The centre of tile (31, 31). The near offsets of 30 to 40 to the east all land on tile (32,
    // 31), the one made solid below, so those monsters stand inside the wall itself.
    const Vector2 home{1008, 1008};
    const Conn who = a.caster(c.vocation, c.level, home);
    const Mon m = a.monster({home.x + c.offset.x, home.y + c.offset.y});
    MovementSystem::set_solid({32, 31}, &a.fx.floor()->movement_grid); // walls never shield
    // The distant target_position must have no effect: these waves start from the caster wherever
    // the request aims.
    const Dictionary result = a.cast(who, Dictionary{{"spell_name", c.spell},
                                                     {"direction", Vector2{1, 0}},
                                                     {"target_position", Vector2{4000, 4000}}});
    ASSERT_EQ(result.get("ok"), Variant(true)) << c.spell;
    EXPECT_EQ(m->entity->hp < 1000.0, c.struck) << c.spell << " at " << c.offset.x;
  }
}

// The ring covers the eight tiles around the caster and the splash a circle around the aim point.
// Low rolls give 20 damage for Blade Storm and 40 for Fire Storm. The two casters cast in the same
// instant, which works because cooldowns belong to a peer.
TEST(SpellManager, RingAndSplash) {
  Arena a;
  a.fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW);
  const Conn knight = a.caster(V::KNIGHT, 1, tile_centre(10, 10));
  knight->session->entity->pk_mode_enabled = true;
  const Mon straight = a.monster(tile_centre(11, 10));
  const Mon diagonal = a.monster(tile_centre(9, 9));
  const Mon two_away = a.monster(tile_centre(12, 10));
  const Mon dead = a.monster(tile_centre(10, 11));
  dead->entity->hp = 0;
  const Conn safe = a.victim("Safe", tile_centre(10, 9));
  // Player-killing mode is on and this player stands next to the knight, so the protection tile is
  // what spares them.
  a.protect_tile(tile_centre(10, 9));
  ASSERT_EQ(a.cast(knight, "Blade Storm").get("ok"), Variant(true));
  EXPECT_EQ(straight->entity->hp, 980.0);
  EXPECT_EQ(diagonal->entity->hp, 980.0);
  EXPECT_EQ(two_away->entity->hp, 1000.0);
  EXPECT_EQ(dead->entity->hp, 0.0);
  EXPECT_EQ(safe->session->entity->hp, 500.0);

  const Conn sorcerer = a.caster(V::SORCERER, 1, tile_centre(0, 0), 1000, "Mage");
  // With the aim point at x = 100, this monster is 30 away and the next one 100, so the splash
  // radius has to lie between the two.
  const Mon near = a.monster({130, 16});
  const Mon far = a.monster({200, 16});
  const Dictionary storm = a.cast(
      sorcerer, Dictionary{{"spell_name", "Fire Storm"}, {"target_position", Vector2{100, 16}}});
  ASSERT_EQ(storm.get("ok"), Variant(true));
  EXPECT_EQ(near->entity->hp, 960.0);
  EXPECT_EQ(far->entity->hp, 1000.0);
  EXPECT_EQ(a.magic_exp(sorcerer), 20.0) << "sorcerer multiplier 1.0";
  EXPECT_DOUBLE_EQ(a.magic_exp(knight), 1.5) << "knight multiplier 0.1";
}

// An empty strike is still a full cast: it costs 15 mana, plays its effect, starts the global
// timer (1000 ms) and the spell's own (2000 ms), and trains magic by 15 x 0.1. The result then
// carries no target or damage keys.
TEST(SpellManager, CastsThatHitNothingStillCount) {
  Arena a;
  const Conn knight = a.caster(V::KNIGHT, 1);
  const Dictionary result = a.cast(knight, "Blade Storm");
  EXPECT_EQ(result, (Dictionary{{"ok", true}, {"spell_name", "Blade Storm"}, {"mana", 985.0}}));
  EXPECT_EQ(a.broadcasts("entity_spell_effect"), 1);
  EXPECT_EQ(knight->session->next_spell_ready_ms, Clock::now_ms() + 1000);
  EXPECT_EQ(SpellSystem::instance().cooldown_ready_ms(knight->peer_id, "Blade Storm"),
            Clock::now_ms() + 2000);
  EXPECT_DOUBLE_EQ(a.magic_exp(knight), 1.5);
}

// A dummy takes hits without losing health, so 5 hp stay 5 under damage that would kill a slime.
// The throw is free and so trains nothing; it takes a spell that costs mana to show the halved
// gain.
TEST(SpellManager, TrainingDummyHalvesMagicAndNeverDies) {
  Arena a;
  const Conn knight = a.caster(V::KNIGHT, 1);
  const Mon dummy = a.monster(tile_centre(1, 0), 5);
  dummy->data.is_training_dummy = true;
  a.protect_tile(dummy->position);
  a.protect_tile(tile_centre(3, 0));
  const Dictionary result =
      a.cast(knight, Dictionary{{"spell_name", "Throwing Weapon"}, {"target_id", dummy->id}});
  ASSERT_EQ(result.get("ok"), Variant(true)) << "a dummy may be struck on a protection tile";
  EXPECT_EQ(dummy->entity->hp, 5.0);
  EXPECT_FALSE(result.has("died"));
  EXPECT_EQ(a.magic_exp(knight), 0.0) << "a throw costs no mana";

  Clock::advance_both_ms(5000);
  // Ring strikes skip entities on protection tiles, so the zones are lifted to make sure the dummy
  // is really hit and the halving is what gets measured.
  a.fx.world.get_map_instance(World::DEFAULT_FLOOR_ID)->protection_tiles.clear();
  ASSERT_EQ(a.cast(knight, "Blade Storm").get("ok"), Variant(true));
  EXPECT_DOUBLE_EQ(a.magic_exp(knight), 0.75) << "half of 15 x 0.1";
  EXPECT_EQ(dummy->entity->hp, 5.0);
}

// One cast kills two monsters and a player. The rewards of both monsters are added up in a single
// result, while the player's death goes out as a broadcast, a message to the victim and a mark on
// the killer.
TEST(SpellManager, KillsAreFinalisedAndSummed) {
  Arena a;
  a.fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
  const Conn knight = a.caster(V::KNIGHT, 1, tile_centre(0, 0));
  knight->session->entity->pk_mode_enabled = true;
  const Mon one = a.monster(tile_centre(1, 0), 1);
  const Mon two = a.monster(tile_centre(-1, 0), 1);
  const Conn doomed = a.victim("Doomed", tile_centre(0, 1), 1);
  const Dictionary result = a.cast(knight, "Blade Storm");
  ASSERT_EQ(result.get("ok"), Variant(true));
  EXPECT_EQ(result.get("died"), Variant(true));
  // The test's shared pointer keeps the slain monster readable, so its id can still be used to ask
  // whether the world has dropped it.
  EXPECT_EQ(a.fx.world.get_monster(one->id), nullptr);
  EXPECT_EQ(a.fx.world.get_monster(two->id), nullptr);
  EXPECT_EQ(result.get("xp_gained"), Variant(80.0)) << "two slimes of 40";
  EXPECT_EQ(result.get("loot").as_dictionary().get("gold"), Variant(30)) << "15 each";
  EXPECT_EQ(a.broadcasts("player_died", doomed->session->entity_id), 1);
  EXPECT_TRUE(doomed->session->last_death_was_pvp);
  EXPECT_EQ(knight->session->entity->combat_state, PlayerStateSystem::PK_WHITE);
  EXPECT_EQ(a.fx.queued_to(doomed->peer_id, "pvp_attack_result").size(), 1u);
}

// xp_gained and leveled_up must appear together or not at all, so a reader of the result never has
// to guess about a missing leveled_up. Level 1 needs 100 experience: 0 + 40 falls short, 70 + 40
// passes it, and a reward of 0 leaves both keys out although the monster died.
TEST(SpellManager, AKillsExperienceAlwaysSaysWhetherALevelWasGained) {
  struct Case {
    const char* shows;
    double xp_before;               // of the 100 that fill level 1
    std::int64_t xp_reward;         // of the slime struck dead
    std::optional<bool> leveled_up; // nothing: no experience keys at all
  };
  const Case cases[] = {
      {"a kill that fills no level", 0.0, 40, false},
      {"a kill that fills the level", 70.0, 40, true},
      {"a kill worth no experience", 0.0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Arena a;
    a.fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
    const Conn knight = a.caster(V::KNIGHT, 1);
    knight->session->entity->xp = c.xp_before;
    const Mon doomed = a.monster(tile_centre(1, 0), 1);
    doomed->data.xp_reward = c.xp_reward;
    const Dictionary result = a.cast(knight, "Blade Storm");
    ASSERT_EQ(result.get("died"), Variant(true)) << c.shows;
    EXPECT_EQ(result.has("xp_gained"), c.leveled_up.has_value()) << c.shows;
    ASSERT_EQ(result.has("leveled_up"), c.leveled_up.has_value()) << c.shows;
    if (c.leveled_up) {
      EXPECT_EQ(result.get("leveled_up"), Variant(*c.leveled_up)) << c.shows;
    }
  }
}

// A Fire Blast strikes at the cast and then five more times, 0.2 seconds apart. One set of victims
// must be shared by the cast and its runs: a monster that walks in later is struck by the next
// run, and nobody is struck twice.
TEST(SpellManager, FollowUpsStrikeNewcomersOnce) {
  Arena a;
  const Vector2 home = tile_centre(0, 0);
  const Conn sorcerer = a.caster(V::SORCERER, 25, home);
  const Mon at_cast = a.monster({home.x + 32, home.y});
  const Mon newcomer = a.monster({home.x + 2000, home.y + 2000});
  const Mon never = a.monster({home.x - 500, home.y});
  ASSERT_EQ(
      a.cast(sorcerer, Dictionary{{"spell_name", "Fire Blast"}, {"direction", EAST}}).get("ok"),
      Variant(true));
  const double struck_at_cast = at_cast->entity->hp;
  EXPECT_LT(struck_at_cast, 1000.0);
  EXPECT_EQ(newcomer->entity->hp, 1000.0);
  EXPECT_EQ(a.fx.scheduler.pending_count(), 1);

  newcomer->position = {home.x + 32, home.y + 1};    // walks into the flames
  // Had the wave followed its caster to x = -624, the newcomer at x = 48 would be missed by the
  // next run.
  sorcerer->session->position = tile_centre(-20, 0); // the wave stays where it was cast
  a.fx.scheduler.advance(0.2);
  const double after_first_run = newcomer->entity->hp;
  EXPECT_LT(after_first_run, 1000.0);
  for (int run = 2; run <= 5; ++run) {
    // One task is pending between runs, never five at once: a run queues its successor, and the
    // fifth queues none.
    EXPECT_EQ(a.fx.scheduler.pending_count(), 1) << "run " << run;
    a.fx.scheduler.advance(0.2);
  }
  EXPECT_EQ(newcomer->entity->hp, after_first_run) << "struck once";
  EXPECT_EQ(at_cast->entity->hp, struck_at_cast) << "struck at the cast, never again";
  EXPECT_EQ(never->entity->hp, 1000.0);
  EXPECT_EQ(a.fx.scheduler.pending_count(), 0) << "nothing left after the fifth run";
}

// A follow-up has to look its caster up again when it runs. The test still holds the connection
// after erasing it from the world, so a strike that merely checked whether the object exists would
// go on; the chain must end in both cases.
TEST(SpellManager, FollowUpsStrikeNothingOnceTheCasterIsGoneOrDead) {
  for (const bool disconnect : {true, false}) {
    Arena a;
    const Conn sorcerer = a.caster(V::SORCERER, 25);
    ASSERT_EQ(a.cast(sorcerer, Dictionary{{"spell_name", "Fire Blast"}}).get("ok"), Variant(true));
    if (disconnect) {
      a.fx.world.connections.erase(sorcerer->peer_id);
    } else {
      sorcerer->session->entity->hp = 0;
    }
    // Spawned after the cast, on ground the wave covers, so a follow-up is the one thing that
    // could hurt it.
    const Mon late = a.monster({48, 16});
    for (int run = 0; run < 5; ++run)
      a.fx.scheduler.advance(0.2);
    EXPECT_EQ(late->entity->hp, 1000.0) << (disconnect ? "gone" : "dead");
    EXPECT_EQ(a.fx.scheduler.pending_count(), 0) << (disconnect ? "gone" : "dead");
  }
}

// The caster's reply has already been returned when this kill happens, so the death can reach
// clients only through the broadcast and the message queued to the victim. The victim connects
// after the cast so that the first strike cannot be the one that kills.
TEST(SpellManager, FollowUpKillOfAPlayerIsAnnounced) {
  Arena a;
  const Conn sorcerer = a.caster(V::SORCERER, 25);
  sorcerer->session->entity->pk_mode_enabled = true;
  ASSERT_EQ(a.cast(sorcerer, Dictionary{{"spell_name", "Fire Blast"}}).get("ok"), Variant(true));
  const Conn late = a.victim("Late", tile_centre(1, 0), 5);
  a.fx.scheduler.advance(0.2);
  EXPECT_TRUE(late->session->entity->is_dead());
  EXPECT_EQ(a.broadcasts("player_died", late->session->entity_id), 1);
  EXPECT_EQ(a.fx.queued_to(late->peer_id, "pvp_attack_result").size(), 1u);
}

// Pending work must come from the spell's own data, not from its being a wave or hitting
// something; a monster stands within one tile so that the casts have a target near by.
TEST(SpellManager, SpellsWithoutFollowUpsScheduleNothing) {
  const struct {
    const char* spell;
    std::int64_t vocation;
    std::int64_t level;
  } cases[] = {{"Energy Beam", V::SORCERER, 50},
               {"Divine Blast", V::PALADIN, 50},
               {"Ultimate Ice Explosion", V::DRUID, 100},
               {"War Scream", V::KNIGHT, 20}};
  for (const auto& c : cases) {
    Arena a;
    const Conn who = a.caster(c.vocation, c.level);
    a.monster(tile_centre(1, 0));
    ASSERT_EQ(a.cast(who, c.spell).get("ok"), Variant(true)) << c.spell;
    EXPECT_EQ(a.fx.scheduler.pending_count(), 0) << c.spell;
  }
}

// With neither points nor radii a wave has no area, and the cast must not fall back on the
// target_id, though it names a monster one tile away. It still succeeds as a cast that hit
// nothing.
TEST(SpellManager, WaveWithoutCirclesStrikesNothing) {
  Arena a;
  SpellData broken = *SpellSystem::instance().get_spell("Divine Blast");
  broken.wave_points.clear();
  broken.wave_radii.clear();
  const ScopedSpell wave(broken);
  const Conn paladin = a.caster(V::PALADIN, 50);
  const Mon aimed = a.monster(tile_centre(1, 0));
  const Dictionary result =
      a.cast(paladin, Dictionary{{"spell_name", "Divine Blast"}, {"target_id", aimed->id}});
  EXPECT_EQ(result.get("ok"), Variant(true));
  EXPECT_EQ(aimed->entity->hp, 1000.0);
}

// Nearby monsters turn on the knight and are held to that for 6000 ms; nearby players are pulled
// next to the knight and rooted. It does no damage, so it must not count as a PvP attack: no
// result is pushed and the knight's combat state stays normal.
TEST(SpellManager, WarScreamTauntsPullsAndRoots) {
  Arena a;
  const Vector2 home = tile_centre(10, 10);
  const Conn knight = a.caster(V::KNIGHT, 20, home);
  knight->session->entity->pk_mode_enabled = true;
  const Mon near = a.monster({home.x + 72, home.y});
  // A peer id that belongs to nobody here, so a change of target is visible and the distant
  // monster can be seen to keep its own.
  near->current_target_peer_id = 999;
  const Mon far = a.monster({home.x + 3000, home.y + 3000});
  far->current_target_peer_id = 999;
  const Conn pulled = a.victim("Pulled", {home.x + 96, home.y});
  const Conn distant = a.victim("Distant", tile_centre(40, 40));
  const std::int64_t now = Clock::now_ms();

  const Dictionary result = a.cast(knight, "War Scream");
  ASSERT_EQ(result.get("ok"), Variant(true));
  EXPECT_FALSE(result.has("died"));
  EXPECT_EQ(near->entity->hp, 1000.0);
  EXPECT_EQ(near->current_target_peer_id, knight->peer_id);
  EXPECT_TRUE(near->is_challenged(now + 5999));
  EXPECT_FALSE(near->is_challenged(now + 6000));
  EXPECT_EQ(far->current_target_peer_id, 999);

  // The victim starts three tiles east, at tile (13, 10), and lands on the knight's eastern
  // neighbour, the adjacent tile closest to where they stood.
  EXPECT_EQ(pulled->session->position, tile_centre(11, 10));
  EXPECT_TRUE(ConditionSystem::has_condition(*pulled->session->entity, ConditionType::FREEZE));
  EXPECT_EQ(ConditionSystem::get_speed_multiplier(*pulled->session->entity), 0.0);
  // The freeze brings speed to zero but still lets the victim act, so a pulled player can fight
  // back.
  EXPECT_TRUE(ConditionSystem::can_act(*pulled->session->entity));
  EXPECT_EQ(pulled->session->entity->hp, 500.0);
  EXPECT_TRUE(a.fx.queued_to(pulled->peer_id, "pvp_attack_result").empty());
  EXPECT_EQ(knight->session->entity->combat_state, PlayerStateSystem::NORMAL);
  EXPECT_EQ(distant->session->position, tile_centre(40, 40));
  EXPECT_FALSE(ConditionSystem::has_condition(*distant->session->entity, ConditionType::FREEZE));
  EXPECT_DOUBLE_EQ(a.magic_exp(knight), 4.0);

  // Past the global cooldown of 1000 ms but short of the spell's own 2000 ms, so the reason names
  // the spell's.
  Clock::advance_both_ms(1500);
  EXPECT_EQ(a.cast(knight, "War Scream").get("reason"), Variant("on_cooldown"));
}

// The landing tile is the open one among the caster's eight neighbours that lies closest to the
// victim. From (2, 2) that is the diagonal (1, 1). From the caster's own tile the four straight
// neighbours are equally near and east is taken. With none open the victim keeps their place but
// is frozen all the same.
TEST(SpellManager, WarScreamPullsToTheNearestOpenNeighbour) {
  struct Case {
    const char* what;
    Vector2 victim_at;
    bool wall_around;
    Vector2 ends_at;
  };
  const Vector2 home = tile_centre(0, 0);
  const Case cases[] = {
      {"on the caster's own tile: east wins the tie", home, false, tile_centre(1, 0)},
      {"two tiles south-east", tile_centre(2, 2), false, tile_centre(1, 1)},
      {"every neighbour solid: rooted where it stands", tile_centre(2, 0), true, tile_centre(2, 0)},
  };
  for (const Case& c : cases) {
    Arena a;
    const Conn knight = a.caster(V::KNIGHT, 20, home);
    knight->session->entity->pk_mode_enabled = true;
    const Conn v = a.victim("Victim", c.victim_at);
    if (c.wall_around) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          // The centre is left open because it is the caster's own tile; the other eight become
          // solid.
          if (dx != 0 || dy != 0)
            MovementSystem::set_solid({dx, dy}, &a.fx.floor()->movement_grid);
        }
      }
    }
    ASSERT_EQ(a.cast(knight, "War Scream").get("ok"), Variant(true)) << c.what;
    EXPECT_EQ(v->session->position, c.ends_at) << c.what;
    EXPECT_TRUE(ConditionSystem::has_condition(*v->session->entity, ConditionType::FREEZE))
        << c.what;
  }
}

// Goes through the request table as a network request would, to show that the route leads to the
// same handler: the same 15 mana are spent. The table must also mark the request as needing the
// scheduler, since waves queue their follow-ups on it.
TEST(SpellManager, TheGameServerRoutesCastsHere) {
  Arena a;
  const Conn knight = a.caster(V::KNIGHT, 1);
  const GameRequestRoute* route = GameRequestTable::find(NetworkProtocol::CAST_SPELL_REQUEST);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->reply_type, NetworkProtocol::SPELL_RESULT);
  EXPECT_TRUE(GameRequestTable::needs_scheduler(NetworkProtocol::CAST_SPELL_REQUEST));
  const Dictionary result = route->handler(
      a.fx.world, *knight, Dictionary{{"spell_name", "Blade Storm"}}, &a.fx.scheduler);
  EXPECT_EQ(result.get("ok"), Variant(true));
  EXPECT_EQ(knight->session->entity->mana, 985.0);
}

} // namespace
} // namespace kasdor
