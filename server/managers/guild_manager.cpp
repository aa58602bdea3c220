/*
 * Carries out guild requests from founding to disbanding and keeps the guild's member list in step
 * with the guild fields stored on the characters. Checks read the current guild state; a
 * GuildBoard::Edit and a ChangeSet then collect the new guild record and the changed characters,
 * and commit writes both as one group before the world takes them. Notices of a membership or rank
 * change follow the commit, so a failed write yields storage_error and nobody hears of it.
 * Invitations live outside that group, in world.guild_invites under the invited character's entity
 * id. Names and ids needed after a commit are copied beforehand, because the guild entries they
 * come from may be replaced or gone by then.
 */
#include "server/managers/guild_manager.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/change_set.hpp"
#include "server/services/character_lookup_service.hpp"
#include "server/services/guild_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/guild_system.hpp"

namespace kasdor {

namespace {

using G = GuildSystem;
using P = NetworkProtocol;

constexpr std::string_view PROFILE_SECTION = "Guild";

// Touches only a to z, whatever the locale, so the bytes of accented UTF-8 letters pass through
// unchanged: "abç" becomes "ABç".
std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Returns copies, so callers can go on using the names after the guild entry itself has changed or
// disappeared.
std::vector<std::string> member_names(const GuildEntry& guild) {
  std::vector<std::string> out;
  for (const GuildMember& m : guild.members) {
    if (m.is_entry())
      out.push_back(m.name);
  }
  return out;
}

// The requester's own character (it may also pay).
void set_own(ChangeSet& change, ClientConnection& connection, std::int64_t guild_id,
             std::int64_t rank, std::int64_t coins_taken = 0) {
  // Works on the staged character, so the live one keeps its old fields until the commit. The
  // coins are subtracted without a balance check, which the caller has to make first.
  ChangeSet::Character& me = change.connected(connection);
  me.entity.guild_id = guild_id;
  me.entity.guild_rank = rank;
  me.entity.kasdor_coins -= coins_taken;
  me.entity_changed = true;
}

// A member's character, wherever it is: the live one (a ghost's included, so that its own later
// save keeps the change), else its save; nothing without a save. A character that holds another
// guild's id is not this guild's member and is left alone.
void set_member(World& world, ChangeSet& change, std::string_view member_name,
                std::int64_t of_guild, std::int64_t guild_id, std::int64_t rank) {
  FoundCharacter found = CharacterLookupService::find(world, member_name);
  // Names differing only in case can be two characters: a connected one spelled otherwise that
  // is no member of this guild leaves the member's own ghost or save to be changed.
  if (found.where == FoundCharacter::Where::ONLINE && found.key != member_name &&
      found.entity()->guild_id != of_guild) {
    found = CharacterLookupService::find_offline(world, member_name);
  }
  if (found.where == FoundCharacter::Where::UNREADABLE) {
    Log::warn("[Guild] the save of member " + std::string(member_name) +
              " cannot be read; only the guild entry changes");
  }
  // Null when no character was found or its save could not be read; the guild entry still changes
  // in the caller's edit.
  const PlayerEntity* entity = found.entity();
  if (!entity || entity->guild_id != of_guild)
    return;
  // stage takes found over, and entity points at what found held, so entity is not used past this
  // line. For a kick from guild 7 the call carries of_guild 7 and guild_id 0; for a promotion both
  // are 7.
  ChangeSet::Character& member = change.stage(std::move(found));
  member.entity.guild_id = guild_id;
  member.entity.guild_rank = rank;
  member.entity_changed = true;
}

// The guild state as the edit leaves it and every changed character, written as one group;
// only then does the world take the edit and the characters their new fields.
bool commit(World& world, ChangeSet& change, GuildBoard::Edit& edit) {
  ProfileScope scope(PROFILE_SECTION);
  // Adding the guild record to the same change set as the characters is what ties them together;
  // written apart, a failure between the two could leave a member list that disagrees with the
  // characters.
  change.write(PersistenceService::guilds_write(world.guild_state.stored_record(edit)));
  // The edit is moved into the guild state from inside the commit, so it is spent after a success.
  // Guild pointers taken earlier should be looked up again by id.
  return change.commit([&] { world.guild_state.apply(std::move(edit)); });
}

// The requester, with the guild state loaded and its own guild as the member list says.
struct Actor {
  // Borrowed from the connection, which keeps ownership; an Actor is meant to live no longer than
  // the request that filled it.
  PlayerSession* session = nullptr;
  const GuildEntry* guild = nullptr; // inside world.guild_state; null outside a guild
  std::int64_t rank = G::NONE;
};

// Empty when the request may go on; else the refusal.
Dictionary load_actor(World& world, ClientConnection& connection, Actor& actor) {
  if (!connection.session || !connection.session->entity)
    return RequestResult::refuse("not_in_guild");
  // Has to come before any read of the guild state, which may not be loaded yet. Handlers that
  // look at guilds therefore start with load_actor or load_member.
  if (!GuildService::ensure_loaded(world))
    return RequestResult::refuse("storage_error");
  actor.session = connection.session.get();
  actor.guild = GuildService::own_guild(world, *actor.session);
  // Rank comes from the guild's member list, not from the character's own guild_rank, and stays
  // NONE for a requester outside a guild.
  if (actor.guild)
    actor.rank = G::member_rank(*actor.guild, actor.session->display_name);
  return {};
}

// As load_actor, for the requests only a guild's member may make.
Dictionary load_member(World& world, ClientConnection& connection, Actor& actor) {
  if (Dictionary refused = load_actor(world, connection, actor); !refused.empty())
    return refused;
  return actor.guild ? Dictionary{} : RequestResult::refuse("not_in_guild");
}

// "player_guild_state" for the requester on its floor, with the guild's tag.
void tell_floor(World& world, const PlayerSession& session, const GuildEntry& guild) {
  world.broadcast(P::PLAYER_GUILD_STATE, guild.tag(session.entity_id), session.map_id);
}

// A removed member that is connected and now holds no guild learns it, and so does its floor.
void tell_removed(World& world, std::string_view member_name) {
  // Call it after the commit: the test below reads the live character, whose guild_id becomes 0
  // only then. The same test keeps a connected character that belongs to another guild, but
  // matches the name apart from case, from being told it has none.
  std::shared_ptr<ClientConnection> c = CharacterLookupService::find_online(world, member_name);
  if (!c || c->session->entity->guild_id != 0)
    return;
  world.push_to(c->peer_id, P::GUILD_UPDATE, GuildEntry::no_guild_payload());
  world.broadcast(P::PLAYER_GUILD_STATE, GuildEntry::untagged(c->session->entity_id),
                  c->session->map_id);
}

// The coins are read from the live character, so after a founding the reply already shows the
// balance with the cost taken off.
Dictionary own_payload(const World& world, const PlayerSession& session, const GuildEntry& guild) {
  return GuildManager::guild_payload(guild, GuildManager::member_views(world, guild),
                                     G::member_rank(guild, session.display_name),
                                     session.entity->kasdor_coins);
}

// Disbanding, for the leader's request and for the last member's leave.
Dictionary disband(World& world, const Actor& actor) {
  // Copied: the guild leaves the state with the commit.
  const std::int64_t id = actor.guild->guild_id;
  const std::string name = actor.guild->name;
  // The names serve twice: to clear each character before the commit and to notify the connected
  // ones after it, when the guild no longer has a member list to read.
  const std::vector<std::string> names = member_names(*actor.guild);
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  for (const std::string& member : names)
    set_member(world, change, member, id, 0, G::NONE);
  edit.disband(id);
  if (!commit(world, change, edit))
    return RequestResult::refuse("storage_error");
  for (const std::string& member : names)
    tell_removed(world, member);
  // snprintf cuts the line at 511 characters plus the terminator, so long names shorten the log
  // entry and cannot overrun the buffer.
  char line[512];
  std::snprintf(line, sizeof line, "[Guild] guild_id=%lld ('%s') dissolvida por %s",
                static_cast<long long>(id), name.c_str(), actor.session->display_name.c_str());
  Log::info(line);
  return RequestResult::ok();
}

// Shared by promotion and demotion.
Dictionary change_rank(World& world, ClientConnection& connection, const Dictionary& payload,
                       bool promote) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  // Permission is tested before the target is looked up, so a member without the right gets
  // not_authorized whatever name was sent.
  if (!(promote ? G::can_promote(actor.rank) : G::can_demote(actor.rank)))
    return RequestResult::refuse("not_authorized");
  const std::string target(text::trim_whitespace(readers::read_string(payload, "target_name")));
  const GuildMember* member = G::find_member(*actor.guild, target);
  if (!member)
    return RequestResult::refuse("not_a_member");
  // The two rank tests allow a single step between MEMBER and VICE_LEADER. The leader fits
  // neither, so that rank changes hands only through handle_transfer_leadership.
  if (promote && member->rank != G::MEMBER)
    return RequestResult::refuse("invalid_rank_for_promotion");
  if (!promote && member->rank != G::VICE_LEADER)
    return RequestResult::refuse("invalid_rank_for_demotion");
  // The member list's own spelling replaces the typed one from here on, so the edit, the log and
  // the character lookup all use the same name.
  const std::string stored = member->name;
  const std::int64_t id = actor.guild->guild_id;
  const std::int64_t new_rank = promote ? G::VICE_LEADER : G::MEMBER;
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  // Dereferenced without a test because the id was just read from the loaded guild state and
  // nothing has changed that state since.
  GuildEntry& guild = *edit.guild(id);
  G::set_member_rank(guild, stored, new_rank);
  G::append_log(guild, promote ? G::LOG_PROMOTED : G::LOG_DEMOTED, actor.session->display_name,
                stored, Clock::unix_seconds());
  // The same id goes in twice: the character must belong to this guild and stays in it, and only
  // its rank changes.
  set_member(world, change, stored, id, id, new_rank);
  if (!commit(world, change, edit))
    return RequestResult::refuse("storage_error");
  GuildManager::update_online_members(world, id);
  return RequestResult::ok();
}

} // namespace

Array GuildManager::member_views(const World& world, const GuildEntry& guild) {
  Array views;
  views.reserve(guild.members.size());
  for (const GuildMember& member : guild.members) {
    if (!member.is_entry())
      continue;
    // These defaults are what the view shows for a member who is neither connected nor has a save
    // that loads.
    bool online = false;
    std::int64_t level = 0;
    std::int64_t vocation = 0;
    double last_seen_at = 0.0;
    // A connected member is read from its live character, with last_seen_at left at 0. Any other
    // costs one load from the store, so the price of this list grows with the number of offline
    // members.
    if (auto c = CharacterLookupService::find_online(world, member.name)) {
      online = true;
      level = c->session->entity->level;
      vocation = c->session->entity->vocation;
    } else if (Loaded<std::shared_ptr<PlayerEntity>> saved =
                   PersistenceService::load_player(member.name);
               saved.found()) {
      level = saved.value->level;
      vocation = saved.value->vocation;
      last_seen_at = saved.value->last_seen_at;
    }
    views.push_back(member.view(online, level, vocation, last_seen_at));
  }
  return views;
}

// The views are the same for all viewers; the rank and coins belong to the one who receives the
// payload. That split lets a caller build the views once and reuse them.
Dictionary GuildManager::guild_payload(const GuildEntry& guild, const Array& views,
                                       std::int64_t viewer_rank, std::int64_t viewer_coins) {
  return guild.payload(views, static_cast<std::int64_t>(G::MAX_MEMBERS), PAYLOAD_LOG_ENTRIES,
                       viewer_rank, viewer_coins);
}

void GuildManager::update_online_members(World& world, std::int64_t guild_id) {
  // Looked up by id because callers arrive here after a commit, which may have replaced the entry
  // they held. A guild that no longer exists leaves nobody to update.
  const GuildEntry* guild = G::find_guild(world.guild_state.record(), guild_id);
  if (!guild)
    return;
  // Built once, ahead of the loop, since it may load saves. With 20 members of whom 5 are
  // connected, that is 15 loads; building it for each recipient would take 75.
  const Array views = member_views(world, *guild);
  for (const std::string& name : member_names(*guild)) {
    std::shared_ptr<ClientConnection> c = CharacterLookupService::find_online(world, name);
    if (!c)
      continue;
    world.push_to(c->peer_id, P::GUILD_UPDATE,
                  guild_payload(*guild, views, G::member_rank(*guild, name),
                                c->session->entity->kasdor_coins));
  }
}

Dictionary GuildManager::handle_create(World& world, ClientConnection& connection,
                                       const Dictionary& payload) {
  Actor actor;
  if (Dictionary refused = load_actor(world, connection, actor); !refused.empty())
    return refused;
  if (actor.guild)
    return RequestResult::refuse("already_in_guild");
  const std::string name(text::trim_whitespace(readers::read_string(payload, "name")));
  // Upper-cased before validation and the duplicate check, so both judge the form that will be
  // stored: "abc" and "ABC" count as the same abbreviation.
  const std::string abbreviation =
      upper(std::string(text::trim_whitespace(readers::read_string(payload, "abbreviation"))));
  const Color color = G::clean_shield_color(readers::read_color(payload, "shield_color"));
  // The validators return the refusal reason itself, and an empty string when the value is
  // acceptable.
  if (std::string code = G::validate_name(name); !code.empty())
    return RequestResult::refuse(code);
  if (std::string code = G::validate_abbreviation(abbreviation); !code.empty())
    return RequestResult::refuse(code);
  if (G::name_taken(world.guild_state.record(), name))
    return RequestResult::refuse("name_taken");
  if (G::abbreviation_taken(world.guild_state.record(), abbreviation))
    return RequestResult::refuse("abbreviation_taken");
  PlayerSession& session = *actor.session;
  // This is the balance check set_own relies on. A balance equal to the cost passes and leaves 0
  // coins.
  if (session.entity->kasdor_coins < G::CREATION_COST)
    return RequestResult::refuse("insufficient_kasdor_coins");
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  // Only the new id is kept from the returned entry, because that entry belongs to the edit and
  // the edit is moved away by the commit.
  const std::int64_t id =
      edit.found(name, abbreviation, color, session.display_name, Clock::unix_seconds()).guild_id;
  // Leadership and payment sit on the same staged character and go out with the guild record, so
  // neither a guild without payment nor a payment without a guild is written.
  set_own(change, connection, id, G::LEADER, G::CREATION_COST);
  if (!commit(world, change, edit))
    return RequestResult::refuse("storage_error");
  // Fetched again from the world: the commit has just put the guild there, which is why the result
  // is dereferenced without a test.
  const GuildEntry& guild = *G::find_guild(world.guild_state.record(), id);
  tell_floor(world, session, guild);
  return own_payload(world, session, guild);
}

Dictionary GuildManager::handle_info(World& world, ClientConnection& connection,
                                     const Dictionary&) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  return own_payload(world, *actor.session, *actor.guild);
}

Dictionary GuildManager::handle_invite_send(World& world, ClientConnection& connection,
                                            const Dictionary& payload) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  if (!G::can_invite(actor.rank))
    return RequestResult::refuse("not_authorized");
  // Checked here and again on acceptance, since places can fill up while an invitation is pending.
  if (G::is_full(*actor.guild))
    return RequestResult::refuse("guild_full");
  std::shared_ptr<ClientConnection> target;
  // -1 stands for an absent id and switches to the lookup by name. Any other value is used as the
  // id, and a name sent along with it is ignored.
  const std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  if (target_id == -1) {
    const std::string target_name = readers::read_string(payload, "target_name");
    if (target_name.empty())
      return RequestResult::refuse("target_not_found");
    target = world.find_player_connection_by_name(target_name);
  } else {
    target = world.get_player_connection(target_id);
  }
  // A ghost still has a session, so it needs its own test: an invitation has to reach a connected
  // client that can answer it.
  if (!target || !target->session || !target->session->entity || target->session->is_ghost)
    return RequestResult::refuse("target_not_found");
  if (target->session->entity_id == actor.session->entity_id)
    return RequestResult::refuse("invalid_target");
  // Membership is judged by the member lists, the same way load_actor judges the requester.
  if (GuildService::own_guild(world, *target->session))
    return RequestResult::refuse("target_already_in_guild");
  const GuildInvite invite{actor.guild->guild_id, actor.session->display_name,
                           Clock::now_ms() + INVITE_EXPIRY_MS};
  // Stored under the target's entity id, the key that accepting and rejecting look up. The guild
  // is kept by id only, so whether it still exists is checked again on acceptance.
  world.guild_invites.set(target->session->entity_id, invite);
  world.push_to(target->peer_id, P::GUILD_INVITATION, invite.invitation(*actor.guild));
  return RequestResult::ok();
}

Dictionary GuildManager::handle_invite_accept(World& world, ClientConnection& connection,
                                              const Dictionary&) {
  Actor actor;
  if (Dictionary refused = load_actor(world, connection, actor); !refused.empty())
    return refused;
  PlayerSession& session = *actor.session;
  const GuildInvite* pending = world.guild_invites.find(session.entity_id);
  if (!pending)
    return RequestResult::refuse("no_pending_invite");
  // Copied before the erase, because pending points into the store the entry is removed from. The
  // copy also allows the invitation to be put back when the write fails.
  const GuildInvite invite = *pending;
  world.guild_invites.erase(session.entity_id);
  // The invitation is already erased, so an expired one is cleared by the attempt. The exact
  // expiry millisecond still counts as valid.
  if (Clock::now_ms() > invite.expires_at_ms)
    return RequestResult::refuse("invite_expired");
  // Used up from here on, whatever follows.
  if (actor.guild)
    return RequestResult::refuse("already_in_guild");
  // The guild may have been disbanded or filled since the invitation was sent, so both are tested
  // against the current state.
  const std::int64_t id = invite.guild_id;
  const GuildEntry* found = G::find_guild(world.guild_state.record(), id);
  if (!found)
    return RequestResult::refuse("guild_no_longer_exists");
  if (G::is_full(*found))
    return RequestResult::refuse("guild_full");
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  GuildEntry& guild = *edit.guild(id);
  // One reading of the clock serves both calls, so the join time in the member list and the log
  // entry agree.
  const double now = Clock::unix_seconds();
  G::add_member(guild, session.display_name, G::MEMBER, now);
  G::append_log(guild, G::LOG_JOINED, session.display_name, "", now);
  set_own(change, connection, id, G::MEMBER);
  if (!commit(world, change, edit)) {
    // Nothing was written: the invitation is still there to accept later.
    world.guild_invites.set(session.entity_id, invite);
    return RequestResult::refuse("storage_error");
  }
  update_online_members(world, id);
  // A fresh lookup, since found was taken before the commit and may no longer point at the guild.
  tell_floor(world, session, *G::find_guild(world.guild_state.record(), id));
  return RequestResult::ok();
}

Dictionary GuildManager::handle_invite_reject(World& world, ClientConnection& connection,
                                              const Dictionary&) {
  // The erase doubles as the check: it reports whether there was anything to remove. Expiry is not
  // looked at, so rejecting an outdated invitation also succeeds. No guild state is read, hence no
  // load_actor.
  if (!connection.session || !world.guild_invites.erase(connection.session->entity_id))
    return RequestResult::refuse("no_pending_invite");
  return RequestResult::ok();
}

Dictionary GuildManager::handle_leave(World& world, ClientConnection& connection,
                                      const Dictionary&) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  const std::size_t members = actor.guild->members.size();
  // A leader with others in the guild must hand over or disband first, or the guild would be left
  // without one. With 3 members the leader is refused here; alone, the leader falls through to the
  // disband below.
  if (actor.rank == G::LEADER && members > 1)
    return RequestResult::refuse("leader_must_transfer_or_disband");
  if (members <= 1)
    return disband(world, actor);
  PlayerSession& session = *actor.session;
  const std::int64_t id = actor.guild->guild_id;
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  GuildEntry& guild = *edit.guild(id);
  G::append_log(guild, G::LOG_LEFT, session.display_name, "", Clock::unix_seconds());
  G::remove_member(guild, session.display_name);
  set_own(change, connection, 0, G::NONE);
  if (!commit(world, change, edit))
    return RequestResult::refuse("storage_error");
  update_online_members(world, id);
  // The leaver is off the member list by now, so update_online_members did not reach it; this call
  // tells it and its floor.
  tell_removed(world, session.display_name);
  return RequestResult::ok();
}

Dictionary GuildManager::handle_kick(World& world, ClientConnection& connection,
                                     const Dictionary& payload) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  const std::string target(text::trim_whitespace(readers::read_string(payload, "target_name")));
  // Tested before the member lookup, so naming oneself gets its own reason and not one that
  // depends on rank.
  if (G::same_name(target, actor.session->display_name))
    return RequestResult::refuse("cannot_kick_self");
  const GuildMember* member = G::find_member(*actor.guild, target);
  if (!member)
    return RequestResult::refuse("not_a_member");
  // Depends on both ranks, the requester's and the target's, so the member has to be found first.
  if (!G::can_kick(actor.rank, member->rank))
    return RequestResult::refuse("not_authorized");
  // Copied because member points into the guild state, which the commit replaces, and the name is
  // still needed to notify the kicked character.
  const std::string stored = member->name;
  const std::int64_t id = actor.guild->guild_id;
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  GuildEntry& guild = *edit.guild(id);
  G::append_log(guild, G::LOG_KICKED, actor.session->display_name, stored, Clock::unix_seconds());
  G::remove_member(guild, stored);
  // The kicked character may be offline, so the change goes through set_member, which also covers
  // ghosts and saves; set_own handles only the requester.
  set_member(world, change, stored, id, 0, G::NONE);
  if (!commit(world, change, edit))
    return RequestResult::refuse("storage_error");
  update_online_members(world, id);
  tell_removed(world, stored);
  return RequestResult::ok();
}

Dictionary GuildManager::handle_promote(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  return change_rank(world, connection, payload, true);
}

Dictionary GuildManager::handle_demote(World& world, ClientConnection& connection,
                                       const Dictionary& payload) {
  return change_rank(world, connection, payload, false);
}

Dictionary GuildManager::handle_transfer_leadership(World& world, ClientConnection& connection,
                                                    const Dictionary& payload) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  if (!G::can_transfer_leadership(actor.rank))
    return RequestResult::refuse("not_authorized");
  const std::string target(text::trim_whitespace(readers::read_string(payload, "target_name")));
  if (G::same_name(target, actor.session->display_name))
    return RequestResult::refuse("already_leader");
  const GuildMember* member = G::find_member(*actor.guild, target);
  if (!member)
    return RequestResult::refuse("not_a_member");
  const std::string stored = member->name;
  const std::int64_t id = actor.guild->guild_id;
  PlayerSession& session = *actor.session;
  ChangeSet change(world);
  GuildBoard::Edit edit = world.guild_state.edit();
  GuildEntry& guild = *edit.guild(id);
  G::transfer_leadership(guild, stored);
  G::append_log(guild, G::LOG_LEADERSHIP_TRANSFERRED, session.display_name, stored,
                Clock::unix_seconds());
  // The old leader steps down to vice leader and stays in the guild. Both characters and the guild
  // record share one group, so a failed write leaves the leadership where it was.
  set_own(change, connection, id, G::VICE_LEADER);
  set_member(world, change, stored, id, id, G::LEADER);
  if (!commit(world, change, edit))
    return RequestResult::refuse("storage_error");
  update_online_members(world, id);
  return RequestResult::ok();
}

Dictionary GuildManager::handle_disband(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  Actor actor;
  if (Dictionary refused = load_member(world, connection, actor); !refused.empty())
    return refused;
  if (!G::can_disband(actor.rank))
    return RequestResult::refuse("not_authorized");
  // Compared exactly as sent, with no trimming and no case folding, so a stray space or a
  // different capital is a mismatch.
  if (readers::read_string(payload, "confirm_name") != actor.guild->name)
    return RequestResult::refuse("confirm_name_mismatch");
  // The guild pointer in actor is still valid here, as nothing has been committed since
  // load_member; disband copies what it needs before its own commit.
  return disband(world, actor);
}

} // namespace kasdor
