/*
 * Holds client settings as named sections of typed values and turns them to and from text. load
 * reads a file of bounded size and hands its text to parse; save writes what to_text makes of the
 * same sections. Both directions leave the form of a single value to SettingsValueSyntax. The
 * setters meet in set, which checks names, and the typed getters meet in value, which gives nil
 * for anything absent. _sections keeps the order in which sections were first added, and no name
 * appears in it twice.
 */
#include "platform/settings_file.hpp"

#include "platform/atomic_file.hpp"
#include "platform/settings_value_syntax.hpp"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kasdor {

namespace {

// Refuse absurd files before reading them into memory.
constexpr std::uintmax_t MAX_FILE_BYTES = 8u * 1024u * 1024u;

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

} // namespace

// Names are written without quotes, so the characters that give a line its shape, such as ']', '='
// and the newline, must stay out of them.
bool SettingsFile::is_valid_name(std::string_view name) {
  if (name.empty())
    return false;
  for (char c : name) {
    if (!is_name_char(c))
      return false;
  }
  return true;
}

std::optional<SettingsFile> SettingsFile::parse(std::string_view text) {
  SettingsFile file;
  Dictionary* current = nullptr;
  std::size_t pos = 0;
  // With <=, an empty text or one that ends in a newline has a last, empty line, which is skipped.
  // After a last line without a newline, pos is size + 1 and the loop ends.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = SettingsValueSyntax::trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#')
      continue;
    if (line.front() == '[') {
      // A lone "[" fails here, since its last character is also '['; the size() - 2 below can
      // therefore not wrap.
      if (line.back() != ']')
        return std::nullopt;
      std::string_view name = SettingsValueSyntax::trim(line.substr(1, line.size() - 2));
      if (!is_valid_name(name))
        return std::nullopt;
      // A header seen again reopens its section, so later keys join the earlier ones. current
      // points into _sections, and growing the vector may move its elements, so it is set anew
      // after an append.
      current = file.section_of(name);
      if (!current) {
        file._sections.emplace_back(std::string(name), Dictionary{});
        current = &file._sections.back().second;
      }
      continue;
    }
    // A key before the first header belongs to no section and makes the text invalid.
    if (!current)
      return std::nullopt;
    // The first '=' splits the line; later ones belong to the value, as in nome = "a=b".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return std::nullopt;
    std::string_view key = SettingsValueSyntax::trim(line.substr(0, eq));
    if (!is_valid_name(key))
      return std::nullopt;
    std::optional<Variant> v = SettingsValueSyntax::parse(line.substr(eq + 1));
    if (!v)
      return std::nullopt;
    current->set(key, std::move(*v));
  }
  return file;
}

std::optional<SettingsFile> SettingsFile::load(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return std::nullopt;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > MAX_FILE_BYTES)
    return std::nullopt;
  // Binary mode leaves the '\r' of a CRLF line ending in place; trim takes it off.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream buf;
  // An empty file puts no characters in buf; its text is then empty and parses to a file with no
  // sections.
  buf << in.rdbuf();
  if (in.bad())
    return std::nullopt;
  return parse(buf.str());
}

std::string SettingsFile::to_text() const {
  std::string out;
  for (const auto& [name, keys] : _sections) {
    if (!out.empty())
      out += '\n';
    out += "[" + name + "]\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      out += keys.key_at(i) + " = " + SettingsValueSyntax::format(keys.value_at(i)) + "\n";
    }
  }
  return out;
}

bool SettingsFile::save(const std::filesystem::path& path) const {
  // No key names a file, so a fixed suffix cannot meet another settings file.
  AtomicWriteOptions options;
  options.permissions = 0644;
  return AtomicFile::write(path, to_text(), options).ok;
}

Dictionary* SettingsFile::section_of(std::string_view section) {
  for (auto& [name, keys] : _sections) {
    if (name == section)
      return &keys;
  }
  return nullptr;
}

const Dictionary* SettingsFile::section_of(std::string_view section) const {
  for (const auto& [name, keys] : _sections) {
    if (name == section)
      return &keys;
  }
  return nullptr;
}

bool SettingsFile::set(std::string_view section, std::string_view key, Variant value) {
  // Checked before anything is added, so a refused call leaves no empty section behind.
  if (!is_valid_name(section) || !is_valid_name(key))
    return false;
  Dictionary* d = section_of(section);
  if (!d) {
    _sections.emplace_back(std::string(section), Dictionary{});
    d = &_sections.back().second;
  }
  d->set(key, std::move(value));
  return true;
}

bool SettingsFile::set_bool(std::string_view s, std::string_view k, bool v) { return set(s, k, v); }
bool SettingsFile::set_int(std::string_view s, std::string_view k, std::int64_t v) {
  return set(s, k, static_cast<long long>(v));
}
bool SettingsFile::set_real(std::string_view s, std::string_view k, double v) {
  return set(s, k, v);
}
bool SettingsFile::set_string(std::string_view s, std::string_view k, std::string_view v) {
  return set(s, k, Variant(v));
}
bool SettingsFile::set_vector2(std::string_view s, std::string_view k, Vector2 v) {
  return set(s, k, v);
}
bool SettingsFile::set_int_pairs(std::string_view s, std::string_view k,
                                 const std::vector<IntPair>& v) {
  Array list;
  list.reserve(v.size());
  for (const IntPair& p : v) {
    // A pair becomes an Array of exactly two integers, the form that format writes as (1, 2) and
    // get_int_pairs reads back.
    list.push_back(Array{static_cast<long long>(p.first), static_cast<long long>(p.second)});
  }
  return set(s, k, std::move(list));
}

bool SettingsFile::has_section(std::string_view section) const {
  return section_of(section) != nullptr;
}

bool SettingsFile::has_key(std::string_view section, std::string_view key) const {
  const Dictionary* d = section_of(section);
  return d && d->has(key);
}

std::vector<std::string> SettingsFile::sections() const {
  std::vector<std::string> out;
  for (const auto& s : _sections)
    out.push_back(s.first);
  return out;
}

std::vector<std::string> SettingsFile::keys(std::string_view section) const {
  const Dictionary* d = section_of(section);
  return d ? d->keys() : std::vector<std::string>{};
}

bool SettingsFile::erase_section(std::string_view section) {
  for (auto it = _sections.begin(); it != _sections.end(); ++it) {
    if (it->first == section) {
      _sections.erase(it);
      // erase has invalidated the iterator, so the loop must not go on; names are unique, so there
      // is no second match to find.
      return true;
    }
  }
  return false;
}

const Variant& SettingsFile::value(std::string_view section, std::string_view key) const {
  const Dictionary* d = section_of(section);
  return d ? d->get(key) : Variant::nil();
}

bool SettingsFile::get_bool(std::string_view s, std::string_view k, bool fallback) const {
  return value(s, k).to_bool(fallback);
}

std::int64_t SettingsFile::get_int(std::string_view s, std::string_view k,
                                   std::int64_t fallback) const {
  return value(s, k).to_int(fallback);
}

double SettingsFile::get_real(std::string_view s, std::string_view k, double fallback) const {
  const Variant& v = value(s, k);
  if (!v.is_number())
    return fallback;
  double d = v.to_real(fallback);
  // A line such as zoom = inf loads without error; the fallback takes over only here.
  return std::isfinite(d) ? d : fallback;
}

std::string SettingsFile::get_string(std::string_view s, std::string_view k,
                                     std::string fallback) const {
  const Variant& v = value(s, k);
  return v.is_string() ? v.as_string() : fallback;
}

Vector2 SettingsFile::get_vector2(std::string_view s, std::string_view k, Vector2 fallback) const {
  const Variant& v = value(s, k);
  if (!v.is_vector2())
    return fallback;
  Vector2 p = v.as_vector2();
  // A component too large for a float was stored as infinite by the parser, so (1e300, 2.0) gives
  // the whole fallback, not a mix.
  return std::isfinite(p.x) && std::isfinite(p.y) ? p : fallback;
}

std::optional<std::vector<SettingsFile::IntPair>>
SettingsFile::get_int_pairs(std::string_view s, std::string_view k) const {
  const Variant& v = value(s, k);
  if (!v.is_array())
    return std::nullopt;
  std::vector<IntPair> out;
  out.reserve(v.as_array().size());
  for (const Variant& e : v.as_array()) {
    const Array& p = e.as_array();
    // One real is enough to refuse the list: [(1, 2), (3.5, 4)] gives nothing, while [] gives an
    // empty vector.
    if (!p[0].is_int() || !p[1].is_int())
      return std::nullopt;
    out.emplace_back(p[0].as_int(), p[1].as_int());
  }
  return out;
}

} // namespace kasdor
