/*
 * Keeps floors and transitions by id, filled from one config.json per folder under the maps root.
 * The first call to instance loads them: load_from visits the folders in order, load_config turns
 * each file into definitions, and the register methods store them. The order lists record when an
 * id was first registered while the maps hold its latest definition, so the two must change
 * together. Lookups hand out copies.
 */
#include "shared/data/map_registry.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/log.hpp"
#include "shared/data/resource_paths.hpp"

namespace kasdor {

namespace {

using json = nlohmann::json;

constexpr std::uintmax_t MAX_CONFIG_BYTES = 1 << 20;

// A missing key and a value that is not a string both give an empty string; a caller that must
// tell them apart has to look at the key itself.
std::string json_string(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double json_number(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number())
    return 0.0;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : 0.0;
}

// The limit lies just under 2^63 (about 9.22e18), so the cast stays in range. The value must not
// be NaN, which json_number already turns into 0.
std::int64_t to_int_truncated(double v) {
  constexpr double lim = 9.0e18;
  return static_cast<std::int64_t>(std::clamp(v, -lim, lim));
}

// A coordinate beyond float range counts as missing rather than becoming infinite.
float to_float(double v) {
  return std::abs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
}

} // namespace

MapRegistry& MapRegistry::instance() {
  // The static is initialised once, on first use, and the lambda loads the floors before any
  // caller gets the reference.
  static MapRegistry registry = [] {
    MapRegistry r;
    r.load_from(ResourcePaths::root() / std::string(MAPS_ROOT));
    return r;
  }();
  return registry;
}

// All four containers are emptied together to keep orders and maps in step. load_from does not
// call this, so loading again adds to what is there.
void MapRegistry::clear() {
  _floor_order.clear();
  _floors.clear();
  _transition_order.clear();
  _transitions.clear();
}

void MapRegistry::load_from(const std::filesystem::path& maps_root) {
  std::error_code ec;
  if (!std::filesystem::is_directory(maps_root, ec)) {
    Log::error("MapRegistry: '" + maps_root.string() + "' not found -- no floors registered.");
    return;
  }
  std::vector<std::filesystem::path> dirs;
  for (const auto& entry : std::filesystem::directory_iterator(maps_root, ec)) {
    const std::string name = entry.path().filename().string();
    // Hidden folders are passed over without an error.
    if (name.empty() || name.front() == '.')
      continue;
    std::error_code type_ec;
    // An entry whose type cannot be read counts as no directory and is skipped.
    if (!entry.is_directory(type_ec))
      continue;
    dirs.push_back(entry.path());
  }
  // Sorted, so floor order and which duplicate wins never depend on the file system.
  std::sort(dirs.begin(), dirs.end());
  for (const auto& dir : dirs)
    load_config(dir);
}

void MapRegistry::load_config(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "config.json";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Log::error("MapRegistry: no config.json found in '" + dir.string() + "' -- skipped.");
    return;
  }
  // Starts out discarded so that a file that is too large or has no readable size ends in the same
  // error as bad JSON.
  json root = json::value_t::discarded;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size <= MAX_CONFIG_BYTES) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    root = json::parse(text.str(), nullptr, false);
  }
  if (root.is_discarded() || !root.is_object()) {
    Log::error("MapRegistry: '" + file.string() + "' is not valid JSON -- skipped.");
    return;
  }
  std::string map_name = json_string(root, "map_name");
  // Only a missing or wrongly typed name falls back to the folder's; an explicit empty string is
  // kept. The find comes first because [] would insert a missing key.
  if (root.find("map_name") == root.end() || !root["map_name"].is_string()) {
    map_name = dir.filename().string();
  }
  if (auto floors = root.find("floors"); floors != root.end() && floors->is_array()) {
    for (const json& f : *floors) {
      if (!f.is_object())
        continue;
      MapDefinition def;
      def.floor_id = json_string(f, "floor_id");
      def.map_name = map_name;
      // A fractional level loses its fraction: 1.9 becomes 1 and -1.9 becomes -1.
      def.z_level = to_int_truncated(json_number(f, "z_level"));
      def.scene_path = json_string(f, "scene_path");
      register_map(std::move(def));
    }
  }
  if (auto transitions = root.find("transitions");
      transitions != root.end() && transitions->is_array()) {
    for (const json& t : *transitions) {
      if (!t.is_object())
        continue;
      MapTransitionDefinition def;
      def.transition_id = json_string(t, "transition_id");
      // The file's keys are "from_floor" and "to_floor", not the "_id" names that
      // MapTransitionDefinition::from_dict reads.
      def.from_floor_id = json_string(t, "from_floor");
      def.to_floor_id = json_string(t, "to_floor");
      // Without this object the default position stays; within it, a missing axis becomes 0.
      if (auto pos = t.find("to_position"); pos != t.end() && pos->is_object()) {
        def.to_position =
            Vector2{to_float(json_number(*pos, "x")), to_float(json_number(*pos, "y"))};
      }
      register_transition(std::move(def));
    }
  }
}

void MapRegistry::register_map(MapDefinition definition) {
  // Copied before the definition is moved away, as the id is needed again for the order list.
  std::string id = definition.floor_id;
  // A duplicate id replaces the definition but keeps its first place: registering a, b, a gives
  // the order a, b with the second a's data.
  auto [it, inserted] = _floors.insert_or_assign(id, std::move(definition));
  if (inserted)
    _floor_order.push_back(std::move(id));
}

void MapRegistry::register_transition(MapTransitionDefinition definition) {
  std::string id = definition.transition_id;
  auto [it, inserted] = _transitions.insert_or_assign(id, std::move(definition));
  // Same rule as for floors: only a new id joins the order list.
  if (inserted)
    _transition_order.push_back(std::move(id));
}

std::optional<MapDefinition> MapRegistry::get_data(std::string_view floor_id) const {
  auto it = _floors.find(std::string(floor_id));
  if (it == _floors.end())
    return std::nullopt;
  return it->second;
}

bool MapRegistry::has_floor(std::string_view floor_id) const {
  return _floors.count(std::string(floor_id)) != 0;
}

std::vector<std::string> MapRegistry::all_floor_ids() const { return _floor_order; }

std::optional<MapTransitionDefinition>
MapRegistry::get_transition(std::string_view transition_id) const {
  auto it = _transitions.find(std::string(transition_id));
  if (it == _transitions.end())
    return std::nullopt;
  return it->second;
}

std::vector<std::string> MapRegistry::all_transition_ids() const { return _transition_order; }

} // namespace kasdor
