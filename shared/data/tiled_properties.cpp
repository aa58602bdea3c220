/*
 * Reads loosely typed values out of Tiled JSON and hands back typed ones, or nothing when a value
 * does not fit. The free functions in tiled judge a single value and stay silent. TiledProperties
 * indexes an owner's custom properties by name, passes each read to those functions, and adds a
 * line to the caller's warning list when a property is present but refused. A missing property
 * gives nothing and no warning.
 */
#include "shared/data/tiled_properties.hpp"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "shared/data/resource_paths.hpp"

namespace kasdor {

using json = nlohmann::json;

namespace tiled {

std::optional<double> finite_number(const json& j) {
  if (!j.is_number())
    return std::nullopt;
  const double v = j.get<double>();
  if (!std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<std::int64_t> whole_number(const json& j) {
  if (j.is_number_integer())
    return j.get<std::int64_t>();
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(u);
    }
  }
  return std::nullopt;
}

std::string string_or(const json& obj, const char* key, std::string fallback) {
  // On a value that is not an object, find() returns end(), so the fallback also covers a wrongly
  // shaped owner.
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double coord_or_zero(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end())
    return 0.0;
  auto v = finite_number(*it);
  // The limit applies to the absolute value, so negative coordinates down to -MAX_COORD pass.
  return v && std::abs(*v) <= MAX_COORD ? *v : 0.0;
}

std::optional<Color> parse_color(const std::string& s) {
  if (s.size() != 7 && s.size() != 9)
    return std::nullopt;
  if (s[0] != '#')
    return std::nullopt;
  // Eight hex digits fill these 32 bits exactly, so the length check above also rules out
  // overflow.
  std::uint32_t v = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char ch = s[i];
    // The cast matters because the character tests are undefined for negative values, which a
    // plain char may hold for non-ASCII bytes.
    if (!std::isxdigit(static_cast<unsigned char>(ch)))
      return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(ch))
                                                ? ch - '0'
                                                : std::tolower(ch) - 'a' + 10);
  }
  const bool has_alpha = s.size() == 9;
  auto byte = [&](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
  // Alpha comes first in the text, so it ends up in the top byte. "#FF8000" gives red 1.0, green
  // 128/255, blue 0 and alpha 1.0; "#80FF0000" is red with alpha 128/255.
  return Color{byte(16), byte(8), byte(0), has_alpha ? byte(24) : 1.0f};
}

std::string resource_path(std::string_view resource_dir, const std::string& relative) {
  // Without this check join() would return the folder itself, as if the empty text had named it.
  if (relative.empty())
    return {};
  return ResourcePaths::join(resource_dir, relative).value_or(std::string());
}

bool read_text_file(const std::string& path, std::size_t max_bytes, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before anything is read, so a file over the limit is never loaded. A
  // missing file fails here too, through ec, and out keeps its old content.
  if (ec || size > max_bytes)
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

} // namespace tiled

// Keeps pointers into owner and a reference to warnings. Both must outlive this object, and owner
// must not be changed meanwhile, so a temporary must not be passed.
TiledProperties::TiledProperties(const json& owner, std::string context,
                                 std::vector<std::string>& warnings)
    : _context(std::move(context)), _warnings(warnings) {
  auto it = owner.find("properties");
  if (it == owner.end() || !it->is_array())
    return;
  for (const json& p : *it) {
    if (!p.is_object())
      continue;
    auto name = p.find("name");
    auto value = p.find("value");
    if (name == p.end() || !name->is_string() || value == p.end())
      continue;
    // When a name occurs twice, the later entry replaces the earlier one.
    _values[name->get<std::string>()] = &*value;
  }
}

const json* TiledProperties::raw(const std::string& name) const {
  auto it = _values.find(name);
  return it == _values.end() ? nullptr : it->second;
}

std::optional<std::string> TiledProperties::text(const std::string& name) const {
  const json* v = raw(name);
  if (v == nullptr)
    return std::nullopt;
  if (!v->is_string()) {
    warn(name, "is not text");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<std::int64_t> TiledProperties::whole(const std::string& name) const {
  const json* v = raw(name);
  if (v == nullptr)
    return std::nullopt;
  // A number written as 3.0 is parsed as floating point and so is refused, although its value is
  // whole.
  auto n = tiled::whole_number(*v);
  if (!n)
    warn(name, "is not a whole number");
  return n;
}

std::optional<double> TiledProperties::real(const std::string& name) const {
  const json* v = raw(name);
  if (v == nullptr)
    return std::nullopt;
  auto n = tiled::finite_number(*v);
  if (!n)
    warn(name, "is not a finite number");
  return n;
}

std::optional<bool> TiledProperties::flag(const std::string& name) const {
  const json* v = raw(name);
  if (v == nullptr)
    return std::nullopt;
  if (!v->is_boolean()) {
    warn(name, "is not a boolean");
    return std::nullopt;
  }
  return v->get<bool>();
}

std::optional<Color> TiledProperties::color(const std::string& name) const {
  // text() has already warned about a value that is not a string, so returning here keeps it to
  // one warning per read.
  auto s = text(name);
  if (!s)
    return std::nullopt;
  auto c = tiled::parse_color(*s);
  if (!c)
    warn(name, "is not a colour (#AARRGGBB)");
  return c;
}

std::optional<json> TiledProperties::json_text(const std::string& name) const {
  auto s = text(name);
  if (!s)
    return std::nullopt;
  // The false argument turns exceptions off: bad text yields a discarded value, which is tested
  // next.
  json parsed = json::parse(*s, nullptr, false);
  if (parsed.is_discarded()) {
    warn(name, "is not valid JSON text");
    return std::nullopt;
  }
  return parsed;
}

// Can be const because the list is a reference to the caller's vector, not part of this object.
void TiledProperties::warn(const std::string& name, const std::string& why) const {
  _warnings.push_back(_context + ": '" + name + "' " + why + " -- default used.");
}

} // namespace kasdor
