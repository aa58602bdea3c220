/*
 * Exercises SettingsFile, a typed store of keys grouped in sections, both as text in memory and as
 * a file on disk. The in-memory tests set or parse values, then read them back through typed
 * getters whose fallback shows when a value is absent or of the wrong type. The disk tests use a
 * fixture with a folder of their own, and check that a save replaces the whole file or leaves the
 * old one as it was.
 */
#include "platform/settings_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace kasdor {
namespace {

namespace fs = std::filesystem;

class SettingsFileOnDisk : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder is named after the running test, so tests with different names do not touch each
    // other's files. Removing it first clears what a run that stopped before TearDown left behind.
    dir = fs::path(KASDOR_BINARY_DIR) / "test_tmp" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write_raw(const fs::path& p, const std::string& text) {
    // Binary mode writes the bytes exactly as given. The temporary stream is closed at the end of
    // this statement, so the file is complete when the caller loads it.
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path dir;
};

TEST(SettingsFile, RoundTripsEveryType) {
  SettingsFile f;
  ASSERT_TRUE(f.set_bool("geral", "visivel", true));
  f.set_bool("geral", "off", false);
  f.set_int("geral", "modo", -1);
  // The smallest 64-bit integer has no positive counterpart, so reading the digits first and
  // negating afterwards would overflow.
  f.set_int("geral", "big", std::numeric_limits<std::int64_t>::min());
  f.set_real("geral", "zoom", 0.15);
  f.set_real("geral", "whole", 2.0);
  // Holds the quote, backslash and line break that need escaping, characters that carry meaning in
  // the layout, non-ASCII letters and a control byte.
  f.set_string("geral", "nome", "Olá \"mundo\"\n\t\\ ; # [x] = 1\x01");
  f.set_string("geral", "empty", "");
  f.set_vector2("geral", "pos", Vector2{215.5f, -16.0f});
  f.set_int_pairs("explored", "overworld", {{1, 2}, {-3, 4}});
  f.set_int_pairs("explored", "underground", {});

  std::optional<SettingsFile> back = SettingsFile::parse(f.to_text());
  ASSERT_TRUE(back.has_value()) << f.to_text();
  EXPECT_EQ(back->sections(), (std::vector<std::string>{"geral", "explored"}));
  // Each fallback passed to these getters differs from the stored value, so a lost key fails the
  // test instead of passing by chance.
  EXPECT_TRUE(back->get_bool("geral", "visivel", false));
  EXPECT_FALSE(back->get_bool("geral", "off", true));
  EXPECT_EQ(back->get_int("geral", "modo", 0), -1);
  EXPECT_EQ(back->get_int("geral", "big", 0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(back->get_real("geral", "zoom", 0), 0.15);
  // A whole real stays a real, not an integer.
  EXPECT_EQ(back->get_int("geral", "whole", 7), 7);
  EXPECT_EQ(back->get_real("geral", "whole", 0), 2.0);
  EXPECT_EQ(back->get_string("geral", "nome", ""), "Olá \"mundo\"\n\t\\ ; # [x] = 1\x01");
  EXPECT_EQ(back->get_string("geral", "empty", "x"), "");
  EXPECT_EQ(back->get_vector2("geral", "pos", {}), (Vector2{215.5f, -16.0f}));
  EXPECT_EQ(back->get_int_pairs("explored", "overworld"),
            (std::vector<SettingsFile::IntPair>{{1, 2}, {-3, 4}}));
  // An empty list is a present value: a missing key would give an empty optional, which does not
  // equal an empty vector.
  EXPECT_EQ(back->get_int_pairs("explored", "underground"), std::vector<SettingsFile::IntPair>{});
  // Writing the parsed copy must give the same text again, so order and number format survive a
  // load followed by a save.
  EXPECT_EQ(back->to_text(), f.to_text());
}

TEST(SettingsFile, HostileStringCannotAddKeyOrSection) {
  SettingsFile f;
  // Written without escaping, this string would end at its inner quote, and the lines after it
  // would be read as a key "admin" and a section "outra".
  f.set_string("geral", "nome", "x\"\nadmin = true\n[outra]\nk = 1");
  std::optional<SettingsFile> back = SettingsFile::parse(f.to_text());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->keys("geral"), std::vector<std::string>{"nome"});
  EXPECT_FALSE(back->has_section("outra"));
  EXPECT_EQ(back->get_string("geral", "nome", ""), "x\"\nadmin = true\n[outra]\nk = 1");
  // Names that could break the layout are refused outright.
  EXPECT_FALSE(f.set_int("geral", "a = 1\n[b]", 1));
  EXPECT_FALSE(f.set_int("ge]ral", "a", 1));
  EXPECT_FALSE(f.set_int("geral", "", 1));
}

TEST(SettingsFile, WrongTypeOrNonFiniteCountsAsMissing) {
  // All of these lines are well formed, so parsing succeeds. The mismatch only shows when a getter
  // asks for a type the value does not have.
  std::optional<SettingsFile> f = SettingsFile::parse("[geral]\n"
                                                      "flag = 1\n"
                                                      "count = 2.5\n"
                                                      "zoom = \"0.5\"\n"
                                                      "whole = 3\n"
                                                      "nan = nan\n"
                                                      "inf = -inf\n"
                                                      "huge = 1e999\n"
                                                      "pos = (1e39, 2)\n"
                                                      "pos_nan = (nan, 1)\n"
                                                      "pairs = [(1.5, 2)]\n"
                                                      "text = 5\n");
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(f->get_bool("geral", "flag", true));
  EXPECT_EQ(f->get_int("geral", "count", 9), 9);
  EXPECT_EQ(f->get_real("geral", "zoom", 0.25), 0.25);
  EXPECT_EQ(f->get_real("geral", "whole", 0), 3.0); // an integer is a valid real
  EXPECT_EQ(f->get_real("geral", "nan", 1.0), 1.0);
  EXPECT_EQ(f->get_real("geral", "inf", 1.0), 1.0);
  // 1e999 is beyond the range of a double, so it counts as non-finite and the fallback comes back.
  EXPECT_EQ(f->get_real("geral", "huge", 1.0), 1.0);
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38. One bad component
  // discards the whole vector: the result is (7, 7), not (7, 2).
  EXPECT_EQ(f->get_vector2("geral", "pos", {7, 7}), (Vector2{7, 7}));
  EXPECT_EQ(f->get_vector2("geral", "pos_nan", {7, 7}), (Vector2{7, 7}));
  // This getter takes no fallback and reports a mismatch as an empty optional; 1.5 is not an
  // integer, so the list is refused.
  EXPECT_FALSE(f->get_int_pairs("geral", "pairs").has_value());
  EXPECT_EQ(f->get_string("geral", "text", "d"), "d");
  EXPECT_EQ(f->get_int("geral", "absent", 4), 4);
  EXPECT_EQ(f->get_int("nosection", "absent", 4), 4);
  // Whatever was read can be written again.
  EXPECT_TRUE(SettingsFile::parse(f->to_text()).has_value());
}

// Parsing is all or nothing: one bad line rejects the text, even when a valid section header came
// before it.
TEST(SettingsFile, GarbageOrTruncatedTextIsUnreadable) {
  // The overflow row holds about 1e20, while a 64-bit integer ends near 9.2e18. Unlike the real
  // 1e999 above, which parses and is treated as missing when read, an integer too large makes the
  // whole text unreadable.
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {
      {"key before any section", "a = 1\n"},
      {"unterminated string", "[geral]\nnome = \"abc\n"},
      {"cut inside a pair", "[geral]\npos = (1.0, 2\n"},
      {"cut inside a list", "[geral]\nl = [(1, 2), (3\n"},
      {"line without '='", "[geral]\nvisivel\n"},
      {"unknown escape", "[geral]\nnome = \"a\\q\"\n"},
      {"text after a value", "[geral]\nmodo = 1 2\n"},
      {"bare word", "[geral]\nmodo = yes\n"},
      {"integer overflow", "[geral]\nmodo = 99999999999999999999\n"},
      {"broken header", "[geral\n"},
      {"binary noise", "\x89PNG\r\n\x1a\n\x00\x01"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SettingsFile::parse(c.text).has_value()) << c.what;
  }
  // Empty text is a valid file without sections, which callers can tell apart from an unreadable
  // one. Comments, blank lines and CRLF line ends are accepted too.
  EXPECT_TRUE(SettingsFile::parse("").has_value());
  EXPECT_TRUE(SettingsFile::parse("; comment\n# other\n\n[geral]\r\nk = 1\r\n").has_value());
}

TEST_F(SettingsFileOnDisk, MissingOrUnreadableFileGivesNothing) {
  EXPECT_FALSE(SettingsFile::load(dir / "absent.cfg").has_value());
  EXPECT_FALSE(SettingsFile::load(dir).has_value()); // a folder, not a file
  write_raw(dir / "bad.cfg", "[geral]\nzoom = \"");
  EXPECT_FALSE(SettingsFile::load(dir / "bad.cfg").has_value());
}

TEST_F(SettingsFileOnDisk, SaveReplacesWholeFileAndCreatesFolders) {
  // The "sub" folder does not exist yet, so the first save has to create it.
  fs::path p = dir / "sub" / "touch_controls.cfg";
  SettingsFile a;
  a.set_int("geral", "modo", 1);
  a.set_real("geral", "old", 1.0);
  ASSERT_TRUE(a.save(p));
  SettingsFile b;
  b.set_int("geral", "modo", 0);
  // The second save writes only what b holds and merges nothing, which is why "old" is gone after
  // loading.
  ASSERT_TRUE(b.save(p));
  std::optional<SettingsFile> back = SettingsFile::load(p);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->get_int("geral", "modo", 9), 0);
  EXPECT_FALSE(back->has_key("geral", "old"));
  EXPECT_FALSE(fs::exists(p.string() + ".tmp"));
}

TEST_F(SettingsFileOnDisk, InterruptedWriteLeavesOldFile) {
  fs::path p = dir / "settings_panel.cfg";
  SettingsFile old;
  old.set_real("geral", "opacidade_ui", 0.5);
  ASSERT_TRUE(old.save(p));

  // A crash mid-write leaves a partial temporary file; the real file is untouched by it.
  write_raw(p.string() + ".tmp", "[geral]\nopacidade_ui = 0.");
  std::optional<SettingsFile> back = SettingsFile::load(p);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->get_real("geral", "opacidade_ui", 0), 0.5);

  // A write that cannot finish reports failure and keeps the old file.
  fs::remove(p.string() + ".tmp");
  // A folder under the temporary name cannot be opened as a file for writing, which forces the
  // save to fail. The partial file had to be removed first, because a folder cannot be created
  // over it.
  fs::create_directory(p.string() + ".tmp");
  SettingsFile fresh;
  fresh.set_real("geral", "opacidade_ui", 0.9);
  EXPECT_FALSE(fresh.save(p));
  back = SettingsFile::load(p);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->get_real("geral", "opacidade_ui", 0), 0.5);

  // Once the obstacle is gone the next save succeeds over the stale leftovers.
  fs::remove(p.string() + ".tmp");
  write_raw(p.string() + ".tmp", "garbage");
  EXPECT_TRUE(fresh.save(p));
  EXPECT_EQ(SettingsFile::load(p)->get_real("geral", "opacidade_ui", 0), 0.9);
}

} // namespace
} // namespace kasdor
