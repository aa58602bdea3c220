/*
 * Drives QuestManager::handle_action with request dictionaries and checks the replies along a
 * quest's path from listing through acceptance to reward. State lives in the player's entity and
 * the world's quest definitions, so successive calls within a test build on one another.
 */
#include "server/managers/quest_manager.hpp"

#include <gtest/gtest.h>

#include "shared/systems/quest_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

class QuestManagerTest : public ::testing::Test {
protected:
  // Definitions are added to the world first, so quest ids resolve by the time a test sends its
  // first action.
  void SetUp() override {
    for (QuestData& q : QuestData::starting_quests())
      fx.world.quest_definitions.add(q);
    player = fx.connect("Ann", tile_centre(0, 0));
  }
  // Sends one action for the connected player and returns the reply, with slay_slimes as the
  // default quest.
  Dictionary act(const char* action, const char* quest_id = "slay_slimes") {
    return QuestManager::handle_action(fx.world, *player,
                                       Dictionary{{"action", action}, {"quest_id", quest_id}});
  }

  WorldFixture fx;
  // Declared after the fixture, so this reference is released before the world is destroyed.
  std::shared_ptr<ClientConnection> player;
};

TEST_F(QuestManagerTest, ListStatusAcceptAndErrors) {
  Dictionary list = QuestManager::handle_action(fx.world, *player, Dictionary{{"action", "list"}});
  const Array& quests = list.get("quests").as_array();
  ASSERT_EQ(quests.size(), 3u);
  EXPECT_EQ(quests[0].as_dictionary().get("quest_id").as_string(), "slay_slimes");
  EXPECT_TRUE(quests[2].as_dictionary().get("is_main_quest").as_bool());

  EXPECT_EQ(act("status").get("state").as_int(), QuestSystem::NOT_STARTED);
  // Progress is empty until the quest is accepted, then holds one counter at 0.
  EXPECT_TRUE(act("status").get("progress").as_array().empty());
  EXPECT_TRUE(act("accept").get("success").as_bool());
  EXPECT_EQ(act("status").get("progress"), Variant(Array{0}));
  EXPECT_EQ(act("accept").get("reason").as_string(), "already_started_or_further");
  EXPECT_EQ(act("collect_reward").get("reason").as_string(), "not_ready");
  EXPECT_EQ(act("accept", "nope").get("reason").as_string(), "unknown_quest");
  // Both fields are wrong here, and the reply shows that the quest is checked before the action.
  EXPECT_EQ(act("nonsense", "nope").get("reason").as_string(), "unknown_quest");
  EXPECT_EQ(act("nonsense").get("reason").as_string(), "unknown_action");
  // Numbers in place of strings must end in an ordinary refusal.
  Dictionary wrong_type =
      QuestManager::handle_action(fx.world, *player, Dictionary{{"action", 5}, {"quest_id", 7}});
  EXPECT_EQ(wrong_type.get("reason").as_string(), "unknown_quest");
}

TEST_F(QuestManagerTest, CollectingPaysAndPushesTheStats) {
  act("accept");
  // Reports 100 slime kills in one event, which is enough to make the reward collectable.
  QuestSystem::report_event(*player->session->entity, fx.world.quest_definitions, QuestData::KILL,
                            "slime", 100);
  // Drops messages queued so far, so the single stats_update counted below belongs to the
  // collection.
  fx.clear_queues();
  Dictionary r = act("collect_reward");
  ASSERT_TRUE(r.get("success").as_bool());
  EXPECT_EQ(r.get("gold").as_int(), 1000);
  EXPECT_EQ(r.get("quest_points").as_int(), 1);
  EXPECT_EQ(fx.queued_to(player->peer_id, "stats_update").size(), 1u);
  EXPECT_EQ(act("status").get("state").as_int(), QuestSystem::NOT_STARTED); // repeatable
}

} // namespace
} // namespace kasdor
