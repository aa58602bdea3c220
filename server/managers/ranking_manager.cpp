/*
 * Builds the rankings by joining the characters now connected with a cached list read from the
 * saves, then cutting the result down to the leaders. A request collects live rows and their names
 * first, refreshes the cache if it is stale, adds the saved rows whose names are not live, and
 * passes everything to build_union. The cache is shared by all requests of the process.
 */
#include "server/managers/ranking_manager.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "platform/clock.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/skill_system.hpp"

namespace kasdor {

namespace {

struct OfflineCache {
  std::vector<RankingEntry> rows; // in the store's listing order
  // A negative time means never built, which makes the first request load the saves whatever the
  // clock says.
  std::int64_t built_at_ms = -1;
};

OfflineCache& cache() {
  static OfflineCache c;
  return c;
}

void refresh_if_stale(std::int64_t now_ms) {
  OfflineCache& c = cache();
  // With a cache built at 10000, a request at 39999 still uses it and one at 40000 reads the saves
  // again.
  if (c.built_at_ms >= 0 && now_ms - c.built_at_ms < RankingManager::OFFLINE_CACHE_TTL_MS)
    return;
  std::vector<RankingEntry> rows;
  for (std::string& name : PersistenceService::list_player_names()) {
    Loaded<std::shared_ptr<PlayerEntity>> loaded = PersistenceService::load_player(name);
    // A name whose save does not load gets no row until a later refresh succeeds with it.
    if (loaded.found())
      rows.push_back(RankingEntry::of(std::move(name), *loaded.value));
  }
  c.rows = std::move(rows);
  c.built_at_ms = now_ms;
}

} // namespace

// The row's names differ from the skill keys: melee is read from "sword" and shield from
// "shielding".
RankingEntry RankingEntry::of(std::string name, const PlayerEntity& p) {
  RankingEntry e;
  e.name = std::move(name);
  e.level = p.level;
  e.melee = SkillSystem::skill_level(p, "sword");
  e.distance = SkillSystem::skill_level(p, "distance");
  e.magic = SkillSystem::skill_level(p, "magic");
  e.shield = SkillSystem::skill_level(p, "shielding");
  e.kills = p.pvp_kills_total;
  return e;
}

std::int64_t RankingEntry::value(std::string_view category) const {
  if (category == "level")
    return level;
  if (category == "melee")
    return melee;
  if (category == "distance")
    return distance;
  if (category == "magic")
    return magic;
  if (category == "shield")
    return shield;
  if (category == "kills")
    return kills;
  return 0;
}

Dictionary RankingEntry::to_dict() const {
  return Dictionary{{"name", name},   {"level", level},   {"melee", melee}, {"distance", distance},
                    {"magic", magic}, {"shield", shield}, {"kills", kills}};
}

std::vector<RankingEntry> RankingManager::build_union(const std::vector<RankingEntry>& rows) {
  std::vector<RankingEntry> out;
  std::unordered_set<std::string> taken;
  std::vector<std::size_t> order(rows.size());
  // Capped at the row count, because partial_sort's middle must not pass the end: 40 rows give 40,
  // 250 rows give 100.
  const std::size_t top = std::min(rows.size(), TOP_N_PER_CATEGORY);
  for (std::string_view category : CATEGORIES) {
    // Indices are sorted instead of rows, so nothing is copied until a row is chosen and the input
    // keeps its order.
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The order is total (ties go by name), so the first rows of a partial sort are those of a
    // full one.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top), order.end(),
                      [&](std::size_t a, std::size_t b) {
                        const std::int64_t va = rows[a].value(category);
                        const std::int64_t vb = rows[b].value(category);
                        if (va != vb)
                          return va > vb;
                        return rows[a].name < rows[b].name;
                      });
    for (std::size_t i = 0; i < top; ++i) {
      const RankingEntry& row = rows[order[i]];
      if (taken.insert(row.name).second)
        out.push_back(row);
    }
  }
  return out;
}

void RankingManager::clear_cache() { cache() = OfflineCache{}; }

Dictionary RankingManager::handle_request(World& world, ClientConnection&, const Dictionary&) {
  ProfileScope scope("Rankings");
  std::vector<RankingEntry> rows;
  std::unordered_set<std::string> live;
  for (const auto& [peer, connection] : world.connections) {
    if (!connection || !connection->session || !connection->session->entity ||
        connection->session->is_ghost) {
      // A ghost's name stays out of the live set, so its save, if listed, represents it.
      continue;
    }
    const PlayerSession& s = *connection->session;
    if (live.insert(s.display_name).second)
      rows.push_back(RankingEntry::of(s.display_name, *s.entity));
  }
  // The request that finds the cache stale does the loading itself, one save after another.
  refresh_if_stale(Clock::now_ms());
  for (const RankingEntry& saved : cache().rows) {
    // Without this test a stale save could beat the live row: saved at level 50 and now at 49, the
    // character would be listed with 50.
    if (!live.count(saved.name))
      rows.push_back(saved);
  }
  Array players;
  for (const RankingEntry& row : build_union(rows))
    players.push_back(row.to_dict());
  return RequestResult::ok({{"players", std::move(players)}});
}

} // namespace kasdor
