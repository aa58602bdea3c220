#include "platform/settings_file.hpp"

#include "platform/atomic_file.hpp"
#include "platform/hex.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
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

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A cursor over one value's text.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;

  void skip_space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
  }
  bool eat(char c) {
    skip_space();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool at_end() {
    skip_space();
    return i >= s.size();
  }
};

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' ||
         (c >= 'a' && c <= 'z');
}

// An integer or a real; reals are told apart by '.', an exponent or inf/nan.
std::optional<Variant> parse_number(Cursor& c) {
  c.skip_space();
  std::size_t start = c.i;
  while (c.i < c.s.size() && is_number_char(c.s[c.i]))
    ++c.i;
  std::string_view tok = c.s.substr(start, c.i - start);
  if (tok.empty())
    return std::nullopt;
  const char* first = tok.data();
  const char* last = tok.data() + tok.size();
  bool is_real = tok.find_first_of(".eEin") != std::string_view::npos;
  if (!is_real) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || p != last)
      return std::nullopt;
    return Variant(static_cast<long long>(v));
  }
  if (tok == "inf" || tok == "+inf")
    return Variant(std::numeric_limits<double>::infinity());
  if (tok == "-inf")
    return Variant(-std::numeric_limits<double>::infinity());
  if (tok == "nan" || tok == "-nan")
    return Variant(std::numeric_limits<double>::quiet_NaN());
  double v = 0.0;
  auto [p, ec] = std::from_chars(first, last, v);
  // Out-of-range reals parse as errors; keep them as non-finite, which readers treat as missing.
  if (ec == std::errc::result_out_of_range && p == last) {
    return Variant(std::numeric_limits<double>::infinity());
  }
  if (ec != std::errc() || p != last)
    return std::nullopt;
  return Variant(v);
}

std::optional<Variant> parse_string(Cursor& c) {
  std::string out;
  ++c.i; // opening quote
  while (c.i < c.s.size()) {
    char ch = c.s[c.i++];
    if (ch == '"')
      return Variant(std::move(out));
    if (ch != '\\') {
      out.push_back(ch);
      continue;
    }
    if (c.i >= c.s.size())
      return std::nullopt;
    char e = c.s[c.i++];
    switch (e) {
    case '\\':
      out.push_back('\\');
      break;
    case '"':
      out.push_back('"');
      break;
    case 'n':
      out.push_back('\n');
      break;
    case 'r':
      out.push_back('\r');
      break;
    case 't':
      out.push_back('\t');
      break;
    case 'x': {
      if (c.i + 2 > c.s.size())
        return std::nullopt;
      int hi = hex_value(c.s[c.i]);
      int lo = hex_value(c.s[c.i + 1]);
      if (hi < 0 || lo < 0)
        return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      c.i += 2;
      break;
    }
    default:
      return std::nullopt;
    }
  }
  return std::nullopt; // unterminated
}

// "(a, b)": two numbers.
std::optional<std::pair<Variant, Variant>> parse_pair(Cursor& c) {
  if (!c.eat('('))
    return std::nullopt;
  auto a = parse_number(c);
  if (!a || !c.eat(','))
    return std::nullopt;
  auto b = parse_number(c);
  if (!b || !c.eat(')'))
    return std::nullopt;
  return std::make_pair(std::move(*a), std::move(*b));
}

// Out of float range becomes infinite instead of undefined.
float to_float(double d) {
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(d);
}

std::optional<Variant> parse_value(std::string_view text) {
  Cursor c{text};
  c.skip_space();
  if (c.i >= text.size())
    return std::nullopt;
  std::optional<Variant> result;
  char first = text[c.i];
  if (first == '"') {
    result = parse_string(c);
  } else if (first == '(') {
    auto p = parse_pair(c);
    if (!p)
      return std::nullopt;
    // A pair of reals; a stored non-finite or out-of-range component is kept as such and
    // refused by the reader.
    result = Variant(Vector2{to_float(p->first.to_real(NAN)), to_float(p->second.to_real(NAN))});
  } else if (first == '[') {
    ++c.i;
    Array list;
    if (!c.eat(']')) {
      do {
        auto p = parse_pair(c);
        if (!p)
          return std::nullopt;
        list.push_back(Array{std::move(p->first), std::move(p->second)});
      } while (c.eat(','));
      if (!c.eat(']'))
        return std::nullopt;
    }
    result = Variant(std::move(list));
  } else {
    std::string_view rest = trim(text.substr(c.i));
    if (rest == "true") {
      c.i = text.size();
      result = Variant(true);
    } else if (rest == "false") {
      c.i = text.size();
      result = Variant(false);
    } else {
      result = parse_number(c);
    }
  }
  if (!result || !c.at_end())
    return std::nullopt;
  return result;
}

std::string format_real(double v) {
  if (std::isnan(v))
    return "nan";
  if (std::isinf(v))
    return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, p);
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

// Shortest text that reads back as the same float.
std::string format_float(float v) {
  if (!std::isfinite(v))
    return format_real(v);
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, p);
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

std::string format_string(const std::string& v) {
  std::string out = "\"";
  static const char* HEX = "0123456789abcdef";
  for (unsigned char ch : v) {
    switch (ch) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (ch < 0x20 || ch == 0x7f) {
        out += "\\x";
        out.push_back(HEX[ch >> 4]);
        out.push_back(HEX[ch & 15]);
      } else {
        out.push_back(static_cast<char>(ch));
      }
    }
  }
  out += '"';
  return out;
}

std::string format_value(const Variant& v);

std::string format_value(const Variant& v) {
  switch (v.type()) {
  case Variant::Type::BOOL:
    return v.as_bool() ? "true" : "false";
  case Variant::Type::INT:
    return std::to_string(v.as_int());
  case Variant::Type::REAL:
    return format_real(v.as_real());
  case Variant::Type::STRING:
    return format_string(v.as_string());
  case Variant::Type::VECTOR2: {
    Vector2 p = v.as_vector2();
    return std::string("(")
        .append(format_float(p.x))
        .append(", ")
        .append(format_float(p.y))
        .append(")");
  }
  case Variant::Type::ARRAY: {
    std::string out = "[";
    bool first = true;
    for (const Variant& e : v.as_array()) {
      // Only pairs belong in a list; anything else a caller put there is left out.
      if (!e.is_array() || e.as_array().size() != 2)
        continue;
      const Array& pair = e.as_array();
      if (!first)
        out += ", ";
      first = false;
      // Parsed lists may hold reals; they are written back as they came.
      out.append("(")
          .append(format_value(pair[0]))
          .append(", ")
          .append(format_value(pair[1]))
          .append(")");
    }
    return out + "]";
  }
  default:
    return "false"; // setters store no other type
  }
}

} // namespace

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
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#')
      continue;
    if (line.front() == '[') {
      if (line.back() != ']')
        return std::nullopt;
      std::string_view name = trim(line.substr(1, line.size() - 2));
      if (!is_valid_name(name))
        return std::nullopt;
      current = file.section_of(name);
      if (!current) {
        file._sections.emplace_back(std::string(name), Dictionary{});
        current = &file._sections.back().second;
      }
      continue;
    }
    if (!current)
      return std::nullopt;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return std::nullopt;
    std::string_view key = trim(line.substr(0, eq));
    if (!is_valid_name(key))
      return std::nullopt;
    std::optional<Variant> v = parse_value(line.substr(eq + 1));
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
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream buf;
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
      out += keys.key_at(i) + " = " + format_value(keys.value_at(i)) + "\n";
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
    if (!p[0].is_int() || !p[1].is_int())
      return std::nullopt;
    out.emplace_back(p[0].as_int(), p[1].as_int());
  }
  return out;
}

} // namespace kasdor
