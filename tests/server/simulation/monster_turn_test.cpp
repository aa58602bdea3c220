// Monsters in the world tick, driven by a fake clock and a scripted Rng on an open test floor.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/entities/server_monster.hpp"
#include "shared/ai/ai_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using State = AiSystem::State;

// Gives each test a world of its own and helpers that judge monsters by the messages they queue.
// gtest builds a fresh object per test, so nothing carries over between tests. A test that loops
// over cases makes a separate WorldFixture for each case and scripts that fixture's rolls itself,
// because SetUp reaches only fx.
class MonsterTurnTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The high end of every roll: the nearest target, a hit for hit chance 100, the top damage,
    // and no chance below 100 percent ever succeeds.
    fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
  }

  // Empties the queues after spawning, so what a test reads later was queued after the spawn.
  // Anything queued earlier is dropped as well, so spawn first and then take the steps whose
  // messages matter.
  std::shared_ptr<ServerMonster> spawn(const char* species, int tx, int ty) {
    auto m = fx.world.spawn_monster(species, tile_centre(tx, ty));
    fx.clear_queues();
    return m;
  }
  // A hard-hitting, sure-hitting slime for scripted fights.
  std::shared_ptr<ServerMonster> brute(int tx, int ty) {
    auto m = spawn("slime", tx, ty);
    m->data.hit_chance = 100;
    // Equal ends leave the damage roll nothing to choose: it is 30 whatever the Rng gives, so the
    // expected sums stay exact.
    m->data.min_damage = m->data.max_damage = 30;
    return m;
  }
  State state(const ServerMonster& m) { return m.ai_state; }

  // Broadcasts of one type queued since the last clear, in order.
  std::vector<Dictionary> broadcasts(std::string_view type) {
    // The result is empty when nothing matched. Callers that use front() or back() must first know
    // that a message is there, usually from a tick_until that waited for it.
    std::vector<Dictionary> out;
    for (const OutboundBroadcast& b : fx.world.outbound_broadcasts) {
      if (b.type() == type)
        out.push_back(b.payload());
    }
    return out;
  }
  // Ticks until the predicate holds; false when it never did within n ticks.
  template <typename Pred> bool tick_until(Pred pred, int n = 200) {
    // The predicate is tested after each tick and not before the first, so at least one tick runs
    // even if it already holds. A tick is 100 ms of fake time, which makes the default limit 20 s.
    for (int i = 0; i < n; ++i) {
      fx.tick();
      if (pred())
        return true;
    }
    return false;
  }

  WorldFixture fx;
};

TEST_F(MonsterTurnTest, SleepsUntilAPlayerComesWithinSight) {
  auto m = spawn("slime", 0, 0);
  auto p = fx.connect("Ann", tile_centre(30, 0)); // 960 units away
  fx.tick();
  EXPECT_EQ(state(*m), State::SPAWNING);
  // The tick runs at the current time and the clock moves on afterwards, so the first tick still
  // sees START_MS and the next check falls 1000 ms after that.
  EXPECT_EQ(m->_next_awareness_check_ms, WorldFixture::START_MS + 1000);
  EXPECT_TRUE(broadcasts(NetworkProtocol::ENTITY_TARGET).empty());
  // Sets the position directly instead of walking, so the player is near at once and only the
  // sleep can delay the monster.
  p->session->position = tile_centre(3, 0);
  fx.tick(9); // still inside the one-second sleep
  EXPECT_EQ(state(*m), State::SPAWNING);
  // The nine ticks before ran at 100 to 900 ms after the start. These two run at 1000 and 1100 ms,
  // so the check that was due at 1000 ms has now happened.
  fx.tick(2);
  EXPECT_NE(state(*m), State::SPAWNING);
  EXPECT_FALSE(broadcasts(NetworkProtocol::ENTITY_TARGET).empty());
}

TEST_F(MonsterTurnTest, ChasesThenAttacksWithTheExactMessages) {
  auto m = brute(0, 0);
  auto p = fx.connect("Ann", tile_centre(4, 0));
  ASSERT_TRUE(tick_until([&] { return state(*m) == State::CHASE; }));
  std::vector<Dictionary> targets = broadcasts(NetworkProtocol::ENTITY_TARGET);
  ASSERT_FALSE(targets.empty());
  // Here target_id is the peer id of the player, while the attack message further down carries the
  // entity id under the same key. The last message is taken because one with no target may come
  // before it.
  EXPECT_EQ(targets.back(), (Dictionary{{"entity_id", m->id}, {"target_id", p->peer_id}}));

  fx.clear_queues();
  ASSERT_TRUE(tick_until([&] { return !broadcasts(NetworkProtocol::ENTITY_MOVED).empty(); }));
  Dictionary moved = broadcasts(NetworkProtocol::ENTITY_MOVED).front();
  // Compared as a list, so the order of the keys counts as well as their names.
  EXPECT_EQ(moved.keys(), (std::vector<std::string>{"entity_id", "position", "duration"}));
  EXPECT_EQ(moved.get("entity_id").as_int(), m->id);
  EXPECT_TRUE(moved.get("position").is_vector2());
  // The player is on the same row, so the step is straight and 32 units long. The tolerance is
  // just over one tick of 0.1 s.
  EXPECT_NEAR(moved.get("duration").as_real(), 32.0 / m->data.speed, 0.101);

  fx.clear_queues();
  ASSERT_TRUE(tick_until([&] { return !broadcasts(NetworkProtocol::ENTITY_ATTACK).empty(); }));
  EXPECT_EQ(state(*m), State::ATTACK);
  // Compares tiles rather than distances: an attacking monster must stand on a tile next to the
  // player's.
  EXPECT_TRUE(AiSystem::is_tile_adjacent(MovementSystem::world_to_tile(m->position),
                                         MovementSystem::world_to_tile(p->session->position)));
  const PlayerEntity& pe = *p->session->entity;
  EXPECT_EQ(
      broadcasts(NetworkProtocol::ENTITY_ATTACK).front(),
      (Dictionary{{"attacker_id", m->id}, {"target_id", p->session->entity_id}, {"hit", true}}));
  // The result goes to the player who was hit, through that peer's own queue, while the swing and
  // the new hit points are broadcast.
  std::vector<OutboundEvent> results =
      fx.queued_to(p->peer_id, NetworkProtocol::MONSTER_ATTACK_RESULT);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].payload(), (Dictionary{{"monster_id", m->id},
                                              {"damage", 25}, // 30 less the base defense of 5
                                              {"player_hp", pe.hp},
                                              {"player_max_hp", pe.max_hp}}));
  EXPECT_EQ(
      broadcasts(NetworkProtocol::ENTITY_DAMAGED).front(),
      (Dictionary{{"entity_id", p->session->entity_id}, {"hp", pe.hp}, {"max_hp", pe.max_hp}}));
  // The attack was stamped with the time its tick ran at. The clock has since moved on by 100 ms,
  // hence the subtraction.
  EXPECT_EQ(p->session->last_combat_activity_ms, Clock::now_ms() - 100);

  // The next swing waits for the attack interval.
  fx.clear_queues();
  // With the swing at time T, these nineteen ticks run at T+100 to T+1900. The twentieth runs at
  // T+2000, which is when the interval is over.
  fx.tick(19);
  EXPECT_TRUE(broadcasts(NetworkProtocol::ENTITY_ATTACK).empty());
  fx.tick(1);
  EXPECT_EQ(broadcasts(NetworkProtocol::ENTITY_ATTACK).size(), 1u);
}

TEST_F(MonsterTurnTest, IdlesThenWandersWhileNobodyCanBeSeenThenEngages) {
  auto m = brute(0, 0);
  auto p = fx.connect("Ann", tile_centre(3, 0));
  // A reference to the floor's own set, so inserting and clearing here changes what the monster
  // sees in the next tick.
  auto& pz = fx.floor()->protection_tiles;
  pz.insert({3, 0}); // awake, but the only player cannot be noticed
  fx.tick();
  EXPECT_EQ(state(*m), State::IDLE);
  fx.tick();
  EXPECT_EQ(state(*m), State::WANDER);
  const Dictionary untargeted{{"entity_id", m->id}, {"target_id", -1}};
  // One message without a target for each of the two ticks so far, the idle one and the one that
  // starts wandering.
  EXPECT_EQ(broadcasts(NetworkProtocol::ENTITY_TARGET),
            (std::vector<Dictionary>{untargeted, untargeted}));
  std::vector<Dictionary> moved = broadcasts(NetworkProtocol::ENTITY_MOVED);
  ASSERT_EQ(moved.size(), 1u) << "the first wander step starts on the turn it starts wandering";
  EXPECT_EQ(moved[0].get("entity_id").as_int(), m->id);
  EXPECT_EQ(moved[0].get("position").as_vector2(), tile_centre(1, 0));
  EXPECT_NEAR(moved[0].get("duration").as_real(), 32.0 / m->data.speed, 0.001);

  // Wandering walks up to the zone's edge and never into it, and keeps no target.
  for (int i = 0; i < 150; ++i) {
    fx.tick();
    ASSERT_EQ(state(*m), State::WANDER);
    ASSERT_EQ(m->current_target_peer_id, -1);
    ASSERT_FALSE(pz.count(MovementSystem::world_to_tile(m->position)));
  }

  // Lifting the zone is the only change, so the engagement that follows comes from the player
  // being noticeable again. The queues are emptied so that front() below is the first target
  // message after it.
  pz.clear();
  fx.clear_queues();
  ASSERT_TRUE(tick_until([&] { return !broadcasts(NetworkProtocol::ENTITY_ATTACK).empty(); }));
  EXPECT_EQ(m->current_target_peer_id, p->peer_id);
  EXPECT_EQ(broadcasts(NetworkProtocol::ENTITY_TARGET).front(),
            (Dictionary{{"entity_id", m->id}, {"target_id", p->peer_id}}));
}

TEST_F(MonsterTurnTest, ATauntHoldsTheTargetAndStopsTheFlight) {
  struct Case {
    const char* what;
    const char* species;
  };
  for (Case c : {Case{"a hurt slime that would flee", "slime"},
                 Case{"a training dummy that never targets by itself", "training_dummy"}}) {
    // A new world for each case, so neither hit points nor a taunt pass from the slime to the
    // dummy.
    WorldFixture f;
    // The low end of every roll: the nearest target, and every change of target allowed.
    f.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW);
    auto m = f.world.spawn_monster(c.species, tile_centre(0, 0));
    // The value is a fraction despite its name: 0.5 means half of the maximum. The chances
    // elsewhere in these tests are out of 100.
    m->data.flee_hp_percent = 0.5;
    m->entity->hp = 1;
    auto taunter = f.connect("Kay", tile_centre(1, 1));
    // Stands 32 units away against about 45 for the taunter on the diagonal, and has 1 hit point.
    // Without the taunt this would be the nearer target under the low rolls.
    auto nearer_and_weaker = f.connect("Bob", tile_centre(1, 0));
    nearer_and_weaker->session->entity->hp = 1;
    const double taunter_hp = taunter->session->entity->hp;
    // The taunt has to be in place before the first tick, or the monster could flee or choose the
    // nearer player first. The loop below spans 4 s, and the target must hold for all of it.
    m->apply_challenge(taunter->peer_id, Clock::now_ms(), 10.0);
    bool attacked = false;
    for (int i = 0; i < 40; ++i) {
      f.tick();
      ASSERT_NE(m->ai_state, State::FLEE) << c.what;
      ASSERT_EQ(m->current_target_peer_id, taunter->peer_id) << c.what;
      for (const OutboundBroadcast& b : f.world.outbound_broadcasts) {
        if (b.type() != NetworkProtocol::ENTITY_ATTACK)
          continue;
        attacked = true;
        EXPECT_EQ(b.payload().get("target_id").as_int(), taunter->session->entity_id) << c.what;
      }
      // Emptied after every tick, so each attack is looked at once.
      f.clear_queues();
    }
    // The check on the attacked player sits inside the loop and would pass unseen if no attack
    // came, so at least one is required.
    EXPECT_TRUE(attacked) << c.what;
    if (std::string_view(c.species) == "training_dummy") {
      EXPECT_EQ(taunter->session->entity->hp, taunter_hp) << "the dummy always misses";
    }
  }
}

TEST_F(MonsterTurnTest, AHitTheArmourAbsorbsStillTrainsShieldingAndSendsNoDamage) {
  auto m = brute(0, 0);
  m->data.min_damage = m->data.max_damage = 3; // below the base defense of 5
  auto p = fx.connect("Ann", tile_centre(1, 0));
  PlayerEntity& pe = *p->session->entity;
  pe.equipment.set("shield",
                   Dictionary{{"name", "Wooden Shield"}, {"slot", "shield"}, {"quantity", 1}});
  ASSERT_TRUE(tick_until([&] { return !broadcasts(NetworkProtocol::ENTITY_ATTACK).empty(); }));
  // Damage 3 less defense 5 would be negative. It is reported as 0, and the swing is sent with hit
  // false even though the hit roll cannot fail.
  EXPECT_FALSE(broadcasts(NetworkProtocol::ENTITY_ATTACK).front().get("hit").as_bool());
  EXPECT_EQ(fx.queued_to(p->peer_id, NetworkProtocol::MONSTER_ATTACK_RESULT)[0]
                .payload()
                .get("damage")
                .as_int(),
            0);
  EXPECT_TRUE(broadcasts(NetworkProtocol::ENTITY_DAMAGED).empty());
  // Shielding gains experience from the absorbed hit, so training does not depend on losing hit
  // points.
  EXPECT_GT(pe.skills.get("shielding").as_dictionary().get("exp").as_real(), 0.0);
  EXPECT_EQ(pe.hp, pe.max_hp);
}

TEST_F(MonsterTurnTest, PlayersInAProtectionZoneOrDeadOrLoginProtectedAreNeverTargeted) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything and get the world and
    // the player as arguments.
    void (*setup)(WorldFixture&, ClientConnection&);
  };
  const Case cases[] = {
      {"in a protection zone",
       [](WorldFixture& f, ClientConnection& c) {
         // Protects just the tile under the player. The monster's own tile stays ordinary ground.
         f.floor()->protection_tiles.insert(MovementSystem::world_to_tile(c.session->position));
       }},
      {"dead", [](WorldFixture&, ClientConnection& c) { c.session->entity->hp = 0; }},
      {"under login protection",
       [](WorldFixture&, ClientConnection& c) {
         c.session->login_protected = true;
         // Sixty seconds outlast the 30 ticks, which cover only 3 s, so the protection cannot run
         // out during the loop.
         c.session->login_protect_expires_at_ms = Clock::now_ms() + 60'000;
       }},
  };
  for (const Case& c : cases) {
    WorldFixture f;
    f.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
    auto m = f.world.spawn_monster("slime", tile_centre(0, 0));
    auto p = f.connect("Ann", tile_centre(3, 0));
    c.setup(f, *p);
    for (int i = 0; i < 30; ++i) {
      f.tick();
      ASSERT_EQ(m->current_target_peer_id, -1) << c.what;
    }
    // A sleeping monster has no target either. Being awake shows that the player was passed over
    // and not simply out of reach of the check.
    EXPECT_NE(m->ai_state, State::SPAWNING) << c.what << ": stays awake";
  }
}

TEST_F(MonsterTurnTest, LoginProtectionHidesThePlayerUntilExactlyItsEnd) {
  auto m = spawn("slime", 0, 0);
  auto p = fx.connect("Ann", tile_centre(3, 0));
  p->session->login_protected = true;
  p->session->login_protect_expires_at_ms = Clock::now_ms() + 1000;
  // Asks the check directly with a chosen time, so no tick is needed. The login_protected flag
  // stays set in both calls: at 999 ms the player is hidden and at 1000 ms visible, so the expiry
  // time decides.
  EXPECT_FALSE(WorldTick::_is_detectable(*fx.floor(), *m, *p, Clock::now_ms() + 999));
  EXPECT_TRUE(WorldTick::_is_detectable(*fx.floor(), *m, *p, Clock::now_ms() + 1000));
}

TEST_F(MonsterTurnTest, NeverChoosesOrEntersAProtectionZoneTile) {
  // The player stands at the eastern edge of a protection zone: every neighbour but the east
  // one lies inside it.
  auto& pz = fx.floor()->protection_tiles;
  for (int x = -1; x <= 5; ++x) {
    for (int y = -3; y <= 3; ++y)
      pz.insert({x, y});
  }
  // The player's own tile must lie outside the zone, since a player inside one is not targeted and
  // the monster would have no reason to approach. The rectangle ends at x = 5, so the neighbours
  // left free are those at x = 6.
  pz.erase({5, 0});
  auto m = brute(9, 0);
  auto p = fx.connect("Ann", tile_centre(5, 0));
  pz.erase({5, 0});
  for (int i = 0; i < 120; ++i) {
    fx.tick();
    ASSERT_FALSE(fx.floor()->is_protection_zone(MovementSystem::world_to_tile(m->position)));
    // surround_tile only means something while has_surround_tile is set, so the tile is checked
    // under that flag.
    if (m->has_surround_tile) {
      ASSERT_FALSE(fx.floor()->is_protection_zone(m->surround_tile));
    }
  }
}

TEST_F(MonsterTurnTest, TheLeashBringsItBackTowardItsSpawn) {
  auto m = spawn("slime", 0, 0);
  // Only the position changes. spawn_position stays at tile (0, 0), which puts the monster 20
  // tiles or 640 units from home.
  m->position = tile_centre(20, 0); // dragged far beyond its leash
  auto p = fx.connect("Ann", tile_centre(22, 0));
  ASSERT_TRUE(tick_until([&] { return state(*m) == State::RETURN_HOME; }));
  // The player keeps close behind, so the monster stays awake all the way.
  auto spawn_distance = [&] { return std::abs(m->position.x - m->spawn_position.x); };
  const float start = spawn_distance();
  ASSERT_TRUE(tick_until(
      [&] {
        // The predicate runs after each tick, so the player is put back 96 units, three tiles, to
        // the east of the monster every time.
        p->session->position = Vector2{m->position.x + 96.0f, m->position.y};
        return spawn_distance() <= m->leash_distance;
      },
      600));
  EXPECT_LT(spawn_distance(), start);
}

TEST_F(MonsterTurnTest, ASurroundTileIsGivenUpAfterTheBlockedTime) {
  // A one-tile corridor with an NPC standing in it between the monster and the player.
  MorkaAStarGrid2D& grid = fx.floor()->movement_grid;
  // Walls along rows -1 and 1 and at both ends leave only x from -2 to 8 on row 0, so there is no
  // way round the NPC.
  for (int x = -3; x <= 9; ++x) {
    MovementSystem::set_solid({x, -1}, &grid);
    MovementSystem::set_solid({x, 1}, &grid);
  }
  MovementSystem::set_solid({-3, 0}, &grid);
  MovementSystem::set_solid({9, 0}, &grid);
  auto m = brute(0, 0);
  auto p = fx.connect("Ann", tile_centre(4, 0));
  fx.world.spawn_npc(NpcData{}, tile_centre(2, 0));
  // A negative value means that the monster is not blocked. The first value from 0 up is the
  // moment it got stuck.
  ASSERT_TRUE(tick_until([&] { return m->_blocked_since_ms >= 0; }));
  // Copies both values now, because the ticks that follow may change them on the monster.
  const Vector2i chosen = m->surround_tile;
  const std::int64_t since = m->_blocked_since_ms;
  ASSERT_TRUE(
      tick_until([&] { return !m->has_surround_tile || !(m->surround_tile == chosen); }, 30));
  // The tick that gave the tile up ran 100 ms before the present clock. The wait may exceed the
  // timeout because turns come only in whole ticks.
  EXPECT_GE(Clock::now_ms() - 100 - since, WorldTick::STUCK_TIMEOUT_MS);
  EXPECT_EQ(m->_stuck_excluded_tile, chosen);
  ASSERT_TRUE(tick_until([&] { return m->has_surround_tile; }, 5));
  EXPECT_FALSE(m->surround_tile == chosen) << "the given-up tile is avoided by the next choice";
}

TEST_F(MonsterTurnTest, PlayerDiedGoesOutOnceAndTheDeadAreLeftAlone) {
  // Both monsters stand next to the player, one straight and one diagonally, and either can kill
  // with a single hit of 500. A second killer is therefore at hand when the player dies.
  auto first = brute(0, 0);
  auto second = brute(2, 1);
  first->data.min_damage = first->data.max_damage = 500;
  second->data.min_damage = second->data.max_damage = 500;
  auto p = fx.connect("Ann", tile_centre(1, 0));
  ASSERT_TRUE(tick_until([&] { return p->session->entity->is_dead(); }));
  // Another 4 s, two attack intervals of the slime, in which a monster that still held its target
  // would swing again. Only one client is connected, so counting all messages of the type counts
  // its deaths.
  fx.tick(40);
  std::size_t died = 0;
  for (const SentMessage& msg : fx.drain())
    died += msg.type == NetworkProtocol::PLAYER_DIED ? 1 : 0;
  EXPECT_EQ(died, 1u);
  EXPECT_EQ(first->current_target_peer_id, -1);
  EXPECT_EQ(second->current_target_peer_id, -1);
}

TEST_F(MonsterTurnTest, DevilSlimeCastsFromRangeWithAFireStorm) {
  auto m = spawn("devil_slime", 0, 0);
  m->data.hit_chance = 100;
  m->data.can_walk = false;                      // it must reach from where it stands
  auto p = fx.connect("Ann", tile_centre(5, 0)); // 160 units
  // Enough hit points to outlive the spell and remain a valid target.
  p->session->entity->hp = p->session->entity->max_hp = 100000;
  ASSERT_TRUE(tick_until([&] { return !broadcasts(NetworkProtocol::ENTITY_ATTACK).empty(); }));
  std::vector<Dictionary> effects = broadcasts(NetworkProtocol::ENTITY_SPELL_EFFECT);
  ASSERT_EQ(effects.size(), 1u);
  // The effect is placed on the target. The boss's ultimate in the next test is placed on the
  // caster.
  EXPECT_EQ(effects[0], (Dictionary{{"caster_id", m->id},
                                    {"position", p->session->position},
                                    {"spell_name", "Fire Storm"}}));
}

TEST_F(MonsterTurnTest, BossUltimateHitsRawAndSetsTheNextTurnOneIntervalLater) {
  auto boss = spawn("slime_boss", 0, 0);
  auto p = fx.connect("Ann", tile_centre(1, 0));
  PlayerEntity& pe = *p->session->entity;
  pe.hp = pe.max_hp = 100000;
  pe.defense = 0;
  pe.armor = 0;
  pe.equipment.set("shield",
                   Dictionary{{"name", "Wooden Shield"}, {"slot", "shield"}, {"quantity", 1}});
  const std::int64_t now = Clock::now_ms();
  // Calls the cast directly, without a tick, so the clock stays at now and the times below are
  // exact.
  WorldTick::_monster_cast_ultimate(fx.world, *boss, *p, now, &fx.scheduler);
  EXPECT_EQ(100000.0 - pe.hp, 320.0); // the spell's top roll, nothing mitigated
  EXPECT_EQ(boss->_next_attack_ready_ms, now + 2000);
  // Unlike an absorbed hit, the ultimate trains no shielding although the shield is worn.
  EXPECT_EQ(pe.skills.get("shielding").as_dictionary().get("exp").as_real(), 0.0);
  std::vector<Dictionary> effects = broadcasts(NetworkProtocol::ENTITY_SPELL_EFFECT);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].get("position").as_vector2(), boss->position);
  EXPECT_EQ(effects[0].get("spell_name").as_string(), "Ultimate Fire Explosion");
}

TEST_F(MonsterTurnTest, SelfHealNeverPassesTheMaximum) {
  auto m = spawn("devil_slime", 0, 0);
  // Only 10 points are missing, so a heal of more than that has to be cut off at the maximum.
  m->entity->hp = m->entity->max_hp - 10;
  WorldTick::_monster_self_heal(fx.world, *m, Clock::now_ms());
  EXPECT_EQ(m->entity->hp, m->entity->max_hp);
  // A heal is sent with the same message type as damage and carries the hit points after the cut.
  EXPECT_EQ(
      broadcasts(NetworkProtocol::ENTITY_DAMAGED).front(),
      (Dictionary{{"entity_id", m->id}, {"hp", m->entity->max_hp}, {"max_hp", m->entity->max_hp}}));
}

TEST_F(MonsterTurnTest, AHurtHealerHealsInsteadOfAttacking) {
  auto m = spawn("devil_slime", 0, 0);
  // With the high rolls no chance below 100 succeeds, so only a full 100 makes the heal certain.
  m->data.heal_chance_percent = 100.0;
  m->entity->hp = m->entity->max_hp - 500; // hurt, but not enough to flee
  const double hurt = m->entity->hp;
  auto p = fx.connect("Ann", tile_centre(1, 0));
  ASSERT_TRUE(tick_until([&] { return m->entity->hp > hurt; }));
  // The queue was last emptied at the spawn, so this covers every tick up to the heal, with the
  // player within reach the whole time.
  EXPECT_TRUE(broadcasts(NetworkProtocol::ENTITY_ATTACK).empty());
}

TEST_F(MonsterTurnTest, AMonsterRemovedBeforeItsTurnIsSkippedAndTheRestStillAct) {
  auto gone = brute(0, 0);
  auto stays = brute(0, 4);
  auto p = fx.connect("Ann", tile_centre(0, 2));
  // The removal takes the monster off the floor, while gone still owns the object, so its id can
  // be read afterwards.
  fx.world.remove_monster(gone->id);
  ASSERT_TRUE(
      tick_until([&] { return state(*stays) == State::CHASE || state(*stays) == State::ATTACK; }));
  EXPECT_FALSE(fx.floor()->monsters.contains(gone->id));
}

} // namespace
} // namespace kasdor

namespace kasdor {
namespace {

class MonsterFleeTest : public MonsterTurnTest {
protected:
  // A knight supporter standing next to a slime that is about to flee.
  std::shared_ptr<ClientConnection> knight(bool supporter, std::int64_t vocation = 0) {
    // Tile (2, 0) is two tiles from the slime at (0, 0), so the two are not adjacent.
    auto p = fx.connect("Kay", tile_centre(2, 0));
    p->session->entity->vocation = vocation;
    // This expiry is in whole unix seconds, not in milliseconds like the login protection. An hour
    // ahead is valid, one second ago has run out.
    p->session->supporter_expires_at =
        supporter ? Clock::unix_seconds_int() + 3600 : Clock::unix_seconds_int() - 1;
    return p;
  }
  std::shared_ptr<ServerMonster> fleeing_slime() {
    auto m = spawn("slime", 0, 0);
    m->data.flee_hp_percent = 0.5;
    m->entity->hp = 1; // below half: it flees at its first decision with a target
    return m;
  }
};

TEST_F(MonsterFleeTest, ASupportersThrowKillsAFleeingMonsterInItsOwnTurn) {
  auto m = fleeing_slime();
  auto later = brute(0, 4); // acts after the killed one
  auto p = knight(true);
  const std::int64_t id = m->id;
  // The monster leaves the floor during the monsters' turns. That must not stop the turns of those
  // behind it, which the last check shows through the second monster.
  ASSERT_TRUE(tick_until([&] { return !fx.floor()->monsters.contains(id); }, 50));
  EXPECT_EQ(fx.world.get_monster(id), nullptr);
  ASSERT_TRUE(tick_until([&] { return later->current_target_peer_id == p->peer_id; }, 50))
      << "the monsters after it still act";
}

TEST_F(MonsterFleeTest, NothingIsThrownForOthers) {
  struct Case {
    const char* what;
    bool supporter;
    std::int64_t vocation;
  };
  // Each case fails exactly one condition, the first the supporter time and the second the
  // vocation, so both are shown to be needed.
  for (Case c : {Case{"not a supporter", false, 0}, Case{"not a knight", true, 3}}) {
    WorldFixture f;
    f.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
    auto m = f.world.spawn_monster("slime", tile_centre(0, 0));
    m->data.flee_hp_percent = 0.5;
    m->entity->hp = 1;
    auto p = f.connect("Kay", tile_centre(2, 0));
    p->session->entity->vocation = c.vocation;
    p->session->supporter_expires_at =
        c.supporter ? Clock::unix_seconds_int() + 3600 : Clock::unix_seconds_int() - 1;
    // Stops at the tick in which the flight begins, the turn in which a throw would come. The
    // state is checked again below in case 30 ticks pass without a flight.
    for (int i = 0; i < 30 && m->ai_state != State::FLEE; ++i)
      f.tick();
    EXPECT_EQ(m->ai_state, State::FLEE) << c.what;
    EXPECT_TRUE(f.floor()->monsters.contains(m->id)) << c.what;
    EXPECT_EQ(m->entity->hp, 1.0) << c.what;
  }
}

} // namespace
} // namespace kasdor
