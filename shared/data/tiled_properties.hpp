#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/variant.hpp"
#include "shared/config/tile_grid_config.hpp"

namespace kasdor {

// Typed reads of the values of a Tiled JSON map, each refusing what it cannot trust.
namespace tiled {

constexpr double MAX_COORD = TileGridConfig::MAX_WORLD_COORDINATE;

std::optional<double> finite_number(const nlohmann::json& j);
std::optional<std::int64_t> whole_number(const nlohmann::json& j);
std::string string_or(const nlohmann::json& obj, const char* key, std::string fallback = {});
// A coordinate, or 0 when missing, not finite or beyond MAX_COORD.
double coord_or_zero(const nlohmann::json& obj, const char* key);
// "#AARRGGBB" or "#RRGGBB".
std::optional<Color> parse_color(const std::string& s);
// A path relative to a resource folder as a resource path; empty when it leaves the root.
std::string resource_path(std::string_view resource_dir, const std::string& relative);
bool read_text_file(const std::string& path, std::size_t max_bytes, std::string& out);

} // namespace tiled

// One object's or map's custom properties, with typed reads that report what they refused.
class TiledProperties {
public:
  TiledProperties(const nlohmann::json& owner, std::string context,
                  std::vector<std::string>& warnings);

  bool has(const std::string& name) const { return _values.count(name) != 0; }
  const nlohmann::json* raw(const std::string& name) const;

  std::optional<std::string> text(const std::string& name) const;
  std::optional<std::int64_t> whole(const std::string& name) const;
  std::optional<double> real(const std::string& name) const;
  std::optional<bool> flag(const std::string& name) const;
  std::optional<Color> color(const std::string& name) const;
  // A list- or map-valued field, written as JSON text.
  std::optional<nlohmann::json> json_text(const std::string& name) const;

  void warn(const std::string& name, const std::string& why) const;

private:
  std::string _context;
  std::vector<std::string>& _warnings;
  std::unordered_map<std::string, const nlohmann::json*> _values;
};

} // namespace kasdor
