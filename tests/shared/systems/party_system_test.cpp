/*
 * Checks the party rules by calling PartySystem's static functions on plain Party values. The
 * member list carries two facts at once, who belongs and, by its first entry, who leads, so the
 * membership tests compare the whole list in order. The activity and eligibility tests hand in
 * tables keyed by entity id, and a member without an entry counts as not fulfilling the condition.
 */
#include "shared/systems/party_system.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared/entities/party.hpp"

namespace kasdor {
namespace {

using Ids = std::vector<std::int64_t>;

// The first id becomes the leader and the others join in the given order, so {1, 2, 3} gives a
// party led by 1. The list must not be empty, because front() on an empty vector is undefined.
Party with_members(Ids ids) {
  Party party = PartySystem::create(1, ids.front(), 0);
  for (std::size_t i = 1; i < ids.size(); ++i)
    PartySystem::add_member(party, ids[i]);
  return party;
}

// Unpacks the Variant list into plain integers, so that one literal can check both the members and
// their order.
Ids members_of(const Party& party) {
  Ids out;
  for (const Variant& v : party.member_entity_ids)
    out.push_back(v.as_int());
  return out;
}

TEST(PartySystem, ANewPartyHoldsOnlyItsLeaderUnsharedAndActive) {
  const Party party = PartySystem::create(7, 42, 1234);
  EXPECT_EQ(party.id, 7);
  EXPECT_EQ(members_of(party), Ids{42});
  EXPECT_EQ(PartySystem::leader_entity_id(party), 42);
  EXPECT_TRUE(PartySystem::is_leader(party, 42));
  EXPECT_FALSE(party.shared_exp_enabled);
  EXPECT_TRUE(party.is_active);
  EXPECT_EQ(party.created_at_ms, 1234);
  EXPECT_EQ(party.total_xp_gained, 0);
  EXPECT_TRUE(party.looted_items.empty());
  EXPECT_EQ(PartySystem::leader_entity_id(Party{}), -1) << "an empty list has no leader";
  // -1 is also what leader_entity_id gives for an empty list, so comparing the two values alone
  // would make -1 a leader.
  EXPECT_FALSE(PartySystem::is_leader(Party{}, -1));
}

TEST(PartySystem, MembershipKeepsJoiningOrderAndTheLeadMovesByIt) {
  Party party = with_members({1, 2, 3});
  PartySystem::add_member(party, 2);
  EXPECT_EQ(members_of(party), (Ids{1, 2, 3})) << "an id occurs once";
  PartySystem::remove_member(party, 9);
  EXPECT_EQ(members_of(party), (Ids{1, 2, 3})) << "removing an absent id changes nothing";
  EXPECT_TRUE(PartySystem::is_member(party, 3));
  EXPECT_FALSE(PartySystem::is_member(party, 4));

  // Works on a copy, because the removal further down still needs the order {1, 2, 3} with 1 in
  // front.
  Party passed = party;
  PartySystem::pass_leadership(passed, 3);
  EXPECT_EQ(members_of(passed), (Ids{3, 1, 2})) << "the former leader becomes second";
  PartySystem::pass_leadership(passed, 99);
  EXPECT_EQ(members_of(passed), (Ids{3, 1, 2})) << "a stranger is never put in front";

  PartySystem::remove_member(party, 1);
  EXPECT_EQ(members_of(party), (Ids{2, 3}));
  EXPECT_TRUE(PartySystem::is_leader(party, 2)) << "the oldest remaining member leads";
}

TEST(PartySystem, TwentyMembersFillAParty) {
  Party party = PartySystem::create(1, 100, 0);
  // Ids 101 to 118 are 18 joins, which makes 19 with the leader. Id 119 is then the twentieth.
  for (std::int64_t id = 101; id < 119; ++id)
    PartySystem::add_member(party, id);
  EXPECT_EQ(party.member_entity_ids.size(), 19u);
  EXPECT_FALSE(PartySystem::is_full(party));
  PartySystem::add_member(party, 119);
  EXPECT_TRUE(PartySystem::is_full(party));
}

TEST(PartySystem, SplitGivesWholeSharesAndDropsTheRemainder) {
  struct Case {
    const char* shows;
    std::int64_t total, recipients, share;
  };
  // 100 over 3 gives 33 each and the last point goes to nobody. A count of zero or below must give
  // 0 before any division takes place.
  const Case cases[] = {
      {"even", 400, 4, 100}, {"remainder lost", 100, 3, 33},   {"less than one each", 1, 2, 0},
      {"nobody", 100, 0, 0}, {"a negative count", 100, -2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PartySystem::split_xp(c.total, c.recipients), c.share) << c.shows;
}

TEST(PartySystem, ActivityNeedsEveryMemberOnTheLeadersFloorWithinRange) {
  // Leader 1 at the reference; member 2 placed by each case.
  const Party party = with_members({1, 2});
  const Vector2 reference{16.0f, 16.0f};
  struct Case {
    const char* shows;
    std::optional<Vector2> position; // none: no entry in the positions table
    std::optional<std::string> floor;
    bool active;
  };
  // The range argument 30.0 stands for 960 units here, measured in a straight line with the end
  // included: 976 - 16 = 960 still passes. The diagonal (600, 700) is about 922 long and passes
  // too, although its parts add up to 1300.
  const Case cases[] = {
      {"exactly 960 units away", Vector2{976.0f, 16.0f}, "overworld", true},
      {"960.01 units away", Vector2{976.01f, 16.0f}, "overworld", false},
      {"diagonal within range", Vector2{16.0f + 600.0f, 16.0f + 700.0f}, "overworld", true},
      {"another floor, same tile", reference, "subsolo_1", false},
      {"no floor entry", reference, std::nullopt, false},
      {"no position entry", std::nullopt, "overworld", false},
  };
  for (const Case& c : cases) {
    std::unordered_map<std::int64_t, Vector2> positions{{1, reference}};
    std::unordered_map<std::int64_t, std::string> floors{{1, "overworld"}};
    if (c.position)
      positions.emplace(2, *c.position);
    if (c.floor)
      floors.emplace(2, *c.floor);
    EXPECT_EQ(
        PartySystem::compute_is_active(party, positions, floors, reference, "overworld", 30.0),
        c.active)
        << c.shows;
  }
}

TEST(PartySystem, EligibleMembersAreAliveAndActiveWithinTheIdleLimit) {
  constexpr std::int64_t NOW = 1'000'000;
  constexpr std::int64_t LIMIT = 300'000;
  const Party party = with_members({1, 2, 3, 4, 5, 6});
  const std::unordered_map<std::int64_t, bool> alive{
      {1, true}, {2, true}, {3, true}, {4, false}, {6, true}}; // 5: no entry
  const std::unordered_map<std::int64_t, std::int64_t> last{
      {1, NOW - LIMIT},     // exactly at the limit
      {2, NOW - LIMIT - 1}, // one millisecond too long ago
      {4, NOW},             // dead
      {5, NOW},             // no alive entry
      {6, NOW}};            // 3: never active
  // Members 2 to 5 each fail a single check, so dropping any one of the checks would let an extra
  // id into the result.
  EXPECT_EQ(PartySystem::compute_eligible_recipients(party, alive, last, NOW, LIMIT), (Ids{1, 6}));

  Party passed = party;
  PartySystem::pass_leadership(passed, 6);
  EXPECT_EQ(PartySystem::compute_eligible_recipients(passed, alive, last, NOW, LIMIT), (Ids{6, 1}))
      << "member order, leader first";
}

} // namespace
} // namespace kasdor
