/*
 * Works on a party's ordered member list, where position carries the meaning: the front entry
 * leads, and appending, erasing or rotating decides who stands next in line. Membership tests go
 * through one integer comparison, so a damaged entry matches nobody. The activity and recipient
 * checks look members up in tables keyed by entity id, and a missing position, life or activity
 * entry counts against the member. Nothing is kept between calls.
 */
#include "shared/systems/party_system.hpp"

#include <algorithm>
#include <cmath>

#include "shared/config/tile_grid_config.hpp"
#include "shared/entities/party.hpp"

namespace kasdor {

namespace {

// Member lists hold integers only; anything else matches no id.
bool holds(const Variant& member, std::int64_t entity_id) {
  return member.is_int() && member.as_int() == entity_id;
}

} // namespace

Party PartySystem::create(std::int64_t party_id, std::int64_t leader_entity_id,
                          std::int64_t now_ms) {
  Party party;
  party.id = party_id;
  // The creator is the first entry and so leads from the start.
  party.member_entity_ids = Array{leader_entity_id};
  party.created_at_ms = now_ms;
  return party;
}

std::int64_t PartySystem::leader_entity_id(const Party& party) {
  if (party.member_entity_ids.empty())
    return -1;
  return party.member_entity_ids.front().to_int(-1);
}

bool PartySystem::is_leader(const Party& party, std::int64_t entity_id) {
  // The empty test comes first because front() needs an element; it also keeps an id of -1 from
  // matching an empty party.
  return !party.member_entity_ids.empty() && holds(party.member_entity_ids.front(), entity_id);
}

bool PartySystem::is_member(const Party& party, std::int64_t entity_id) {
  for (const Variant& member : party.member_entity_ids) {
    if (holds(member, entity_id))
      return true;
  }
  return false;
}

bool PartySystem::is_full(const Party& party) {
  return static_cast<std::int64_t>(party.member_entity_ids.size()) >= MAX_PARTY_MEMBERS;
}

void PartySystem::add_member(Party& party, std::int64_t entity_id) {
  // Keeps ids unique, which lets remove_member stop at its first match. Capacity is not checked
  // here.
  if (!is_member(party, entity_id))
    party.member_entity_ids.emplace_back(entity_id);
}

void PartySystem::remove_member(Party& party, std::int64_t entity_id) {
  Array& members = party.member_entity_ids;
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (holds(*it, entity_id)) {
      // Erasing invalidates the iterator, so the loop must end here.
      members.erase(it);
      return;
    }
  }
}

void PartySystem::pass_leadership(Party& party, std::int64_t entity_id) {
  Array& members = party.member_entity_ids;
  // Passing the lead to 3 in [1, 2, 3, 4] gives [3, 1, 2, 4]. An id that is not a member leaves
  // the list unchanged.
  auto it = std::find_if(members.begin(), members.end(),
                         [entity_id](const Variant& member) { return holds(member, entity_id); });
  // The new leader moves to the front; everyone else keeps their order.
  if (it != members.end())
    std::rotate(members.begin(), it, it + 1);
}

std::int64_t PartySystem::split_xp(std::int64_t total, std::int64_t recipients) {
  if (recipients <= 0)
    return 0;
  // 100 split among 3 gives 33 each, and 1 is lost.
  return total / recipients;
}

bool PartySystem::compute_is_active(const Party& party,
                                    const std::unordered_map<std::int64_t, Vector2>& positions,
                                    const std::unordered_map<std::int64_t, std::string>& floor_ids,
                                    Vector2 reference_position, std::string_view reference_floor_id,
                                    double range_tiles) {
  // The range is given in tiles while positions are in world units, so it is scaled once before
  // the loop.
  const double limit = range_tiles * TileGridConfig::TILE_SIZE;
  for (const Variant& member : party.member_entity_ids) {
    const std::int64_t id = member.to_int(-1);
    auto position = positions.find(id);
    if (position == positions.end())
      return false;
    // A member without a floor entry is compared as an empty floor id.
    auto floor = floor_ids.find(id);
    const std::string_view floor_id =
        floor == floor_ids.end() ? std::string_view{} : std::string_view(floor->second);
    if (floor_id != reference_floor_id)
      return false;
    const double dx = static_cast<double>(position->second.x) - reference_position.x;
    const double dy = static_cast<double>(position->second.y) - reference_position.y;
    if (std::hypot(dx, dy) > limit)
      return false;
  }
  // Reached when no member failed a check, so an empty party also counts as active.
  return true;
}

std::vector<std::int64_t> PartySystem::compute_eligible_recipients(
    const Party& party, const std::unordered_map<std::int64_t, bool>& alive,
    const std::unordered_map<std::int64_t, std::int64_t>& last_activity_ms, std::int64_t now_ms,
    std::int64_t idle_limit_ms) {
  std::vector<std::int64_t> out;
  for (const Variant& member : party.member_entity_ids) {
    const std::int64_t id = member.to_int(-1);
    // A member missing from the table is treated like a dead one.
    auto living = alive.find(id);
    if (living == alive.end() || !living->second)
      continue;
    // With a limit of 3000, activity at 7000 still counts at 10000 but not at 10001. Without a
    // recorded activity the member earns nothing.
    auto last = last_activity_ms.find(id);
    // Instants are monotonic milliseconds of one run, far from the 64-bit edges.
    if (last == last_activity_ms.end() || now_ms - last->second > idle_limit_ms)
      continue;
    out.push_back(id);
  }
  return out;
}

} // namespace kasdor
