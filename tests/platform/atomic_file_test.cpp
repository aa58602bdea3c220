/*
 * Checks that a file is replaced as a whole or not at all: after a write the target holds the new
 * content, and after a failed one the old. The fixture gives a test a fresh folder, and helpers
 * that use plain streams set up and read back files without the code under test. Cases then put
 * obstacles in the way, such as a leftover temporary, a planted link or a folder without write
 * permission, and look at the reported result, the target and what else lies in the folder.
 */
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// Each test writes in a private folder of its own, removed afterwards.
class AtomicFileTest : public ::testing::Test {
protected:
  // mkdtemp writes the final name over the X's in place, so `dir` is taken from `pattern` after
  // the call.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kasdor-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  // A test that ended early may leave "locked" read-only, and its files could then not be removed.
  // Errors go into `ec`, since in other tests that folder does not exist.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir / "locked", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void write_raw(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // Sorted, because a directory is listed in no fixed order.
  std::vector<std::string> names_in(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    std::string temp_name;
  };
  const Case cases[] = {{"default temporary", ""}, {"named temporary", ".tmp.own.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so the listing below shows that case's files alone.
    const fs::path folder = dir / (c.temp_name.empty() ? "default" : "named") / "sub";
    const fs::path target = folder / "record.bin";
    AtomicWriteOptions options;
    options.temp_name = c.temp_name;
    // Missing folders are made; a shorter second write leaves nothing of the first behind.
    ASSERT_TRUE(AtomicFile::write(target, std::string(5000, 'a'), options).ok);
    AtomicWriteResult second = AtomicFile::write(target, "short", options);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_TRUE(second.error.empty());
    EXPECT_EQ(read(target), "short");
    // Comparing the full listing finds a leftover temporary under any name.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"record.bin"});
  }
}

TEST_F(AtomicFileTest, EmptyContentIsAWholeFileToo) {
  const fs::path target = dir / "empty.cfg";
  write_raw(target, "old");
  // Success must mean that the old content is gone, even with no bytes to write.
  ASSERT_TRUE(AtomicFile::write(target, "").ok);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(AtomicFileTest, ALeftoverTemporaryIsReplacedAndAPlantedLinkNotFollowed) {
  const fs::path target = dir / "settings.cfg";
  const fs::path outside = dir / "outside.txt";
  write_raw(outside, "untouched");
  // A crash left a half temporary; someone else planted a link at the same name later.
  write_raw(target.string() + ".tmp", "half");
  ASSERT_TRUE(AtomicFile::write(target, "first").ok);
  fs::create_symlink(outside, target.string() + ".tmp");
  ASSERT_TRUE(AtomicFile::write(target, "second").ok);
  EXPECT_EQ(read(target), "second");
  EXPECT_EQ(read(outside), "untouched");
  // symlink_status looks at the link itself. A plain exists would follow it to outside.txt, which
  // is there, and so could not tell whether the link was removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target.string() + ".tmp")));
}

TEST_F(AtomicFileTest, AFailedWriteReportsWhyAndKeepsTheOldFile) {
  const fs::path target = dir / "settings.cfg";
  write_raw(target, "old");
  // The temporary's name is taken by a folder, so nothing can be written there.
  fs::create_directory(target.string() + ".tmp");
  AtomicWriteResult r = AtomicFile::write(target, "new");
  EXPECT_FALSE(r.ok);
  // The result also works as a condition, with the same meaning as `ok`.
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(read(target), "old");
}

// The first half of a write on its own: the file is there under its own name, whole, and a
// planted link at that name is replaced, not followed.
TEST_F(AtomicFileTest, AFlushedFileIsLeftUnderItsNameForTheCallerToRename) {
  const fs::path part = dir / ".tmp.part";
  const fs::path outside = dir / "outside.txt";
  write_raw(outside, "untouched");
  fs::create_symlink(outside, part);
  ASSERT_TRUE(AtomicFile::write_flushed(part, "whole"));
  EXPECT_EQ(read(part), "whole");
  EXPECT_FALSE(fs::is_symlink(part));
  EXPECT_EQ(read(outside), "untouched");
  // Unlike write, this half makes no missing folders: it fails.
  EXPECT_FALSE(AtomicFile::write_flushed(dir / "missing_folder" / "x", "bytes"));
}

// A regular file stands where the first target needs a folder, so "sub" cannot be made.
TEST_F(AtomicFileTest, AFolderThatCannotBeWrittenReportsFailure) {
  write_raw(dir / "plain_file", "x");
  struct Case {
    const char* name;
    fs::path target;
  };
  const Case cases[] = {
      {"folder path through a regular file", dir / "plain_file" / "sub" / "a.bin"},
      // Refused even to the superuser.
      {"folder of the kernel's process table", "/proc/self/kasdor_atomic.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtomicWriteResult r = AtomicFile::write(c.target, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
  }
}

TEST_F(AtomicFileTest, AReadOnlyFolderKeepsItsFile) {
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  write_raw(locked / "a.bin", "old");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // The superuser may write despite the permission bits. The failure cannot be brought about then,
  // so the test is skipped, after the rights are given back.
  if (::access(locked.c_str(), W_OK) == 0) {
    fs::permissions(locked, fs::perms::owner_all);
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  AtomicWriteResult r = AtomicFile::write(locked / "a.bin", "new");
  // Given back before the checks, so that a failed one does not leave the folder locked.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(read(locked / "a.bin"), "old");
  // The failed write left no temporary behind either.
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"a.bin"});
}

TEST_F(AtomicFileTest, PermissionsAreThoseAsked) {
  // The mask belongs to the whole process and takes bits away from new files. A known one makes
  // the result independent of the user's setting; 022 takes nothing from 0644.
  const mode_t old_mask = ::umask(022);
  AtomicWriteOptions shared;
  shared.permissions = 0644;
  ASSERT_TRUE(AtomicFile::write(dir / "shared.cfg", "x", shared).ok);
  // Without options the file is for its owner alone: 0600.
  ASSERT_TRUE(AtomicFile::write(dir / "private.bin", "x").ok);
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "shared.cfg").c_str(), &st), 0);
  // st_mode also holds the file type, which 0777 cuts off.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((dir / "private.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
} // namespace kasdor
