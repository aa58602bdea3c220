#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

struct Party;

// The rules of one party: who leads and belongs, when it is full, how the lead moves, how a
// kill's experience divides, whether the members stand together and who earns a share. It
// reads no clock and sends nothing; the caller fills the tables from the world.
class PartySystem {
public:
  static constexpr std::int64_t MAX_PARTY_MEMBERS = 20;

  static Party create(std::int64_t party_id, std::int64_t leader_entity_id, std::int64_t now_ms);
  // The first member; -1 for an empty party.
  static std::int64_t leader_entity_id(const Party& party);
  // The first member leads; an empty party has no leader.
  static bool is_leader(const Party& party, std::int64_t entity_id);
  static bool is_member(const Party& party, std::int64_t entity_id);
  static bool is_full(const Party& party);
  // Appends unless present; callers test is_full first.
  static void add_member(Party& party, std::int64_t entity_id);
  // The others keep their order, so the oldest remaining member leads after the leader.
  static void remove_member(Party& party, std::int64_t entity_id);
  // Moves a member to the front; the former leader becomes second.
  static void pass_leadership(Party& party, std::int64_t entity_id);
  // Whole shares, the remainder lost; 0 without recipients.
  static std::int64_t split_xp(std::int64_t total, std::int64_t recipients);
  // Every member has a position, stands on the reference floor and lies at most range_tiles
  // tiles from the reference position. Life and idleness play no part.
  static bool compute_is_active(const Party& party,
                                const std::unordered_map<std::int64_t, Vector2>& positions,
                                const std::unordered_map<std::int64_t, std::string>& floor_ids,
                                Vector2 reference_position, std::string_view reference_floor_id,
                                double range_tiles);
  // The members, in member order, that are alive and whose last activity lies at most
  // idle_limit_ms before now_ms.
  static std::vector<std::int64_t> compute_eligible_recipients(
      const Party& party, const std::unordered_map<std::int64_t, bool>& alive,
      const std::unordered_map<std::int64_t, std::int64_t>& last_activity_ms, std::int64_t now_ms,
      std::int64_t idle_limit_ms);
};

} // namespace kasdor
