/*
 * Checks two features through real requests: picking up the bag a kill leaves, and the hunt helper
 * that uses potions by itself. Both tests set up the player or monster directly on the server,
 * send requests as a client would, then compare the replies with the live entity. Draining the
 * queue between stages keeps older pushes from being taken for the expected ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "shared/systems/hunt_helper_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(PickupRequests, TheOwnerPicksUpItsKillsBag) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient ann = f.signed_in("acc_ann", "Ann", tile_centre(4, 4));
  const auto ann_c = f.connection_of("Ann");
  PlayerEntity& killer = *ann_c->session->entity;
  killer.hit_chance = 100;
  killer.min_damage = killer.attack_damage = 5;
  f.wf.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW);
  const auto slime = f.wf.world.spawn_monster("slime", tile_centre(5, 4));
  slime->entity->hp = 1.0;
  slime->entity->defense = 0;
  // Equal bounds fix the gold at 25 whatever the roll gives.
  slime->data.min_gold = slime->data.max_gold = 25;
  ann.drain();

  auto attack = ann.request(P::ATTACK_REQUEST, Dictionary{{"target_id", slime->id}});
  ASSERT_TRUE(attack);
  ASSERT_EQ(attack->payload.get("died"), Variant(true));
  auto spawn = ann.next_of(P::SPAWN_GROUND_ITEM);
  ASSERT_TRUE(spawn);
  // The id is taken from the spawn push, which is how a client learns what to ask for.
  const Variant drop_id = spawn->payload.get("entity_id");
  const Array bag_items = spawn->payload.get("items").as_array();
  // Drops whatever else the kill queued, so the despawn awaited below is the bag's.
  ann.drain();

  auto picked = ann.request(P::PICKUP_REQUEST, Dictionary{{"drop_id", drop_id}});
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->type, P::PICKUP_RESULT);
  EXPECT_EQ(picked->payload.get("ok"), Variant(true));
  EXPECT_EQ(picked->payload.get("drop_id"), drop_id);
  EXPECT_EQ(picked->payload.get("gold_gained"), Variant(25));
  // gold_gained is the change, while gold and items are the full state after the pickup.
  EXPECT_EQ(picked->payload.get("gold"), Variant(killer.gold));
  EXPECT_EQ(picked->payload.get("items"), Variant(killer.items));
  // The sizes agree only if the inventory was empty before the pickup.
  EXPECT_EQ(killer.items.size(), bag_items.size());
  auto despawn = ann.next_of(P::DESPAWN_ENTITY);
  ASSERT_TRUE(despawn);
  EXPECT_EQ(despawn->payload.get("entity_id"), drop_id);

  // The bag left the world with the first pickup, so the same id is now unknown.
  auto again = ann.request(P::PICKUP_REQUEST, Dictionary{{"drop_id", drop_id}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->payload, (Dictionary{{"ok", false}, {"reason", "not_found"}}));
}

TEST(HuntHelperRequests, PurchaseConfigureAndATickDrinksAPotion) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient kay = f.signed_in("acc_kay", "Kay", tile_centre(4, 4));
  const auto kay_c = f.connection_of("Kay");
  PlayerEntity& kay_e = *kay_c->session->entity;
  // The balance check below depends on this start: 500 less the price of 100 leaves 400.
  ASSERT_EQ(kay_e.kasdor_coins, 500);

  auto bought = kay.request(P::HUNT_HELPER_PURCHASE_REQUEST, Dictionary{});
  ASSERT_TRUE(bought);
  EXPECT_EQ(bought->type, P::HUNT_HELPER_PURCHASE_RESULT);
  EXPECT_EQ(bought->payload.get("ok"), Variant(true));
  EXPECT_EQ(bought->payload.get("kasdor_coins"), Variant(400));
  EXPECT_EQ(bought->payload.get("is_active"), Variant(true));
  EXPECT_EQ(bought->payload.get("seconds_left"), Variant(HuntHelperSystem::DURATION_SECONDS));

  // The client also sends an expires_at of its own, which must not alter the time that was bought.
  const Dictionary settings{{"enabled", true},
                            {"health_potion", Dictionary{{"enabled", true}, {"hp_percent", 50}}},
                            {"expires_at", 1}};
  auto configured = kay.request(P::HUNT_HELPER_CONFIG_REQUEST, settings);
  ASSERT_TRUE(configured);
  EXPECT_EQ(configured->type, P::HUNT_HELPER_UPDATE);
  EXPECT_EQ(configured->payload.get("ok"), Variant(true));
  EXPECT_EQ(configured->payload.get("is_active"), Variant(true));
  const Dictionary& config = configured->payload.get("config").as_dictionary();
  EXPECT_EQ(config.get("health_potion"),
            Variant(Dictionary{{"enabled", true}, {"hp_percent", 50}}));
  // Still the expiry from the purchase, not the 1 sent in the settings.
  EXPECT_EQ(config.get("expires_at"), bought->payload.get("expires_at"));
  kay.drain();

  // At 20 percent health the player is under the configured 50 percent, so the helper has reason
  // to drink.
  kay_e.hp = kay_e.max_hp * 0.2;
  kay_e.items = Array{Dictionary{{"name", "Small Health Potion"}, {"quantity", 1}}};
  // The helper acts in the world tick, so the frame is given simulation time.
  f.frame(0.1);
  // No use request was sent; this result comes from the helper alone.
  auto drunk = kay.next_of(P::USE_ITEM_RESULT);
  ASSERT_TRUE(drunk) << "the world tick drank for the player";
  EXPECT_EQ(drunk->payload.get("ok"), Variant(true));
  EXPECT_EQ(drunk->payload.get("item_name"), Variant("Small Health Potion"));
  // The only potion was used up, and its entry is removed rather than kept at quantity zero.
  EXPECT_TRUE(kay_e.items.empty());
}

} // namespace
} // namespace kasdor
