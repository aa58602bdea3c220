// spell_hotkeys.cfg: everything the bar keeps comes back as written, and a hostile or broken
// file gives defaults without a crash, after which the next save is a valid file again.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "client/ui/hotkeys/spell_hotkeys_config.hpp"
#include "platform/settings_file.hpp"
#include "tests/client/ui/hotkeys/hotkey_test_dir.hpp"

namespace kasdor {
namespace {

// Every test works on one path inside the fixture's own directory object. A test either saves a
// config there or writes raw text, then loads the path and compares whole objects with ==. The
// parameterised suite derives from the same fixture and takes one row of text per run, so a new
// broken input is a new row and not a new test. A row's expected value separates a readable file,
// whose unusable values stay at their defaults, from one for which load returns nothing.
class SpellHotkeysConfigTest : public ::testing::Test {
protected:
  std::filesystem::path path() const { return store.dir() / SpellHotkeysConfig::FILE_NAME; }
  // Binary mode keeps the newlines and odd bytes of the rows exactly as given on every platform.
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before
  // load opens the file.
  void write(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
  HotkeyTestDir store;
};

TEST_F(SpellHotkeysConfigTest, EveryKeyRoundTrips) {
  SpellHotkeysConfig c;
  c.hotkeys_visiveis = false;
  c.auto_target_spells = true;
  c.width_scale = 2.25;
  c.slots_travados = true;
  c.lock_btn_pos = Vector2{-12.5f, 300};
  c.slots[0] = {"spell", "Fire Storm", 58, "", Vector2{10, 20}};
  // The quote, equals sign, bracket and newline also have a meaning in the file's syntax, so this
  // name survives only if save escapes it and load undoes that.
  c.slots[3] = {"spell", "Heal Friend", 59, "Zé \"=]\n", Vector2{1000, -40}};
  // No position must come back as nullopt, which differs from slot 9, where (0, 0) is a real
  // position.
  c.slots[7] = {"item", "Small Mana Potion", 0, "", std::nullopt};
  c.slots[9] = {"action", "autoloot", 4, "", Vector2{0, 0}};
  ASSERT_TRUE(c.save(path()));
  std::optional<SpellHotkeysConfig> back = SpellHotkeysConfig::load(path());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, c);
}

TEST_F(SpellHotkeysConfigTest, AMissingFileIsNoConfig) {
  EXPECT_FALSE(SpellHotkeysConfig::load(path()));
}

struct HostileRow {
  const char* name;
  std::string text;
  // What the read gives; nullopt: the file is unreadable (all defaults).
  std::optional<SpellHotkeysConfig> expected;
};

// Starts from the defaults, so a row names only the fields that the read should change.
SpellHotkeysConfig with(void (*change)(SpellHotkeysConfig&)) {
  SpellHotkeysConfig c;
  change(c);
  return c;
}

class HostileFiles : public SpellHotkeysConfigTest,
                     public ::testing::WithParamInterface<HostileRow> {};

TEST_P(HostileFiles, GiveDefaultsNoCrashAndAValidNextSave) {
  write(GetParam().text);
  std::optional<SpellHotkeysConfig> got = SpellHotkeysConfig::load(path());
  EXPECT_EQ(got.has_value(), GetParam().expected.has_value());
  if (got && GetParam().expected) {
    EXPECT_EQ(*got, *GetParam().expected);
  }
  // An unreadable file goes on with a default config, which is saved over the broken one.
  SpellHotkeysConfig next = got.value_or(SpellHotkeysConfig{});
  ASSERT_TRUE(next.save(path()));
  std::optional<SpellHotkeysConfig> again = SpellHotkeysConfig::load(path());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, next);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileFiles,
    ::testing::Values(
        HostileRow{"wrong_types",
                   "[geral]\nhotkeys_visiveis = 3\nwidth_scale = \"wide\"\nslots_travados = (1.0, "
                   "2.0)\nlock_btn_pos = true\n[slots]\nslot_0_type = 5\nslot_0_key = \"F1\"\n"
                   "slot_0_pos = \"here\"\nslot_1_name = false\n",
                   SpellHotkeysConfig{}},
        HostileRow{"nan_and_inf",
                   "[geral]\nwidth_scale = nan\nlock_btn_pos = (inf, 3.0)\n[slots]\nslot_2_pos = "
                   "(1.0, -inf)\n",
                   SpellHotkeysConfig{}},
        HostileRow{"sizes_out_of_range_taken_as_stored",
                   "[geral]\nwidth_scale = 3.0\n[slots]\nslot_4_key = 99999999999\nslot_4_pos = "
                   "(-5000.0, 90000.0)\nslot_12_type = \"spell\"\n",
                   with([](SpellHotkeysConfig& c) {
                     c.width_scale = 3.0;
                     // The key does not fit in 32 bits and must not be cut. The text also sets a
                     // type for slot 12, which has no counterpart here, so that entry must leave
                     // the config untouched.
                     c.slots[4].key = 99999999999;
                     c.slots[4].pos = Vector2{-5000, 90000};
                   })},
        HostileRow{"target_name_with_quotes_equals_brackets_newline",
                   "[slots]\nslot_5_type = \"spell\"\nslot_5_name = \"Heal Friend\"\n"
                   "slot_5_target_name = \"a\\\"b=c]\\nd ç\"\n",
                   with([](SpellHotkeysConfig& c) {
                     c.slots[5].type = "spell";
                     c.slots[5].name = "Heal Friend";
                     c.slots[5].target_name = "a\"b=c]\nd ç";
                   })},
        HostileRow{"truncated", "[geral]\nhotkeys_visiveis = tr", std::nullopt},
        HostileRow{"garbage", std::string("\x00\xff\xfe[[[ = =\n\x01", 10), std::nullopt},
        HostileRow{"empty_file", "", SpellHotkeysConfig{}}),
    [](const ::testing::TestParamInfo<HostileRow>& i) { return std::string(i.param.name); });

} // namespace
} // namespace kasdor
