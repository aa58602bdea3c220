#include "shared/systems/guild_system.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/readers.hpp"
#include "platform/text.hpp"

namespace kasdor {

namespace {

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
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Array* members_of(Dictionary& guild) {
  Variant* members = guild.find("members");
  return members && members->is_array() ? &members->as_array() : nullptr;
}

Dictionary* find_member_entry(Dictionary& guild, std::string_view name) {
  Array* members = members_of(guild);
  if (!members)
    return nullptr;
  for (Variant& m : *members) {
    if (m.is_dictionary() &&
        GuildSystem::same_name(readers::read_string(m.as_dictionary(), "name"), name)) {
      return &m.as_dictionary();
    }
  }
  return nullptr;
}

bool taken(const Dictionary& state, std::string_view key, std::string_view value) {
  for (const Variant& g : readers::read_array(state, "guilds")) {
    if (g.is_dictionary() &&
        text::equals_ignoring_case(readers::read_string(g.as_dictionary(), key), value))
      return true;
  }
  return false;
}

} // namespace

Dictionary GuildSystem::default_state() {
  return Dictionary{{"guilds", Array{}}, {"next_guild_id", 1}};
}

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
  const std::string low = lowered(name);
  if (std::find(RESERVED_NAMES.begin(), RESERVED_NAMES.end(), low) != RESERVED_NAMES.end())
    return "reserved_name";
  return "";
}

std::string GuildSystem::validate_abbreviation(std::string_view abbreviation) {
  if (character_count(abbreviation) != ABBREVIATION_LENGTH)
    return "invalid_abbreviation_length";
  if (!std::all_of(abbreviation.begin(), abbreviation.end(), is_letter))
    return "invalid_abbreviation_chars";
  return "";
}

bool GuildSystem::name_taken(const Dictionary& state, std::string_view name) {
  return taken(state, "name", name);
}

bool GuildSystem::abbreviation_taken(const Dictionary& state, std::string_view abbreviation) {
  return taken(state, "abbreviation", abbreviation);
}

Dictionary GuildSystem::find_guild(const Dictionary& state, std::int64_t guild_id) {
  const Dictionary* guild = find_guild_entry(state, guild_id);
  return guild ? *guild : Dictionary{};
}

std::size_t GuildSystem::guild_position(const Dictionary& state, std::int64_t guild_id) {
  if (guild_id == 0)
    return NO_GUILD;
  const Variant& guilds = state.get("guilds");
  if (!guilds.is_array())
    return NO_GUILD;
  const Array& list = guilds.as_array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].is_dictionary() && list[i].as_dictionary().get("guild_id").to_int(0) == guild_id)
      return i;
  }
  return NO_GUILD;
}

const Dictionary* GuildSystem::find_guild_entry(const Dictionary& state, std::int64_t guild_id) {
  const std::size_t at = guild_position(state, guild_id);
  return at == NO_GUILD ? nullptr : &state.get("guilds").as_array()[at].as_dictionary();
}

Dictionary* GuildSystem::find_guild_entry(Dictionary& state, std::int64_t guild_id) {
  return const_cast<Dictionary*>(find_guild_entry(std::as_const(state), guild_id));
}

bool GuildSystem::is_full(const Dictionary& guild) {
  return readers::read_array(guild, "members").size() >= MAX_MEMBERS;
}

Dictionary& GuildSystem::create_guild(Dictionary& state, std::string_view name,
                                      std::string_view abbreviation, Color shield_color,
                                      std::string_view leader_name, double now) {
  const std::int64_t id = readers::read_int(state, "next_guild_id", 1);
  Dictionary guild{
      {"guild_id", id},
      {"name", name},
      {"abbreviation", abbreviation},
      {"shield_color", shield_color},
      {"leader_name", leader_name},
      {"created_at", now},
      {"members", Array{Dictionary{{"name", leader_name}, {"rank", LEADER}, {"joined_at", now}}}},
      {"log", Array{}},
  };
  append_log(guild, LOG_CREATED, leader_name, "", now);
  state.set("next_guild_id", id + 1);
  Variant& guilds = state["guilds"];
  if (!guilds.is_array())
    guilds = Array{};
  guilds.as_array().push_back(std::move(guild));
  return guilds.as_array().back().as_dictionary();
}

bool GuildSystem::remove_guild(Dictionary& state, std::int64_t guild_id) {
  const std::size_t at = guild_position(state, guild_id);
  if (at == NO_GUILD)
    return false;
  Array& list = state.find("guilds")->as_array();
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

Array GuildSystem::log_entries(const Dictionary& guild) {
  return readers::read_array(guild, "log");
}

void GuildSystem::append_log(Dictionary& guild, std::string_view action,
                             std::string_view actor_name, std::string_view target_name,
                             double now) {
  Variant& log = guild["log"];
  if (!log.is_array())
    log = Array{};
  Array& entries = log.as_array();
  entries.insert(entries.begin(), Dictionary{{"action", action},
                                             {"actor_name", actor_name},
                                             {"target_name", target_name},
                                             {"timestamp", now}});
  if (entries.size() > MAX_LOG_ENTRIES)
    entries.resize(MAX_LOG_ENTRIES);
}

Dictionary GuildSystem::find_member(const Dictionary& guild, std::string_view name) {
  for (const Variant& m : readers::read_array(guild, "members")) {
    if (m.is_dictionary() && same_name(readers::read_string(m.as_dictionary(), "name"), name))
      return m.as_dictionary();
  }
  return {};
}

bool GuildSystem::is_member(const Dictionary& guild, std::string_view name) {
  return !find_member(guild, name).empty();
}

std::int64_t GuildSystem::member_rank(const Dictionary& guild, std::string_view name) {
  const Dictionary member = find_member(guild, name);
  if (member.empty())
    return NONE;
  return readers::read_int(member, "rank", NONE);
}

void GuildSystem::add_member(Dictionary& guild, std::string_view name, std::int64_t rank,
                             double now) {
  if (is_member(guild, name))
    return;
  Variant& members = guild["members"];
  if (!members.is_array())
    members = Array{};
  members.as_array().push_back(Dictionary{{"name", name}, {"rank", rank}, {"joined_at", now}});
}

void GuildSystem::remove_member(Dictionary& guild, std::string_view name) {
  Array* members = members_of(guild);
  if (!members)
    return;
  auto it = std::find_if(members->begin(), members->end(), [&](const Variant& m) {
    return m.is_dictionary() && same_name(readers::read_string(m.as_dictionary(), "name"), name);
  });
  if (it != members->end())
    members->erase(it);
}

void GuildSystem::set_member_rank(Dictionary& guild, std::string_view name, std::int64_t rank) {
  if (Dictionary* member = find_member_entry(guild, name))
    member->set("rank", rank);
}

void GuildSystem::transfer_leadership(Dictionary& guild, std::string_view new_leader_name) {
  set_member_rank(guild, readers::read_string(guild, "leader_name"), VICE_LEADER);
  set_member_rank(guild, new_leader_name, LEADER);
  guild.set("leader_name", new_leader_name);
}

bool GuildSystem::can_invite(std::int64_t rank) { return rank == LEADER || rank == VICE_LEADER; }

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
  for (float v : {c.r, c.g, c.b, c.a}) {
    if (!std::isfinite(v))
      return Color{};
  }
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return Color{clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
}

} // namespace kasdor
