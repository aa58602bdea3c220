/*
 * Checks user names, character names and passwords, and tidies the spacing and case of character
 * names. Text is decoded to code points once, so lengths and letter rules work on characters
 * instead of bytes. The name checks go from length to form to forbidden words and return at the
 * first failure, so one reason is reported even when several apply. Tidying is a separate step
 * that the checks do not perform themselves.
 */
#include "shared/systems/name_validation_system.hpp"

#include <cstdint>
#include <vector>

#include "platform/text.hpp"

namespace kasdor {

// Matched anywhere inside the name, so short entries reach far: "gm" also refuses "Sigmund".
// Entries must be lower case with no spaces or underscores, because the text they are compared
// with has been reduced to that form.
const std::array<std::string_view, 16> NameValidationSystem::RESERVED_WORDS = {
    "admin",      "administrador", "administrator", "moderator", "moderador", "gm",
    "gamemaster", "staff",         "suporte",       "support",   "owner",     "dono",
    "root",       "sistema",       "system",        "kasdor"};

// Obscenities and slurs, English then Portuguese; matched inside longer words too.
const std::array<std::string_view, 20> NameValidationSystem::OFFENSIVE_WORDS = {
    "fuck",      "shit",  "cunt",      "bitch",   "whore",  "nigger", "faggot",
    "caralho",   "porra", "buceta",    "merda",   "foder",  "fodase", "viado",
    "arrombado", "cuzao", "vagabunda", "punheta", "xoxota", "bosta"};

namespace {

// Lies above U+10FFFF, the last Unicode code point, so it cannot be mistaken for a decoded
// character.
constexpr char32_t INVALID = 0xFFFFFFFF;

std::vector<char32_t> decode_utf8(std::string_view s) { return text::decode_utf8(s, INVALID); }

void append_utf8(std::string& out, char32_t cp) { text::append_utf8(out, cp); }

bool is_ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The gaps at 0xD7 and 0xF7 leave out the multiplication and division signs, which sit among the
// Latin-1 letters.
bool is_name_letter(char32_t c) {
  return is_ascii_letter(c) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
         (c >= 0xF8 && c <= 0xFF);
}

// Case mapping of ASCII and the Latin-1 letters; ß and ÿ have no Latin-1 partner and stay.
char32_t to_lower(char32_t c) {
  if (c >= 'A' && c <= 'Z')
    return c + 32;
  // Capital and small letters are 32 apart here as in ASCII: É at 0xC9 becomes é at 0xE9.
  if ((c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE))
    return c + 32;
  return c;
}

char32_t to_upper(char32_t c) {
  if (c >= 'a' && c <= 'z')
    return c - 32;
  if ((c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE))
    return c - 32;
  return c;
}

// An empty reason is what marks the answer as valid, so each refusal must pass a non-empty code.
Dictionary result(std::string_view reason) {
  return Dictionary{{"valid", reason.empty()}, {"reason", std::string(reason)}};
}

// Lower case without spaces and underscores, so "Ad Min" and "ad_min" both hold "admin".
std::string matching_form(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) {
    if (c == ' ' || c == '_')
      continue;
    if (c == INVALID) {
      // A placeholder keeps the letters on either side of a bad byte from joining into a listed
      // word.
      out += '\x7F';
      continue;
    }
    append_utf8(out, to_lower(c));
  }
  return out;
}

template <std::size_t N>
bool holds_any(const std::string& form, const std::array<std::string_view, N>& words) {
  for (std::string_view w : words) {
    if (form.find(w) != std::string::npos)
      return true;
  }
  return false;
}

// Digits and underscores may follow but not lead: "ab_1" fits, "_ab1" and "1abc" do not.
bool is_username_form(const std::vector<char32_t>& cps) {
  if (cps.empty() || !is_ascii_letter(cps[0]))
    return false;
  for (char32_t c : cps) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_')
      return false;
  }
  return true;
}

// `in_word` tells whether the last character was a letter. In "Ana  Li" the second space finds it
// false and the name is refused.
bool is_character_name_form(const std::vector<char32_t>& cps) {
  bool in_word = false;
  for (char32_t c : cps) {
    if (c == ' ') {
      if (!in_word)
        return false; // leading or double space
      in_word = false;
    } else if (is_name_letter(c)) {
      in_word = true;
    } else {
      return false;
    }
  }
  return in_word; // no trailing space, not empty
}

// Ignores case, so "AaA" counts as a triple; "Anna" passes and "Annna" does not. Starting at index
// 2 keeps `i - 2` in range and makes shorter input return false.
bool has_triple(const std::vector<char32_t>& cps) {
  for (std::size_t i = 2; i < cps.size(); ++i) {
    char32_t a = to_lower(cps[i - 2]);
    if (a == to_lower(cps[i - 1]) && a == to_lower(cps[i]))
      return true;
  }
  return false;
}

} // namespace

std::size_t NameValidationSystem::code_point_count(std::string_view text) {
  return decode_utf8(text).size();
}

Dictionary NameValidationSystem::validate_username(std::string_view username) {
  std::vector<char32_t> cps = decode_utf8(username);
  // Both limits are inclusive: 4 and 20 code points pass. An accented letter counts as one, though
  // it takes two bytes.
  if (cps.size() < static_cast<std::size_t>(MIN_USERNAME_LENGTH))
    return result("username_too_short");
  if (cps.size() > static_cast<std::size_t>(MAX_USERNAME_LENGTH))
    return result("username_too_long");
  if (!is_username_form(cps))
    return result("username_invalid_format");
  std::string form = matching_form(cps);
  if (holds_any(form, RESERVED_WORDS))
    return result("username_reserved_word");
  if (holds_any(form, OFFENSIVE_WORDS))
    return result("username_offensive");
  return result("");
}

// Judges the name exactly as given, so a stray outer or double space is refused; a caller that
// tolerates loose spacing has to normalise first.
Dictionary NameValidationSystem::validate_character_name(std::string_view name) {
  std::vector<char32_t> cps = decode_utf8(name);
  if (cps.size() < static_cast<std::size_t>(MIN_CHARACTER_NAME_LENGTH)) {
    return result("character_name_too_short");
  }
  if (cps.size() > static_cast<std::size_t>(MAX_CHARACTER_NAME_LENGTH)) {
    return result("character_name_too_long");
  }
  if (!is_character_name_form(cps) || has_triple(cps))
    return result("character_name_invalid_format");
  // Removing spaces here joins the words, so "Ad Min" is refused as a reserved word.
  std::string form = matching_form(cps);
  if (holds_any(form, RESERVED_WORDS))
    return result("character_name_reserved_word");
  if (holds_any(form, OFFENSIVE_WORDS))
    return result("character_name_offensive");
  return result("");
}

// Counts code points, so "ééé" is too short at 3 despite its 6 bytes. There is no upper limit or
// character rule.
Dictionary NameValidationSystem::validate_password(std::string_view password) {
  if (code_point_count(password) < static_cast<std::size_t>(MIN_PASSWORD_LENGTH)) {
    return result("password_too_short");
  }
  return result("");
}

// A space is remembered and written when the next word begins, which drops trailing spaces and
// merges runs: " ana  MARIA " becomes "Ana Maria".
std::string NameValidationSystem::normalize_character_name(std::string_view name) {
  std::vector<char32_t> cps = decode_utf8(text::trim_controls(name));
  std::string out;
  bool word_start = true;
  bool pending_space = false;
  for (char32_t c : cps) {
    if (c == ' ') {
      // Stays false while nothing has been written, so leading spaces vanish.
      pending_space = !out.empty();
      word_start = true;
      continue;
    }
    if (pending_space)
      out += ' ';
    pending_space = false;
    char32_t mapped = word_start ? to_upper(c) : to_lower(c);
    word_start = false;
    if (c == INVALID) {
      // A bad byte becomes a visible "?", which the character name check then refuses, instead of
      // disappearing unnoticed.
      out += '?';
      continue;
    }
    append_utf8(out, mapped);
  }
  return out;
}

} // namespace kasdor
