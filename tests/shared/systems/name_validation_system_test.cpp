/*
 * Checks the rules for character names, user names and passwords through tables of inputs and
 * expected reason codes, plus the proper-case form of character names. Validators return a
 * Dictionary, which reason_of reduces to its reason, so an empty string in a table means the input
 * is accepted. When an input breaks several rules the order of the checks decides which reason
 * comes back, and one case pins that order. Character names and passwords are measured in code
 * points, not bytes.
 */
#include "shared/systems/name_validation_system.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kasdor {
namespace {

struct NameCase {
  const char* what;
  std::string input;
  const char* reason; // "" when valid
};

std::string reason_of(const Dictionary& r) {
  // Each table row also proves that valid and reason agree: valid exactly when the reason is
  // empty.
  EXPECT_EQ(r.get("valid").to_bool(), r.get("reason").to_string().empty());
  return r.get("reason").to_string();
}

TEST(NameValidationSystem, CharacterNames) {
  // Accented literals are split because a hex escape takes every hex digit after it: without the
  // break, \x89 followed by "ba" would read as one number. Lengths of 3 to 20 are accepted; the
  // twenty code point name takes 23 bytes. The multiplication and division signs sit among the
  // Latin-1 letters, so a plain range test would let them in.
  const NameCase cases[] = {
      {"one word", "Aldric", ""},
      {"two words", "Dark Knight", ""},
      {"lower case is judged before proper case", "dark knight", ""},
      {"Latin-1 letters",
       "\xC3\x89"
       "bano",
       ""},
      {"twenty code points in more bytes",
       "\xC3\x89lodie \xC3\x89"
       "bano Am\xC3\xA9lias",
       ""},
      {"twenty-one code points",
       "\xC3\x89lodie \xC3\x89"
       "bano Am\xC3\xA9liass",
       "character_name_too_long"},
      {"too short", "Al", "character_name_too_short"},
      {"three letters", "Ana", ""},
      {"too long", std::string("Abcdefghijklmnopqrstuvwxyz"), "character_name_too_long"},
      {"digit", "Aldric1", "character_name_invalid_format"},
      {"leading space", " Aldric", "character_name_invalid_format"},
      {"trailing space", "Aldric ", "character_name_invalid_format"},
      {"double space", "Dark  Knight", "character_name_invalid_format"},
      {"apostrophe", "O'Neil", "character_name_invalid_format"},
      {"hyphen", "Jean-Luc", "character_name_invalid_format"},
      {"multiplication sign",
       "Ab\xC3\x97"
       "cd",
       "character_name_invalid_format"},
      {"division sign",
       "Ab\xC3\xB7"
       "cd",
       "character_name_invalid_format"},
      {"broken UTF-8",
       "Ab\xC3"
       "cd",
       "character_name_invalid_format"},
      {"three in a row, case ignored", "Aaaric", "character_name_invalid_format"},
      {"three accented in a row, case ignored", "B\xC3\x89\xC3\xA9\xC3\x89t",
       "character_name_invalid_format"},
      {"two in a row is fine", "Aaric", ""},
      {"reserved word", "Admin", "character_name_reserved_word"},
      {"reserved word inside a word", "Dogma", "character_name_reserved_word"},
      {"reserved word across words", "Ad Min", "character_name_reserved_word"},
      {"reserved before offensive", "Admin Merda", "character_name_reserved_word"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(reason_of(NameValidationSystem::validate_character_name(c.input)), c.reason)
        << c.what;
  }
}

TEST(NameValidationSystem, OffensiveWordsAreFoundAloneAndInsideLongerWords) {
  for (std::string_view w : NameValidationSystem::OFFENSIVE_WORDS) {
    std::string word(w);
    // Subtracting 32 turns an ASCII lower-case letter into its capital, 'a' 97 into 'A' 65, so
    // each listed word must begin with one.
    word[0] = static_cast<char>(word[0] - 32);
    EXPECT_EQ(reason_of(NameValidationSystem::validate_character_name(word)),
              "character_name_offensive")
        << w;
    // A listed word must fit these frames too: with the four extra letters it may not pass 20 code
    // points, and it may not contain a reserved word, because that reason is reported first.
    EXPECT_EQ(
        reason_of(NameValidationSystem::validate_character_name("Ol" + std::string(w) + "ia")),
        "character_name_offensive")
        << w;
    EXPECT_EQ(reason_of(NameValidationSystem::validate_username("xx_" + std::string(w))),
              "username_offensive")
        << w;
  }
}

TEST(NameValidationSystem, UserNames) {
  // The twenty-character name ends in a run of 17 letters a, so the limit on repeated letters in
  // character names does not hold here. Capitals and underscores do not hide a reserved word, and
  // a final line break is refused like other signs.
  const NameCase cases[] = {
      {"letters, digit and underscore", "player_one", ""},
      {"four characters", "abcd", ""},
      {"twenty characters", std::string(20, 'a').replace(2, 1, "b"), ""},
      {"too short", "abc", "username_too_short"},
      {"too long", "a" + std::string(20, 'b'), "username_too_long"},
      {"starts with a digit", "1player", "username_invalid_format"},
      {"starts with an underscore", "_player", "username_invalid_format"},
      {"sign", "player!", "username_invalid_format"},
      {"space", "play er", "username_invalid_format"},
      {"trailing line break", "player\n", "username_invalid_format"},
      {"accented letter",
       "jos\xC3\xA9"
       "a",
       "username_invalid_format"},
      {"reserved word", "gamemaster_bob", "username_reserved_word"},
      {"reserved word first", "admin_lord", "username_reserved_word"},
      {"reserved word split by underscore", "ad_min", "username_reserved_word"},
      {"reserved word in capitals", "ROOTS", "username_reserved_word"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(reason_of(NameValidationSystem::validate_username(c.input)), c.reason) << c.what;
  }
}

TEST(NameValidationSystem, Passwords) {
  // Five accented letters take ten bytes and are still too short: the minimum of six counts code
  // points. Spaces are accepted.
  const NameCase cases[] = {
      {"five characters", "abcde", "password_too_short"},
      {"six characters", "abcdef", ""},
      {"five accented characters are five, not ten bytes",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "password_too_short"},
      {"a long pass phrase with spaces", "correct horse battery staple", ""},
      {"empty", "", "password_too_short"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(reason_of(NameValidationSystem::validate_password(c.input)), c.reason) << c.what;
  }
}

TEST(NameValidationSystem, ProperCase) {
  // Runs of spaces shrink to one, outer white space goes, and case changes reach accented letters:
  // byte pair C3 A9 becomes C3 89 at the start of a word. Empty input stays empty.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"aldric", "Aldric"},
      {"ALDRIC", "Aldric"},
      {"dark knight", "Dark Knight"},
      {"dARK   kNIGHT", "Dark Knight"},
      {"\t  fenwick \n", "Fenwick"},
      {"\xC3\x89"
       "BANO",
       "\xC3\x89"
       "bano"},
      {"\xC3\xA9"
       "bano",
       "\xC3\x89"
       "bano"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameValidationSystem::normalize_character_name(c.in), c.out) << c.in;
  }
}

} // namespace
} // namespace kasdor
