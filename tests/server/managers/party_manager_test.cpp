/*
 * Plays whole party scenes against PartyManager in a real world: inviting and accepting, leaving,
 * kicking and handing over the lead, range-based activity, shared experience and shared loot.
 * Parties are formed through the same request handlers a client reaches, then a scene changes
 * positions, health or the clock, and one more call is judged by its reply, the party's state and
 * the queued events and broadcasts. Forming a party queues pushes of its own, so most tests clear
 * the queues just before the step they measure. Time comes from the shared Clock, which the tests
 * move forward by hand. The last tests kill monsters through combat and spells to show that both
 * roads end in the same sharing.
 */
#include "server/managers/party_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_manager.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/services/player_spawns.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/party.hpp"
#include "shared/systems/party_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/spell_system.hpp"
#include "tests/support/spell_effects.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Conn = std::shared_ptr<ClientConnection>;
using Ids = std::vector<std::int64_t>;
using PM = PartyManager;

// The notice is compared as a whole payload, so this must match the sent text character for
// character.
constexpr const char* INACTIVE_TEXT =
    "Party is now Inactive -- a member is out of range. XP and loot are no longer shared.";

// Replies are compared as whole dictionaries, so a refusal that carries any field besides these
// two fails.
Dictionary refused(const char* reason) { return Dictionary{{"ok", false}, {"reason", reason}}; }
const Dictionary OK{{"ok", true}};

// Gives direct access to the character behind a connection. Tests use it to set health, level or
// gold without going through a handler, so such a change queues no push.
PlayerEntity& entity(const Conn& c) { return *c->session->entity; }

// A world of players that form parties through the real requests.
struct Parties {
  // Each Parties object owns its world. Table tests build a new one per row, so invitations,
  // cooldowns and party numbers from one row cannot reach the next.
  WorldFixture fx;

  Conn player(const std::string& name, Vector2 at = tile_centre(0, 0),
              const std::string& floor = World::DEFAULT_FLOOR_ID) {
    return fx.connect(name, at, floor);
  }
  static std::int64_t id(const Conn& c) { return c->session->entity_id; }

  // Takes a raw payload so that missing, mistyped or contradictory targets can be sent. The
  // overload below covers the plain case of inviting by id.
  Dictionary invite(const Conn& from, Dictionary payload) {
    return PM::handle_invite_send(fx.world, *from, payload);
  }
  Dictionary invite(const Conn& from, const Conn& to) {
    return invite(from, Dictionary{{"target_id", id(to)}});
  }
  // The request names no inviter. Pending invitations are stored under the invited player's id, so
  // the accepting connection is enough to find the right one.
  Dictionary accept(const Conn& c) { return PM::handle_invite_accept(fx.world, *c, {}); }

  // The leader invites and each member accepts, in order.
  std::shared_ptr<Party> form(const Conn& leader, const std::vector<Conn>& members) {
    // The first acceptance creates the party and later ones append to it, so the order of this
    // list becomes the joining order. If the leader already has a party, the new members join that
    // one. A failed step is reported but does not stop the loop.
    for (const Conn& m : members) {
      EXPECT_EQ(invite(leader, m), OK) << m->session->display_name;
      EXPECT_EQ(accept(m), OK) << m->session->display_name;
    }
    return fx.world.find_party_for_entity(id(leader));
  }
  // n players named prefix0.. standing together, invited by the leader.
  std::shared_ptr<Party> form_many(const Conn& leader, int n, const std::string& prefix = "M") {
    // The leader is not counted in n: form_many(ann, 19) gives a party of 20, which is the limit
    // the party_full rows need.
    std::vector<Conn> members;
    for (int i = 0; i < n; ++i)
      members.push_back(player(prefix + std::to_string(i)));
    return form(leader, members);
  }

  Ids members(const Conn& c) const {
    // The list keeps the party's own order, in which the leader comes first, so comparing it
    // checks the lead as well as the membership. A player without a party gives an empty list.
    Ids out;
    if (auto party = fx.world.find_party_for_entity(id(c))) {
      for (const Variant& v : party->member_entity_ids)
        out.push_back(v.as_int());
    }
    return out;
  }
  std::vector<OutboundEvent> to(const Conn& c, std::string_view type) const {
    return fx.queued_to(c->peer_id, type);
  }
  std::vector<OutboundBroadcast> broadcasts(std::string_view type) const {
    // Copies are returned in queue order. Tests index the result to check who was announced first.
    std::vector<OutboundBroadcast> out;
    for (const auto& b : fx.world.outbound_broadcasts) {
      if (b.type() == type)
        out.push_back(b);
    }
    return out;
  }
  // Recent activity: eligible for a share of experience.
  void active_now(const Conn& c) { c->session->last_combat_activity_ms = Clock::now_ms(); }
};

// This is what a player receives once it belongs to no party: ids of -1, no members and totals
// back at zero. It is compared whole, so a client is told to clear everything and not just the
// member list.
Dictionary empty_update() {
  return Dictionary{
      {"party_id", -1},         {"leader_entity_id", -1},      {"shared_exp_enabled", false},
      {"is_active", false},     {"members", Array{}},          {"total_xp_gained", 0},
      {"total_gold_gained", 0}, {"looted_items", Dictionary{}}};
}

// Expected payload of the broadcast that tells surrounding players about one player's party flags.
// A change to a party queues one of these per affected member.
Dictionary party_state(std::int64_t entity_id, bool in_party, bool is_leader, bool shared) {
  return Dictionary{{"entity_id", entity_id},
                    {"in_party", in_party},
                    {"is_leader", is_leader},
                    {"shared_exp_enabled", shared}};
}

// ---- Invitations ----

TEST(PartyInvite, RefusalsComeInCheckOrderAndChangeNothing) {
  // A row's scene prepares the world and returns the request, and the loop sends it as Ann. Where
  // two refusals would fit, the expected reason fixes which check comes first.
  struct Case {
    const char* shows;
    // Builds the scene around the inviter Ann and returns the request's payload.
    std::function<Dictionary(Parties&, const Conn& ann)> scene;
    const char* reason;
  };
  const Case cases[] = {
      {"no target", [](Parties&, const Conn&) { return Dictionary{}; }, "target_not_found"},
      {"id -1 and an empty name",
       [](Parties&, const Conn&) {
         return Dictionary{{"target_id", -1}, {"target_name", ""}};
       },
       "target_not_found"},
      {"a mistyped id and no name",
       [](Parties& p, const Conn&) {
         // The id belongs to a player who is really online, so the refusal shows that an id sent
         // as text is not converted to a number.
         return Dictionary{{"target_id", std::to_string(Parties::id(p.player("Bob")))}};
       },
       "target_not_found"},
      {"a name in other letter case",
       [](Parties& p, const Conn&) {
         // Bob is online, which leaves the letter case as the cause: names are matched exactly.
         p.player("Bob");
         return Dictionary{{"target_name", "bob"}};
       },
       "target_not_found"},
      {"oneself by id",
       [](Parties&, const Conn& ann) {
         return Dictionary{{"target_id", Parties::id(ann)}};
       },
       "invalid_target"},
      {"oneself by name",
       [](Parties&, const Conn&) {
         return Dictionary{{"target_name", "Ann"}};
       },
       "invalid_target"},
      {"an unknown id",
       [](Parties&, const Conn&) {
         return Dictionary{{"target_id", 9999}};
       },
       "target_not_found"},
      {"a monster's id",
       [](Parties& p, const Conn&) {
         // The id exists in the world but belongs to a monster. It must get the same answer as an
         // id nobody has.
         return Dictionary{{"target_id", p.fx.world.spawn_monster("slime", tile_centre(3, 3))->id}};
       },
       "target_not_found"},
      {"a ghost by id",
       [](Parties& p, const Conn&) {
         return Dictionary{{"target_id", Parties::id(p.fx.add_ghost("Gus", tile_centre(1, 0)))}};
       },
       "target_not_found"},
      {"a ghost by name",
       [](Parties& p, const Conn&) {
         p.fx.add_ghost("Gus", tile_centre(1, 0));
         return Dictionary{{"target_name", "Gus"}};
       },
       "target_not_found"},
      {"a dead ghost is not found before it is dead",
       [](Parties& p, const Conn&) {
         const Conn gus = p.fx.add_ghost("Gus", tile_centre(1, 0));
         // Both reasons would fit here. The ghost must be reported as not found, so the check for
         // presence has to run before the one for health.
         entity(gus).hp = 0;
         return Dictionary{{"target_id", Parties::id(gus)}};
       },
       "target_not_found"},
      {"a dead target",
       [](Parties& p, const Conn&) {
         const Conn bob = p.player("Bob");
         entity(bob).hp = 0;
         return Dictionary{{"target_id", Parties::id(bob)}};
       },
       "player_dead"},
      {"a dead target in a party is dead first",
       [](Parties& p, const Conn&) {
         const Conn bob = p.player("Bob");
         // Bob is dead and also in Dan's party. Being dead is reported, so health is looked at
         // before membership.
         p.form(p.player("Dan"), {bob});
         entity(bob).hp = 0;
         return Dictionary{{"target_id", Parties::id(bob)}};
       },
       "player_dead"},
      {"a target in a party, asked by a non-leader",
       [](Parties& p, const Conn& ann) {
         // Ann follows Carl and Bob follows Dan, so both not_leader and target_already_in_party
         // apply. The target's membership is judged before the inviter's rank.
         p.form(p.player("Carl"), {ann});
         const Conn bob = p.player("Bob");
         p.form(p.player("Dan"), {bob});
         return Dictionary{{"target_id", Parties::id(bob)}};
       },
       "target_already_in_party"},
      {"a member that does not lead",
       [](Parties& p, const Conn& ann) {
         p.form(p.player("Carl"), {ann});
         return Dictionary{{"target_name", p.player("Bob")->session->display_name}};
       },
       "not_leader"},
      {"a leader of 20",
       [](Parties& p, const Conn& ann) {
         // Nineteen members and Ann make 20, so Bob would be the twenty-first.
         p.form_many(ann, 19);
         return Dictionary{{"target_id", Parties::id(p.player("Bob"))}};
       },
       "party_full"},
      {"the same pair 1999 ms later",
       [](Parties& p, const Conn& ann) {
         const Conn bob = p.player("Bob");
         EXPECT_EQ(p.invite(ann, bob), OK);
         // One millisecond short of the 2000 ms pause. The first invitation is sent inside the
         // scene, so it is already part of the counts the loop takes afterwards.
         Clock::advance_ms(1999);
         return Dictionary{{"target_id", Parties::id(bob)}};
       },
       "invite_cooldown"},
  };
  for (const Case& c : cases) {
    Parties p;
    const Conn ann = p.player("Ann");
    // The scene has to run before the queues are cleared and the sizes are taken. Otherwise the
    // pushes, parties and cooldowns it creates itself would be blamed on the refused request.
    const Dictionary payload = c.scene(p, ann);
    p.fx.clear_queues();
    const std::size_t invites = p.fx.world.party_invites.size();
    const std::size_t cooldowns = p.fx.world.party_invite_cooldowns.size();
    const std::size_t parties = p.fx.world.parties.size();

    EXPECT_EQ(p.invite(ann, payload), refused(c.reason)) << c.shows;
    EXPECT_EQ(p.fx.world.party_invites.size(), invites) << c.shows;
    // A refused invitation must not open a pause for a new pair, or a mistaken request would delay
    // the correct one.
    EXPECT_EQ(p.fx.world.party_invite_cooldowns.size(), cooldowns) << c.shows;
    EXPECT_EQ(p.fx.world.parties.size(), parties) << c.shows;
    EXPECT_TRUE(p.fx.world.outbound_events.empty()) << c.shows;
    EXPECT_TRUE(p.fx.world.outbound_broadcasts.empty()) << c.shows;
  }
}

TEST(PartyInvite, ByIdOrExactNameLeavesOnePendingInvitationAndTellsOnlyTheTarget) {
  for (const bool by_name : {false, true}) {
    Parties p;
    const Conn ann = p.player("Ann");
    const Conn bob = p.player("Bob");
    // An id of -1 counts as not given and lets the name decide. With a real id the name is not
    // consulted, even when it matches nobody.
    const Dictionary payload = by_name ? Dictionary{{"target_id", -1}, {"target_name", "Bob"}}
                                       : Dictionary{{"target_id", Parties::id(bob)},
                                                    {"target_name", "ignored when an id is given"}};
    ASSERT_EQ(p.invite(ann, payload), OK) << by_name;

    // The table is keyed by the invited player, so a player has at most one pending invitation at
    // a time.
    const PartyInvite* invite = p.fx.world.party_invites.find(Parties::id(bob));
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->from_entity_id, Parties::id(ann));
    // Exact equality works as long as the clock does not advance between the request and this
    // line.
    EXPECT_EQ(invite->expires_at_ms, Clock::now_ms() + PM::INVITE_EXPIRY_MS);
    // The total is counted over all peers, so Ann gets no push besides her reply.
    ASSERT_EQ(p.fx.world.outbound_events.size(), 1u);
    const OutboundEvent& pushed = p.fx.world.outbound_events.front();
    EXPECT_EQ(pushed.peer_id, bob->peer_id);
    EXPECT_EQ(pushed.type(), "party_invitation");
    EXPECT_EQ(pushed.payload(),
              (Dictionary{{"from_entity_id", Parties::id(ann)}, {"from_name", "Ann"}}));
    EXPECT_TRUE(p.fx.world.parties.empty()) << "the party is made on acceptance";
  }
}

// On a time line starting at 0, Ann invites at 0, is refused at 1999 while Cid's invitation takes
// the place of hers, and succeeds again at 2000. Bob's pending inviter changes from Ann to Cid and
// back to Ann.
TEST(PartyInvite, ThePairWaitsTwoSecondsAndANewerInvitationReplacesTheOld) {
  Parties p;
  const Conn ann = p.player("Ann");
  const Conn bob = p.player("Bob");
  const Conn cid = p.player("Cid");
  ASSERT_EQ(p.invite(ann, bob), OK);
  Clock::advance_ms(1999);
  EXPECT_EQ(p.invite(ann, bob), refused("invite_cooldown"));
  EXPECT_EQ(p.invite(cid, bob), OK) << "the pause binds one pair only";
  EXPECT_EQ(p.fx.world.party_invites.find(Parties::id(bob))->from_entity_id, Parties::id(cid));
  Clock::advance_ms(1);
  EXPECT_EQ(p.invite(ann, bob), OK) << "2000 ms after";
  EXPECT_EQ(p.fx.world.party_invites.find(Parties::id(bob))->from_entity_id, Parties::id(ann));
  // The key joins inviter and target in that order. The stored value is the moment the pause ends
  // and not the moment the invitation was sent.
  EXPECT_EQ(p.fx.world.party_invite_cooldowns.get(std::to_string(Parties::id(ann)) + ":" +
                                                  std::to_string(Parties::id(bob))),
            Clock::now_ms() + PM::INVITE_COOLDOWN_MS);
}

TEST(PartyAccept, RefusalsComeInCheckOrderAndUseUpTheInvitation) {
  struct Case {
    const char* shows;
    // Ann accepts an invitation of Bob sent at the start (unless the scene drops it).
    std::function<void(Parties&, const Conn& ann, const Conn& bob)> scene;
    const char* reason; // nullptr: accepted
  };
  // The rows with two causes fix the order of checks: a lapsed invitation comes before an absent
  // inviter, and an absent inviter comes before the accepting player's own party.
  const Case cases[] = {
      {"no invitation",
       [](Parties& p, const Conn& ann, const Conn&) {
         p.fx.world.party_invites.erase(Parties::id(ann));
       },
       "no_pending_invite"},
      {"exactly 30000 ms after sending",
       [](Parties&, const Conn&, const Conn&) { Clock::advance_ms(30000); }, nullptr},
      {"30001 ms after sending",
       [](Parties&, const Conn&, const Conn&) { Clock::advance_ms(30001); }, "invite_expired"},
      {"lapsed, and the inviter gone too: lapse first",
       [](Parties& p, const Conn&, const Conn& bob) {
         Clock::advance_ms(30001);
         p.fx.make_ghost(*bob);
       },
       "invite_expired"},
      {"the inviter gone and the accepting player in a party: the inviter first",
       [](Parties& p, const Conn& ann, const Conn& bob) {
         // Ann now leads Dan, but Bob's invitation to her stays pending, because forming that
         // party uses up only the one sent to Dan.
         p.form(ann, {p.player("Dan")});
         p.fx.make_ghost(*bob);
       },
       "inviter_offline"},
      {"the inviter stayed as a ghost",
       [](Parties& p, const Conn&, const Conn& bob) { p.fx.make_ghost(*bob); }, "inviter_offline"},
      {"the inviter left the world",
       [](Parties& p, const Conn&, const Conn& bob) {
         // Bob is taken out of both the connections and the entity registry, so neither lookup can
         // find him. The local handle keeps the connection object alive, so his id can still be
         // read.
         p.fx.world.connections.erase(bob->peer_id);
         p.fx.world.entity_registry.unregister(Parties::id(bob));
       },
       "inviter_offline"},
      {"the accepting player leads a party of its own by now",
       [](Parties& p, const Conn& ann, const Conn&) { p.form(ann, {p.player("Dan")}); },
       "already_in_party"},
      {"the inviter now follows another leader",
       [](Parties& p, const Conn&, const Conn& bob) { p.form(p.player("Carl"), {bob}); },
       "inviter_not_leader"},
      {"the inviter's party filled up",
       [](Parties& p, const Conn&, const Conn& bob) { p.form_many(bob, 19); }, "party_full"},
  };
  for (const Case& c : cases) {
    Parties p;
    const Conn ann = p.player("Ann");
    const Conn bob = p.player("Bob");
    ASSERT_EQ(p.invite(bob, ann), OK);
    c.scene(p, ann, bob);
    const std::size_t parties = p.fx.world.parties.size();
    p.fx.clear_queues();

    const Dictionary r = p.accept(ann);
    // The invitation is gone after any answer, accepted or refused. A player who was refused needs
    // a new invitation before trying again.
    EXPECT_FALSE(p.fx.world.party_invites.contains(Parties::id(ann))) << c.shows;
    if (c.reason == nullptr) {
      EXPECT_EQ(r, OK) << c.shows;
      // The inviter comes first because it becomes the leader, although it was Ann who sent the
      // accepting request.
      EXPECT_EQ(p.members(ann), (Ids{Parties::id(bob), Parties::id(ann)})) << c.shows;
      continue;
    }
    EXPECT_EQ(r, refused(c.reason)) << c.shows;
    EXPECT_EQ(p.fx.world.parties.size(), parties) << c.shows;
    EXPECT_TRUE(p.fx.world.outbound_events.empty()) << c.shows;
    EXPECT_TRUE(p.fx.world.outbound_broadcasts.empty()) << c.shows;
  }
}

TEST(PartyAccept, MakesThePartyInviterFirstAndTellsEveryMember) {
  Parties p;
  const Conn ann = p.player("Ann");
  const Conn bob = p.player("Bob", tile_centre(2, 0));
  // Values different from Ann's show that each entry in the member list is filled from that
  // member's own character.
  entity(bob).level = 7;
  entity(bob).vocation = 2;
  ASSERT_EQ(p.invite(ann, bob), OK);
  p.fx.clear_queues();
  ASSERT_EQ(p.accept(bob), OK);

  ASSERT_EQ(p.fx.world.parties.size(), 1u);
  // Party numbers start at 1 in a fresh world, which is why this test and others can fetch the
  // first party by that number.
  const std::shared_ptr<Party> party = p.fx.world.parties.get(1);
  ASSERT_TRUE(party);
  EXPECT_EQ(p.members(ann), (Ids{Parties::id(ann), Parties::id(bob)}));
  EXPECT_EQ(party->created_at_ms, Clock::now_ms());
  // Both members must receive this same payload. Its member list is in joining order, and the
  // party counts as active from the start, before any activity tick has run.
  const Dictionary update{
      {"party_id", 1},
      {"leader_entity_id", Parties::id(ann)},
      {"shared_exp_enabled", false},
      {"is_active", true},
      {"members",
       Array{Dictionary{
                 {"entity_id", Parties::id(ann)}, {"name", "Ann"}, {"level", 1}, {"vocation", 0}},
             Dictionary{
                 {"entity_id", Parties::id(bob)}, {"name", "Bob"}, {"level", 7}, {"vocation", 2}}}},
      {"total_xp_gained", 0},
      {"total_gold_gained", 0},
      {"looted_items", Dictionary{}}};
  for (const Conn& c : {ann, bob}) {
    const auto updates = p.to(c, "party_update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().payload(), update);
  }
  const auto states = p.broadcasts("player_party_state");
  // Forming the party announces both players and not just the one who joined, since Ann's flags
  // change too. The leader's broadcast comes first.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].payload(), party_state(Parties::id(ann), true, true, false));
  EXPECT_EQ(states[1].payload(), party_state(Parties::id(bob), true, false, false));
  EXPECT_EQ(states[1].floor_id, "overworld");

  const Conn cid = p.player("Cid");
  // Ann already has a party here, so this acceptance extends it instead of creating a second one.
  p.form(ann, {cid});
  EXPECT_EQ(p.members(ann), (Ids{Parties::id(ann), Parties::id(bob), Parties::id(cid)}))
      << "a later member joins at the end";
}

TEST(PartyReject, ErasesTheInvitationQuietly) {
  Parties p;
  const Conn ann = p.player("Ann");
  const Conn bob = p.player("Bob");
  ASSERT_EQ(p.invite(ann, bob), OK);
  // Past 30000 ms an acceptance would be refused as lapsed, while a rejection does not look at the
  // age. The second rejection below finds nothing, which shows that the first one removed the
  // entry.
  Clock::advance_ms(40000); // a lapsed invitation can still be rejected
  p.fx.clear_queues();
  EXPECT_EQ(PM::handle_invite_reject(p.fx.world, *bob, {}), OK);
  EXPECT_TRUE(p.fx.world.party_invites.empty());
  EXPECT_TRUE(p.fx.world.parties.empty());
  EXPECT_TRUE(p.fx.world.outbound_events.empty()) << "the inviter is not told";
  EXPECT_EQ(PM::handle_invite_reject(p.fx.world, *bob, {}), refused("no_pending_invite"));
}

// ---- Membership ----

TEST(PartyMembership, RefusalsOfLeaveKickPassAndToggle) {
  using Handler = Dictionary (*)(World&, ClientConnection&, const Dictionary&);
  // One table serves four handlers because they share a signature. Each row gets its own world, in
  // which the sender is looked up by name.
  struct Case {
    const char* shows;
    Handler handler;
    const char* sender; // Ann leads Ann, Bob, Cid; Dan is in no party
    std::function<Dictionary(Parties&)> payload;
    const char* reason;
  };
  auto none = [](Parties&) { return Dictionary{}; };
  // Returns a function and not a finished payload, because entity ids exist only after the row's
  // world is built. The name is looked up when the loop calls it.
  auto target = [](const char* name) {
    return [name](Parties& p) {
      return Dictionary{
          {"target_id", Parties::id(p.fx.world.find_player_connection_by_name(name))}};
    };
  };
  const Case cases[] = {
      {"leave outside a party", &PM::handle_leave, "Dan", none, "not_in_party"},
      {"kick outside a party", &PM::handle_kick, "Dan", target("Bob"), "not_in_party"},
      {"pass outside a party", &PM::handle_pass_leadership, "Dan", target("Bob"), "not_in_party"},
      {"toggle outside a party", &PM::handle_toggle_shared_exp, "Dan", none, "not_in_party"},
      {"kick by a member", &PM::handle_kick, "Bob", target("Cid"), "not_leader"},
      {"pass by a member", &PM::handle_pass_leadership, "Bob", target("Cid"), "not_leader"},
      {"toggle by a member", &PM::handle_toggle_shared_exp, "Bob", none, "not_leader"},
      {"kick oneself", &PM::handle_kick, "Ann", target("Ann"), "cannot_kick_self"},
      {"kick a stranger", &PM::handle_kick, "Ann", target("Dan"), "not_a_member"},
      {"kick without a target", &PM::handle_kick, "Ann", none, "not_a_member"},
      {"kick a mistyped target", &PM::handle_kick, "Ann",
       [](Parties& p) {
         // The value equals Bob's real id but is a floating-point number. It must be treated like
         // a missing target, so the id's type matters and not just its value.
         return Dictionary{
             {"target_id", double(Parties::id(p.fx.world.find_player_connection_by_name("Bob")))}};
       },
       "not_a_member"},
      {"pass to oneself", &PM::handle_pass_leadership, "Ann", target("Ann"), "already_leader"},
      {"pass to a stranger", &PM::handle_pass_leadership, "Ann", target("Dan"), "not_a_member"},
      {"pass without a target", &PM::handle_pass_leadership, "Ann", none, "not_a_member"},
  };
  for (const Case& c : cases) {
    Parties p;
    const Conn ann = p.player("Ann");
    const Conn bob = p.player("Bob");
    const Conn cid = p.player("Cid");
    p.player("Dan");
    p.form(ann, {bob, cid});
    // A snapshot of the whole party, taken after forming it. Comparing it after the call catches a
    // change to the order, the leader, the switch or a total.
    const Dictionary before = p.fx.world.parties.get(1)->to_dict();
    p.fx.clear_queues();
    const Conn sender = p.fx.world.find_player_connection_by_name(c.sender);
    EXPECT_EQ(c.handler(p.fx.world, *sender, c.payload(p)), refused(c.reason)) << c.shows;
    EXPECT_EQ(p.fx.world.parties.get(1)->to_dict(), before) << c.shows;
    EXPECT_TRUE(p.fx.world.outbound_events.empty()) << c.shows;
  }
}

// A party cannot continue with one member, so removing either of two ends it for both. The three
// ways out must have the same visible result.
TEST(PartyMembership, TwoMembersDissolveOnLeaveKickOrDisconnect) {
  enum class Way { LEAVE, KICK, DISCONNECT };
  for (const Way way : {Way::LEAVE, Way::KICK, Way::DISCONNECT}) {
    Parties p;
    const Conn ann = p.player("Ann");
    // Bob stands on another floor than Ann, so the floor of his broadcast shows whose location was
    // used.
    const Conn bob = p.player("Bob", tile_centre(0, 0), "subsolo_1");
    p.form(ann, {bob});
    p.fx.clear_queues();
    switch (way) {
    case Way::LEAVE:
      EXPECT_EQ(PM::handle_leave(p.fx.world, *bob, {}), OK);
      break;
    case Way::KICK:
      EXPECT_EQ(PM::handle_kick(p.fx.world, *ann, Dictionary{{"target_id", Parties::id(bob)}}), OK);
      break;
    case Way::DISCONNECT:
      // A disconnect has no request and no reply, so the shared leaving routine is called directly
      // with its reason.
      PM::leave_party_for_entity(p.fx.world, Parties::id(bob), "disconnect");
      break;
    }
    // A scoped enum cannot be streamed into a failure message, so its number is printed: 0 leave,
    // 1 kick, 2 disconnect.
    const int shows = static_cast<int>(way);
    EXPECT_TRUE(p.fx.world.parties.empty()) << shows;
    // The player who stayed behind is told as well as the one who left, because neither has a
    // party any more.
    for (const Conn& c : {bob, ann}) {
      const auto updates = p.to(c, "party_update");
      ASSERT_EQ(updates.size(), 1u) << shows;
      EXPECT_EQ(updates.front().payload(), empty_update()) << shows;
    }
    const auto states = p.broadcasts("player_party_state");
    ASSERT_EQ(states.size(), 2u) << shows;
    EXPECT_EQ(states[0].payload(), party_state(Parties::id(bob), false, false, false)) << shows;
    EXPECT_EQ(states[0].floor_id, "subsolo_1") << "on the removed player's own floor";
    EXPECT_EQ(states[1].payload(), party_state(Parties::id(ann), false, false, false)) << shows;
  }
}

TEST(PartyMembership, TheLeadPassesByJoiningOrderOrByHand) {
  Parties p;
  const Conn a = p.player("A");
  const Conn b = p.player("B");
  const Conn c = p.player("C");
  p.form(a, {b, c});
  // Passing the lead moves C to the front and keeps the others in order: A, B, C becomes C, A, B.
  ASSERT_EQ(PM::handle_pass_leadership(p.fx.world, *a, Dictionary{{"target_id", Parties::id(c)}}),
            OK);
  EXPECT_EQ(p.members(a), (Ids{Parties::id(c), Parties::id(a), Parties::id(b)}));
  const auto states = p.broadcasts("player_party_state");
  ASSERT_GE(states.size(), 3u);
  // The queues still hold the broadcasts from forming the party, so the check counts from the end.
  // The last three belong to the handover, and the new leader's comes first.
  EXPECT_EQ(states[states.size() - 3].payload(), party_state(Parties::id(c), true, true, false));

  p.fx.clear_queues();
  // When C leaves, the front of the remaining list takes over. That is A, who joined before B,
  // even though A had given the lead away.
  ASSERT_EQ(PM::handle_leave(p.fx.world, *c, {}), OK);
  EXPECT_EQ(p.members(a), (Ids{Parties::id(a), Parties::id(b)})) << "the oldest remaining leads";
  for (const Conn& m : {a, b}) {
    const auto updates = p.to(m, "party_update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().payload().get("leader_entity_id"), Variant(Parties::id(a)));
    EXPECT_EQ(updates.front().payload().get("members").as_array().size(), 2u);
  }
  EXPECT_EQ(p.to(c, "party_update").front().payload(), empty_update());
}

TEST(PartyMembership, ADisconnectingLeaderOfThreeHandsOverAndLosesItsInvitations) {
  ScopedLogCapture log;
  Parties p;
  const Conn a = p.player("A");
  const Conn b = p.player("B");
  const Conn c = p.player("C");
  const Conn d = p.player("D");
  const Conn e = p.player("E");
  const Conn f = p.player("F");
  // This must come before A forms its party, since a target that is already in one would be
  // refused. A's own acceptances do not touch it, so it is still pending when A disconnects.
  ASSERT_EQ(p.invite(e, a), OK); // received by it before it formed its party
  p.form(a, {b, c});
  ASSERT_EQ(p.invite(a, d), OK); // sent by it
  // Neither player is A, so this invitation and its pause must outlive the disconnect. It guards
  // against clearing the tables completely.
  ASSERT_EQ(p.invite(e, f), OK); // between others

  PM::leave_party_for_entity(p.fx.world, Parties::id(a), "disconnect");

  EXPECT_EQ(p.members(b), (Ids{Parties::id(b), Parties::id(c)}));
  EXPECT_FALSE(p.fx.world.party_invites.contains(Parties::id(a))) << "received";
  EXPECT_FALSE(p.fx.world.party_invites.contains(Parties::id(d))) << "sent";
  EXPECT_EQ(p.fx.world.party_invites.find(Parties::id(f))->from_entity_id, Parties::id(e));
  // Five pairs were recorded: E to A, A to B, A to C, A to D and E to F. The four that name A on
  // either side go, which leaves one.
  ASSERT_EQ(p.fx.world.party_invite_cooldowns.size(), 1u) << "every pair naming A is dropped";
  EXPECT_EQ(p.fx.world.party_invite_cooldowns.begin()->first,
            std::to_string(Parties::id(e)) + ":" + std::to_string(Parties::id(f)));
  EXPECT_TRUE(log.contains("[Party] entity=" + std::to_string(Parties::id(a)) +
                           " saiu da party=1 reason=disconnect"));

  // The captured text still contains the line about A, so it is emptied before looking for the
  // absence of a line about D.
  log.clear();
  PM::leave_party_for_entity(p.fx.world, Parties::id(d), "disconnect");
  EXPECT_FALSE(log.contains("[Party]")) << "no party, no line";
}

TEST(PartyMembership, TheSwitchFlipsForTheWholePartyAndBackAgain) {
  Parties p;
  const Conn ann = p.player("Ann");
  const Conn bob = p.player("Bob");
  // The handle points to the world's own party object, so the switch can be read from it after
  // each request without looking it up again.
  const std::shared_ptr<Party> party = p.form(ann, {bob});
  p.fx.clear_queues();
  // The request carries no wanted state and flips whatever is set. A client that sends it twice is
  // back where it started.
  ASSERT_EQ(PM::handle_toggle_shared_exp(p.fx.world, *ann, {}), OK);
  EXPECT_TRUE(party->shared_exp_enabled);
  EXPECT_EQ(p.to(bob, "party_update").front().payload().get("shared_exp_enabled"), Variant(true));
  const auto states = p.broadcasts("player_party_state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1].payload(), party_state(Parties::id(bob), true, false, true));
  ASSERT_EQ(PM::handle_toggle_shared_exp(p.fx.world, *ann, {}), OK);
  EXPECT_FALSE(party->shared_exp_enabled);
}

TEST(PartyMembership, OtherPlayersSeeTheFlagsInTheDescriptionOfAMember) {
  Parties p;
  const Conn ann = p.player("Ann");
  const Conn bob = p.player("Bob");
  p.form(ann, {bob});
  PM::handle_toggle_shared_exp(p.fx.world, *ann, {});
  // This description is what other players' clients are given for a player, separate from the
  // party pushes. The last check, after Bob leaves, shows that it follows the current membership
  // and is not remembered from before.
  const Dictionary leader = PlayerSpawns::puppet_payload(p.fx.world, *ann);
  const Dictionary member = PlayerSpawns::puppet_payload(p.fx.world, *bob);
  EXPECT_EQ(leader.get("in_party"), Variant(true));
  EXPECT_EQ(leader.get("is_leader"), Variant(true));
  EXPECT_EQ(member.get("is_leader"), Variant(false));
  EXPECT_EQ(member.get("shared_exp_enabled"), Variant(true));
  PM::handle_leave(p.fx.world, *bob, {});
  EXPECT_EQ(PlayerSpawns::puppet_payload(p.fx.world, *bob).get("in_party"), Variant(false));
}

// ---- Activity ----

TEST(PartyActivity, EveryMemberOnTheLeadersFloorWithin960Units) {
  // A scene changes one thing about a pair that starts on the same spot. Range is measured from
  // the leader, and the limit of 960 units is inclusive.
  struct Case {
    const char* shows;
    std::function<void(Parties&, const Conn& leader, const Conn& member)> scene;
    bool active;
  };
  const Case cases[] = {
      {"exactly 960 units away",
       [](Parties&, const Conn&, const Conn& m) {
         m->session->position = {16.0f + 960.0f, 16.0f};
       },
       true},
      {"960.01 units away",
       [](Parties&, const Conn&, const Conn& m) {
         // The offset lies along x only, so it is the distance itself. Near 976 a float moves in
         // steps of about 0.00006, so the extra 0.01 is not lost in the addition.
         m->session->position = {16.0f + 960.01f, 16.0f};
       },
       false},
      {"another floor, same spot",
       [](Parties&, const Conn&, const Conn& m) { m->session->map_id = "subsolo_1"; }, false},
      {"the leader stayed as a ghost",
       [](Parties& p, const Conn& l, const Conn&) { p.fx.make_ghost(*l); }, false},
      {"a ghost member counts as absent",
       [](Parties& p, const Conn&, const Conn& m) { p.fx.make_ghost(*m); }, false},
      {"a dead member in range", [](Parties&, const Conn&, const Conn& m) { entity(m).hp = 0; },
       true},
      {"an idle member in range",
       [](Parties&, const Conn&, const Conn& m) {
         // Idleness leaves the party active. It matters only later, when experience is divided,
         // where an idle member gets no share.
         m->session->last_combat_activity_ms = PlayerSession::LONG_AGO_MS;
       },
       true},
  };
  for (const Case& c : cases) {
    Parties p;
    const Conn leader = p.player("Lea");
    const Conn member = p.player("Mo");
    // Putting both on one point first makes each scene's own change the only difference between an
    // active and an inactive party.
    leader->session->position = member->session->position = {16.0f, 16.0f};
    const std::shared_ptr<Party> party = p.form(leader, {member});
    c.scene(p, leader, member);
    p.fx.clear_queues();
    // Activity is recalculated by this call and not when a position changes, so a scene that moves
    // someone has no effect before it runs.
    PM::tick_party_activity(p.fx.world);
    EXPECT_EQ(party->is_active, c.active) << c.shows;
    const std::size_t notices = c.active ? 0u : 1u; // a change from the first state, active
    EXPECT_EQ(p.to(member, "system_message").size(), notices) << c.shows;
  }
}

TEST(PartyActivity, OneNoticePerChangeAndNoneWhileItHolds) {
  Parties p;
  const Conn a = p.player("A");
  const Conn b = p.player("B", tile_centre(1, 0));
  const Conn c = p.player("C", tile_centre(0, 1));
  const std::shared_ptr<Party> party = p.form(a, {b, c});
  p.fx.clear_queues();
  // Counts notices and updates for all three members together, so a single stray push to anyone
  // shows up as a number above 0.
  auto party_pushes = [&] {
    std::size_t n = 0;
    for (const Conn& m : {a, b, c})
      n += p.to(m, "system_message").size() + p.to(m, "party_update").size();
    return n;
  };
  p.fx.tick(); // through the world tick
  EXPECT_TRUE(party->is_active);
  EXPECT_EQ(party_pushes(), 0u) << "nothing changed";

  // One member out of range makes the whole party inactive. All three are told, including C who
  // walked away.
  c->session->position = {5000.0f, 5000.0f};
  p.fx.tick();
  EXPECT_FALSE(party->is_active);
  for (const Conn& m : {a, b, c}) {
    const auto notices = p.to(m, "system_message");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().payload(),
              (Dictionary{{"text", INACTIVE_TEXT}, {"level", "warning"}}));
    const auto updates = p.to(m, "party_update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().payload().get("is_active"), Variant(false));
  }
  p.fx.clear_queues();
  // Three ticks with nothing moved. A notice sent per tick instead of per change would show up
  // here.
  p.fx.tick(3);
  EXPECT_EQ(party_pushes(), 0u) << "the state holds";

  // Tile (3, 3) is 96 units from A along both axes, about 136 in a straight line and well inside
  // 960.
  c->session->position = tile_centre(3, 3);
  p.fx.tick();
  EXPECT_TRUE(party->is_active);
  for (const Conn& m : {a, b, c}) {
    const auto notices = p.to(m, "system_message");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().payload(),
              (Dictionary{{"text", "Party is now Active."}, {"level", "system"}}));
  }
}

// ---- Experience ----

// Ann kills, Bob (and Cid where asked) stand by; everyone is active and far from a level.
struct Hunt : Parties {
  // The base part with its world is constructed first, so these initialisers can already connect
  // players. Cid is connected in each hunt but joins the party only when asked for, and otherwise
  // is a bystander.
  Conn ann = player("Ann");
  Conn bob = player("Bob", tile_centre(1, 0));
  Conn cid = player("Cid", tile_centre(0, 1));
  std::shared_ptr<Party> party;

  explicit Hunt(bool with_cid = false, bool shared = true) {
    party = with_cid ? form(ann, {bob, cid}) : form(ann, {bob});
    if (shared)
      PM::handle_toggle_shared_exp(fx.world, *ann, {});
    // Without recent activity a member gets no share, and with a low threshold a share would
    // become a level and reduce the stored experience. Setting both for all three keeps the
    // expected numbers plain divisions.
    for (const Conn& c : {ann, bob, cid}) {
      active_now(c);
      entity(c).max_xp = 1e9;
    }
    // Forming the party and flipping the switch queue updates of their own, which would spoil the
    // push counts taken after a kill.
    fx.clear_queues();
  }
  // Calls the reward step directly, so the division can be checked with chosen amounts and without
  // a monster.
  XpGrantResult kill(std::int64_t reward) { return PM::award_kill_xp(fx.world, *ann, reward); }
};

TEST(PartyExperience, SharesGoToEligibleMembersAndTheTotal) {
  struct Case {
    const char* shows;
    bool with_cid;
    bool shared;
    std::function<void(Hunt&)> scene;
    std::int64_t reward;
    // The total is what was handed out and not the reward offered. In the row with 100 among 3,
    // each share is 33, the remaining 1 is dropped and the total is 99.
    std::int64_t killer_gets, bob_gets, total;
    std::size_t bob_stats, updates_each;
  };
  auto nothing = [](Hunt&) {};
  const Case cases[] = {
      {"400 among 2", false, true, nothing, 400, 200, 200, 400, 1, 1},
      {"100 among 3", true, true, nothing, 100, 33, 33, 99, 1, 1},
      {"1 among 2: shares of 0", false, true, nothing, 1, 0, 0, 0, 1, 0},
      {"sharing off", false, false, nothing, 400, 400, 0, 400, 0, 1},
      {"an inactive party", false, true,
       [](Hunt& h) {
         // Moving Bob is not enough: the tick has to notice it before the kill. The pushes of that
         // change are then cleared, because the row counts party updates.
         h.bob->session->position = {2000.0f, 2000.0f};
         PM::tick_party_activity(h.fx.world);
         h.fx.clear_queues();
       },
       400, 400, 0, 400, 0, 1},
      {"the other member dead", false, true, [](Hunt& h) { entity(h.bob).hp = 0; }, 400, 400, 0,
       400, 0, 1},
      {"the other member idle 300001 ms", false, true,
       [](Hunt& h) { h.bob->session->last_combat_activity_ms = Clock::now_ms() - 300001; }, 400,
       400, 0, 400, 0, 1},
      {"the other member idle exactly 300000 ms", false, true,
       [](Hunt& h) { h.bob->session->last_combat_activity_ms = Clock::now_ms() - 300000; }, 400,
       200, 200, 400, 1, 1},
  };
  for (const Case& c : cases) {
    Hunt h(c.with_cid, c.shared);
    c.scene(h);
    const XpGrantResult r = h.kill(c.reward);
    // The result describes the killer's own share. The other members are paid on their characters
    // and learn of it through a push.
    EXPECT_EQ(r.xp_gained, c.killer_gets) << c.shows;
    EXPECT_EQ(entity(h.ann).xp, static_cast<double>(c.killer_gets)) << c.shows;
    EXPECT_EQ(entity(h.bob).xp, static_cast<double>(c.bob_gets)) << c.shows;
    EXPECT_EQ(h.party->total_xp_gained, c.total) << c.shows;
    // In the row with a reward of 1, Bob's share is 0 and he still gets his stats, but the party
    // total has not moved, so no party update is sent.
    EXPECT_EQ(h.to(h.bob, "stats_update").size(), c.bob_stats) << c.shows;
    EXPECT_TRUE(h.to(h.ann, "stats_update").empty()) << c.shows << ": no level, no push";
    for (const Conn& m : {h.ann, h.bob}) {
      const auto updates = h.to(m, "party_update");
      // The count is the same for Ann and Bob: once when the total changes, also with sharing off,
      // and not at all when it stays at 0.
      ASSERT_EQ(updates.size(), c.updates_each) << c.shows;
      if (!updates.empty()) {
        EXPECT_EQ(updates.front().payload().get("total_xp_gained"), Variant(c.total)) << c.shows;
      }
    }
  }
}

TEST(PartyExperience, APlayerInNoPartyTakesTheWholeReward) {
  Parties p;
  const Conn solo = p.player("Solo");
  const XpGrantResult r = PM::award_kill_xp(p.fx.world, *solo, 50);
  EXPECT_EQ(r.xp_gained, 50);
  EXPECT_EQ(r.new_xp, 50.0);
  // Without a party there is nobody else to tell, and without a new level the killer learns the
  // gain from the result.
  EXPECT_TRUE(p.fx.world.outbound_events.empty());
}

TEST(PartyExperience, ADeadKillerGetsNothingAndIsNotRevived) {
  Hunt h(/*with_cid=*/true);
  // The dead killer is left out of the division, so 400 goes to Bob and Cid as 200 each and the
  // total still reaches 400. The killer's result must report unchanged values with a gain of 0.
  entity(h.ann).hp = 0;
  entity(h.ann).xp = 99;
  entity(h.ann).max_xp = 100; // one point from a level it must not reach
  const XpGrantResult r = h.kill(400);
  EXPECT_EQ(r.to_dict(), (Dictionary{{"xp_gained", 0},
                                     {"new_xp", 99.0},
                                     {"new_max_xp", 100.0},
                                     {"new_level", 1},
                                     {"leveled_up", false}}));
  EXPECT_EQ(entity(h.ann).hp, 0.0);
  EXPECT_EQ(entity(h.bob).xp, 200.0);
  EXPECT_EQ(entity(h.cid).xp, 200.0);
  EXPECT_EQ(h.party->total_xp_gained, 400);
}

TEST(PartyExperience, ALevelGainedWhileDeadChangesTheStatsButRefillsNothing) {
  Parties p;
  const Conn living = p.player("Liv");
  const Conn dead = p.player("Ded");
  // The two players differ in being alive, so whatever differs after the same reward comes from
  // that. Mana starts at 0 on both to make a refill visible.
  entity(dead).hp = 0;
  entity(dead).mana = 0;
  entity(living).hp = 1;
  entity(living).mana = 0;
  for (const Conn& c : {living, dead}) {
    // The first level takes 100 points, so 150 reaches level 2 with 50 left over. A new level also
    // sends a stats push, unlike the reward of 50 without one in the solo test above.
    const XpGrantResult r = PM::award_kill_xp(p.fx.world, *c, 150);
    EXPECT_TRUE(r.leveled_up);
    EXPECT_EQ(r.new_level, 2);
    EXPECT_EQ(r.new_xp, 50.0);
    EXPECT_EQ(p.to(c, "stats_update").size(), 1u);
  }
  EXPECT_EQ(entity(living).hp, entity(living).max_hp);
  EXPECT_EQ(entity(living).mana, entity(living).max_mana);
  EXPECT_EQ(entity(dead).max_hp, entity(living).max_hp) << "the stats still follow the level";
  EXPECT_EQ(entity(dead).hp, 0.0);
  EXPECT_EQ(entity(dead).mana, 0.0);
  EXPECT_TRUE(entity(dead).is_dead());
}

// ---- Loot ----

Dictionary bag_item(const char* name, std::int64_t quantity = 1) {
  // A bag entry holds just a name and a quantity. Catalogue items are rebuilt from their template
  // when somebody receives them.
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

Dictionary catalogue(const char* name, std::int64_t quantity = 1) {
  Dictionary d = WeaponData::get_equipment_template(name);
  d.set("quantity", quantity);
  return d;
}

// A backpack of n distinct unstackable entries.
Array full_backpack(std::int64_t n) {
  Array items;
  // The swords do not stack, so each takes a slot of its own and n is exactly the number of slots
  // used.
  for (std::int64_t i = 0; i < n; ++i)
    items.emplace_back(catalogue("Spike Sword"));
  return items;
}

TEST(PartyLoot, TheWholeBagGoesToTheFirstMemberThatTakesAllOfIt) {
  // Members are tried in party order, and a bag is not split between them. In the row with two
  // items, Ann has one free slot and Bob two, so both items go to Bob and Ann must not keep the
  // first.
  struct Case {
    const char* shows;
    Array bag;
    std::int64_t leader_room, second_room; // free slots
    int recipient;                         // 0 leader, 1 second, -1 nobody
  };
  const Case cases[] = {
      {"room everywhere", Array{bag_item("Dagger")}, 5, 5, 0},
      {"a full leader is skipped", Array{bag_item("Dagger")}, 0, 5, 1},
      {"two items and room for one: all or nothing", Array{bag_item("Dagger"), bag_item("Mace")}, 1,
       2, 1},
      {"nobody has room", Array{bag_item("Dagger")}, 0, 0, -1},
  };
  for (const Case& c : cases) {
    Hunt h;
    // A backpack holds 20 entries, so a room of 1 means 19 swords and a room of 0 means a full
    // pack.
    entity(h.ann).items = full_backpack(20 - c.leader_room);
    entity(h.bob).items = full_backpack(20 - c.second_room);
    // Different amounts make it visible whose purse the 10 gold went into.
    entity(h.ann).gold = 1;
    entity(h.bob).gold = 2;
    // Copies are taken before the call, so a member who was tried and passed over can be compared
    // entry by entry.
    const Array ann_before = entity(h.ann).items;
    const Array bob_before = entity(h.bob).items;

    const LootCascadeResult r = PM::try_cascade_loot(h.fx.world, *h.party, c.bag, 10);
    EXPECT_EQ(r.ok, c.recipient >= 0) << c.shows;
    const Conn takes = c.recipient == 0 ? h.ann : c.recipient == 1 ? h.bob : nullptr;
    EXPECT_EQ(r.recipient_entity_id, takes ? Parties::id(takes) : -1) << c.shows;
    for (const Conn& m : {h.ann, h.bob}) {
      const Array& before = m == h.ann ? ann_before : bob_before;
      const std::int64_t gold_before = m == h.ann ? 1 : 2;
      if (m == takes) {
        EXPECT_EQ(entity(m).gold, gold_before + 10) << c.shows;
        EXPECT_EQ(entity(m).items.size(), before.size() + c.bag.size()) << c.shows;
        // New entries are appended, so the bag's last item must be the pack's last. It has to
        // equal the catalogue entry and not the short one from the bag.
        EXPECT_EQ(entity(m).items.back(),
                  Variant(catalogue(c.bag.back().as_dictionary().get("name").as_string().c_str())))
            << c.shows << ": rebuilt from the catalogue";
      } else {
        EXPECT_EQ(entity(m).gold, gold_before) << c.shows;
        EXPECT_EQ(entity(m).items, before) << c.shows;
      }
    }
    // Delivering the bag and telling the members about it are separate steps. The pushes come from
    // record_loot and notify_party_loot.
    EXPECT_TRUE(h.fx.world.outbound_events.empty()) << c.shows << ": pushes nothing";
  }
}

TEST(PartyLoot, AStackMergesIntoAFullBackpackAndCollectsCount) {
  Hunt h;
  h.fx.world.quest_definitions.add(
      QuestData::from_dict(Dictionary{{"quest_id", "jelly"},
                                      {"objectives", Array{Dictionary{{"type", QuestData::COLLECT},
                                                                      {"target", "Slime Jelly"},
                                                                      {"required_count", 3}}}}}));
  QuestSystem::start_quest(entity(h.ann), *h.fx.world.quest_definitions.find("jelly"));
  // Nineteen swords and one stack fill all 20 slots. The bag fits only because its 3 jellies join
  // the 2 already there, giving a stack of 5 without a new slot.
  Array backpack = full_backpack(19);
  backpack.emplace_back(bag_item("Slime Jelly", 2));
  entity(h.ann).items = backpack;

  const LootCascadeResult r =
      PM::try_cascade_loot(h.fx.world, *h.party, Array{bag_item("Slime Jelly", 3)}, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.recipient_entity_id, Parties::id(h.ann));
  EXPECT_EQ(entity(h.ann).items.size(), 20u);
  EXPECT_EQ(entity(h.ann).items.back(), Variant(bag_item("Slime Jelly", 5)));
  // The loot call returns the quest progress of the receiving member, and the objective of 3 is
  // met by this one delivery.
  ASSERT_EQ(r.quest_events.size(), 1u);
  EXPECT_TRUE(r.quest_events.front().as_dictionary().get("completed").to_bool());
}

TEST(PartyLoot, AGhostOrGoneMemberIsPassedOver) {
  Hunt h(/*with_cid=*/true);
  // Ann is still listed in the party as a ghost and Bob as an id the registry no longer knows. The
  // search must step over both and reach Cid, the third in order.
  h.fx.make_ghost(*h.ann);
  h.fx.world.entity_registry.unregister(Parties::id(h.bob));
  const LootCascadeResult r =
      PM::try_cascade_loot(h.fx.world, *h.party, Array{bag_item("Dagger")}, 10);
  EXPECT_EQ(r.recipient_entity_id, Parties::id(h.cid));
  EXPECT_TRUE(entity(h.ann).items.empty());
}

TEST(PartyLoot, TotalsKeepFirstLootedOrderOnTheWire) {
  Hunt h;
  PM::record_loot(h.fx.world, *h.party, Array{bag_item("Slime Jelly"), bag_item("Dagger")}, 10);
  // The first bag adds one of each item. This one adds 2 daggers and a jelly without a quantity,
  // which counts as 1, so the totals become 2 jellies and 3 daggers.
  PM::record_loot(h.fx.world, *h.party,
                  Array{bag_item("Dagger", 2), Dictionary{{"name", "Slime Jelly"}}}, 15);
  EXPECT_EQ(h.party->total_gold_gained, 25);
  const Dictionary expected{{"Slime Jelly", 2}, {"Dagger", 3}};
  EXPECT_EQ(h.party->looted_items, expected);
  // The order of keys is checked separately from the contents. Daggers come first in the second
  // bag, yet the jelly keeps its place because it was looted first.
  EXPECT_EQ(h.party->looted_items.keys(), (std::vector<std::string>{"Slime Jelly", "Dagger"}));

  const auto received = h.fx.drain_for(h.bob->peer_id, "party_update");
  ASSERT_EQ(received.size(), 2u) << "one per recorded bag";
  const Dictionary& looted = received.back().payload.get("looted_items").as_dictionary();
  // The same order must hold in the update as the client receives it. The second update carries
  // the running totals, 25 gold in all, and not just the last bag.
  EXPECT_EQ(looted.keys(), (std::vector<std::string>{"Slime Jelly", "Dagger"}));
  EXPECT_EQ(received.back().payload.get("total_gold_gained"), Variant(25));
}

TEST(PartyLoot, TheNoticeReachesTheOtherMembersOnly) {
  ScopedLogCapture log;
  Parties p;
  const Conn bob = p.player("bob");
  const Conn alice = p.player("alice");
  const Conn cid = p.player("cid");
  const std::shared_ptr<Party> party = p.form(bob, {alice, cid});
  p.fx.clear_queues();
  // The returned sentence is the one sent to the others, so the reply, the pushes and the log line
  // can all be checked against it. Alice, the recipient, stands between the two who are told.
  const std::string text =
      PM::notify_party_loot(p.fx.world, *party, Parties::id(alice), Array{bag_item("Dagger")}, 10);
  EXPECT_EQ(text, "Loot sent to alice - You have looted a Dagger and 10 gold coins.");
  for (const Conn& c : {bob, cid}) {
    const auto notices = p.to(c, "system_message");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().payload(), (Dictionary{{"text", text}, {"level", "system"}}));
  }
  EXPECT_TRUE(p.to(alice, "system_message").empty());
  EXPECT_TRUE(log.contains("[Party] loot da party=1 entregue a entity=" +
                           std::to_string(Parties::id(alice)) + " (" + text + ")"));

  // An id that belongs to nobody is written as a question mark, and an empty bag leaves just the
  // gold in the sentence.
  EXPECT_EQ(PM::notify_party_loot(p.fx.world, *party, 9999, Array{}, 5),
            "Loot sent to ? - You have looted 5 gold coins.");
}

// ---- The kill road ----

TEST(PartyKills, AnAttackKillSharesAndTheResultCarriesTheShare) {
  Hunt h;
  // With no scripted rolls queued the generator gives low values. Together with a hit chance of
  // 100 and 5 damage against 1 health and no defence, a single blow decides the fight.
  h.fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW);
  PlayerEntity& ann = entity(h.ann);
  ann.hit_chance = 100;
  ann.min_damage = ann.attack_damage = 5;
  const auto slime = h.fx.world.spawn_monster("slime", tile_centre(-1, 0));
  slime->entity->hp = 1.0;
  slime->entity->defense = 0;
  // The reward is set on this one monster, so the expected shares do not depend on the slime's
  // usual value: 400 between Ann and Bob is 200 each.
  slime->data.xp_reward = 400;

  const Dictionary r = CombatManager::handle_attack(
      h.fx.world, *h.ann, Dictionary{{"target_id", slime->id}}, h.fx.scheduler);
  ASSERT_EQ(r.get("died"), Variant(true));
  // The attack reply must show Ann's share and not the full reward, because the client reads its
  // gain from here.
  EXPECT_EQ(r.get("xp_gained"), Variant(200));
  EXPECT_EQ(r.get("new_xp"), Variant(200.0));
  EXPECT_EQ(entity(h.bob).xp, 200.0);
  EXPECT_EQ(h.party->total_xp_gained, 400);
  EXPECT_EQ(h.to(h.bob, "stats_update").size(), 1u);
}

TEST(PartyKills, ALateWaveHitKillSharesToo) {
  // The spell table has to be loaded before the cast, since the spell is looked up by name.
  spell_table_from_source_tree();
  Hunt h;
  PlayerEntity& ann = entity(h.ann);
  // Vocation, level and mana are raised together so that the cast is not refused for any of them.
  ann.vocation = VocationData::Vocations::SORCERER;
  ann.level = 25;
  ann.max_mana = ann.mana = 1000.0;
  ann.max_hp = ann.hp = 500.0;
  const Vector2 home = h.ann->session->position;
  // The slime starts 2000 units away on both axes, so the cast itself cannot strike it and the
  // kill must come from a later hit.
  const auto slime = h.fx.world.spawn_monster("slime", {home.x + 2000, home.y + 2000});
  slime->entity->hp = 1.0;
  slime->entity->defense = 0;
  slime->data.xp_reward = 400;
  ASSERT_EQ(SpellManager::handle_cast_spell(
                h.fx.world, *h.ann,
                Dictionary{{"spell_name", "Fire Blast"}, {"direction", Vector2{1, 0}}},
                h.fx.scheduler)
                .get("ok"),
            Variant(true));
  EXPECT_EQ(h.party->total_xp_gained, 0) << "nothing struck at the cast";

  // This is one tile ahead of Ann in the direction of the cast. Advancing the scheduler then runs
  // the delayed hits, which must find targets by where they stand at that moment and credit the
  // kill to the caster.
  slime->position = {home.x + 32, home.y + 1}; // walks into the flames
  h.fx.scheduler.advance(0.2);
  EXPECT_EQ(h.fx.world.get_monster(slime->id), nullptr);
  EXPECT_EQ(ann.xp, 200.0);
  EXPECT_EQ(entity(h.bob).xp, 200.0);
  EXPECT_EQ(h.party->total_xp_gained, 400);
  // The spell system is a single shared instance that keeps cooldowns by peer id. They would
  // outlive this world and could block a cast in a later test that gets the same ids.
  for (const Conn& c : {h.ann, h.bob})
    SpellSystem::instance().clear_cooldowns(c->peer_id);
}

} // namespace
} // namespace kasdor
