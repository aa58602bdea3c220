#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/entities/guild_record.hpp"

namespace kasdor {

// Rules of guilds over the guild state (GuildsRecord) and its entries. Operations change the
// records they are given in place; the server and the client's guild tab both use them. Member
// names compare without regard to letter case.
class GuildSystem {
public:
  // Held as an integer wherever stored or sent.
  enum GuildRank : std::int64_t { NONE = 0, MEMBER = 1, VICE_LEADER = 2, LEADER = 3 };

  static constexpr std::int64_t CREATION_COST = 500;
  static constexpr std::size_t MAX_MEMBERS = 50;
  static constexpr std::size_t MIN_NAME_LENGTH = 3;
  static constexpr std::size_t MAX_NAME_LENGTH = 24;
  static constexpr std::size_t ABBREVIATION_LENGTH = 3;
  static constexpr std::size_t MAX_LOG_ENTRIES = 500;
  static constexpr std::array<std::string_view, 8> RESERVED_NAMES = {
      "admin", "administrator", "gm", "game master", "system", "staff", "moderator", "kasdor"};

  static constexpr std::string_view LOG_CREATED = "created";
  static constexpr std::string_view LOG_JOINED = "joined";
  static constexpr std::string_view LOG_LEFT = "left";
  static constexpr std::string_view LOG_KICKED = "kicked";
  static constexpr std::string_view LOG_PROMOTED = "promoted";
  static constexpr std::string_view LOG_DEMOTED = "demoted";
  static constexpr std::string_view LOG_LEADERSHIP_TRANSFERRED = "leadership_transferred";

  // No guilds, next guild id 1.
  static GuildsRecord default_state();

  // "" when valid, else the reason code. The name comes trimmed.
  static std::string validate_name(std::string_view name);
  // "" when valid, else the reason code. The tag comes trimmed and upper-cased.
  static std::string validate_abbreviation(std::string_view abbreviation);
  static bool name_taken(const GuildsRecord& state, std::string_view name);
  static bool abbreviation_taken(const GuildsRecord& state, std::string_view abbreviation);

  // The guild whose guild_id is the id (the first listed); null for id 0 or when there is none.
  // Valid until guilds are added to or taken out of the state.
  static const GuildEntry* find_guild(const GuildsRecord& state, std::int64_t guild_id);
  static GuildEntry* find_guild(GuildsRecord& state, std::int64_t guild_id);
  // Where in `guilds` that guild stands; NO_GUILD for id 0 or when there is none.
  static constexpr std::size_t NO_GUILD = static_cast<std::size_t>(-1);
  static std::size_t guild_position(const GuildsRecord& state, std::int64_t guild_id);
  static bool is_full(const GuildEntry& guild);
  // Appends the new guild (founder as leader, a "created" line) and returns it; validates
  // nothing.
  static GuildEntry& create_guild(GuildsRecord& state, std::string_view name,
                                  std::string_view abbreviation, Color shield_color,
                                  std::string_view leader_name, double now);
  // Takes the first guild with that id out of the state; false when none.
  static bool remove_guild(GuildsRecord& state, std::int64_t guild_id);

  static const std::vector<GuildLogEntry>& log_entries(const GuildEntry& guild);
  // Newest first, cut to MAX_LOG_ENTRIES.
  static void append_log(GuildEntry& guild, std::string_view action, std::string_view actor_name,
                         std::string_view target_name, double now);

  // The first member whose name equals the given one without regard to case; null when none.
  static const GuildMember* find_member(const GuildEntry& guild, std::string_view name);
  static bool is_member(const GuildEntry& guild, std::string_view name);
  // NONE when not a member.
  static std::int64_t member_rank(const GuildEntry& guild, std::string_view name);
  // Nothing when already a member; the caller checks is_full first.
  static void add_member(GuildEntry& guild, std::string_view name, std::int64_t rank, double now);
  static void remove_member(GuildEntry& guild, std::string_view name);
  static void set_member_rank(GuildEntry& guild, std::string_view name, std::int64_t rank);
  // The old leader becomes VICE_LEADER, the new one LEADER and leader_name.
  static void transfer_leadership(GuildEntry& guild, std::string_view new_leader_name);

  static bool can_invite(std::int64_t rank);
  static bool can_kick(std::int64_t actor_rank, std::int64_t target_rank);
  static bool can_promote(std::int64_t rank);
  static bool can_demote(std::int64_t rank);
  static bool can_transfer_leadership(std::int64_t rank);
  static bool can_disband(std::int64_t rank);

  // Equal when only the case of ASCII letters differs; the comparison of every member name.
  static bool same_name(std::string_view a, std::string_view b);
  // Each component clamped to 0..1; opaque white when any is not finite.
  static Color clean_shield_color(Color color);
};

} // namespace kasdor
