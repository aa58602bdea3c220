/*
 * Checks how bags on the ground turn into backpack entries and gold, by an explicit pickup of one
 * bag and by auto pickup of listed names from the bags in reach. The Loot class sets up players,
 * bags and parties and calls the two handlers; tests then compare the reply, the entities, the
 * ground and the outbound queues. A pickup is all or nothing and may hand the bag to another party
 * member, while auto pickup takes what it can for the caller alone. The closing random test counts
 * all items and gold after each step to show that neither path creates or loses any.
 */
#include "server/managers/loot_manager.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/entities/server_monster.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/inventory_system.hpp"
#include "shared/systems/loot_system.hpp"
#include "shared/systems/party_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Conn = std::shared_ptr<ClientConnection>;
using P = NetworkProtocol;

// The form entries have inside a bag: a name and a quantity. Backpack entries are rebuilt by
// LootSystem, so a Dagger is compared with dagger() once it has been taken.
Dictionary bag_item(const std::string& name, std::int64_t quantity = 1) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}
// Refusals are compared as whole dictionaries, so an extra key in the reply would fail the test
// too.
Dictionary fail(const char* reason) { return Dictionary{{"ok", false}, {"reason", reason}}; }
Dictionary dagger() { return LootSystem::backpack_entry_from_bag("Dagger", 1); }
Dictionary sword() { return LootSystem::backpack_entry_from_bag("Spike Sword", 1); }

// A world with short calls for the loot tests. Players stand by default at tile 0, 0 and bags lie
// one tile to the right, which is within reach, so a test gives a position only when distance or
// floor matters.
class Loot {
public:
  Conn player(const std::string& name, Vector2 at = tile_centre(0, 0),
              const std::string& floor = World::DEFAULT_FLOOR_ID) {
    return fx.connect(name, at, floor);
  }
  static std::int64_t id(const Conn& c) { return c->session->entity_id; }
  static PlayerEntity& entity(const Conn& c) { return *c->session->entity; }

  // An owner of -1 means that the bag belongs to nobody and any player in reach may take it.
  std::int64_t bag(Array items, std::int64_t gold, Vector2 at = tile_centre(1, 0),
                   std::int64_t owner = -1, const std::string& floor = World::DEFAULT_FLOOR_ID) {
    return fx.world.add_ground_item(std::move(items), gold, at, floor, owner);
  }
  // Null once the bag is gone, which is how the tests tell a taken bag from one left behind.
  std::shared_ptr<GroundItemBag> ground(std::int64_t drop_id) const {
    return fx.world.get_ground_item(drop_id);
  }
  // The leader first; active unless told otherwise.
  std::shared_ptr<Party> party(const std::vector<Conn>& members, bool active = true) {
    // Needs at least one member, since the first becomes the leader. The order of the list is the
    // order in which an active party is tried as receivers.
    auto p = std::make_shared<Party>(
        PartySystem::create(fx.world.next_party_id(), id(members.front()), Clock::now_ms()));
    for (std::size_t i = 1; i < members.size(); ++i)
      PartySystem::add_member(*p, id(members[i]));
    p->is_active = active;
    fx.world.parties.set(p->id, p);
    return p;
  }
  // Takes a Variant and not a number, so that a missing or wrongly typed id can be sent the way a
  // client might.
  Dictionary pickup(const Conn& c, Variant drop_id) {
    return LootManager::handle_pickup(fx.world, *c, Dictionary{{"drop_id", std::move(drop_id)}});
  }
  Dictionary auto_pickup(const Conn& c, Array names) {
    return LootManager::handle_auto_pickup(fx.world, *c, names);
  }
  std::size_t broadcasts(std::string_view type) const {
    std::size_t n = 0;
    for (const OutboundBroadcast& b : fx.world.outbound_broadcasts)
      n += b.type() == type ? 1 : 0;
    return n;
  }
  // Backpack entries that hold nothing a bag test takes (no stack merges into them).
  static Array filler(std::size_t n) {
    Array out;
    for (std::size_t i = 0; i < n; ++i)
      out.emplace_back(sword());
    return out;
  }

  WorldFixture fx;
};

// Each target fails for one reason, and the loop checks after each that Ann gained nothing. The
// bags are placed so that no other rule could explain the refusal.
TEST(LootPickup, RefusalsChangeNothing) {
  Loot t;
  const Conn ann = t.player("Ann");
  const Conn bob = t.player("Bob", tile_centre(5, 5));
  const auto monster = t.fx.world.spawn_monster("slime", tile_centre(2, 2));
  // The result is not used; the call is there so that the floor exists before a bag is put on it.
  t.fx.floor("subsolo_1");
  // Lies at Ann's own coordinates, so only the floor differs. The answer is not_found and not
  // too_far.
  const std::int64_t below =
      t.bag(Array{bag_item("Dagger")}, 5, tile_centre(0, 0), -1, "subsolo_1");
  const std::int64_t far = t.bag(Array{bag_item("Dagger")}, 5, tile_centre(30, 0));
  // One tile from Ann, well within reach, so the refusal can only be about the owner.
  const std::int64_t bobs = t.bag(Array{bag_item("Dagger")}, 5, tile_centre(1, 0), Loot::id(bob));
  // An id that was valid once, unlike 999999, which was never given out here.
  const std::int64_t gone = t.bag(Array{bag_item("Dagger")}, 5);
  t.fx.world.remove_ground_item(gone);
  struct Case {
    const char* shows;
    Variant drop_id;
    const char* reason;
  };
  // The string row holds the id of a bag that exists, written as text. It gives not_found and not
  // too_far, so the text is not converted to a number.
  const Case cases[] = {
      {"an unknown id", Variant(999999), "not_found"},
      {"no id at all", Variant(), "not_found"},
      {"an id of the wrong type", Variant(std::to_string(far)), "not_found"},
      {"a monster's id", Variant(monster->id), "not_found"},
      {"a player's id", Variant(Loot::id(bob)), "not_found"},
      {"a bag already gone", Variant(gone), "not_found"},
      {"a bag on another floor", Variant(below), "not_found"},
      {"a bag 30 tiles away", Variant(far), "too_far"},
      {"a bag of somebody outside any party", Variant(bobs), "not_owner"},
  };
  t.fx.clear_queues();
  for (const Case& c : cases) {
    EXPECT_EQ(t.pickup(ann, c.drop_id), fail(c.reason)) << c.shows;
    EXPECT_TRUE(Loot::entity(ann).items.empty()) << c.shows;
    EXPECT_EQ(Loot::entity(ann).gold, 0) << c.shows;
  }
  // The removed bag is left out, as there is nothing to look up.
  for (std::int64_t d : {below, far, bobs})
    EXPECT_EQ(t.ground(d)->gold, 5) << "the bag stays whole";
  EXPECT_TRUE(t.fx.world.outbound_events.empty());
  EXPECT_TRUE(t.fx.world.outbound_broadcasts.empty());
}

// The limit is inclusive: 80 units is allowed and 80.01 is not.
TEST(LootPickup, ReachEndsAtEightyUnits) {
  struct Case {
    const char* shows;
    float dx;
    bool ok;
  };
  const Case cases[] = {{"exactly 80 units", 80.0f, true}, {"80.01 units", 80.01f, false}};
  for (const Case& c : cases) {
    Loot t;
    const Conn ann = t.player("Ann");
    const std::int64_t d = t.bag(Array{bag_item("Dagger")}, 0, tile_centre(3, 3));
    // Measured from the position the bag really has, and moved along x alone, so the distance is
    // dx itself.
    ann->session->position = Vector2{t.ground(d)->position.x + c.dx, t.ground(d)->position.y};
    const Dictionary r = t.pickup(ann, d);
    EXPECT_EQ(r.get("ok"), Variant(c.ok)) << c.shows;
    if (!c.ok) {
      EXPECT_EQ(r, fail("too_far")) << c.shows;
    }
  }
}

// One pickup followed through all its effects: entries, purse, reply, quest progress, the bag's
// removal and a second attempt.
TEST(LootPickup, AWholeBagGoesToTheOwnerOnce) {
  Loot t;
  // The objectives stand in the opposite order to the bag, Dagger first. Progress arrays follow
  // the objectives and events follow the bag, so a mix-up of the two orders shows.
  t.fx.world.quest_definitions.add(QuestData::from_dict(Dictionary{
      {"quest_id", "hoard"},
      {"objectives",
       Array{Dictionary{{"type", QuestData::COLLECT}, {"target", "Dagger"}, {"required_count", 5}},
             Dictionary{{"type", QuestData::COLLECT},
                        {"target", "Slime Jelly"},
                        {"required_count", 5}}}}}));
  const Conn ann = t.player("Ann");
  QuestSystem::start_quest(Loot::entity(ann), *t.fx.world.quest_definitions.find("hoard"));
  Loot::entity(ann).gold = 7;
  const std::int64_t d = t.bag(Array{bag_item("Slime Jelly"), bag_item("Dagger")}, 100,
                               tile_centre(1, 0), Loot::id(ann));
  t.fx.clear_queues();

  const Dictionary r = t.pickup(ann, d);
  const Array backpack{bag_item("Slime Jelly"), dagger()};
  EXPECT_EQ(Loot::entity(ann).items, backpack) << "entries rebuilt from the catalogue, in order";
  // 7 in the purse plus 100 from the bag. The reply gives the gain and the new total separately.
  EXPECT_EQ(Loot::entity(ann).gold, 107);
  EXPECT_EQ(r.get("ok"), Variant(true));
  EXPECT_EQ(r.get("drop_id"), Variant(d));
  EXPECT_EQ(r.get("items"), Variant(backpack));
  EXPECT_EQ(r.get("gold_gained"), Variant(100));
  EXPECT_EQ(r.get("gold"), Variant(107));
  EXPECT_EQ(r.get("message"),
            Variant("You have looted a Slime Jelly, a Dagger and 100 gold coins."));
  const Array& events = r.get("quest_events").as_array();
  ASSERT_EQ(events.size(), 2u) << "one collect event per bag entry";
  // The Slime Jelly comes first in the bag and is objective 1, giving 0, 1. The Dagger then raises
  // objective 0, giving 1, 1.
  EXPECT_EQ(events[0].as_dictionary().get("progress"), Variant(Array{0, 1})) << "bag order";
  EXPECT_EQ(events[1].as_dictionary().get("progress"), Variant(Array{1, 1}));

  EXPECT_FALSE(t.ground(d));
  EXPECT_TRUE(t.fx.floor()->ground_items.empty());
  // A single broadcast tells the clients that the bag is gone.
  EXPECT_EQ(t.broadcasts(P::DESPAWN_ENTITY), 1u);
  EXPECT_TRUE(t.fx.world.outbound_events.empty()) << "no party, no notice";
  // Repeating the request, as a double click would, must not pay the 100 gold again.
  EXPECT_EQ(t.pickup(ann, d), fail("not_found")) << "taken once";
  EXPECT_EQ(Loot::entity(ann).gold, 107);
}

// A pickup is all or nothing. In the second row the Dagger would fit beside the sword but the Bow
// would not, so the Dagger stays in the bag too.
TEST(LootPickup, AFullBackpackOrPurseLeavesEverythingAsItWas) {
  struct Case {
    const char* shows;
    std::int64_t capacity;
    std::int64_t gold_in_hand;
  };
  // The last row has room for both items. Its purse is 10 below the largest value and 50 would
  // wrap it, which is refused with the same reason as a full backpack.
  const Case cases[] = {
      {"one entry too many", 1, 0},
      {"the second entry does not fit", 2, 0},
      {"gold that would overflow the purse", 20, std::numeric_limits<std::int64_t>::max() - 10},
  };
  for (const Case& c : cases) {
    Loot t;
    const Conn ann = t.player("Ann");
    PlayerEntity& e = Loot::entity(ann);
    e.capacity = c.capacity;
    e.items = Array{sword()};
    e.gold = c.gold_in_hand;
    const std::int64_t d = t.bag(Array{bag_item("Dagger"), bag_item("Bow")}, 50);
    t.fx.clear_queues();
    EXPECT_EQ(t.pickup(ann, d), fail("inventory_full")) << c.shows;
    EXPECT_EQ(e.items, (Array{sword()})) << c.shows;
    EXPECT_EQ(e.gold, c.gold_in_hand) << c.shows;
    // Stops the test here when the bag is gone, since the next lines read through the pointer.
    ASSERT_TRUE(t.ground(d)) << c.shows;
    EXPECT_EQ(t.ground(d)->items, (Array{bag_item("Dagger"), bag_item("Bow")})) << c.shows;
    EXPECT_EQ(t.ground(d)->gold, 50) << c.shows;
    EXPECT_TRUE(t.fx.world.outbound_events.empty()) << c.shows;
    EXPECT_TRUE(t.fx.world.outbound_broadcasts.empty()) << c.shows;
  }
}

// Leader Ann, members Bob and Cid; Bob asks for his own kill's bag of a Dagger and 40 gold.
struct PartyCase {
  const char* shows;
  std::size_t ann_fill; // entries already in the backpack (capacity 20)
  std::size_t bob_fill;
  std::size_t cid_fill;
  const char* receiver; // "" when nobody can take it
};

// Bob asks, but the bag goes to the first member able to take it, in the order Ann, Bob, Cid.
// Whoever receives it, the party tally grows once, and when nobody can take it the bag and the
// tally stay as they were.
TEST(LootPickup, AnActivePartyPassesTheBagDownTheMemberList) {
  const PartyCase cases[] = {
      {"the leader receives", 0, 0, 0, "Ann"},
      {"past a full leader, the second member", 20, 0, 0, "Bob"},
      {"past two full members, the third", 20, 20, 0, "Cid"},
      {"nobody able", 20, 20, 20, ""},
  };
  for (const PartyCase& c : cases) {
    Loot t;
    const Conn ann = t.player("Ann"), bob = t.player("Bob"), cid = t.player("Cid");
    const auto party = t.party({ann, bob, cid});
    Loot::entity(ann).items = Loot::filler(c.ann_fill);
    Loot::entity(bob).items = Loot::filler(c.bob_fill);
    Loot::entity(cid).items = Loot::filler(c.cid_fill);
    // Taken before the request, because Bob's reply must show this backpack whenever the loot goes
    // to somebody else.
    const Array bob_before = Loot::entity(bob).items;
    const std::int64_t d = t.bag(Array{bag_item("Dagger")}, 40, tile_centre(1, 0), Loot::id(bob));
    t.fx.clear_queues();

    const Dictionary r = t.pickup(bob, d);
    if (std::string(c.receiver).empty()) {
      EXPECT_EQ(r, fail("inventory_full")) << c.shows;
      EXPECT_TRUE(t.ground(d)) << c.shows;
      EXPECT_EQ(party->total_gold_gained, 0) << c.shows;
      EXPECT_TRUE(t.fx.world.outbound_events.empty()) << c.shows;
      continue;
    }
    const Conn receiver = t.fx.world.find_player_connection_by_name(c.receiver);
    EXPECT_FALSE(t.ground(d)) << c.shows;
    EXPECT_EQ(Loot::entity(receiver).gold, 40) << c.shows;
    // New entries go to the end, after the filler, so back() is the Dagger.
    EXPECT_EQ(Loot::entity(receiver).items.back(), Variant(dagger())) << c.shows;
    EXPECT_EQ(party->total_gold_gained, 40) << c.shows;
    EXPECT_EQ(party->looted_items, (Dictionary{{"Dagger", 1}})) << c.shows;
    EXPECT_EQ(r.get("ok"), Variant(true)) << c.shows;
    EXPECT_EQ(r.get("drop_id"), Variant(d)) << c.shows;
    // Bob is both requester and receiver. The result is his reply, so a pushed copy would tell him
    // twice, and the others get no notice.
    if (receiver == bob) {
      EXPECT_EQ(r.get("gold_gained"), Variant(40)) << c.shows;
      EXPECT_EQ(r.get("message"), Variant("You have looted a Dagger and 40 gold coins."))
          << c.shows;
      EXPECT_TRUE(t.fx.queued_to(bob->peer_id, P::PICKUP_RESULT).empty()) << c.shows;
      EXPECT_TRUE(t.fx.queued_to(ann->peer_id, P::SYSTEM_MESSAGE).empty()) << c.shows;
      continue;
    }
    const std::string notice = "Loot sent to " + std::string(c.receiver) +
                               " - You have looted a Dagger and 40 gold coins.";
    // The requester's reply describes his own state: an unchanged backpack, no gold and no quest
    // events. Only the message tells where the loot went.
    EXPECT_EQ(r.get("items"), Variant(bob_before)) << c.shows << ": the requester's own";
    EXPECT_EQ(r.get("gold_gained"), Variant(0)) << c.shows;
    EXPECT_EQ(r.get("gold"), Variant(0)) << c.shows;
    EXPECT_EQ(r.get("quest_events"), Variant(Array{})) << c.shows;
    EXPECT_EQ(r.get("message"), Variant(notice)) << c.shows;
    // The receiver sent no request, so the result has to be pushed, with the receiver's own
    // backpack and gain.
    const auto pushed = t.fx.queued_to(receiver->peer_id, P::PICKUP_RESULT);
    ASSERT_EQ(pushed.size(), 1u) << c.shows;
    EXPECT_EQ(pushed.front().payload().get("items"), Variant(Loot::entity(receiver).items));
    EXPECT_EQ(pushed.front().payload().get("gold_gained"), Variant(40)) << c.shows;
    EXPECT_EQ(pushed.front().payload().get("message"),
              Variant("You have looted a Dagger and 40 gold coins."))
        << c.shows;
    // Each member other than the receiver gets one system message, the requester included. With
    // Ann receiving, that means Bob and Cid.
    for (const Conn& other : {ann, bob, cid}) {
      EXPECT_EQ(t.fx.queued_to(other->peer_id, P::SYSTEM_MESSAGE).size(),
                other == receiver ? 0u : 1u)
          << c.shows;
      if (other != receiver) {
        EXPECT_TRUE(t.fx.queued_to(other->peer_id, P::PICKUP_RESULT).empty()) << c.shows;
      }
    }
  }
}

// Ann receives what Bob picked up, so her quest advances and not his. The event comes in its own
// push, and the list in her pickup result stays empty, so she is not told of the same progress
// twice.
TEST(LootPickup, TheReceiversCollectEventsArePushedToIt) {
  Loot t;
  t.fx.world.quest_definitions.add(
      QuestData::from_dict(Dictionary{{"quest_id", "blades"},
                                      {"objectives", Array{Dictionary{{"type", QuestData::COLLECT},
                                                                      {"target", "Dagger"},
                                                                      {"required_count", 2}}}}}));
  const Conn ann = t.player("Ann"), bob = t.player("Bob");
  QuestSystem::start_quest(Loot::entity(ann), *t.fx.world.quest_definitions.find("blades"));
  t.party({ann, bob});
  const std::int64_t d = t.bag(Array{bag_item("Dagger")}, 0, tile_centre(1, 0), Loot::id(bob));
  t.fx.clear_queues();
  EXPECT_EQ(t.pickup(bob, d).get("ok"), Variant(true));
  const auto pushes = t.fx.queued_to(ann->peer_id, P::QUEST_EVENTS_PUSH);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes.front().payload().get("quest_events").as_array().size(), 1u);
  const auto result = t.fx.queued_to(ann->peer_id, P::PICKUP_RESULT);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result.front().payload().get("quest_events"), Variant(Array{}));
}

// Membership alone gives the right to take a fellow member's bag; being active decides only
// whether the leader comes first. Here the loot stays with Bob, while the 30 gold still enter the
// party tally and both members get an update.
TEST(LootPickup, AnInactivePartyLeavesTheLootWithTheRequesterAndStillCounts) {
  Loot t;
  const Conn ann = t.player("Ann"), bob = t.player("Bob");
  const auto party = t.party({ann, bob}, /*active=*/false);
  const std::int64_t d = t.bag(Array{bag_item("Dagger")}, 30, tile_centre(1, 0), Loot::id(ann));
  t.fx.clear_queues();
  const Dictionary r = t.pickup(bob, d);
  EXPECT_EQ(r.get("ok"), Variant(true)) << "a member may take the owner's bag";
  EXPECT_EQ(Loot::entity(bob).items, (Array{dagger()}));
  EXPECT_EQ(Loot::entity(bob).gold, 30);
  EXPECT_TRUE(Loot::entity(ann).items.empty());
  EXPECT_EQ(r.get("items"), Variant(Array{dagger()}));
  EXPECT_EQ(party->total_gold_gained, 30);
  EXPECT_EQ(t.fx.queued_to(ann->peer_id, P::PARTY_UPDATE).size(), 1u);
  EXPECT_EQ(t.fx.queued_to(bob->peer_id, P::PARTY_UPDATE).size(), 1u);
  EXPECT_TRUE(t.fx.queued_to(ann->peer_id, P::SYSTEM_MESSAGE).empty());
  EXPECT_TRUE(t.fx.queued_to(ann->peer_id, P::PICKUP_RESULT).empty());
}

// The bag keeps the id of an owner who can no longer be found. It does not become free for all:
// the check fails towards refusal.
TEST(LootPickup, AnOwnerWhoLeftTheGameLeavesABagNobodyMayTake) {
  Loot t;
  const Conn ann = t.player("Ann"), bob = t.player("Bob");
  const std::int64_t d = t.bag(Array{bag_item("Dagger")}, 0, tile_centre(1, 0), Loot::id(bob));
  t.fx.world.entity_registry.unregister(Loot::id(bob));
  EXPECT_EQ(t.pickup(ann, d), fail("not_owner"));
}

// Five bags cover the rules at once. Gold is 20 + 250 = 270 from two of them, and one Slime Jelly
// each from two bags merges into a stack of 2, though the message still names them one by one.
TEST(LootAutoPickup, TakesListedEntriesFromEveryBagInReach) {
  Loot t;
  const Conn ann = t.player("Ann");
  const Conn bob = t.player("Bob");
  PlayerEntity& e = Loot::entity(ann);
  const std::int64_t mixed = t.bag(Array{bag_item("Slime Jelly"), bag_item("Dagger")}, 20);
  const std::int64_t gold_only = t.bag(Array{}, 250, tile_centre(0, 1));
  const std::int64_t jelly = t.bag(Array{bag_item("Slime Jelly")}, 0, tile_centre(1, 1));
  const std::int64_t far = t.bag(Array{bag_item("Slime Jelly")}, 5, tile_centre(40, 0));
  const std::int64_t bobs =
      t.bag(Array{bag_item("Slime Jelly")}, 5, tile_centre(0, 2), Loot::id(bob));
  t.fx.clear_queues();

  const Dictionary r = t.auto_pickup(ann, Array{"Slime Jelly", "Gold Coin"});
  // The whole reply is compared: unlike an explicit pickup it has no drop_id and no quest_events
  // key.
  EXPECT_EQ(r, (Dictionary{{"ok", true},
                           {"items", Array{bag_item("Slime Jelly", 2)}},
                           {"gold_gained", 270},
                           {"gold", 270},
                           {"message", "You have looted a Slime Jelly, a Slime Jelly and 270 gold "
                                       "coins."}}));
  EXPECT_EQ(e.items, (Array{bag_item("Slime Jelly", 2)}));
  // Only the listed item and the gold leave this bag. The Dagger keeps it on the ground, so two
  // despawns are broadcast and not three.
  ASSERT_TRUE(t.ground(mixed)) << "a bag with what stayed stays";
  EXPECT_EQ(t.ground(mixed)->items, (Array{bag_item("Dagger")}));
  EXPECT_EQ(t.ground(mixed)->gold, 0);
  EXPECT_FALSE(t.ground(gold_only)) << "emptied bags go";
  EXPECT_FALSE(t.ground(jelly));
  EXPECT_EQ(t.ground(far)->items.size(), 1u) << "out of reach";
  EXPECT_EQ(t.ground(bobs)->gold, 5) << "not the player's";
  EXPECT_EQ(t.broadcasts(P::DESPAWN_ENTITY), 2u);
  EXPECT_TRUE(t.fx.world.outbound_events.empty()) << "sends nothing itself";
}

// Each row has a single bag. Refusals must leave backpack and bag as they were.
TEST(LootAutoPickup, EdgeCases) {
  struct Case {
    const char* shows;
    Array names;
    Array backpack;
    std::int64_t capacity;
    Array bag_items;
    std::int64_t bag_gold;
    Dictionary expected_fail; // empty: success
    Array bag_after;
  };
  // An empty list has its own reason, apart from finding nothing that can be taken. In the last
  // row both places of the backpack are used, yet the jelly fits because it joins the stack: 2 + 1
  // = 3.
  const Case cases[] = {
      {"an empty list", Array{}, Array{}, 20, Array{bag_item("Dagger")}, 0,
       fail("nothing_configured"), Array{bag_item("Dagger")}},
      {"an unlisted entry", Array{"Slime Jelly"}, Array{}, 20, Array{bag_item("Dagger")}, 0,
       fail("nothing_to_loot"), Array{bag_item("Dagger")}},
      {"a Dagger that does not fit", Array{"Dagger"}, Array{sword()}, 1, Array{bag_item("Dagger")},
       0, fail("nothing_to_loot"), Array{bag_item("Dagger")}},
      {"gold without Gold Coin listed", Array{"Dagger"}, Array{}, 20, Array{}, 50,
       fail("nothing_to_loot"), Array{}},
      {"a stack into a full backpack holding that stack", Array{"Slime Jelly"},
       Array{sword(), bag_item("Slime Jelly", 2)}, 2, Array{bag_item("Slime Jelly")}, 0,
       Dictionary{}, Array{}},
  };
  for (const Case& c : cases) {
    Loot t;
    const Conn ann = t.player("Ann");
    Loot::entity(ann).items = c.backpack;
    Loot::entity(ann).capacity = c.capacity;
    const std::int64_t d = t.bag(c.bag_items, c.bag_gold);
    const Dictionary r = t.auto_pickup(ann, c.names);
    // The final branch is written for the one successful row, so its stack of 3 is fixed there.
    // Another successful row would need its own expected value in the table.
    if (!c.expected_fail.empty()) {
      EXPECT_EQ(r, c.expected_fail) << c.shows;
      EXPECT_EQ(Loot::entity(ann).items, c.backpack) << c.shows;
      ASSERT_TRUE(t.ground(d)) << c.shows;
      EXPECT_EQ(t.ground(d)->items, c.bag_after) << c.shows;
      EXPECT_EQ(t.ground(d)->gold, c.bag_gold) << c.shows;
    } else {
      EXPECT_EQ(r.get("ok"), Variant(true)) << c.shows;
      EXPECT_EQ(Loot::entity(ann).items.back(), Variant(bag_item("Slime Jelly", 3))) << c.shows;
      EXPECT_FALSE(t.ground(d)) << c.shows;
    }
  }
}

// 10 gold into a purse 5 below the largest value does not fit, but the jelly is taken all the
// same. An explicit pickup would refuse the whole bag here. The bag stays because it still holds
// the gold.
TEST(LootAutoPickup, GoldThatWouldOverflowThePurseStaysInTheBag) {
  Loot t;
  const Conn ann = t.player("Ann");
  Loot::entity(ann).gold = std::numeric_limits<std::int64_t>::max() - 5;
  const std::int64_t d = t.bag(Array{bag_item("Slime Jelly")}, 10);
  const Dictionary r = t.auto_pickup(ann, Array{"Gold Coin", "Slime Jelly"});
  EXPECT_EQ(r.get("gold_gained"), Variant(0));
  EXPECT_EQ(Loot::entity(ann).gold, std::numeric_limits<std::int64_t>::max() - 5);
  ASSERT_TRUE(t.ground(d));
  EXPECT_EQ(t.ground(d)->gold, 10);
  EXPECT_TRUE(t.ground(d)->items.empty());
}

// With an explicit pickup the active party would send this bag to Ann, the leader. Auto pickup
// uses the party only for the right to take it and fills Bob's own backpack.
TEST(LootAutoPickup, AnActivePartyMembersBagFillsTheTakersOwnBackpack) {
  Loot t;
  const Conn ann = t.player("Ann"), bob = t.player("Bob");
  const auto party = t.party({ann, bob});
  t.bag(Array{bag_item("Dagger")}, 10, tile_centre(1, 0), Loot::id(ann));
  EXPECT_EQ(t.auto_pickup(bob, Array{"Dagger", "Gold Coin"}).get("ok"), Variant(true));
  EXPECT_EQ(Loot::entity(bob).items, (Array{dagger()}));
  EXPECT_TRUE(Loot::entity(ann).items.empty());
  EXPECT_EQ(party->total_gold_gained, 0) << "auto pickup adds nothing to the tally";
}

// Items by name and gold, summed over every bag on the floor and every backpack and purse.
struct Totals {
  std::map<std::string, std::int64_t> items;
  std::uint64_t gold = 0; // modulo 2^64: a purse near the top must not overflow the count
  // Compares both members, so one check covers each item name and the gold.
  bool operator==(const Totals&) const = default;
};

// Sums the default floor and the given players. Bags on other floors and players not listed are
// not seen, so a conservation test has to keep its world within these.
Totals count(Loot& t, const std::vector<Conn>& players) {
  Totals out;
  auto add = [&](const Array& entries) {
    for (const Variant& v : entries) {
      const Dictionary& d = v.as_dictionary();
      // An entry without a quantity counts as one. Bag and backpack forms of an item may differ,
      // so they are matched by name alone.
      out.items[d.get("name").as_string()] += d.has("quantity") ? d.get("quantity").as_int() : 1;
    }
  };
  for (const auto& [id, bag] : t.fx.floor()->ground_items) {
    add(bag->items);
    // Unsigned addition wraps by definition, where signed overflow would be undefined. Equal
    // totals still compare equal after wrapping.
    out.gold += static_cast<std::uint64_t>(bag->gold);
  }
  for (const Conn& c : players) {
    add(Loot::entity(c).items);
    out.gold += static_cast<std::uint64_t>(Loot::entity(c).gold);
  }
  return out;
}

// Plays random pickups and checks the totals after each. Small backpacks, owners, party states and
// a nearly full purse make the handlers take their refusing and partial paths often.
TEST(LootConservation, RandomPickupsNeitherMakeNorLoseAnything) {
  const char* names[] = {"Dagger", "Slime Jelly", "Spike Sword", "Small Health Potion", "Bow"};
  // The fixed seed lets a failure be run again with the same build; the message gives the round
  // and the step.
  std::mt19937 gen(20261231);
  for (int round = 0; round < 30; ++round) {
    Loot t;
    const Conn a = t.player("Ann"), b = t.player("Bob"), c = t.player("Cid", tile_centre(2, 0));
    const std::vector<Conn> all{a, b, c};
    // Odd rounds have no party. Rounds 0, 4, 8 and so on have an active one, and 2, 6, 10 and so
    // on an inactive one.
    if (round % 2 == 0)
      t.party({a, b, c}, /*active=*/round % 4 == 0);
    for (const Conn& p : all) {
      // Between 1 and 4 places, so backpacks fill quickly.
      p->session->entity->capacity = 1 + static_cast<std::int64_t>(gen() % 4);
      // In each fifth round Cid can take just 20 more gold, while a bag may hold up to 59, so the
      // overflow rule comes into play.
      p->session->entity->gold =
          (round % 5 == 0 && p == c) ? std::numeric_limits<std::int64_t>::max() - 20 : 0;
    }
    std::vector<std::int64_t> drops;
    for (int i = 0; i < 12; ++i) {
      Array items;
      const int n = static_cast<int>(gen() % 4);
      for (int k = 0; k < n; ++k)
        items.emplace_back(bag_item(names[gen() % 5], 1 + static_cast<std::int64_t>(gen() % 3)));
      // About a third of the bags belong to nobody; the others are spread over the three players.
      const std::int64_t owner = gen() % 3 == 0 ? -1 : Loot::id(all[gen() % 3]);
      drops.push_back(t.bag(items, static_cast<std::int64_t>(gen() % 60),
                            tile_centre(static_cast<int>(gen() % 3), static_cast<int>(gen() % 2)),
                            owner));
    }
    const Totals before = count(t, all);
    for (int step = 0; step < 40; ++step) {
      const Conn& who = all[gen() % 3];
      if (gen() % 2 == 0) {
        // The ids are never removed from the list, so later steps often ask for a bag already
        // taken. Such a request must change nothing either.
        t.pickup(who, drops[gen() % drops.size()]);
      } else {
        Array list;
        for (const char* n : names) {
          if (gen() % 2 == 0)
            list.emplace_back(n);
        }
        // Gold is listed half of the time, so some bags lose their items and keep their gold. The
        // list may also come out empty.
        if (gen() % 2 == 0)
          list.emplace_back("Gold Coin");
        t.auto_pickup(who, list);
      }
      // Compared with the totals from the start of the round and checked at each step, so the
      // first handler call that breaks the balance is the one reported.
      ASSERT_EQ(count(t, all), before) << "round " << round << " step " << step;
    }
  }
}

} // namespace
} // namespace kasdor
