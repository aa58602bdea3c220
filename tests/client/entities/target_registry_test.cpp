// The client's registry of the one targeted puppet.

#include "client/entities/target_registry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kasdor {
namespace {

// A puppet that shows its target mark.
class Puppet : public Node, public TargetIndicator {
public:
  // The group is what makes a node targetable; the marks list records the indicator calls in
  // order.
  explicit Puppet(std::string name) : Node(std::move(name)) { add_to_group("enemies"); }
  void mark_target_indicator() override { marks.push_back("mark"); }
  void clear_target_indicator() override { marks.push_back("clear"); }
  std::vector<std::string> marks;
};

// The registry is static and outlives a test, so it is cleared on both sides: no test starts with
// another's target or leaves one behind.
class TargetRegistryTest : public ::testing::Test {
protected:
  void SetUp() override { TargetRegistry::clear(); }
  void TearDown() override { TargetRegistry::clear(); }
  std::shared_ptr<Puppet> a = std::make_shared<Puppet>("A");
  std::shared_ptr<Puppet> b = std::make_shared<Puppet>("B");
};

// A claim returns the target it replaced, and null when there was none or when the node already
// held the claim. A release counts only when it comes from the current target.
TEST_F(TargetRegistryTest, ClaimAndReleaseFollowTheOneTarget) {
  EXPECT_EQ(TargetRegistry::claim_target(*a), nullptr) << "claiming A returns none";
  EXPECT_EQ(TargetRegistry::claim_target(*b), a.get()) << "claiming B returns A";
  EXPECT_EQ(TargetRegistry::claim_target(*b), nullptr) << "re-claiming B returns none";
  TargetRegistry::release_target(*a);
  EXPECT_EQ(TargetRegistry::current(), b.get()) << "releasing another changes nothing";
  TargetRegistry::release_target(*b);
  EXPECT_EQ(TargetRegistry::current(), nullptr);
}

// True means the node is now the target, false that it was the target and no longer is. Toggling B
// therefore clears A's mark first held, and toggling B again leaves no target.
TEST_F(TargetRegistryTest, ToggleMovesTheIndicator) {
  EXPECT_TRUE(TargetRegistry::toggle_target(*a));
  EXPECT_TRUE(TargetRegistry::toggle_target(*b));
  EXPECT_EQ(a->marks, (std::vector<std::string>{"mark", "clear"}));
  EXPECT_FALSE(TargetRegistry::toggle_target(*b));
  EXPECT_EQ(b->marks, (std::vector<std::string>{"mark", "clear"}));
  EXPECT_EQ(TargetRegistry::current(), nullptr);
  // This node is in no group either, so toggle_target does not itself apply the is_targetable
  // rule.
  auto shared_plain = std::make_shared<Node>("Plain");
  EXPECT_TRUE(TargetRegistry::toggle_target(*shared_plain)) << "no indicator is fine";
}

TEST_F(TargetRegistryTest, AFreedFormerTargetIsNoTargetAndIsNotReturned) {
  TargetRegistry::claim_target(*a);
  // The fixture holds the only shared pointer, so this destroys the puppet. The registry must then
  // report no target and must not hand the dead puppet to the next claimer.
  a.reset(); // the puppet is gone
  EXPECT_EQ(TargetRegistry::current(), nullptr);
  EXPECT_EQ(TargetRegistry::claim_target(*b), nullptr);
  EXPECT_EQ(TargetRegistry::current(), b.get());
}

// Targetable depends on group membership alone: these are plain nodes without an indicator. Null
// is a valid question and answers false.
TEST_F(TargetRegistryTest, OnlyEnemiesAndPlayerTargetsAreTargetable) {
  Node enemy("E"), pvp("P"), npc("N"), untagged("U");
  enemy.add_to_group("enemies");
  pvp.add_to_group("pvp_targets");
  npc.add_to_group("npcs");
  EXPECT_TRUE(TargetRegistry::is_targetable(&enemy));
  EXPECT_TRUE(TargetRegistry::is_targetable(&pvp));
  EXPECT_FALSE(TargetRegistry::is_targetable(&npc));
  EXPECT_FALSE(TargetRegistry::is_targetable(&untagged));
  EXPECT_FALSE(TargetRegistry::is_targetable(nullptr));
}

} // namespace
} // namespace kasdor
