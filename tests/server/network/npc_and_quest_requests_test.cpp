/*
 * Sends NPC and quest requests from a signed-in client to a game server and checks the type and
 * payload of the replies. Quests and the NPC are put straight into the fixture's world before the
 * client enters. The requests build on one another, since the mission asked for at the end depends
 * on the quest accepted before it.
 */
#include <gtest/gtest.h>

#include "server/entities/server_npc.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(NpcAndQuestRequests, AnsweredUnderTheirReplyTypesOverTheNetwork) {
  GameServerFixture f;
  for (QuestData& q : QuestData::starting_quests())
    f.wf.world.quest_definitions.add(q);
  NpcData sage;
  sage.npc_name = "Old Sage";
  sage.dialogue_lines = {"Welcome to Kasdor, traveller."};
  // Ties the sage to the quest that is accepted and asked about below.
  sage.quest_ids = {"stop_slime_infestation"};
  std::int64_t sage_id = f.wf.world.spawn_npc(sage, tile_centre(1, 0))->id;
  EnvelopeClient c = f.signed_in("acc_n", "Nora", tile_centre(0, 0));

  auto talk =
      c.request(P::NPC_INTERACT_REQUEST, Dictionary{{"npc_id", sage_id}, {"action", "dialogue"}});
  ASSERT_TRUE(talk);
  EXPECT_EQ(talk->type, P::NPC_INTERACT_RESULT);
  EXPECT_EQ(talk->payload.get("lines"), Variant(Array{"Welcome to Kasdor, traveller."}));

  // An unknown id still gets a reply, with a reason the client can show or act on.
  auto missing =
      c.request(P::NPC_INTERACT_REQUEST, Dictionary{{"npc_id", 999}, {"action", "dialogue"}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->payload, (Dictionary{{"success", false}, {"reason", "npc_not_found"}}));

  auto accept = c.request(P::QUEST_ACTION_REQUEST,
                          Dictionary{{"action", "accept"}, {"quest_id", "stop_slime_infestation"}});
  ASSERT_TRUE(accept);
  EXPECT_EQ(accept->type, P::QUEST_ACTION_RESULT);
  EXPECT_EQ(accept->payload, (Dictionary{{"success", true}, {"reason", ""}}));

  // Has to follow the accept: the state of 1 expected here is that of a quest already taken.
  auto mission =
      c.request(P::NPC_INTERACT_REQUEST, Dictionary{{"npc_id", sage_id}, {"action", "mission"}});
  ASSERT_TRUE(mission);
  EXPECT_EQ(mission->payload.get("mission_state"), Variant(1));
}

} // namespace
} // namespace kasdor
