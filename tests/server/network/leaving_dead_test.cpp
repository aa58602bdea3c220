// Leaving the world while dead, through a running game server and simulation: every way out
// settles the death as a respawn would have, so that signing in again undoes nothing.

#include <gtest/gtest.h>

#include <functional>

#include "server/managers/logout_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using PS = PlayerStateSystem;
using testing::EnvelopeClient;
using testing::GameServerFixture;

const Variant DAGGER = Dictionary{{"name", "Dagger"}, {"quantity", 1}};
const Vector2 WHERE_IT_FELL = tile_centre(6, 6);

// A red-skulled character (ten kills in the window) of level 3 with a dagger in its backpack.
std::string store_red_skull(const std::string& name) {
  PlayerEntity p;
  p.level = 3;
  p.xp = 0; // any loss takes a level
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
  p.mana = p.max_mana;
  p.items = Array{DAGGER};
  p.pvp_kill_count = PS::RED_SKULL_KILL_THRESHOLD;
  p.pvp_kill_window_started_at = Clock::unix_seconds();
  p.pvp_skull_active_since = Clock::unix_seconds();
  const std::string token =
      testing::store_character_and_issue_token("acc_" + name, name, std::move(p));
  PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID, WHERE_IT_FELL);
  return token;
}

void run_seconds(GameServerFixture& f, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
    Clock::advance_both_ms(100);
    f.frame(0.1);
  }
}

struct Departure {
  const char* what;
  bool killed_by_player; // the death is the ghost kill itself
  // Kills (or has killed) the character and takes it out of the world.
  std::function<void(GameServerFixture&, EnvelopeClient& self, const std::string& name)> leave;
};

void die(GameServerFixture& f, const std::string& name) {
  f.connection_of(name)->session->entity->hp = 0.0;
}

void block_pvp_for(GameServerFixture& f, const std::string& name, std::int64_t ms) {
  f.connection_of(name)->session->pz_block_pvp_expires_at_ms = Clock::now_ms() + ms;
}

TEST(LeavingDead, EveryWayOutOfTheWorldSettlesTheDeathAsARespawn) {
  const Departure departures[] = {
      {"a drop", false,
       [](GameServerFixture& f, EnvelopeClient& self, const std::string& name) {
         die(f, name);
         self.disconnect();
       }},
      {"a logout after its countdown", false,
       [](GameServerFixture& f, EnvelopeClient& self, const std::string& name) {
         die(f, name);
         self.send(P::LOGOUT_REQUEST, Dictionary{});
         ASSERT_TRUE(self.next_of(P::LOGOUT_RESULT));
         run_seconds(f, LogoutManager::LOGOUT_DELAY_SEC + 0.2);
         ASSERT_TRUE(self.next_of(P::LOGOUT_READY));
         self.disconnect();
       }},
      {"a ghost released when its fight block ends", false,
       [](GameServerFixture& f, EnvelopeClient& self, const std::string& name) {
         block_pvp_for(f, name, 5'000);
         die(f, name);
         self.disconnect();
         ASSERT_TRUE(f.wf.world.find_ghost_connection(name));
         run_seconds(f, 5.1);
       }},
      {"a ghost killed by a player", true,
       [](GameServerFixture& f, EnvelopeClient& self, const std::string& name) {
         EnvelopeClient killer = f.signed_in("acc_killer", "Killer", tile_centre(7, 6));
         const std::int64_t ghost_id = f.connection_of(name)->session->entity_id;
         killer.send(P::PK_MODE_TOGGLE_REQUEST, Dictionary{});
         ASSERT_TRUE(killer.next_of(P::PK_MODE_TOGGLE_RESULT));
         block_pvp_for(f, name, 60'000);
         self.disconnect();
         run_seconds(f, 15.0); // past both login protections
         auto ghost = f.wf.world.find_ghost_connection(name);
         ASSERT_TRUE(ghost);
         PlayerEntity& body = *ghost->session->entity;
         body.hp = 1.0;
         body.defense = 0;
         body.armor = 0;
         f.wf.rng->push_int(1);                                        // the hit lands
         f.wf.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH); // for the most it can
         killer.send(P::ATTACK_REQUEST, Dictionary{{"target_id", ghost_id}});
         auto hit = killer.next_of(P::ATTACK_RESULT);
         ASSERT_TRUE(hit);
         ASSERT_TRUE(hit->payload.get("died").to_bool()) << to_debug_string(Variant(hit->payload));
       }},
  };
  int n = 0;
  for (const Departure& d : departures) {
    SCOPED_TRACE(d.what);
    GameServerFixture f;
    ASSERT_TRUE(f.started);
    const std::string name = "Fallen" + std::string(1, static_cast<char>('a' + n++));
    EnvelopeClient self = f.client();
    self.send(P::AUTH_REQUEST, Dictionary{{"token", store_red_skull(name)}});
    ASSERT_TRUE(self.next_of(P::WORLD_SNAPSHOT));
    PlayerEntity expected = *f.connection_of(name)->session->entity;
    const Array backpack = expected.items;
    ASSERT_EQ(expected.combat_state, PS::PK_RED);
    const XpLossResult loss =
        ExperienceSystem::lose_xp(expected, ExperienceSystem::death_loss(expected));
    ASSERT_TRUE(loss.de_leveled);

    d.leave(f, self, name);
    if (::testing::Test::HasFatalFailure())
      return;
    f.frame();
    ASSERT_FALSE(f.connection_of(name));
    ASSERT_FALSE(f.wf.world.find_ghost_connection(name));

    // The backpack lies where it fell, for anyone to take.
    const auto& bags = f.wf.floor()->ground_items;
    ASSERT_EQ(bags.size(), 1u);
    const auto& bag = bags.begin()->second;
    EXPECT_EQ(bag->position, WHERE_IT_FELL);
    EXPECT_EQ(bag->items, backpack);
    EXPECT_EQ(bag->owner_entity_id, -1);

    // Stored as respawned: the experience taken, full health, an empty backpack, the kill
    // record cleared only after a death by a player, and the respawn place.
    const auto stored = PersistenceService::load_player(name);
    ASSERT_TRUE(stored.found());
    EXPECT_EQ(stored.value->level, expected.level);
    EXPECT_EQ(stored.value->xp, expected.xp);
    EXPECT_GT(stored.value->hp, 0.0);
    EXPECT_EQ(stored.value->hp, stored.value->max_hp);
    EXPECT_EQ(stored.value->mana, stored.value->max_mana);
    EXPECT_EQ(stored.value->items, Array{});
    EXPECT_EQ(stored.value->pvp_kill_count, d.killed_by_player ? 0 : PS::RED_SKULL_KILL_THRESHOLD);
    const auto place = PersistenceService::load_player_location(name);
    ASSERT_TRUE(place.found());
    EXPECT_EQ(place.value.get("map_id"), Variant(World::DEFAULT_FLOOR_ID));
    EXPECT_EQ(place.value.get("position"), Variant(tile_centre(0, 0)));

    // And it comes back there, as it left.
    EnvelopeClient back = f.client();
    back.send(P::AUTH_REQUEST,
              Dictionary{{"token", TokenService::issue_token("acc_" + name, name)}});
    auto spawn = back.next_of(P::SPAWN_PLAYER);
    ASSERT_TRUE(spawn);
    EXPECT_EQ(spawn->payload.get("position"), Variant(tile_centre(0, 0)));
    EXPECT_EQ(spawn->payload.get("level"), Variant(expected.level));
    EXPECT_EQ(spawn->payload.get("items"), Variant(Array{}));
  }
}

} // namespace
} // namespace kasdor
