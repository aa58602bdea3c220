/*
 * Takes quests through their life on one player: started, advanced by reported events, completed,
 * rewarded and, if repeatable, set back to the start. QuestDefinitions holds the goals and
 * rewards, while the player's own quests dictionary holds state and progress under the quest id.
 * The order of calls matters, because events reported before start_quest are ignored and
 * collect_reward refuses a quest that is not completed. Refusals come back as a dictionary with a
 * reason, not as an exception.
 */
#include "shared/systems/quest_system.hpp"

#include <gtest/gtest.h>

#include "shared/entities/player_entity.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {
namespace {

// Builds a quest with a single kill objective, so its progress array has one entry. The reward of
// 100 xp is exactly what level 1 needs, and the reward tests count on that.
QuestData kill_quest(const char* id, const char* species, std::int64_t count,
                     bool repeatable = false) {
  return QuestData::from_dict(
      Dictionary{{"quest_id", id},
                 {"quest_name", id},
                 {"objectives",
                  Array{Dictionary{
                      {"type", QuestData::KILL}, {"target", species}, {"required_count", count}}}},
                 {"reward_xp", 100},
                 {"reward_gold", 50},
                 {"reward_quest_points", 1},
                 {"repeatable", repeatable}});
}

class QuestSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    quests.add(kill_quest("slimes", "slime", 3));
    quests.add(kill_quest("skeletons", "skeleton", 2, true));
    QuestData reach = QuestData::from_dict(
        Dictionary{{"quest_id", "reach"},
                   {"objectives", Array{Dictionary{{"type", QuestData::REACH},
                                                   {"target", Vector2{500, 500}},
                                                   {"required_count", 1}}}}});
    quests.add(reach);
    // Derives the player's maximum values before a test looks at hp, mana or levels.
    StatCalculator::recalculate(player);
  }
  std::int64_t state(const char* id) { return QuestSystem::get_quest_state(player, id); }
  // Reports n kills as one event. The returned array has one entry for each started quest that the
  // event matched.
  Array kill(const char* species, std::int64_t n = 1) {
    return QuestSystem::report_event(player, quests, QuestData::KILL, species, n);
  }

  QuestDefinitions quests;
  PlayerEntity player;
};

TEST_F(QuestSystemTest, AcceptOnceThenRefuse) {
  EXPECT_EQ(state("slimes"), QuestSystem::NOT_STARTED);
  EXPECT_TRUE(QuestSystem::start_quest(player, *quests.find("slimes")).get("success").as_bool());
  EXPECT_EQ(state("slimes"), QuestSystem::STARTED);
  EXPECT_EQ(QuestSystem::get_objective_progress(player, "slimes"), (Array{0}));
  EXPECT_EQ(QuestSystem::start_quest(player, *quests.find("slimes")).get("reason").as_string(),
            "already_started_or_further");
}

TEST_F(QuestSystemTest, EventsAdvanceOnlyMatchingStartedQuests) {
  EXPECT_TRUE(kill("slime").empty()); // never started
  QuestSystem::start_quest(player, *quests.find("slimes"));
  QuestSystem::start_quest(player, *quests.find("skeletons"));
  Array events = kill("slime");
  // Both quests are running, but only one asks for slimes, so a single entry comes back.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].as_dictionary().get("completed").as_bool());
  EXPECT_EQ(events[0].as_dictionary().get("progress"), Variant(Array{1}));
  // The target name fits but the event type does not, and an objective needs both to match.
  EXPECT_TRUE(QuestSystem::report_event(player, quests, QuestData::COLLECT, "slime").empty());
  EXPECT_TRUE(QuestSystem::report_event(player, quests, QuestData::REACH, "slime").empty());
  EXPECT_EQ(QuestSystem::get_objective_progress(player, "skeletons"), (Array{0}));
  kill("slime");
  events = kill("slime");
  EXPECT_TRUE(events[0].as_dictionary().get("completed").as_bool());
  EXPECT_EQ(state("slimes"), QuestSystem::COMPLETED);
  EXPECT_TRUE(kill("slime").empty()); // completed quests no longer advance
  kill("skeleton", 10);
  EXPECT_EQ(QuestSystem::get_objective_progress(player, "skeletons"), (Array{2})); // clamped
}

TEST_F(QuestSystemTest, DamagedStoredCountsAreHeldToTheirRange) {
  struct Case {
    const char* what;
    Variant stored;
    std::int64_t amount;
    std::int64_t progress;
    bool completed;
  };
  // Both the stored count and the amount must be held to their range, since INT64_MAX + 1 would
  // overflow a signed integer. With a goal of 3, a stored -5 is taken as 0 and becomes 1, and so
  // does the text "2" because it is no number. An amount of -7 takes nothing away from 2.
  const Case cases[] = {
      {"count far above the goal", INT64_MAX, 1, 3, true},
      {"negative count", -5, 1, 1, false},
      {"count of the wrong type", "2", 1, 1, false},
      {"huge amount", 1, INT64_MAX, 3, true},
      {"negative amount", 2, -7, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the entry directly, past start_quest, which also reopens the quest after a row that
    // completed it.
    player.quests.set("slimes",
                      Dictionary{{"state", QuestSystem::STARTED}, {"progress", Array{c.stored}}});
    Array events = kill("slime", c.amount);
    // An entry is returned even if the count did not move, as in the row with the negative amount.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].as_dictionary().get("progress"), Variant(Array{c.progress}));
    EXPECT_EQ(events[0].as_dictionary().get("completed").as_bool(), c.completed);
  }
}

TEST_F(QuestSystemTest, ReachCountsWithinTheRadiusInclusive) {
  struct Case {
    Vector2 step;
    bool reached;
  };
  // The goal lies at (500, 500). A step at 532 is 32 units away, on the edge of the radius, and
  // still counts.
  for (Case c : {Case{{0, 0}, false}, Case{{532, 500}, true}, Case{{510, 500}, true}}) {
    // Each step needs a new player, because a quest completed by one row would not advance in the
    // next.
    PlayerEntity p;
    QuestSystem::start_quest(p, *quests.find("reach"));
    Array events = QuestSystem::check_reach(p, quests, c.step);
    EXPECT_EQ(events.size(), c.reached ? 1u : 0u) << c.step.x;
    EXPECT_EQ(QuestSystem::get_quest_state(p, "reach"),
              c.reached ? QuestSystem::COMPLETED : QuestSystem::STARTED);
  }
}

TEST_F(QuestSystemTest, CollectPaysOnceAndRepeatableQuestsReset) {
  const QuestData& slimes = *quests.find("slimes");
  EXPECT_EQ(QuestSystem::collect_reward(player, slimes).get("reason").as_string(), "not_ready");
  QuestSystem::start_quest(player, slimes);
  kill("slime", 3);
  Dictionary r = QuestSystem::collect_reward(player, slimes);
  ASSERT_TRUE(r.get("success").as_bool());
  EXPECT_EQ(r.get("gold").as_int(), 50);
  EXPECT_EQ(r.get("quest_points").as_int(), 1);
  EXPECT_EQ(player.xp, 0.0); // 100 xp fills level 1 exactly
  EXPECT_EQ(player.level, 2);
  EXPECT_EQ(state("slimes"), QuestSystem::REWARD_COLLECTED);
  EXPECT_EQ(QuestSystem::collect_reward(player, slimes).get("reason").as_string(), "not_ready");
  EXPECT_FALSE(QuestSystem::start_quest(player, slimes).get("success").as_bool());

  const QuestData& skeletons = *quests.find("skeletons");
  // quest_points in the result is the player's running total, not the size of this reward: 1 came
  // from the slimes, and the two rounds raise it to 2 and 3.
  for (std::int64_t expected_points : {2, 3}) {
    QuestSystem::start_quest(player, skeletons);
    kill("skeleton", 2);
    EXPECT_EQ(QuestSystem::collect_reward(player, skeletons).get("quest_points").as_int(),
              expected_points);
    // A repeatable quest returns to NOT_STARTED instead of REWARD_COLLECTED, so start_quest
    // accepts it again. Its count must go back to 0 too, or the second round would begin already
    // full.
    EXPECT_EQ(state("skeletons"), QuestSystem::NOT_STARTED);
    EXPECT_EQ(QuestSystem::get_objective_progress(player, "skeletons"), (Array{0}));
  }
}

TEST_F(QuestSystemTest, ALevelUpRewardRecalculatesAndRefills) {
  QuestData big = kill_quest("big", "slime", 1);
  // One reward has to carry over two levels: 100 xp fill level 1, and the other 400 cover level 2
  // without filling level 3.
  big.reward_xp = 500; // level 1 -> 3
  quests.add(big);
  QuestSystem::start_quest(player, big);
  kill("slime");
  // Nearly no hp is left, so the full hp checked below must come from the refill.
  player.hp = 1;
  ASSERT_TRUE(QuestSystem::collect_reward(player, big).get("success").as_bool());
  EXPECT_EQ(player.level, 3);
  PlayerEntity fresh;
  fresh.level = 3;
  StatCalculator::recalculate(fresh);
  EXPECT_EQ(player.max_hp, fresh.max_hp);
  EXPECT_EQ(player.hp, player.max_hp);
  EXPECT_EQ(player.mana, player.max_mana);
}

TEST_F(QuestSystemTest, RewardItemsThatDoNotFitRefuseTheWholeReward) {
  QuestData gift = kill_quest("gift", "slime", 1);
  gift.reward_items = Array{Dictionary{{"name", "Helmet"}, {"quantity", 1}, {"slot", "helmet"}}};
  quests.add(gift);
  QuestSystem::start_quest(player, gift);
  kill("slime");
  // Room for the items has to be checked before anything is paid. The quest stays COMPLETED after
  // a refusal, so xp or gold paid first could be collected again on every new try.
  player.capacity = 0;
  Dictionary r = QuestSystem::collect_reward(player, gift);
  EXPECT_EQ(r.get("reason").as_string(), "inventory_full");
  EXPECT_EQ(player.gold, 0);
  EXPECT_EQ(player.level, 1);
  EXPECT_EQ(state("gift"), QuestSystem::COMPLETED); // can be collected later
  player.capacity = 20;
  EXPECT_TRUE(QuestSystem::collect_reward(player, gift).get("success").as_bool());
  EXPECT_EQ(player.items.size(), 1u);
}

TEST(QuestData, StartingQuestsInOrder) {
  std::vector<QuestData> q = QuestData::starting_quests();
  // Stops the test if the size differs, because indexing past the end of the vector is undefined.
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].quest_id, "slay_slimes");
  EXPECT_EQ(q[2].quest_id, "stop_slime_infestation");
  EXPECT_TRUE(q[2].is_main_quest);
  EXPECT_FALSE(q[2].repeatable);
  EXPECT_EQ(q[1].reward_gold, 2000);
}

} // namespace
} // namespace kasdor
