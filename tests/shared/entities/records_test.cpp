/*
 * Checks the starting values of the entity records and how they load from and save to
 * dictionaries. The loading tests pass a dictionary to apply_dict, then read single fields or
 * compare whole to_dict results, so reading and writing are held against each other. The player
 * round trip also goes through MessagePack bytes. Each test builds its own records, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/message_pack_codec.hpp"
#include "shared/entities/account_entity.hpp"
#include "shared/entities/monster_entity.hpp"
#include "shared/entities/npc_entity.hpp"
#include "shared/entities/party.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/entities/trade_session.hpp"

namespace kasdor {
namespace {

TEST(PlayerEntity, NewCharacterDefaults) {
  PlayerEntity p;
  EXPECT_EQ(p.kasdor_coins, 500);
  EXPECT_EQ(p.capacity, 20);
  EXPECT_TRUE(p.items.empty());
  EXPECT_EQ(p.hp, 100.0);
  EXPECT_EQ(p.max_mana, 30.0);
  EXPECT_EQ(p.defense, 5);
  EXPECT_EQ(p.speed, 32.0);
  EXPECT_EQ(p.cap_total, 400.0);
  // Comparing the keys as a vector fixes their order as well as their names.
  EXPECT_EQ(p.equipment.keys(), (std::vector<std::string>{"helmet", "armor", "legs", "boots",
                                                          "weapon", "shield", "backpack", "ammo"}));
  for (const Variant& slot : p.equipment.values())
    EXPECT_TRUE(slot.is_nil());
  EXPECT_EQ(p.skills.keys(), (std::vector<std::string>{"fist", "club", "sword", "axe", "distance",
                                                       "shielding", "magic"}));
  for (std::size_t i = 0; i < p.skills.size(); ++i) {
    const Dictionary& s = p.skills.value_at(i).as_dictionary();
    // Magic alone starts at level 0 and needs 19 exp for its next level; the other six start at 10
    // and need 50.
    bool magic = p.skills.key_at(i) == "magic";
    EXPECT_EQ(s.get("level").as_int(), magic ? 0 : 10);
    EXPECT_EQ(s.get("exp").as_real(), 0.0);
    EXPECT_EQ(s.get("exp_to_next").as_real(), magic ? 19.0 : 50.0);
  }
  EXPECT_EQ(p.hunt_helper.get("expires_at").as_int(), 0);
}

TEST(Records, OtherKindsDefaults) {
  MonsterEntity m;
  EXPECT_EQ(m.hp, 30.0);
  EXPECT_EQ(m.max_hp, 30.0);
  EXPECT_EQ(m.defense, 0);
  EXPECT_EQ(NpcEntity().npc_name, "NPC");
  Party party;
  // The larger id stands first, which shows that the list keeps its order instead of being sorted;
  // the leader is found by position.
  party.member_entity_ids = Array{9, 4};
  EXPECT_EQ(party.member_entity_ids.front().as_int(), 9); // the leader
  EXPECT_EQ(TradeSession().state, TradeSession::State::REQUESTED);
}

TEST(Entity, IsDeadAtZeroAndBelow) {
  struct Case {
    double hp;
    bool dead;
  };
  // The 1e-9 case rules out rounding: any hp above zero still counts as alive.
  for (Case c : {Case{0.0, true}, Case{-5.0, true}, Case{1e-9, false}, Case{50.0, false}}) {
    Entity e;
    e.hp = c.hp;
    EXPECT_EQ(e.is_dead(), c.dead) << c.hp;
  }
}

TEST(PlayerEntity, AppliesOnlyKnownKeysOfTheRightType) {
  PlayerEntity p;
  // Good and bad entries share one call: gold and hp are taken although level, between them, is
  // refused, so a bad value costs only its own field.
  p.apply_dict(Dictionary{{"gold", 250},
                          {"level", "five"},        // wrong type: keeps 1
                          {"hp", 42},               // an integer is a valid real
                          {"kasdor_coins", 0},      // a stored 0 stays 0
                          {"items", Dictionary{}},  // wrong container: keeps empty
                          {"speed", Vector2{1, 2}}, // wrong type
                          {"unknown_field", 7}});   // ignored
  EXPECT_EQ(p.gold, 250);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.hp, 42.0);
  EXPECT_EQ(p.kasdor_coins, 0);
  EXPECT_TRUE(p.items.empty());
  EXPECT_EQ(p.speed, 32.0);
  EXPECT_FALSE(p.to_dict().has("unknown_field"));
}

TEST(PlayerEntity, RoundTripsThroughDictionaryAndBytes) {
  PlayerEntity p;
  p.level = 5;
  p.xp = 12.5;
  p.items = Array{Dictionary{{"name", "Health Potion"}, {"quantity", 3}}};
  p.quests = Dictionary{{"q1", Dictionary{{"state", 1}}}};
  p.states = Array{Dictionary{{"type", "poison"}, {"remaining", 2.5}}};
  p.owner_account = "alice";
  // The decoded value is optional, so the next assertion has to pass before it is used as a
  // dictionary.
  std::optional<Variant> bytes = MessagePackCodec::decode(MessagePackCodec::encode(p.to_dict()));
  ASSERT_TRUE(bytes && bytes->is_dictionary());
  PlayerEntity back;
  back.apply_dict(bytes->as_dictionary());
  // Comparing whole dictionaries also covers the fields left at their defaults.
  EXPECT_EQ(back.to_dict(), p.to_dict());
}

TEST(AccountEntity, CharacterNamesMustAllBeTexts) {
  AccountEntity a;
  // One element that is not a text discards the whole list, "Ann" included, while the username
  // from the same call is still applied.
  a.apply_dict(Dictionary{{"username", "bob"}, {"character_names", Array{"Ann", 3}}});
  EXPECT_EQ(a.username, "bob");
  EXPECT_TRUE(a.character_names.empty());
  a.apply_dict(Dictionary{{"character_names", Array{"Ann", "Ben"}}, {"supporter_expires_at", 99}});
  AccountEntity b;
  b.apply_dict(a.to_dict());
  EXPECT_EQ(b.to_dict(), a.to_dict());
  // Two lists that both failed to load would also compare equal, so the size is checked on its
  // own.
  EXPECT_EQ(b.character_names.size(), 2u);
}

TEST(TradeSession, RoundTripsAndRejectsUnknownState) {
  TradeSession t;
  t.session_id = 3;
  t.state = TradeSession::State::TRADING;
  t.items_a = Array{Dictionary{{"name", "Sword"}, {"quantity", 1}, {"_trade_uid", 1}}};
  TradeSession back;
  back.apply_dict(t.to_dict());
  EXPECT_EQ(back.to_dict(), t.to_dict());
  // An unknown state keeps the value already loaded; it does not fall back to REQUESTED.
  back.apply_dict(Dictionary{{"state", 9}});
  EXPECT_EQ(back.state, TradeSession::State::TRADING);
}

} // namespace
} // namespace kasdor
