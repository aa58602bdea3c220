#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct PlayerEntity;

// One row of the rankings: a character's name and its six values.
struct RankingEntry {
  std::string name;
  std::int64_t level = 0;
  std::int64_t melee = 0;
  std::int64_t distance = 0;
  std::int64_t magic = 0;
  std::int64_t shield = 0;
  std::int64_t kills = 0;

  static RankingEntry of(std::string name, const PlayerEntity& character);
  // The value of one of RankingManager::CATEGORIES; 0 for any other key.
  std::int64_t value(std::string_view category) const;
  Dictionary to_dict() const;
  bool operator==(const RankingEntry&) const = default;
};

// "ranking_request": the top characters of six categories, connected characters by their live
// values, everyone else by their saves. The saves are read at most once per
// OFFLINE_CACHE_TTL_MS into a process-wide cache that keeps only the six values of each.
class RankingManager {
public:
  static constexpr std::array<std::string_view, 6> CATEGORIES = {"level", "melee",  "distance",
                                                                 "magic", "shield", "kills"};
  static constexpr std::size_t TOP_N_PER_CATEGORY = 100;
  static constexpr std::int64_t OFFLINE_CACHE_TTL_MS = 30000;

  // {ok: true, players: [RankingEntry]}; reads neither the payload nor the requester.
  static Dictionary handle_request(World& world, ClientConnection& connection,
                                   const Dictionary& payload);
  // The top TOP_N_PER_CATEGORY of each category in CATEGORIES order (highest first, ties by
  // name in character-code order), each name listed once, at its first place.
  static std::vector<RankingEntry> build_union(const std::vector<RankingEntry>& rows);
  // Forgets the cache, as a new server process starts without one (tests).
  static void clear_cache();
};

} // namespace kasdor
