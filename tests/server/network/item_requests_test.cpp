/*
 * Drives item requests through a running game server with a real client connection: equipping,
 * drinking potions and malformed payloads. Both tests store a character, sign it in with a token
 * and drain the greeting messages, so that the next message read is the answer to the request
 * under test. The first then reconnects to compare the stored character with what the replies
 * promised; the second compares the live entity with a baseline after each refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared/data/weapon_data.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

Variant potions(std::int64_t n) {
  return Dictionary{{"name", "Small Health Potion"}, {"quantity", n}};
}

// A stored character at 50 of 100 hp with a Wooden Shield and 2 Small Health Potion.
PlayerEntity shield_and_potions() {
  PlayerEntity p;
  StatCalculator::recalculate(p);
  // The order matters: the equip request below names index 0, the shield, and leaves the potions
  // as the only entry.
  p.items = Array{WeaponData::get_equipment_template("Wooden Shield"), potions(2)};
  // Set after recalculate, so the 50 stands whatever that call does to hp.
  p.hp = 50.0;
  return p;
}

// Signs in with the token and keeps the own spawn message.
Dictionary sign_in(EnvelopeClient& c, const std::string& token) {
  c.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
  std::optional<EnvelopeClient::Message> spawn = c.next_of(P::SPAWN_PLAYER);
  c.next_of(P::WORLD_SNAPSHOT);
  c.drain();
  // Without a spawn message this gives an empty dictionary, so a caller's comparison fails instead
  // of an empty optional being read.
  return spawn ? spawn->payload : Dictionary{};
}

TEST(ItemRequests, EquipAndPotionsReachTheClientAndOutliveTheSession) {
  GameServerFixture f;
  EnvelopeClient c = f.client();
  sign_in(c, testing::store_character_and_issue_token("acc_iris", "Iris", shield_and_potions()));

  auto equipped = c.request(P::EQUIP_REQUEST, Dictionary{{"item_index", 0}});
  ASSERT_TRUE(equipped);
  EXPECT_EQ(equipped->type, P::EQUIP_RESULT);
  EXPECT_EQ(equipped->payload.get("ok"), Variant(true));
  EXPECT_EQ(equipped->payload.get("items"), Variant(Array{potions(2)}));
  const Variant shield = equipped->payload.get("equipment").as_dictionary().get("shield");
  EXPECT_EQ(shield, Variant(WeaponData::get_equipment_template("Wooden Shield")));
  auto stats = c.next();
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->type, P::STATS_UPDATE) << "the new stats follow the reply";
  EXPECT_EQ(stats->payload.get("defense"), Variant(9));

  const Dictionary drink{{"item_name", "Small Health Potion"}};
  // Both are sent before either reply is read, so the second arrives during the cooldown the first
  // one starts. Only one potion may go: the stack drops from 2 to 1 and hp from 50 reaches 100
  // once.
  c.send(P::USE_ITEM_REQUEST, drink);
  c.send(P::USE_ITEM_REQUEST, drink);
  auto first = c.next_of(P::USE_ITEM_RESULT);
  auto second = c.next_of(P::USE_ITEM_RESULT);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->payload, (Dictionary{{"ok", true},
                                        {"item_name", "Small Health Potion"},
                                        {"hp", 100.0},
                                        {"mana", 30.0},
                                        {"items", Array{potions(1)}}}));
  EXPECT_EQ(second->payload, (Dictionary{{"ok", false}, {"reason", "item_on_cooldown"}}));

  c.disconnect();
  // Gives the server frames to notice the disconnect and remove the character; signing in again
  // must find no live session.
  for (int i = 0; i < 10; ++i)
    f.frame();
  ASSERT_FALSE(f.connection_of("Iris"));
  EnvelopeClient again = f.client();
  // Only a token is issued here, as storing the character again would overwrite what the first
  // session saved.
  const Dictionary spawn = sign_in(again, TokenService::issue_token("acc_iris", "Iris"));
  EXPECT_EQ(spawn.get("equipment").as_dictionary().get("shield"), shield);
  EXPECT_EQ(spawn.get("items"), Variant(Array{potions(1)}));
  EXPECT_EQ(spawn.get("hp"), Variant(100.0));
}

// {"type": "equip_request", "payload": {"item_index": 2^63}} as an unsigned 64-bit integer,
// which no client library turns into a signed one.
std::string equip_index_two_to_the_63() {
  // The literal is split after \xad because the "e" of "equip" is a hex digit and would be read as
  // part of the escape.
  std::string bytes = "\x82\xa4type\xad"
                      "equip_request\xa7payload\x81\xaaitem_index\xcf";
  bytes += '\x80';
  // Appended by count, since building a string from a literal stops at its first zero byte.
  bytes.append(7, '\0');
  return bytes;
}

TEST(ItemRequests, BadPayloadsAreRefusedAndTheNextRequestIsAnswered) {
  GameServerFixture f;
  PlayerEntity p = shield_and_potions();
  // Worn ammo gives the equipment something to lose if a bad slot were accepted.
  p.equipment.set("ammo", Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 40}});
  EnvelopeClient c = f.client();
  sign_in(c, testing::store_character_and_issue_token("acc_bad", "Bado", p));
  // Refers to the session's own entity, so each row sees current state; it is valid only while
  // Bado stays signed in.
  const PlayerEntity& live = *f.connection_of("Bado")->session->entity;
  const Array items = live.items;
  const Dictionary equipment = live.equipment;

  struct Case {
    const char* what;
    std::string_view type;
    Dictionary payload;
    const char* reason;
    bool raw = false; // the unsigned 2^63 packet instead of the payload
  };
  // Several index values would hit a real item if converted loosely: 0.5 cut to 0 is the shield,
  // true as 1 is the potions. 2^63 is one more than a signed 64-bit integer can hold.
  const Case cases[] = {
      {"item_index as text", P::EQUIP_REQUEST, {{"item_index", "0"}}, "invalid_item"},
      {"item_index as a real", P::EQUIP_REQUEST, {{"item_index", 0.5}}, "invalid_item"},
      {"item_index as a boolean", P::EQUIP_REQUEST, {{"item_index", true}}, "invalid_item"},
      {"item_index 2^63 as a real",
       P::EQUIP_REQUEST,
       {{"item_index", 9223372036854775808.0}},
       "invalid_item"},
      {"item_index missing", P::EQUIP_REQUEST, {}, "invalid_item"},
      {"item_index 2^63 as an unsigned integer", P::EQUIP_REQUEST, {}, "invalid_item", true},
      {"slot as a number", P::UNEQUIP_REQUEST, {{"slot", 7}}, "slot_empty"},
      {"slot empty", P::UNEQUIP_REQUEST, {{"slot", ""}}, "slot_empty"},
      {"slot that is no slot", P::UNEQUIP_REQUEST, {{"slot", "ring"}}, "slot_empty"},
      {"item_name as a list", P::USE_ITEM_REQUEST, {{"item_name", Array{}}}, "not_consumable"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    if (row.raw) {
      c.send_raw(equip_index_two_to_the_63());
    } else {
      c.send(row.type, row.payload);
    }
    // Reading strictly in order, refusal then ping result, also shows that a bad request gets
    // exactly one reply.
    c.send(P::PING_REQUEST, Dictionary{{"n", 1}});
    auto reply = c.next();
    ASSERT_TRUE(reply);
    // A refused unequip is answered under EQUIP_RESULT too.
    EXPECT_EQ(reply->type, row.type == P::USE_ITEM_REQUEST ? P::USE_ITEM_RESULT : P::EQUIP_RESULT);
    EXPECT_EQ(reply->payload, (Dictionary{{"ok", false}, {"reason", row.reason}}));
    reply = c.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, P::PING_RESULT) << "the next request is still answered";
    EXPECT_EQ(live.items, items);
    EXPECT_EQ(live.equipment, equipment);
    EXPECT_EQ(live.hp, 50.0);
  }
}

} // namespace
} // namespace kasdor
