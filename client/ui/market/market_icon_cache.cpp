/*
 * Works out the drawn size of an item's image and asks the finder only once per name, misses
 * included.
 */
#include "client/ui/market/market_icon_cache.hpp"

#include <algorithm>

namespace kasdor {

Vector2 MarketIconCache::icon_size(int width, int height) {
  const int longer = std::max(width, height);
  if (longer <= ICON_SIZE)
    return {static_cast<float>(width), static_cast<float>(height)};
  auto shrink = [longer](int side) {
    // 64x32 gives 12x6. For 100x4 the short side would be 4 * 12 / 100 = 0, so it is raised to 1.
    const long long scaled = static_cast<long long>(side) * ICON_SIZE / longer;
    return static_cast<float>(std::max<long long>(1, scaled));
  };
  return {shrink(width), shrink(height)};
}

const std::optional<MarketIconCache::Icon>& MarketIconCache::get(const std::string& item_name) {
  auto it = _icons.find(item_name);
  if (it == _icons.end())
    it = _icons.emplace(item_name, _finder ? _finder(item_name) : std::nullopt).first;
  return it->second;
}

} // namespace kasdor
