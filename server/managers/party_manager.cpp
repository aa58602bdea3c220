/*
 * Runs parties from invitation to break-up and shares out the experience and loot that members
 * earn. The state lives in the world: a table of parties, one of pending invitations and one of
 * invitation cooldowns, all keyed by entity ids rather than connections. Each request checks
 * everything it can refuse before it changes a party, then sends the members the full party and
 * tells their floors who belongs and who leads. The tick decides whether a party is active, and
 * kill experience is split only while it is. Leaving, being kicked and disconnecting end in the
 * same removal routine.
 */
#include "server/managers/party_manager.hpp"

#include <memory>
#include <unordered_map>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/loot_manager.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/entities/party.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/loot_system.hpp"
#include "shared/systems/party_system.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

constexpr const char* ACTIVE_TEXT = "Party is now Active.";
constexpr const char* INACTIVE_TEXT =
    "Party is now Inactive -- a member is out of range. XP and loot are no longer shared.";

// The connection must already have a session; callers that look one up go through live or
// registered, which check that.
std::int64_t id_of(const ClientConnection& c) { return c.session->entity_id; }

// A member under whose id an online character (not a ghost) is registered.
std::shared_ptr<ClientConnection> live(const World& world, std::int64_t entity_id) {
  std::shared_ptr<ClientConnection> c = world.get_player_connection(entity_id);
  if (!c || !c->session || !c->session->entity || c->session->is_ghost)
    return nullptr;
  return c;
}

// Any registered connection, a ghost's included: pushes to a ghost's peer are dropped anyway.
std::shared_ptr<ClientConnection> registered(const World& world, std::int64_t entity_id) {
  std::shared_ptr<ClientConnection> c = world.get_player_connection(entity_id);
  if (!c || !c->session || !c->session->entity)
    return nullptr;
  return c;
}

// The pair has a direction: inviter 12 and target 7 give "12:7", while 7 inviting 12 is timed
// separately under "7:12".
std::string cooldown_key(std::int64_t inviter, std::int64_t target) {
  return std::to_string(inviter) + ":" + std::to_string(target);
}

// Whether a "inviter:invited" key names the entity on either side.
bool key_names(const std::string& key, const std::string& id) {
  const std::size_t colon = key.find(':');
  if (colon == std::string::npos)
    return false;
  // Both sides are compared whole, not as prefixes: in "12:7" the id "1" does not match, since
  // "12" is compared with it.
  return key.compare(0, colon, id) == 0 || key.compare(colon + 1, std::string::npos, id) == 0;
}

// Has the same keys as _party_payload, so a client reads both alike; party_id -1 tells it that it
// is in no party.
Dictionary empty_party_payload() {
  return Dictionary{
      {"party_id", -1},         {"leader_entity_id", -1},      {"shared_exp_enabled", false},
      {"is_active", false},     {"members", Array{}},          {"total_xp_gained", 0},
      {"total_gold_gained", 0}, {"looted_items", Dictionary{}}};
}

void push_notice(World& world, const ClientConnection& c, std::string_view text,
                 std::string_view level) {
  world.push_to(c.peer_id, P::SYSTEM_MESSAGE, Dictionary{{"text", text}, {"level", level}});
}

// One member's grant; its stats are pushed on a level gained, and when asked to (a sharer's
// experience bar moves with every share).
XpGrantResult grant(World& world, ClientConnection& member, std::int64_t amount, bool force_push) {
  // The result reports what was really granted, which callers add to the party's total.
  const XpGrantResult granted = ExperienceSystem::grant_xp(*member.session->entity, amount);
  if (granted.leveled_up || force_push)
    PlayerStatePushes::stats(world, member);
  return granted;
}

} // namespace

Dictionary LootCascadeResult::to_dict() const {
  return Dictionary{
      {"ok", ok}, {"recipient_entity_id", recipient_entity_id}, {"quest_events", quest_events}};
}

// ---- Requests ----

Dictionary PartyManager::handle_invite_send(World& world, ClientConnection& connection,
                                            const Dictionary& payload) {
  const std::int64_t inviter_id = id_of(connection);
  std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  std::shared_ptr<ClientConnection> target;
  // Without an id the target is looked up by name. If nobody is found, target stays null and the
  // request is refused below.
  if (target_id == -1) {
    const std::string name = readers::read_string(payload, "target_name");
    if (name.empty())
      return RequestResult::refuse("target_not_found");
    target = world.find_player_connection_by_name(name);
    if (target)
      target_id = id_of(*target);
  } else {
    // A ghost is found here too, but the check on is_ghost below refuses it as not found.
    target = registered(world, target_id);
  }
  if (target_id == inviter_id)
    return RequestResult::refuse("invalid_target");
  if (!target || target->session->is_ghost)
    return RequestResult::refuse("target_not_found");
  if (target->session->entity->is_dead())
    return RequestResult::refuse("player_dead");
  if (world.find_party_for_entity(target_id))
    return RequestResult::refuse("target_already_in_party");
  // An inviter without a party may invite; the party is then made only when the invitation is
  // accepted.
  if (std::shared_ptr<Party> own = world.find_party_for_entity(inviter_id)) {
    if (!PartySystem::is_leader(*own, inviter_id))
      return RequestResult::refuse("not_leader");
    if (PartySystem::is_full(*own))
      return RequestResult::refuse("party_full");
  }
  const std::int64_t now = Clock::now_ms();
  const std::string key = cooldown_key(inviter_id, target_id);
  // A deadline equal to now has already passed. The cooldown is written only after every check, so
  // a refused request does not start or prolong one.
  if (const std::int64_t* deadline = world.party_invite_cooldowns.find(key);
      deadline && *deadline > now)
    return RequestResult::refuse("invite_cooldown");
  world.party_invite_cooldowns.set(key, now + INVITE_COOLDOWN_MS);
  // Keyed by the invited player, so there is one pending invitation for each, and a later one
  // takes the place of an earlier one whoever sent it.
  world.party_invites.set(target_id, PartyInvite{inviter_id, now + INVITE_EXPIRY_MS});
  world.push_to(
      target->peer_id, P::PARTY_INVITATION,
      Dictionary{{"from_entity_id", inviter_id}, {"from_name", connection.session->display_name}});
  return RequestResult::ok();
}

Dictionary PartyManager::handle_invite_accept(World& world, ClientConnection& connection,
                                              const Dictionary&) {
  const std::int64_t self = id_of(connection);
  const PartyInvite* pending = world.party_invites.find(self);
  if (!pending)
    return RequestResult::refuse("no_pending_invite");
  // Copied because the pointer leads into the table and the entry is erased just below.
  const PartyInvite invite = *pending;
  const std::int64_t now = Clock::now_ms();
  // Used up from here on, whatever follows; a lapsed one goes too.
  world.party_invites.erase(self);
  // An invitation accepted exactly at expires_at_ms still counts.
  if (now > invite.expires_at_ms)
    return RequestResult::refuse("invite_expired");
  // An inviter who has become a ghost counts as offline.
  if (!live(world, invite.from_entity_id))
    return RequestResult::refuse("inviter_offline");
  if (world.find_party_for_entity(self))
    return RequestResult::refuse("already_in_party");
  // The inviter's standing is checked again, since between sending and accepting the leadership
  // may have passed on or the party may have filled up.
  std::shared_ptr<Party> party = world.find_party_for_entity(invite.from_entity_id);
  if (party) {
    if (!PartySystem::is_leader(*party, invite.from_entity_id))
      return RequestResult::refuse("inviter_not_leader");
    if (PartySystem::is_full(*party))
      return RequestResult::refuse("party_full");
  } else {
    // Made this late so that a refused or ignored invitation leaves no party of one behind. The
    // table and this function share the same object, so the member added below appears in both.
    party = std::make_shared<Party>(
        PartySystem::create(world.next_party_id(), invite.from_entity_id, now));
    world.parties.set(party->id, party);
  }
  PartySystem::add_member(*party, self);
  // Sent after the member is added, so the newcomer receives the party as well and appears in it
  // for the others.
  _push_party_update(world, *party);
  _broadcast_party_state_for_party(world, *party);
  return RequestResult::ok();
}

Dictionary PartyManager::handle_invite_reject(World& world, ClientConnection& connection,
                                              const Dictionary&) {
  // The inviter is not told; a lapsed invitation may still be rejected.
  if (!world.party_invites.erase(id_of(connection)))
    return RequestResult::refuse("no_pending_invite");
  return RequestResult::ok();
}

Dictionary PartyManager::handle_leave(World& world, ClientConnection& connection,
                                      const Dictionary&) {
  std::shared_ptr<Party> party = world.find_party_for_entity(id_of(connection));
  if (!party)
    return RequestResult::refuse("not_in_party");
  // The local shared_ptr keeps the party alive even if this removal dissolves it and drops it from
  // the table.
  _remove_member_and_notify(world, *party, id_of(connection));
  return RequestResult::ok();
}

Dictionary PartyManager::handle_kick(World& world, ClientConnection& connection,
                                     const Dictionary& payload) {
  const std::int64_t self = id_of(connection);
  std::shared_ptr<Party> party = world.find_party_for_entity(self);
  if (!party)
    return RequestResult::refuse("not_in_party");
  if (!PartySystem::is_leader(*party, self))
    return RequestResult::refuse("not_leader");
  const std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  // The leader is a member too, so this must be asked before membership. A leader who wants out
  // uses handle_leave.
  if (target_id == self)
    return RequestResult::refuse("cannot_kick_self");
  if (!PartySystem::is_member(*party, target_id))
    return RequestResult::refuse("not_a_member");
  _remove_member_and_notify(world, *party, target_id);
  return RequestResult::ok();
}

Dictionary PartyManager::handle_pass_leadership(World& world, ClientConnection& connection,
                                                const Dictionary& payload) {
  const std::int64_t self = id_of(connection);
  std::shared_ptr<Party> party = world.find_party_for_entity(self);
  if (!party)
    return RequestResult::refuse("not_in_party");
  if (!PartySystem::is_leader(*party, self))
    return RequestResult::refuse("not_leader");
  const std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  if (target_id == self)
    return RequestResult::refuse("already_leader");
  if (!PartySystem::is_member(*party, target_id))
    return RequestResult::refuse("not_a_member");
  // The order of members carries the leadership, and the broadcast below reads it from there, so
  // both sends must follow this call.
  PartySystem::pass_leadership(*party, target_id);
  _push_party_update(world, *party);
  _broadcast_party_state_for_party(world, *party);
  return RequestResult::ok();
}

Dictionary PartyManager::handle_toggle_shared_exp(World& world, ClientConnection& connection,
                                                  const Dictionary&) {
  const std::int64_t self = id_of(connection);
  std::shared_ptr<Party> party = world.find_party_for_entity(self);
  if (!party)
    return RequestResult::refuse("not_in_party");
  if (!PartySystem::is_leader(*party, self))
    return RequestResult::refuse("not_leader");
  party->shared_exp_enabled = !party->shared_exp_enabled;
  // Members get the new setting with the party, and everyone on their floors through the
  // broadcast, which carries the flag too.
  _push_party_update(world, *party);
  _broadcast_party_state_for_party(world, *party);
  return RequestResult::ok();
}

// ---- Tick and disconnect ----

void PartyManager::tick_party_activity(World& world) {
  for (const auto& [number, party] : world.parties) {
    if (!party)
      continue;
    const bool was_active = party->is_active;
    // A party with fewer than two members has nobody to be out of range of and counts as active.
    bool active = true;
    if (party->member_entity_ids.size() >= 2) {
      // With the leader offline or a ghost there is no point to measure the range from, so the
      // party is inactive without asking further.
      std::shared_ptr<ClientConnection> leader = live(world, PartySystem::leader_entity_id(*party));
      if (!leader) {
        active = false;
      } else {
        std::unordered_map<std::int64_t, Vector2> positions;
        std::unordered_map<std::int64_t, std::string> floors;
        for (const Variant& member : party->member_entity_ids) {
          const std::int64_t id = member.to_int(-1);
          // Members without a live character are missing from both maps, which is how
          // compute_is_active learns of them.
          if (std::shared_ptr<ClientConnection> c = live(world, id)) {
            positions.emplace(id, c->session->position);
            floors.emplace(id, c->session->map_id);
          }
        }
        active =
            PartySystem::compute_is_active(*party, positions, floors, leader->session->position,
                                           leader->session->map_id, ACTIVE_RANGE_TILES);
      }
    }
    party->is_active = active;
    // Only a change is announced. A party that stays inactive for many ticks gets one warning, not
    // one in each tick.
    if (active == was_active)
      continue;
    // Notices go through registered rather than live, so a ghost does not need to be sorted out
    // here.
    for (const Variant& member : party->member_entity_ids) {
      if (std::shared_ptr<ClientConnection> c = registered(world, member.to_int(-1))) {
        push_notice(world, *c, active ? ACTIVE_TEXT : INACTIVE_TEXT, active ? "system" : "warning");
      }
    }
    _push_party_update(world, *party);
  }
}

void PartyManager::leave_party_for_entity(World& world, std::int64_t entity_id,
                                          std::string_view reason) {
  // Invitations are cleared in both directions: the one waiting for this entity, then those it
  // sent, so that nobody can accept one from an entity that has gone.
  world.party_invites.erase(entity_id);
  for (const std::int64_t invited : world.party_invites.keys()) {
    const PartyInvite* invite = world.party_invites.find(invited);
    if (invite && invite->from_entity_id == entity_id)
      world.party_invites.erase(invited);
  }
  // Ids never come back, so the pair's entries can no longer matter; dropping them keeps the
  // table from growing for the whole run.
  const std::string id = std::to_string(entity_id);
  // The table is rebuilt from the entries to keep rather than erased from while it is being
  // walked. When entity 7 leaves, "12:7" and "7:30" go and "12:30" stays in its place.
  InsertionMap<std::string, std::int64_t> kept;
  for (const auto& [key, deadline] : world.party_invite_cooldowns) {
    if (!key_names(key, id))
      kept.set(key, deadline);
  }
  world.party_invite_cooldowns = std::move(kept);

  // Looked up only now because the clean-up above is also due for an entity that is in no party.
  std::shared_ptr<Party> party = world.find_party_for_entity(entity_id);
  if (!party)
    return;
  Log::info("[Party] entity=" + id + " saiu da party=" + std::to_string(party->id) +
            " reason=" + std::string(reason));
  _remove_member_and_notify(world, *party, entity_id);
}

// ---- Experience ----

XpGrantResult PartyManager::award_kill_xp(World& world, ClientConnection& killer,
                                          std::int64_t xp_reward) {
  const std::int64_t killer_id = id_of(killer);
  std::shared_ptr<Party> party = world.find_party_for_entity(killer_id);
  std::vector<std::int64_t> eligible;
  if (party && party->shared_exp_enabled && party->is_active)
    eligible = _compute_eligible(world, *party, Clock::now_ms());
  // With fewer than two sharers the killer takes the whole reward, even if the single eligible
  // member is somebody else.
  if (eligible.size() < 2) {
    XpGrantResult whole = grant(world, killer, xp_reward, false);
    // Counted for the party even when sharing is off or the party is inactive; its total covers
    // what members earn, not just what they share.
    if (party)
      _record_party_xp(world, *party, whole.xp_gained);
    return whole;
  }

  const std::int64_t share =
      PartySystem::split_xp(xp_reward, static_cast<std::int64_t>(eligible.size()));
  // A killer that is not eligible (dead when a late hit lands) gets nothing from this kill.
  const PlayerEntity& killer_entity = *killer.session->entity;
  // Stands as the answer if the killer gets no share: nothing gained, no level up, and the current
  // values.
  XpGrantResult result{0, killer_entity.xp, killer_entity.max_xp, killer_entity.level, false};
  std::int64_t sum = 0;
  for (const std::int64_t id : eligible) {
    // A member without a live character is skipped, and the share meant for it is not spread over
    // the others.
    std::shared_ptr<ClientConnection> member = live(world, id);
    if (!member)
      continue;
    const bool is_killer = id == killer_id;
    // The push is forced for the others, who have no other word of this kill here, while the
    // killer's result goes back to the caller.
    const XpGrantResult granted = grant(world, *member, share, !is_killer);
    if (is_killer)
      result = granted;
    sum = whole_numbers::add(sum, granted.xp_gained);
  }
  // One update after the loop carries the sum of all grants, instead of one update for each
  // sharer.
  _record_party_xp(world, *party, sum);
  return result;
}

std::vector<std::int64_t> PartyManager::_compute_eligible(World& world, const Party& party,
                                                          std::int64_t now_ms) {
  // Members who are not live are entered in neither map, so the eligibility rule sees them as
  // absent rather than as dead or idle.
  std::unordered_map<std::int64_t, bool> alive;
  std::unordered_map<std::int64_t, std::int64_t> last_activity;
  alive.reserve(party.member_entity_ids.size());
  last_activity.reserve(party.member_entity_ids.size());
  for (const Variant& member : party.member_entity_ids) {
    const std::int64_t id = member.to_int(-1);
    if (std::shared_ptr<ClientConnection> c = live(world, id)) {
      alive.emplace(id, !c->session->entity->is_dead());
      last_activity.emplace(id, c->session->last_combat_activity_ms);
    }
  }
  return PartySystem::compute_eligible_recipients(party, alive, last_activity, now_ms,
                                                  AFK_TIMEOUT_MS);
}

void PartyManager::_record_party_xp(World& world, Party& party, std::int64_t amount) {
  // With nothing gained the totals stand, so the members are spared an update.
  if (amount <= 0)
    return;
  party.total_xp_gained = whole_numbers::add(party.total_xp_gained, amount);
  _push_party_update(world, party);
}

// ---- Loot ----

LootCascadeResult PartyManager::try_cascade_loot(World& world, Party& party, const Array& items,
                                                 std::int64_t gold) {
  // Members are tried in party order, the leader first, and the first who can carry everything
  // gets it all. The bag is not divided.
  for (const Variant& member : party.member_entity_ids) {
    std::shared_ptr<ClientConnection> c = live(world, member.to_int(-1));
    if (!c)
      continue;
    // A member whose backpack or purse cannot take it all is passed over; nothing of it moves.
    LootCascadeResult result{true, id_of(*c), {}};
    if (LootManager::_give_whole_bag(world, *c->session->entity, items, gold, result.quest_events))
      return result;
  }
  return LootCascadeResult{};
}

void PartyManager::record_loot(World& world, Party& party, const Array& items, std::int64_t gold) {
  party.total_gold_gained = whole_numbers::add(party.total_gold_gained, gold);
  for (const Variant& item : items) {
    const std::string name = LootSystem::bag_entry_name(item);
    // A name enters where it is first looted and keeps that place.
    Variant& count = party.looted_items[name];
    // A new name holds an empty value, which counts as 0. Two entries of the same item with 3 and
    // 2 pieces therefore end as 5.
    count = whole_numbers::add(count.to_int(0), LootSystem::bag_entry_quantity(item));
  }
  // The totals are all updated first, so one message covers the gold and every item.
  _push_party_update(world, party);
}

std::string PartyManager::notify_party_loot(World& world, const Party& party,
                                            std::int64_t recipient_entity_id, const Array& items,
                                            std::int64_t gold) {
  std::shared_ptr<ClientConnection> recipient = registered(world, recipient_entity_id);
  // The recipient may no longer be registered when the text is made; the message then shows "?" in
  // place of the name.
  const std::string name = recipient ? recipient->session->display_name : "?";
  const std::string text =
      "Loot sent to " + name + " - " + LootSystem::format_loot_message(items, gold);
  for (const Variant& member : party.member_entity_ids) {
    const std::int64_t id = member.to_int(-1);
    // The recipient is left out of the notices; the text is returned so that the caller can still
    // use it.
    if (id == recipient_entity_id)
      continue;
    if (std::shared_ptr<ClientConnection> c = registered(world, id))
      push_notice(world, *c, text, "system");
  }
  Log::info("[Party] loot da party=" + std::to_string(party.id) +
            " entregue a entity=" + std::to_string(recipient_entity_id) + " (" + text + ")");
  return text;
}

// ---- Pushes ----

Dictionary PartyManager::_party_payload(World& world, const Party& party) {
  Array members;
  members.reserve(party.member_entity_ids.size());
  for (const Variant& member : party.member_entity_ids) {
    std::shared_ptr<ClientConnection> c = registered(world, member.to_int(-1));
    // Members without a registered character have no name or level to show, so this list can be
    // shorter than the party itself.
    if (!c)
      continue;
    const PlayerEntity& entity = *c->session->entity;
    members.emplace_back(Dictionary(Dictionary::DISTINCT, {{"entity_id", c->session->entity_id},
                                                           {"name", c->session->display_name},
                                                           {"level", entity.level},
                                                           {"vocation", entity.vocation}}));
  }
  Dictionary out(Dictionary::DISTINCT, {{"party_id", party.id},
                                        {"leader_entity_id", PartySystem::leader_entity_id(party)},
                                        {"shared_exp_enabled", party.shared_exp_enabled},
                                        {"is_active", party.is_active},
                                        {"members", Variant()},
                                        {"total_xp_gained", party.total_xp_gained},
                                        {"total_gold_gained", party.total_gold_gained},
                                        {"looted_items", party.looted_items}});
  // Index 4 is the place of "members" in the list above, counted from 0. Adding or moving an entry
  // before it means changing this number too.
  out.value_at(4) = std::move(members); // moved in, not copied through the list
  return out;
}

void PartyManager::_push_party_update(World& world, const Party& party) {
  // Peers are gathered first, so the payload is not built when nobody can receive it.
  std::vector<int> peers;
  peers.reserve(party.member_entity_ids.size());
  for (const Variant& member : party.member_entity_ids) {
    if (std::shared_ptr<ClientConnection> c = registered(world, member.to_int(-1)))
      peers.push_back(c->peer_id);
  }
  if (peers.empty())
    return;
  // One message for every member: built and encoded once.
  const SharedMessage message = make_message(P::PARTY_UPDATE, _party_payload(world, party));
  for (int peer : peers)
    world.push_to(peer, message);
}

void PartyManager::_broadcast_party_state_for_party(World& world, const Party& party) {
  bool first = true;
  for (const Variant& member : party.member_entity_ids) {
    // The first member in the list is the leader. The flag is used up before the connection is
    // looked up: if the leader is not registered, the second member must not be shown as leading.
    const bool leads = first;
    first = false;
    std::shared_ptr<ClientConnection> c = registered(world, member.to_int(-1));
    if (!c)
      continue;
    // Goes to the floor of the member concerned, so members on different floors are each announced
    // where they stand.
    world.broadcast(P::PLAYER_PARTY_STATE,
                    Dictionary{{"entity_id", c->session->entity_id},
                               {"in_party", true},
                               {"is_leader", leads},
                               {"shared_exp_enabled", party.shared_exp_enabled}},
                    c->session->map_id);
  }
}

void PartyManager::_notify_removed(World& world, std::int64_t entity_id) {
  std::shared_ptr<ClientConnection> c = registered(world, entity_id);
  if (!c)
    return;
  // The removed player gets the empty party, and its floor is told separately that it belongs to
  // none. If it is no longer registered, neither is sent.
  world.push_to(c->peer_id, P::PARTY_UPDATE, empty_party_payload());
  world.broadcast(P::PLAYER_PARTY_STATE,
                  Dictionary{{"entity_id", entity_id},
                             {"in_party", false},
                             {"is_leader", false},
                             {"shared_exp_enabled", false}},
                  c->session->map_id);
}

void PartyManager::_remove_member_and_notify(World& world, Party& party, std::int64_t entity_id) {
  // Removal comes first, so that the size test and the updates below see only those who remain.
  PartySystem::remove_member(party, entity_id);
  _notify_removed(world, entity_id);
  // A party of one is not kept. When one of two members leaves, the other is told the same as the
  // one who left, and the party is dropped from the table.
  if (party.member_entity_ids.size() <= 1) {
    // Keep the record alive while it leaves the table: the caller may hold only a reference.
    std::shared_ptr<Party> keep = world.parties.get(party.id);
    for (const Variant& member : party.member_entity_ids)
      _notify_removed(world, member.to_int(-1));
    world.parties.erase(party.id);
    return;
  }
  // The remaining members get the shorter list, and the broadcast names the leader anew, which
  // matters when it was the leader who left.
  _push_party_update(world, party);
  _broadcast_party_state_for_party(world, party);
}

} // namespace kasdor
