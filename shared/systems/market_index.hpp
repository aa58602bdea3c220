#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/entities/market_record.hpp"

namespace kasdor {

// Lookups over one market board without walking its offers: by id, by owner (letter case
// ignored) and the earliest expiry of the active ones. Each answers as the MarketSystem
// function of the same name would. The index is rebuilt at the first lookup after the board
// changed: after invalidate(), or when the offers list is another one (other storage or
// length), which covers a board replaced behind its back.
class MarketIndex {
public:
  void invalidate() { _valid = false; }

  // MarketSystem::find_offer.
  const MarketOffer* find_offer(const MarketRecord& market, std::int64_t offer_id);
  // MarketSystem::offers_by_owner without the copies; valid until the board changes.
  std::vector<const MarketOffer*> offers_by_owner(const MarketRecord& market,
                                                  std::string_view owner_name);
  // How many active offers the owner has listed.
  std::int64_t active_offer_count(const MarketRecord& market, std::string_view owner_name);
  // Whether some active offer has lapsed at `now` (expires_at <= now).
  bool any_lapsed(const MarketRecord& market, double now);

private:
  void sync(const MarketRecord& market);
  static std::string folded(std::string_view name);

  bool _valid = false;
  const MarketOffer* _data = nullptr;
  std::size_t _size = 0;
  // (offer id, place in the list) in id order, the first listing first among equal ids: built
  // in one pass, since offers are listed in the order of their ids.
  std::vector<std::pair<std::int64_t, std::size_t>> _by_id;
  std::unordered_map<std::string, std::vector<std::size_t>> _by_owner; // active, list order
  double _earliest = std::numeric_limits<double>::infinity();
};

} // namespace kasdor
