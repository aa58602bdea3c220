#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// Lookups over one market board (a MarketRecord dictionary) without walking its offers: by id,
// by owner (letter case ignored) and the earliest expiry of the active ones. Each answers as
// the MarketSystem function of the same name would. The index is rebuilt at the first lookup
// after the board changed: after invalidate(), or when the offers list is another one (other
// storage or length), which covers a board replaced behind its back.
class MarketIndex {
public:
  void invalidate() { _valid = false; }

  // MarketSystem::find_offer without the copy; nullptr for none.
  const Dictionary* find_offer(const Dictionary& market, std::int64_t offer_id);
  // MarketSystem::offers_by_owner.
  Array offers_by_owner(const Dictionary& market, std::string_view owner_name);
  // How many active offers the owner has listed.
  std::int64_t active_offer_count(const Dictionary& market, std::string_view owner_name);
  // Whether some active offer has lapsed at `now` (expires_at <= now).
  bool any_lapsed(const Dictionary& market, double now);

private:
  void sync(const Dictionary& market);
  static std::string folded(std::string_view name);

  bool _valid = false;
  const Variant* _data = nullptr;
  std::size_t _size = 0;
  std::unordered_map<std::int64_t, std::size_t> _by_id;                // first listing wins
  std::unordered_map<std::string, std::vector<std::size_t>> _by_owner; // active, list order
  double _earliest = std::numeric_limits<double>::infinity();
};

} // namespace kasdor
