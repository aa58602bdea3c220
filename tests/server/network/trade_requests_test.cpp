/*
 * Runs trades and depot requests between real clients and a game server, then compares the
 * replies, the pushes and the stored characters. Each character is written to the store with its
 * items, gold and position before its client signs in, so every test starts from known amounts. A
 * trade goes through request, accept, offers and two confirmations, and each request is answered
 * before the pushes it causes. The helpers depend on that order: one reads the reply, the other
 * then waits for a push of a given type.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/entities/server_npc.hpp"
#include "shared/data/weapon_data.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

Variant jelly(std::int64_t n) { return Dictionary{{"name", "Slime Jelly"}, {"quantity", n}}; }
Variant sword() { return WeaponData::get_equipment_template("Spike Sword"); }

PlayerEntity carrying(Array items, std::int64_t gold) {
  PlayerEntity p;
  StatCalculator::recalculate(p);
  // max_hp is known only after the recalculation, so the order of these lines matters.
  p.hp = p.max_hp;
  p.items = std::move(items);
  p.gold = gold;
  return p;
}

// Signs in a prepared character standing at that position.
EnvelopeClient sign_in(GameServerFixture& f, const std::string& name, PlayerEntity p, Vector2 at) {
  const std::string token = testing::store_character_and_issue_token("acc_" + name, name, p);
  // Saved before the sign-in, because the server places the character from its stored position and
  // the trades here need the two players close together.
  PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID, at);
  EnvelopeClient c = f.client();
  c.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  // Waits until the character has entered the world, then drops the rest of the arrival messages
  // so that they are not taken for later replies.
  c.next_of(P::WORLD_SNAPSHOT);
  c.drain();
  return c;
}

// Sends a request once what came before has been read; expects its "trade_error" reply first,
// then the pushes it caused.
Dictionary request(EnvelopeClient& c, std::string_view type, const Dictionary& payload) {
  // A push left over from the other player's action would otherwise be read as this request's
  // reply.
  c.drain(5);
  auto reply = c.request(type, payload);
  // Successful requests are answered under TRADE_ERROR too; "ok" in the payload tells the outcome.
  EXPECT_TRUE(reply && reply->type == P::TRADE_ERROR) << type;
  // With no reply the expectation above has already failed; the empty dictionary only lets the
  // test go on without dereferencing nothing.
  return reply ? reply->payload : Dictionary{};
}

// The next message of a type, skipping what this test does not look at (spawns, movement).
Dictionary next_push(EnvelopeClient& c, std::string_view type) {
  auto m = c.next_of(type);
  EXPECT_TRUE(m) << type;
  return m ? m->payload : Dictionary{};
}

TEST(TradeRequests, TwoNeighboursTradeAndTheSwapOutlivesARestart) {
  GameServerFixture f;
  EnvelopeClient ann = sign_in(f, "Ann", carrying({jelly(100)}, 40), tile_centre(0, 0));
  EnvelopeClient bob = sign_in(f, "Bob", carrying({sword()}, 5), tile_centre(1, 0));
  ann.drain();
  const std::int64_t bob_id = f.connection_of("Bob")->session->entity_id;
  const Dictionary ok{{"ok", true}};

  // This is the first trade on a new server, hence session 1.
  EXPECT_EQ(request(ann, P::TRADE_REQUEST_SEND, {{"target_id", bob_id}}),
            (Dictionary{{"ok", true}, {"session_id", 1}}));
  EXPECT_EQ(next_push(bob, P::TRADE_REQUEST_RECEIVED).get("from_name"), Variant("Ann"));
  EXPECT_EQ(request(bob, P::TRADE_ACCEPT_REQUEST, {}), ok);
  // Takes the very next message instead of searching by type, so anything sent between the reply
  // and the state push would fail the test.
  auto state = bob.next();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->type, P::TRADE_STATE) << "the push follows the reply";
  // Uses up Ann's push for the accept, so that the next one read belongs to her own offer.
  next_push(ann, P::TRADE_STATE);

  EXPECT_EQ(request(ann, P::TRADE_ADD_ITEM_REQUEST, {{"item_index", 0}, {"quantity", 30}}), ok);
  // Offered goods leave the inventory at once: 100 jelly less the 30 offered shows as 70.
  EXPECT_EQ(next_push(ann, P::TRADE_STATE).get("items"), Variant(Array{jelly(70)}));
  EXPECT_EQ(request(ann, P::TRADE_OFFER_GOLD_REQUEST, {{"amount", 40}}), ok);
  next_push(ann, P::TRADE_STATE);
  // No quantity is given for the sword, so leaving it out must be accepted for an item offered
  // whole.
  EXPECT_EQ(request(bob, P::TRADE_ADD_ITEM_REQUEST, {{"item_index", 0}}), ok);
  next_push(ann, P::TRADE_STATE);
  EXPECT_EQ(request(ann, P::TRADE_CONFIRM_REQUEST, {}), ok);
  // Clears the pushes from Ann's confirmation, so the next message after Bob's reply must be the
  // completion.
  bob.drain();
  EXPECT_EQ(request(bob, P::TRADE_CONFIRM_REQUEST, {}), ok);
  auto completed = bob.next();
  ASSERT_TRUE(completed);
  EXPECT_EQ(completed->type, P::TRADE_COMPLETED);
  // Bob gave his sword and receives 30 jelly; his gold is 5 + 40 = 45. Ann keeps 70 jelly, gains
  // the sword and has 40 - 40 = 0 gold.
  EXPECT_EQ(completed->payload, (Dictionary{{"items", Array{jelly(30)}}, {"gold", 45}}));
  EXPECT_EQ(next_push(ann, P::TRADE_COMPLETED),
            (Dictionary{{"items", Array{jelly(70), sword()}}, {"gold", 0}}));

  // Both clients are still connected, so the swap is in the store without waiting for either to
  // leave.
  EXPECT_EQ(PersistenceService::load_player("Ann").value->items, (Array{jelly(70), sword()}));
  EXPECT_EQ(PersistenceService::load_player("Ann").value->gold, 0);
  EXPECT_EQ(PersistenceService::load_player("Bob").value->items, (Array{jelly(30)}));
  EXPECT_EQ(PersistenceService::load_player("Bob").value->gold, 45);

  // A new server over the same store.
  ann.disconnect();
  bob.disconnect();
  f.server.stop();
  // Opens the same directory again, so the second server sees just what the first one stored.
  DatabaseService::open(f.wf.store.dir());
  World world;
  // The floor the characters were saved on has to exist before the new server takes sign-ins.
  world.add_map_instance(World::DEFAULT_FLOOR_ID);
  GameServer again;
  ASSERT_TRUE(again.start(world, 0, nullptr, "127.0.0.1"));
  EnvelopeClient c([&] { again.poll(); });
  ASSERT_TRUE(c.connect(again.port()));
  c.send(P::AUTH_REQUEST, Dictionary{{"token", TokenService::issue_token("acc_Ann", "Ann")}});
  const Dictionary spawn = next_push(c, P::SPAWN_PLAYER);
  EXPECT_EQ(spawn.get("items"), Variant(Array{jelly(70), sword()}));
  c.disconnect();
  again.stop();
}

TEST(TradeRequests, ADroppedClientGetsItsOfferBackBeforeItIsSaved) {
  GameServerFixture f;
  EnvelopeClient ann = sign_in(f, "Ann", carrying({jelly(100)}, 40), tile_centre(0, 0));
  // Bob stands diagonally next to Ann, which is close enough to trade.
  EnvelopeClient bob = sign_in(f, "Bob", carrying({sword()}, 5), tile_centre(1, 1));
  const std::int64_t bob_id = f.connection_of("Bob")->session->entity_id;
  request(ann, P::TRADE_REQUEST_SEND, {{"target_id", bob_id}});
  request(bob, P::TRADE_ACCEPT_REQUEST, {});
  // Bob's sword and all 5 of his gold are now held in the offer and no longer in his inventory.
  request(bob, P::TRADE_ADD_ITEM_REQUEST, {{"item_index", 0}});
  request(bob, P::TRADE_OFFER_GOLD_REQUEST, {{"amount", 5}});
  ann.drain();

  bob.disconnect();
  const Dictionary cancelled = next_push(ann, P::TRADE_CANCELLED);
  // Ann offered nothing, so the cancellation reports her full 100 jelly and 40 gold.
  EXPECT_EQ(cancelled,
            (Dictionary{{"reason", "disconnect"}, {"items", Array{jelly(100)}}, {"gold", 40}}));
  EXPECT_FALSE(f.connection_of("Bob"));
  // Sword and gold are both in the store, so the offer was returned before the character was
  // saved; in the other order both would be lost.
  EXPECT_EQ(PersistenceService::load_player("Bob").value->items, (Array{sword()}));
  EXPECT_EQ(PersistenceService::load_player("Bob").value->gold, 5);
}

TEST(TradeRequests, DepotRepliesAreTypedBySuccess) {
  GameServerFixture f;
  NpcData keeper;
  keeper.npc_name = "Keeper";
  keeper.type = NpcData::NpcType::DEPOT;
  const std::int64_t keeper_id = f.wf.world.spawn_npc(keeper, tile_centre(40, 40))->id;
  EnvelopeClient ann = sign_in(f, "Ann", carrying({jelly(100)}, 0), tile_centre(0, 0));

  auto opened = ann.request(P::DEPOT_OPEN, {{"npc_id", keeper_id}});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->type, P::DEPOT_CONTENT);
  // No NPC has id 999, and the refusal comes under another type than the content. The deposit that
  // follows still works after it.
  auto refused = ann.request(P::DEPOT_OPEN, {{"npc_id", 999}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->type, P::DEPOT_ERROR);
  EXPECT_EQ(refused->payload, (Dictionary{{"success", false}, {"reason", "npc_not_found"}}));
  auto deposited = ann.request(P::DEPOT_DEPOSIT_REQUEST, {{"item_index", 0}});
  ASSERT_TRUE(deposited);
  EXPECT_EQ(deposited->type, P::DEPOT_UPDATE);
  // The count is of depot entries, not of units: the whole stack of 100 jelly is one.
  EXPECT_EQ(deposited->payload.get("depot_total_count"), Variant(1));
  // The depot holds a single entry and 7 is not its uid.
  auto withdrawn = ann.request(P::DEPOT_WITHDRAW_REQUEST, {{"depot_uid", 7}});
  ASSERT_TRUE(withdrawn);
  EXPECT_EQ(withdrawn->type, P::DEPOT_ERROR);
  EXPECT_EQ(withdrawn->payload.get("reason"), Variant("item_not_found"));
}

} // namespace
} // namespace kasdor
