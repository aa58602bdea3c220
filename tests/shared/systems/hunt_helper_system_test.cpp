/*
 * Checks the rules of a timed helper: when its time runs out, what a purchase adds, and how a
 * client's settings are reduced to a record that can be stored. Most tests walk a table of cases
 * and print the case's text when one fails. The sanitizing tests pass in known() as the permitted
 * item names and compare whole dictionaries, so an extra or missing key fails as surely as a wrong
 * value. The tests share no state, and the current time is passed in as a plain number, so no
 * clock is involved.
 */
#include "shared/data/hunt_helper_data.hpp"
#include "shared/systems/hunt_helper_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kasdor {
namespace {

using HH = HuntHelperSystem;

// Builds the smallest record the time functions accept, with the end as its one key.
Dictionary ending(std::int64_t expires_at) { return Dictionary{{"expires_at", expires_at}}; }

// The end itself no longer counts as active: with an end of 1000, a now of 1000 gives inactive and
// 0 seconds left. Past ends also give 0, never a negative number. An end stored as text is not
// parsed but treated like a missing one. The payload must agree with the two direct calls and
// carry the record unchanged under "config", even when its end is missing or of the wrong type.
TEST(HuntHelperSystem, ActiveStrictlyBeforeTheEnd) {
  struct Case {
    const char* shows;
    Dictionary record;
    std::int64_t now;
    bool active;
    std::int64_t left;
  };
  const Case cases[] = {
      {"an end after now", ending(2000), 1000, true, 1000},
      {"an end at now", ending(1000), 1000, false, 0},
      {"an end in the past", ending(500), 1000, false, 0},
      {"never bought", ending(0), 0, false, 0},
      {"no end at all", Dictionary{}, 1000, false, 0},
      {"an end of the wrong type", Dictionary{{"expires_at", "9999"}}, 1000, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HH::is_active(c.record, c.now), c.active) << c.shows;
    EXPECT_EQ(HH::seconds_left(c.record, c.now), c.left) << c.shows;
    const Dictionary state = HH::build_state_payload(c.record, c.now);
    EXPECT_EQ(state.get("is_active"), Variant(c.active)) << c.shows;
    EXPECT_EQ(state.get("seconds_left"), Variant(c.left)) << c.shows;
    EXPECT_EQ(state.get("config"), Variant(c.record)) << c.shows;
  }
  // The true difference here is 2^64 - 1, which does not fit in a signed 64-bit integer, so a
  // plain subtraction would be undefined behaviour.
  EXPECT_EQ(HH::seconds_left(ending(std::numeric_limits<std::int64_t>::max()),
                             std::numeric_limits<std::int64_t>::min()),
            std::numeric_limits<std::int64_t>::max())
      << "saturates instead of overflowing";
}

// The 30 days count from the later of the old end and now. Buying early therefore loses nothing,
// and an expired record does not get its days added to a date already past. With 1000 s left, an
// end of 2000 becomes 2594000; an end of 1000 that passed 1000 s ago gives the same, counted from
// a now of 2000.
TEST(HuntHelperSystem, APurchaseAddsThirtyDaysToWhatIsLeft) {
  constexpr std::int64_t DAYS_30 = 30 * 86400;
  EXPECT_EQ(HH::DURATION_SECONDS, DAYS_30);
  EXPECT_EQ(HH::grant(2000, 1000), 2000 + DAYS_30) << "1000 s left";
  EXPECT_EQ(HH::grant(1000, 2000), 2000 + DAYS_30) << "ended 1000 s ago";
  EXPECT_EQ(HH::grant(2000, 2000), 2000 + DAYS_30) << "ends now";
  EXPECT_EQ(HH::grant(0, 1'700'000'000), 1'700'000'000 + DAYS_30) << "never bought";
}

// The second argument, 7, is the fallback. No usable value in the table leads to 7, so that result
// proves that the fallback was taken.
TEST(HuntHelperSystem, PercentsBecomeWholeNumbersFromZeroTo99) {
  struct Case {
    const char* shows;
    Variant value;
    std::int64_t expected;
  };
  // Values that are numbers, or text that is a number throughout, are cut to whole numbers and
  // clamped; the rest take the fallback. The size of a real has to be dealt with before it is
  // converted, because casting 1e300 or an infinity to an integer is undefined in C++. NaN has no
  // place in the range, so it counts as no number at all.
  const Case cases[] = {
      {"999", Variant(999), 99},
      {"100", Variant(100), 99},
      {"99", Variant(99), 99},
      {"-5", Variant(-5), 0},
      {"-1", Variant(-1), 0},
      {"a real is cut", Variant(42.9), 42},
      {"a huge real", Variant(1e300), 99},
      {"infinity", Variant(-std::numeric_limits<double>::infinity()), 0},
      {"NaN takes the fallback", Variant(std::nan("")), 7},
      {"a number as text", Variant("80"), 80},
      {"a real as text is cut", Variant("80.7"), 80},
      {"text that is no number takes the fallback", Variant("eighty"), 7},
      {"text with a number and more takes the fallback", Variant("80%"), 7},
      {"empty text takes the fallback", Variant(""), 7},
      {"a boolean takes the fallback", Variant(true), 7},
      {"nothing takes the fallback", Variant(), 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HH::sanitize_percent(c.value, 7), c.expected) << c.shows;
  EXPECT_EQ(HH::sanitize_percent(Variant(), 500), 99) << "the fallback is clamped too";
}

// The item names auto loot may store. They are the keys; "Made Up Item" is left out on purpose so
// that a test can see it dropped.
Dictionary known() {
  return Dictionary{{"Gold Coin", true}, {"Small Health Potion", true}, {"Slime Jelly", true}};
}

TEST(HuntHelperSystem, CleaningKeepsOnlyTheRecordsKeysInOrder) {
  // Each section carries a different defect: an unknown key, a percent too high or too low, text
  // in place of a section, a missing percent, and a list with an unknown name, a number and a
  // duplicate. "expires_at" must not survive, or a client could set its own end.
  const Dictionary sent{
      {"expires_at", 4'000'000'000},
      {"cheat", true},
      {"enabled", true},
      {"heal", Dictionary{{"enabled", true}, {"hp_percent", 999}, {"extra", 1}}},
      {"mana_potion", Dictionary{{"enabled", true}, {"mana_percent", -5}}},
      {"health_potion", "not a section"},
      {"heal_friend", Dictionary{{"enabled", true}, {"target_name", " Ann "}}},
      {"auto_loot", Dictionary{{"enabled", true},
                               {"item_names", Array{"Gold Coin", "Made Up Item", 5, "Gold Coin",
                                                    "Small Health Potion"}}}},
  };
  // A broken section is replaced by its disabled default, while a usable one is repaired key by
  // key: 999 becomes 99, -5 becomes 0, and the missing friend percent becomes 50. The friend's
  // name keeps its surrounding spaces. Of the five loot entries two remain, in the order of their
  // first appearance.
  const Dictionary expected{
      {"enabled", true},
      {"heal", Dictionary{{"enabled", true}, {"hp_percent", 99}}},
      {"health_potion", Dictionary{{"enabled", false}, {"hp_percent", 30}}},
      {"mana_potion", Dictionary{{"enabled", true}, {"mana_percent", 0}}},
      {"heal_friend", Dictionary{{"enabled", true}, {"target_name", " Ann "}, {"hp_percent", 50}}},
      {"auto_loot",
       Dictionary{{"enabled", true}, {"item_names", Array{"Gold Coin", "Small Health Potion"}}}},
  };
  EXPECT_EQ(HH::sanitize_config(sent, known()), expected);
}

TEST(HuntHelperSystem, MissingSectionsTakeTheirDefaultsDisabled) {
  Dictionary defaults = HuntHelperData::default_config();
  // The sanitized config never holds the end, so the defaults are compared without it.
  defaults.erase("expires_at");
  // The cases below still need the untouched defaults, so the edits go into a second dictionary.
  Dictionary only_loot = defaults;
  only_loot.set("enabled", true);
  only_loot.set("auto_loot", Dictionary{{"enabled", true}, {"item_names", Array{"Slime Jelly"}}});
  struct Case {
    const char* shows;
    Dictionary sent;
    Dictionary expected;
  };
  const Case cases[] = {
      {"an empty payload", Dictionary{}, defaults},
      {"only enabled and auto loot",
       Dictionary{
           {"enabled", true},
           {"auto_loot", Dictionary{{"enabled", true}, {"item_names", Array{"Slime Jelly"}}}}},
       only_loot},
      {"item names that are no list",
       Dictionary{{"auto_loot", Dictionary{{"item_names", "Slime Jelly"}}}}, defaults},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HH::sanitize_config(c.sent, known()), c.expected) << c.shows;
}

// Every section's switch and percent, sent as each type a client may use.
TEST(HuntHelperSystem, SwitchesAreTruthValuesAndPercentsWholeNumbersBeforeTheClamp) {
  struct Case {
    const char* shows;
    Variant value;
    bool enabled;         // when sent as "enabled"
    std::int64_t percent; // when sent as the percent; -1: the section's default
  };
  // The same value is read by two different rules. As a switch, a boolean counts as itself and a
  // number is on unless it is zero or NaN, so -3 is on; text is off whatever it says, even "true".
  // As a percent, numeric text does count and may have spaces around it, while booleans, NaN and
  // containers fall back to the section's default. -1 can mark that default because a clamped
  // percent is never negative.
  const Case cases[] = {
      {"true", Variant(true), true, -1},
      {"false", Variant(false), false, -1},
      {"1", Variant(1), true, 1},
      {"0", Variant(0), false, 0},
      {"-3", Variant(-3), true, 0},
      {"80", Variant(80), true, 80},
      {"80.7", Variant(80.7), true, 80},
      {"0.0", Variant(0.0), false, 0},
      {"NaN", Variant(std::nan("")), false, -1},
      {"\"80\"", Variant("80"), false, 80},
      {"\"80.7\"", Variant("80.7"), false, 80},
      {"\" 42 \"", Variant(" 42 "), false, 42},
      {"\"150\"", Variant("150"), false, 99},
      {"\"true\"", Variant("true"), false, -1},
      {"\"\"", Variant(""), false, -1},
      {"null", Variant(), false, -1},
      {"a list", Variant(Array{1}), false, -1},
      {"a dictionary", Variant(Dictionary{{"v", 1}}), false, -1},
      {"a vector", Variant(Vector2{1, 1}), false, -1},
  };
  struct Section {
    const char* name;
    const char* percent_key;
    std::int64_t default_percent;
  };
  const Section sections[] = {{"heal", "hp_percent", 50},
                              {"health_potion", "hp_percent", 30},
                              {"mana_potion", "mana_percent", 30},
                              {"heal_friend", "hp_percent", 50}};
  // Running each value through each section catches a section that reads its keys differently from
  // the others. The trace names both, since a failure inside two loops would otherwise not show
  // which pair caused it.
  for (const Case& c : cases) {
    for (const Section& s : sections) {
      SCOPED_TRACE(std::string(c.shows) + " in " + s.name);
      // One value fills the main switch, the section's switch and percent, and the auto loot
      // switch, so a single call covers all four.
      const Dictionary sent{{"enabled", c.value},
                            {s.name, Dictionary{{"enabled", c.value}, {s.percent_key, c.value}}},
                            {"auto_loot", Dictionary{{"enabled", c.value}}}};
      const Dictionary r = HH::sanitize_config(sent, known());
      const Dictionary& section = r.get(s.name).as_dictionary();
      EXPECT_EQ(r.get("enabled"), Variant(c.enabled));
      EXPECT_EQ(section.get("enabled"), Variant(c.enabled));
      EXPECT_EQ(r.get("auto_loot").as_dictionary().get("enabled"), Variant(c.enabled));
      // For "150" the mana section must give 99, the clamped number, but for "true" it must give
      // 30, its own default.
      EXPECT_EQ(section.get(s.percent_key), Variant(c.percent < 0 ? s.default_percent : c.percent));
    }
  }
}

// A name over 20 characters is dropped whole rather than shortened, since a cut name could match a
// different character. The limit is tried on both sides, at 20 and 21. A number is not turned into
// text, and "(none)" is stored like any other name.
TEST(HuntHelperSystem, AFriendNameLongerThanAnyCharacterNameIsStoredEmpty) {
  struct Case {
    const char* shows;
    Variant name;
    std::string stored;
  };
  const Case cases[] = {
      {"20 letters, the longest name", Variant(std::string(20, 'a')), std::string(20, 'a')},
      {"21 letters", Variant(std::string(21, 'a')), ""},
      {"a megabyte", Variant(std::string(1 << 20, 'a')), ""},
      {"not text", Variant(12), ""},
      {"the panel's (none)", Variant("(none)"), "(none)"},
  };
  for (const Case& c : cases) {
    const Dictionary r = HH::sanitize_config(
        Dictionary{{"heal_friend", Dictionary{{"target_name", c.name}}}}, known());
    EXPECT_EQ(r.get("heal_friend").as_dictionary().get("target_name"), Variant(c.stored))
        << c.shows;
  }
}

} // namespace
} // namespace kasdor
