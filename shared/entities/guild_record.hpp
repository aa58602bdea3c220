#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// The guild records as the server holds them, stores them and sends them; this file is the one
// place that knows their keys. The default of each field is what a stored value without that key
// (or with a value of another type) reads as.
//
// A value stored in another shape than the one written here (keys missing, added, in another
// order or of other types; a value that is no dictionary at all) keeps that stored form, and is
// written back as it was, with only the fields that changed set on it: no record is rewritten by
// being read.

// The stored form of one value, kept while the record's own form would not give it back as it
// was. Shared and never changed, so copies stay cheap; equal when the stored values are.
struct StoredForm {
  std::shared_ptr<const Variant> value;
  explicit operator bool() const { return value != nullptr; }
  bool operator==(const StoredForm& other) const;
};

// One line of a guild's log.
struct GuildLogEntry {
  std::string action;
  std::string actor_name;
  std::string target_name; // "" for actions without one
  double timestamp = 0.0;  // Unix seconds
  StoredForm stored_form;

  static GuildLogEntry from_value(const Variant& stored);
  Variant to_value() const;
  bool operator==(const GuildLogEntry&) const = default;
};

// One member of a guild.
struct GuildMember {
  std::string name;       // as the character spells it; compared ignoring letter case
  std::int64_t rank = 0;  // a GuildSystem::GuildRank
  double joined_at = 0.0; // Unix seconds
  StoredForm stored_form;

  // False for a stored value that is no dictionary: it is kept where it stood, but is no member.
  bool is_entry() const;
  static GuildMember from_value(const Variant& stored);
  Variant to_value() const;
  // The member as a guild payload lists it (GuildMemberView).
  Dictionary view(bool online, std::int64_t level, std::int64_t vocation,
                  double last_seen_at) const;
  bool operator==(const GuildMember&) const = default;
};

// One guild.
struct GuildEntry {
  std::int64_t guild_id = 0;
  std::string name;
  std::string abbreviation;
  Color shield_color; // opaque white
  std::string leader_name;
  double created_at = 0.0;          // Unix seconds
  std::vector<GuildMember> members; // in joining order, the founder first
  std::vector<GuildLogEntry> log;   // newest first
  StoredForm stored_form;

  // False for a stored value that is no dictionary: it is kept where it stood, but is no guild.
  bool is_entry() const;
  static GuildEntry from_value(const Variant& stored);
  Variant to_value() const;

  // The guild as one character sees it (GuildPayload): its members' views, the newest log lines
  // up to log_shown, and the viewer's own rank and coin balance.
  Dictionary payload(const Array& member_views, std::int64_t max_members, std::size_t log_shown,
                     std::int64_t viewer_rank, std::int64_t viewer_coins) const;
  // The same payload for a character in no guild.
  static Dictionary no_guild_payload();
  // A player's guild tag as the others on its floor see it (GuildStatePayload); untagged() for a
  // player in no guild.
  Dictionary tag(std::int64_t entity_id) const;
  static Dictionary untagged(std::int64_t entity_id);
  bool operator==(const GuildEntry&) const = default;
};

// The world's guild state, as it is held between requests and stored whole.
struct GuildsRecord {
  std::vector<GuildEntry> guilds; // in creation order
  std::int64_t next_guild_id = 1; // only grows: an id is never given twice

  // A stored record: a key that is missing or of another type reads as its default.
  static GuildsRecord from_dict(const Dictionary& stored);
  Dictionary to_dict() const;
  // The stored record of guilds already in their stored form (values, or their kept bytes).
  static Dictionary stored_record(Array guilds, std::int64_t next_guild_id);
  bool operator==(const GuildsRecord&) const = default;
};

// A pending invitation into a guild, held in memory only, under the invited entity id.
struct GuildInvite {
  std::int64_t guild_id = 0;
  std::string inviter_name;
  std::int64_t expires_at_ms = 0; // monotonic

  // What the invited player is shown (GuildInvitationPayload).
  Dictionary invitation(const GuildEntry& guild) const;
  bool operator==(const GuildInvite&) const = default;
};

} // namespace kasdor
