/*
 * Reads one settings value from text and writes one back in a form that keeps its type. parse
 * picks the form from the first character and passes one Cursor by reference through the helpers,
 * each going on where the last one stopped. After a success the cursor must be at the end of the
 * text, or the value is refused. format is the counterpart: it marks finite reals with a point or
 * an exponent and escapes strings, so that parse can tell the types apart.
 */
#include "platform/settings_value_syntax.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/hex.hpp"

namespace kasdor {

namespace {

// A cursor over one value's text.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;

  void skip_space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
  }
  // Blanks before c are skipped even when c is not there; the character itself is taken only on a
  // match.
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

// Lower-case letters are let in so that inf and nan, and also a slip such as 12abc, form one token
// that is judged as a whole.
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
  // 'i' and 'n' catch inf and nan. 7 stays an integer, while 7.0 and 7e0 are reals.
  bool is_real = tok.find_first_of(".eEin") != std::string_view::npos;
  if (!is_real) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(first, last, v);
    // An integer beyond int64 is an error, and so is a leftover: 12abc stops at 'a', short of
    // last.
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
      // Both digits must be present before they are read; \x41 gives 4 * 16 + 1 = 65, the letter
      // A.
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
      // An unknown escape refuses the value rather than dropping the backslash.
      return std::nullopt;
    }
  }
  return std::nullopt; // unterminated
}

// "(a, b)": two numbers.
std::optional<std::pair<Variant, Variant>> parse_pair(Cursor& c) {
  // Both eat and parse_number skip blanks first, so ( 1 ,2 ) reads like (1, 2).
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

std::string format_real(double v) {
  if (std::isnan(v))
    return "nan";
  if (std::isinf(v))
    return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, p);
  // to_chars writes 2.0 as 2, which parse_number would take for an integer, so .0 is added; 1e+300
  // has its exponent already.
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

// Shortest text that reads back as the same float.
std::string format_float(float v) {
  if (!std::isfinite(v))
    return format_real(v);
  char buf[64];
  // Widening to double first would write 0.1f as 0.10000000149011612 instead of 0.1.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, p);
  if (s.find_first_of(".e") == std::string::npos)
    s += ".0";
  return s;
}

std::string format_string(const std::string& v) {
  std::string out = "\"";
  static const char* HEX = "0123456789abcdef";
  // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the < 0x20 test and
  // index HEX out of range; unsigned char prevents that.
  for (unsigned char ch : v) {
    switch (ch) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      // SettingsFile::parse cuts the text at newlines before it looks at quotes, so a raw one
      // would split the string.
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
        // 0x1b becomes \x1b: the high four bits give 1, the low four give b.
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

} // namespace

std::string_view SettingsValueSyntax::trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  // '\r' goes only from the end, where a CRLF line ending leaves it.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<Variant> SettingsValueSyntax::parse(std::string_view text) {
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
        // A comma calls for another pair, so [(1, 2),] is refused.
        auto p = parse_pair(c);
        if (!p)
          return std::nullopt;
        // Integers keep their type here, unlike in the Vector2 case, so get_int_pairs can test for
        // them.
        list.push_back(Array{std::move(p->first), std::move(p->second)});
      } while (c.eat(','));
      if (!c.eat(']'))
        return std::nullopt;
    }
    result = Variant(std::move(list));
  } else {
    std::string_view rest = trim(text.substr(c.i));
    if (rest == "true") {
      // Moved by hand, since no helper read the word and the check below wants the cursor at the
      // end.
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

std::string SettingsValueSyntax::format(const Variant& v) {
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
      // Cleared only for a pair that is written, so an entry left out leaves no stray comma.
      first = false;
      // Parsed lists may hold reals; they are written back as they came.
      out.append("(").append(format(pair[0])).append(", ").append(format(pair[1])).append(")");
    }
    return out + "]";
  }
  default:
    return "false"; // setters store no other type
  }
}

} // namespace kasdor
