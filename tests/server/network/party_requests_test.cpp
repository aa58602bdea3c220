/*
 * Takes one party through its life over client connections to a running server: invitation,
 * acceptance, a kill with shared experience, and the end when a member drops. Direct replies come
 * back from request, while pushes to the other players are read from drained queues with first_of
 * and count. The test also writes to the server's own sessions and world to stage the fight. Each
 * step builds on the state left by the one before, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/entities/server_monster.hpp"
#include "shared/entities/party.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

// Compared against whole payloads, so a reply with any further field does not match.
const Dictionary OK{{"ok", true}};

// Returns the earliest match in arrival order; a negative entity_id accepts a message about any
// entity.
std::optional<EnvelopeClient::Message> first_of(const std::deque<EnvelopeClient::Message>& seen,
                                                std::string_view type,
                                                std::int64_t entity_id = -1) {
  for (const auto& m : seen) {
    // The wanted id is zero or more here, so the fallback of -2 can never match it.
    if (m.type == type && (entity_id < 0 || m.payload.get("entity_id").to_int(-2) == entity_id))
      return m;
  }
  return std::nullopt;
}

int count(const std::deque<EnvelopeClient::Message>& seen, std::string_view type) {
  int n = 0;
  for (const auto& m : seen)
    n += m.type == type ? 1 : 0;
  return n;
}

TEST(PartyRequests, InviteAcceptAndAKillSharedOverTheWire) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient ann = f.signed_in("acc_ann", "Ann", tile_centre(4, 4));
  EnvelopeClient bob = f.signed_in("acc_bob", "Bob", tile_centre(6, 4));
  EnvelopeClient eve = f.signed_in("acc_eve", "Eve", tile_centre(9, 9));
  const auto ann_c = f.connection_of("Ann");
  const auto bob_c = f.connection_of("Bob");
  const std::int64_t ann_id = ann_c->session->entity_id;
  const std::int64_t bob_id = bob_c->session->entity_id;
  // Clears the sign-in traffic, so that what is read later was caused by the party requests.
  ann.drain();
  bob.drain();
  eve.drain();

  auto invited = ann.request(P::PARTY_INVITE_SEND, Dictionary{{"target_id", bob_id}});
  ASSERT_TRUE(invited);
  // PARTY_ERROR carries successes too; only the ok field tells them from refusals.
  EXPECT_EQ(invited->type, P::PARTY_ERROR);
  EXPECT_EQ(invited->payload, OK);
  auto invitation = bob.next_of(P::PARTY_INVITATION);
  ASSERT_TRUE(invitation);
  EXPECT_EQ(invitation->payload, (Dictionary{{"from_entity_id", ann_id}, {"from_name", "Ann"}}));

  auto accepted = bob.request(P::PARTY_INVITE_ACCEPT, Dictionary{});
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->type, P::PARTY_ERROR) << "the reply comes before the pushes";
  EXPECT_EQ(accepted->payload, OK);
  const auto bob_seen = bob.drain();
  const auto ann_seen = ann.drain();
  const auto eve_seen = eve.drain();
  for (const auto* seen : {&ann_seen, &bob_seen}) {
    auto update = first_of(*seen, P::PARTY_UPDATE);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->payload.get("leader_entity_id"), Variant(ann_id));
    EXPECT_EQ(update->payload.get("members").as_array().size(), 2u);
  }
  // The whole floor sees the shields change, a bystander too.
  for (const auto* seen : {&ann_seen, &bob_seen, &eve_seen}) {
    auto leader = first_of(*seen, P::PLAYER_PARTY_STATE, ann_id);
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->payload.get("is_leader"), Variant(true));
    EXPECT_TRUE(first_of(*seen, P::PLAYER_PARTY_STATE, bob_id));
  }

  // The first accept used up the invitation, so a second one finds nothing pending.
  auto again = bob.request(P::PARTY_INVITE_ACCEPT, Dictionary{});
  EXPECT_EQ(again->payload, (Dictionary{{"ok", false}, {"reason", "no_pending_invite"}}));
  auto toggled = ann.request(P::PARTY_TOGGLE_SHARED_EXP, Dictionary{});
  EXPECT_EQ(toggled->payload, OK);
  ann.drain();
  bob.drain();

  // Both hunted lately; Ann strikes a weak slime dead.
  f.wf.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW);
  // Bob sends no attack in this test, so his combat time is written straight into the session.
  for (const auto& c : {ann_c, bob_c})
    c->session->last_combat_activity_ms = Clock::now_ms();
  PlayerEntity& killer = *ann_c->session->entity;
  // A sure hit for 5 against 1 hp and no defense kills in a single request.
  killer.hit_chance = 100;
  killer.min_damage = killer.attack_damage = 5;
  const auto slime = f.wf.world.spawn_monster("slime", tile_centre(4, 5));
  slime->entity->hp = 1.0;
  slime->entity->defense = 0;
  slime->data.xp_reward = 60;
  const double bob_xp = bob_c->session->entity->xp;

  auto attack = ann.request(P::ATTACK_REQUEST, Dictionary{{"target_id", slime->id}});
  ASSERT_TRUE(attack);
  EXPECT_EQ(attack->type, P::ATTACK_RESULT);
  EXPECT_EQ(attack->payload.get("died"), Variant(true));
  // The 60 experience is split between two members: 60 / 2 = 30 for Ann, and the same 30 is added
  // to Bob.
  EXPECT_EQ(attack->payload.get("xp_gained"), Variant(30));
  EXPECT_EQ(bob_c->session->entity->xp, bob_xp + 30);
  const auto bob_after = bob.drain();
  EXPECT_EQ(count(bob_after, P::STATS_UPDATE), 1);
  auto update = first_of(bob_after, P::PARTY_UPDATE);
  ASSERT_TRUE(update);
  // The party's total counts the whole 60, not one member's share.
  EXPECT_EQ(update->payload.get("total_xp_gained"), Variant(60));

  // Bob drops: the party ends and Ann is told.
  bob.disconnect();
  // The server needs some frames to notice the closed connection and remove the player.
  for (int i = 0; i < 10; ++i)
    f.frame();
  EXPECT_TRUE(f.wf.world.parties.empty());
  // Several updates may be queued, and only the newest shows how the party ended.
  std::optional<EnvelopeClient::Message> last;
  for (const auto& m : ann.drain()) {
    if (m.type == P::PARTY_UPDATE)
      last = m;
  }
  ASSERT_TRUE(last);
  // An id of -1 with an empty member list tells the client it has no party.
  EXPECT_EQ(last->payload.get("party_id"), Variant(-1));
  EXPECT_TRUE(last->payload.get("members").as_array().empty());
}

} // namespace
} // namespace kasdor
