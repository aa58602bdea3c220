/*
 * Takes a market sale through a game server: one player lists items from a depot, another buys
 * part of them, and the seller is paid and told without asking. The server is then stopped and a
 * second one started over the same store, to show that the remaining offer and the gold were
 * saved. The helpers write a character to the store before its client signs in, because the server
 * loads it from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/readers.hpp"
#include "server/entities/server_npc.hpp"
#include "shared/systems/market_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

PlayerEntity with_gold(std::int64_t gold) {
  PlayerEntity p;
  // Has to come before hp is set, since it works out the max_hp that is copied into it.
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
  p.gold = gold;
  return p;
}

EnvelopeClient sign_in(GameServerFixture& f, const std::string& name, PlayerEntity p, Vector2 at) {
  const std::string token = testing::store_character_and_issue_token("acc_" + name, name, p);
  // Saved before the token is used, so the character enters at the given position.
  PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID, at);
  EnvelopeClient c = f.client();
  c.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  // Waits for the snapshot and then empties the queue, so that messages from entering the world
  // are not taken for the reply to a later request.
  c.next_of(P::WORLD_SNAPSHOT);
  c.drain();
  return c;
}

std::int64_t trader(World& world) {
  NpcData data;
  data.npc_name = "Trader";
  data.type = NpcData::NpcType::TRADE;
  return world.spawn_npc(data, tile_centre(3, 3))->id;
}

TEST(MarketRequests, ASellerIsPaidAndToldAndTheRestOutlivesARestart) {
  GameServerFixture f;
  const std::int64_t npc = trader(f.wf.world);
  // The depot is filled before Sam signs in: ten jellies in one stack.
  ASSERT_TRUE(PersistenceService::save_player_depot(
      "Sam", Array{Dictionary{{"name", "Slime Jelly"}, {"quantity", 10}, {"_depot_uid", 1}}}, 2));
  EnvelopeClient sam = sign_in(f, "Sam", with_gold(0), tile_centre(0, 0));
  EnvelopeClient bea = sign_in(f, "Bea", with_gold(100), tile_centre(1, 0));
  sam.drain(5);
  bea.drain(5);

  // No NPC has this id, so the market stays closed even though a trader exists.
  auto refused = sam.request(P::MARKET_OPEN, {{"npc_id", 12345}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->type, P::MARKET_ERROR);
  EXPECT_EQ(refused->payload, (Dictionary{{"success", false}, {"reason", "npc_not_found"}}));

  auto opened = sam.request(P::MARKET_OPEN, {{"npc_id", npc}});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->type, P::MARKET_DATA);
  auto created = sam.request(
      P::MARKET_CREATE_OFFER_REQUEST,
      {{"offer_type", "sell"}, {"item_name", "Slime Jelly"}, {"quantity", 6}, {"unit_price", 10}});
  ASSERT_TRUE(created);
  ASSERT_EQ(created->type, P::MARKET_DATA);
  // Listing takes the items out of the depot at once: 10 less the 6 offered leaves 4.
  EXPECT_EQ(created->payload.get("depot_counts"), Variant(Dictionary{{"Slime Jelly", 4}}));

  bea.drain(5);
  // The first offer in a new store has id 1. Bea takes 4 of the 6 at 10 gold each, so her 100 gold
  // drops by 40 to 60.
  auto bought = bea.request(P::MARKET_ACCEPT_OFFER_REQUEST, {{"offer_id", 1}, {"quantity", 4}});
  ASSERT_TRUE(bought);
  ASSERT_EQ(bought->type, P::MARKET_DATA);
  EXPECT_EQ(bought->payload.get("gold"), Variant(60));

  auto notice = sam.next_of(P::SYSTEM_MESSAGE);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->payload.get("text"),
            Variant("Market: you sold 4x Slime Jelly for 40 gold (fee 2)."));
  // Sent to Sam without a request, after the notice. He started with no gold and gets 40 less the
  // fee of 2, which is 38.
  auto pushed = sam.next();
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->type, P::MARKET_DATA);
  EXPECT_EQ(pushed->payload.get("gold"), Variant(38));

  // A new server over the same store lists what is left.
  sam.disconnect();
  bea.disconnect();
  f.server.stop();
  // Opens the same directory again, which still exists because the fixture is alive.
  DatabaseService::open(f.wf.store.dir());
  // Declared before the server that uses it, so it is destroyed after it.
  World world;
  world.add_map_instance(World::DEFAULT_FLOOR_ID);
  const std::int64_t again_npc = trader(world);
  GameServer again;
  ASSERT_TRUE(again.start(world, 0, nullptr, "127.0.0.1"));
  EnvelopeClient c([&] { again.poll(); });
  ASSERT_TRUE(c.connect(again.port()));
  // Only a token is issued here. Signing in through the helper would write a new character over
  // the stored one and lose the gold being checked.
  c.send(P::AUTH_REQUEST, Dictionary{{"token", TokenService::issue_token("acc_Sam", "Sam")}});
  ASSERT_TRUE(c.next_of(P::WORLD_SNAPSHOT));
  c.drain(5);
  // The trader belongs to the new world, so its new id is used and not the earlier one.
  auto listed = c.request(P::MARKET_OPEN, {{"npc_id", again_npc}});
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->type, P::MARKET_DATA);
  const Array& mine = readers::read_array(listed->payload, "my_offers");
  ASSERT_EQ(mine.size(), 1u);
  // 6 offered less 4 sold leaves 2.
  EXPECT_EQ(readers::read_int(mine[0].as_dictionary(), "remaining"), 2);
  EXPECT_EQ(listed->payload.get("gold"), Variant(38));
  c.disconnect();
  again.stop();
}

} // namespace
} // namespace kasdor
