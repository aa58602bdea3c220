#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/geometry.hpp"

namespace kasdor {

// The small item icons of the market window: one look-up per item name, kept for the window's
// life, the fact that an item has no image included.
class MarketIconCache {
public:
  static constexpr int ICON_SIZE = 12;

  struct Icon {
    std::string path; // assets-relative
    Vector2 size;     // what it is drawn at
  };
  // The image of an item (assets-relative path and pixel size), or none.
  using Finder = std::function<std::optional<Icon>(const std::string& item_name)>;

  explicit MarketIconCache(Finder finder) : _finder(std::move(finder)) {}

  // Longer side above ICON_SIZE: shrunk so that it is ICON_SIZE, each side at least 1; a smaller
  // image keeps its size.
  static Vector2 icon_size(int width, int height);

  const std::optional<Icon>& get(const std::string& item_name);
  std::size_t size() const { return _icons.size(); }

private:
  Finder _finder;
  std::map<std::string, std::optional<Icon>, std::less<>> _icons;
};

} // namespace kasdor
