/*
 * Holds the guild rules over a GuildsRecord that the caller owns: checking names, finding and
 * changing guilds and their members, logging, and deciding what each rank may do. The changing
 * methods do not ask for permission or validate names, so callers run the validate, taken, is_full
 * and can_ checks first. Lookups return pointers into the record's vectors, which adding or
 * removing entries can make invalid.
 */
#include "shared/systems/guild_system.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/text.hpp"

namespace kasdor {

namespace {

// Changes A to Z only, so the result does not depend on the locale and UTF-8 bytes pass through
// intact.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = lower(c);
  return out;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters, not bytes: a UTF-8 continuation byte does not start one.
std::size_t character_count(std::string_view s) {
  // The two bytes of "é" are 0xC3 and 0xA9; the second masks to 0x80 and is left out, so the count
  // is 1.
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The guild's first member of that name, const or not as the guild is.
template <class Entry> auto* member_named(Entry& guild, std::string_view name) {
  // Elements that fail is_entry are passed over, so they are never found, changed or removed by
  // name.
  auto it = std::find_if(guild.members.begin(), guild.members.end(), [&](const GuildMember& m) {
    return m.is_entry() && GuildSystem::same_name(m.name, name);
  });
  return it == guild.members.end() ? nullptr : &*it;
}

// The member pointer picks the text to compare, which gives names and abbreviations the same rule.
bool taken(const GuildsRecord& state, std::string GuildEntry::*field, std::string_view value) {
  return std::any_of(state.guilds.begin(), state.guilds.end(), [&](const GuildEntry& g) {
    return g.is_entry() && text::equals_ignoring_case(g.*field, value);
  });
}

} // namespace

GuildsRecord GuildSystem::default_state() { return GuildsRecord{}; }

// Returns the reason for a refusal, or an empty text for a good name. The length is checked before
// the characters, so a name that fails both is reported for its length.
std::string GuildSystem::validate_name(std::string_view name) {
  if (name.empty())
    return "invalid_name";
  const std::size_t length = character_count(name);
  if (length < MIN_NAME_LENGTH || length > MAX_NAME_LENGTH)
    return "invalid_name_length";
  if (!std::all_of(name.begin(), name.end(),
                   [](char c) { return is_letter(c) || is_digit(c) || c == ' '; })) {
    return "invalid_name_chars";
  }
  // The name is lowered but the list is not, so an entry of RESERVED_NAMES has to be in lower case
  // to match.
  const std::string low = lowered(name);
  if (std::find(RESERVED_NAMES.begin(), RESERVED_NAMES.end(), low) != RESERVED_NAMES.end())
    return "reserved_name";
  return "";
}

std::string GuildSystem::validate_abbreviation(std::string_view abbreviation) {
  if (character_count(abbreviation) != ABBREVIATION_LENGTH)
    return "invalid_abbreviation_length";
  // Only ASCII letters pass, so an accepted abbreviation has as many bytes as characters.
  if (!std::all_of(abbreviation.begin(), abbreviation.end(), is_letter))
    return "invalid_abbreviation_chars";
  return "";
}

bool GuildSystem::name_taken(const GuildsRecord& state, std::string_view name) {
  return taken(state, &GuildEntry::name, name);
}

bool GuildSystem::abbreviation_taken(const GuildsRecord& state, std::string_view abbreviation) {
  return taken(state, &GuildEntry::abbreviation, abbreviation);
}

std::size_t GuildSystem::guild_position(const GuildsRecord& state, std::int64_t guild_id) {
  // Id 0 stands for no guild and is never searched for, even if a stored entry carries it.
  if (guild_id == 0)
    return NO_GUILD;
  for (std::size_t i = 0; i < state.guilds.size(); ++i) {
    if (state.guilds[i].guild_id == guild_id)
      return i;
  }
  return NO_GUILD;
}

const GuildEntry* GuildSystem::find_guild(const GuildsRecord& state, std::int64_t guild_id) {
  const std::size_t at = guild_position(state, guild_id);
  return at == NO_GUILD ? nullptr : &state.guilds[at];
}

GuildEntry* GuildSystem::find_guild(GuildsRecord& state, std::int64_t guild_id) {
  // as_const selects the const overload; without it this would call itself forever. Casting the
  // const away is allowed because the caller's record is not const.
  return const_cast<GuildEntry*>(find_guild(std::as_const(state), guild_id));
}

bool GuildSystem::is_full(const GuildEntry& guild) { return guild.members.size() >= MAX_MEMBERS; }

// The leader becomes the first member and the log gets its first line before the guild joins the
// record. The returned reference holds only until the list of guilds changes.
GuildEntry& GuildSystem::create_guild(GuildsRecord& state, std::string_view name,
                                      std::string_view abbreviation, Color shield_color,
                                      std::string_view leader_name, double now) {
  GuildEntry guild;
  guild.guild_id = state.next_guild_id;
  guild.name = name;
  guild.abbreviation = abbreviation;
  guild.shield_color = shield_color;
  guild.leader_name = leader_name;
  guild.created_at = now;
  guild.members.push_back(GuildMember{std::string(leader_name), LEADER, now, {}});
  append_log(guild, LOG_CREATED, leader_name, "", now);
  // The counter only moves forward and remove_guild leaves it alone: after guild 7 the next is 8,
  // even if 7 is gone.
  state.next_guild_id = guild.guild_id + 1;
  state.guilds.push_back(std::move(guild));
  return state.guilds.back();
}

bool GuildSystem::remove_guild(GuildsRecord& state, std::int64_t guild_id) {
  const std::size_t at = guild_position(state, guild_id);
  if (at == NO_GUILD)
    return false;
  // Later guilds move down by one, so positions and pointers taken earlier no longer fit.
  state.guilds.erase(state.guilds.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

const std::vector<GuildLogEntry>& GuildSystem::log_entries(const GuildEntry& guild) {
  return guild.log;
}

void GuildSystem::append_log(GuildEntry& guild, std::string_view action,
                             std::string_view actor_name, std::string_view target_name,
                             double now) {
  std::vector<GuildLogEntry>& entries = guild.log;
  // The newest entry goes to the front, so cutting the end below drops the oldest.
  entries.insert(
      entries.begin(),
      GuildLogEntry{
          std::string(action), std::string(actor_name), std::string(target_name), now, {}});
  if (entries.size() > MAX_LOG_ENTRIES)
    entries.resize(MAX_LOG_ENTRIES);
}

const GuildMember* GuildSystem::find_member(const GuildEntry& guild, std::string_view name) {
  return member_named(guild, name);
}

bool GuildSystem::is_member(const GuildEntry& guild, std::string_view name) {
  return find_member(guild, name) != nullptr;
}

std::int64_t GuildSystem::member_rank(const GuildEntry& guild, std::string_view name) {
  const GuildMember* member = find_member(guild, name);
  // A name that is no member gets NONE instead of an error.
  return member ? member->rank : NONE;
}

void GuildSystem::add_member(GuildEntry& guild, std::string_view name, std::int64_t rank,
                             double now) {
  // Someone already in the guild keeps the old rank and joining time. The member limit is not
  // checked here; is_full answers that.
  if (is_member(guild, name))
    return;
  guild.members.push_back(GuildMember{std::string(name), rank, now, {}});
}

void GuildSystem::remove_member(GuildEntry& guild, std::string_view name) {
  // The distance from the start of the vector turns the pointer into the iterator that erase
  // needs. leader_name is not touched, so leadership should be passed on before a leader is
  // removed.
  if (GuildMember* member = member_named(guild, name))
    guild.members.erase(guild.members.begin() + (member - guild.members.data()));
}

void GuildSystem::set_member_rank(GuildEntry& guild, std::string_view name, std::int64_t rank) {
  if (GuildMember* member = member_named(guild, name))
    member->rank = rank;
}

void GuildSystem::transfer_leadership(GuildEntry& guild, std::string_view new_leader_name) {
  // The old leader is lowered first, so a transfer to the current leader still ends with LEADER;
  // the other order would leave that member as VICE_LEADER. The new leader must already be a
  // member, because set_member_rank does nothing for an unknown name while leader_name changes
  // anyway.
  set_member_rank(guild, guild.leader_name, VICE_LEADER);
  set_member_rank(guild, new_leader_name, LEADER);
  guild.leader_name = new_leader_name;
}

bool GuildSystem::can_invite(std::int64_t rank) { return rank == LEADER || rank == VICE_LEADER; }

// The leader can remove every rank but LEADER, which also rules out removing themself; a vice
// leader reaches plain members only.
bool GuildSystem::can_kick(std::int64_t actor_rank, std::int64_t target_rank) {
  if (actor_rank == LEADER)
    return target_rank != LEADER;
  if (actor_rank == VICE_LEADER)
    return target_rank == MEMBER;
  return false;
}

bool GuildSystem::can_promote(std::int64_t rank) { return rank == LEADER; }
bool GuildSystem::can_demote(std::int64_t rank) { return rank == LEADER; }
bool GuildSystem::can_transfer_leadership(std::int64_t rank) { return rank == LEADER; }
bool GuildSystem::can_disband(std::int64_t rank) { return rank == LEADER; }

bool GuildSystem::same_name(std::string_view a, std::string_view b) {
  return text::equals_ignoring_case(a, b);
}

Color GuildSystem::clean_shield_color(Color c) {
  // One infinite or NaN part replaces the whole colour with the default, because clamping would
  // not remove a NaN. Finite parts are only limited: 1.5, -0.2, 0.5, 1 becomes 1, 0, 0.5, 1.
  for (float v : {c.r, c.g, c.b, c.a}) {
    if (!std::isfinite(v))
      return Color{};
  }
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return Color{clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
}

} // namespace kasdor
