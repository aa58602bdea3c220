/*
 * Writes, reads, lists and deletes records in a temporary folder store, and breaks that store on
 * purpose to see how it recovers. Each record is one file in its table's folder. A group of
 * records is committed once its journal is on disk, even if its files cannot yet be put in place.
 * Until they are, reads answer from the waiting group and other writes are refused. A later write
 * or the next open finishes the group. Many tests cause this state by putting a plain file where a
 * table folder belongs.
 */
#include "server/services/database_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;
using store_files::all_file_names;
using store_files::read_bytes;
using store_files::write_bytes;

// Folder listings come in no fixed order, so tests sort them before comparing.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

bool has_name_starting_with(const fs::path& dir, std::string_view prefix) {
  for (const std::string& name : all_file_names(dir)) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (name.rfind(prefix, 0) == 0)
      return true;
  }
  return false;
}

class DatabaseServiceTest : public ::testing::Test {
protected:
  TempStore store;
};

TEST_F(DatabaseServiceTest, SavedRecordComesBackWithItsTypesAndOrder) {
  Dictionary record{{"zeta", 1},
                    {"real", 42.0},
                    {"pos", Vector2{123.0f, 456.0f}},
                    {"colour", Color{0.5f, 0.25f, 1.0f, 1.0f}},
                    {"nested", Dictionary{{"list", Array{1, "two", 3.5}}}},
                    {"alpha", "olá"}};
  ASSERT_TRUE(DatabaseService::save_record("things", "Alice", record));

  Loaded<Dictionary> back = DatabaseService::load_record("things", "Alice");
  ASSERT_TRUE(back.found());
  EXPECT_EQ(back.value, record);
  // 42.0 could be stored as the integer 42 without losing its value; the type has to survive as
  // well.
  EXPECT_TRUE(back.value.get("real").is_real());
  EXPECT_TRUE(back.value.get("pos").is_vector2());
  // The keys are compared separately because their order has to survive too: "zeta" goes in first
  // and must come out first.
  EXPECT_EQ(back.value.keys(), record.keys());

  // Keys are exact: another letter case is another record.
  EXPECT_TRUE(DatabaseService::load_record("things", "alice").missing());
  EXPECT_TRUE(DatabaseService::load_record("things", "never").missing());

  ASSERT_TRUE(DatabaseService::save_record("things", "Alice", Dictionary{{"v", 2}}));
  EXPECT_EQ(DatabaseService::load_record("things", "Alice").value, (Dictionary{{"v", 2}}));
  // The second save replaced the first, and no temporary file was left beside it.
  EXPECT_EQ(all_file_names(store.dir()), std::vector<std::string>{"Alice.bin"});
}

TEST_F(DatabaseServiceTest, DeleteAnswersWhetherARecordWasThere) {
  ASSERT_TRUE(DatabaseService::save_record("things", "k", Dictionary{{"v", 1}}));
  EXPECT_TRUE(DatabaseService::record_exists("things", "k"));
  EXPECT_TRUE(DatabaseService::delete_record("things", "k"));
  EXPECT_FALSE(DatabaseService::record_exists("things", "k"));
  EXPECT_TRUE(DatabaseService::load_record("things", "k").missing());
  EXPECT_FALSE(DatabaseService::delete_record("things", "k"));
  // Deleting from a table that has no folder is an ordinary "nothing was there", not an error.
  EXPECT_FALSE(DatabaseService::delete_record("never_written", "k"));
}

struct UnsafeKey {
  const char* what;
  // A string and not a char pointer, so that a key can be given with an explicit length.
  std::string key;
};

TEST_F(DatabaseServiceTest, UnsafeKeysAreAbsentAndWriteNothing) {
  const UnsafeKey cases[] = {
      {"empty", ""},
      {"leading dot", ".x"},
      {"parent folder", ".."},
      {"slash", "a/b"},
      {"backslash", "a\\b"},
      {"newline", "a\nb"},
      {"climbs out", "../../x"},
      {"control char", std::string("a\x1f", 2)},
  };
  // A plain file under the name that a traversal would reach, to see it is never touched.
  write_bytes(DatabaseService::root() / "x.bin", MessagePackCodec::encode(Dictionary{{"v", 1}}));
  for (const UnsafeKey& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DatabaseService::is_safe_key(c.key));
    EXPECT_FALSE(DatabaseService::save_record("things", c.key, Dictionary{{"v", 1}}));
    // Table names become folder names, so they have to pass the same rule as keys.
    EXPECT_FALSE(DatabaseService::save_record(c.key, "k", Dictionary{{"v", 1}}));
    EXPECT_TRUE(DatabaseService::load_record("things", c.key).missing());
    EXPECT_FALSE(DatabaseService::record_exists("things", c.key));
    EXPECT_FALSE(DatabaseService::delete_record("things", c.key));
    // One refused key refuses the whole group: the record "fine" must not be written either.
    EXPECT_FALSE(DatabaseService::save_group(
        {{"things", "fine", Dictionary{{"v", 1}}}, {"things", c.key, Dictionary{{"v", 1}}}}));
  }
  EXPECT_EQ(all_file_names(store.dir()), std::vector<std::string>{"x.bin"});
  // The keys are checked before any folder is made, so a refused write leaves no empty table
  // behind.
  EXPECT_FALSE(fs::exists(store.table_dir("things")));
}

TEST_F(DatabaseServiceTest, ListKeysGivesOnlyRecords) {
  ASSERT_TRUE(DatabaseService::save_record("players", "alice", Dictionary{{"v", 1}}));
  ASSERT_TRUE(DatabaseService::save_record("players", "bob", Dictionary{{"v", 2}}));
  const fs::path table = store.table_dir("players");
  // Has the right ending but is a folder, so it must not be listed as a record.
  fs::create_directories(table / "folder.bin");
  write_bytes(table / ".tmp.1.2", "partial");
  write_bytes(table / ".journal.1.2", "journal");
  write_bytes(table / ".hidden.bin", "x");
  write_bytes(table / "notes.txt", "x");
  write_bytes(table / ".bin", "x");

  // Of all these entries just the two saved records count. Names with a leading dot belong to the
  // store's own working files, and ".bin" would be a record with an empty key.
  EXPECT_EQ(sorted(DatabaseService::list_keys("players")),
            (std::vector<std::string>{"alice", "bob"}));
  EXPECT_TRUE(DatabaseService::list_keys("never_written").empty());
}

struct DamagedFile {
  const char* what;
  std::string bytes;
};

TEST_F(DatabaseServiceTest, DamagedRecordIsUnreadableNotMissingAndIsKept) {
  // A valid encoding to start from: cutting off three bytes or adding one gives damage at the end
  // of otherwise good data.
  std::string whole = MessagePackCodec::encode(Dictionary{{"name", "alice"}, {"gold", 100}});
  const DamagedFile cases[] = {
      {"cut short", whole.substr(0, whole.size() - 3)},
      {"garbage", "\xc1\xc1\xc1 not a value"},
      {"empty file", ""},
      {"not a dictionary", MessagePackCodec::encode(Variant(Array{1, 2}))},
      {"trailing bytes", whole + "x"},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = store.record_file("players", "alice");
    write_bytes(file, c.bytes);
    // A new capture for each case, so that a line logged for an earlier case cannot satisfy this
    // one.
    ScopedLogCapture log;
    EXPECT_TRUE(DatabaseService::load_record("players", "alice").unreadable());
    EXPECT_TRUE(log.contains("DatabaseService: unreadable players record 'alice' kept"));
    // The record still exists for callers, which keeps them from creating a new one over data that
    // might be recovered.
    EXPECT_TRUE(DatabaseService::record_exists("players", "alice"));
    // Reading must not repair, rename or empty the file: the damaged bytes stay as they were.
    EXPECT_EQ(read_bytes(file), c.bytes);
  }
  fs::remove(store.record_file("players", "alice"));
  // Something that exists but is not a regular file counts as unreadable too, here a folder under
  // the record's name.
  fs::create_directories(store.record_file("players", "alice"));
  EXPECT_TRUE(DatabaseService::load_record("players", "alice").unreadable());
  // A pipe with no writer must not block the reader.
  ASSERT_EQ(::mkfifo(store.record_file("players", "bob").c_str(), 0600), 0);
  EXPECT_TRUE(DatabaseService::load_record("players", "bob").unreadable());
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits and keeps the permission bits with setuid, setgid and
  // sticky, so the result compares directly with values such as 0700.
  return st.st_mode & 07777;
}

// Other local users may not list the tables: their file names are user and character names.
TEST_F(DatabaseServiceTest, TheFoldersItMakesAreItsOwnersAloneLikeItsFiles) {
  // With this umask a folder created the usual way would get 0755, so 0700 below shows that the
  // store asks for it itself. The old value is put back after the saves.
  const mode_t old_umask = ::umask(022);
  ASSERT_TRUE(DatabaseService::save_record("players", "Alice", Dictionary{{"v", 1}}));
  // Single saves and group saves both create table folders, so each gets one to make.
  ASSERT_TRUE(DatabaseService::save_group({{"accounts", "alice", Dictionary{{"v", 1}}}}));
  ::umask(old_umask);
  for (const fs::path& folder : {store.dir() / "server_data", DatabaseService::root(),
                                 store.table_dir("players"), store.table_dir("accounts")}) {
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  }
  EXPECT_EQ(mode_of(store.record_file("players", "Alice")), 0600u);
  // A folder that was there before keeps the mode its owner gave it.
  EXPECT_EQ(mode_of(store.dir()), 0700u); // made by the test's own mkdtemp
  // Made by the test and not by the store, then given a mode that differs from the store's own, so
  // any change to it would show.
  fs::create_directories(store.table_dir("guilds"));
  fs::permissions(store.table_dir("guilds"), fs::perms(0750));
  ASSERT_TRUE(DatabaseService::save_record("guilds", "singleton", Dictionary{{"v", 1}}));
  EXPECT_EQ(mode_of(store.table_dir("guilds")), 0750u);
}

TEST_F(DatabaseServiceTest, FailedSaveReportsAndLogsTableAndKey) {
  // A file where the table folder should be makes every save into it fail.
  write_bytes(store.table_dir("players"), "in the way");
  ScopedLogCapture log;
  EXPECT_FALSE(DatabaseService::save_record("players", "alice", Dictionary{{"v", 1}}));
  // The log names both table and key, so an operator can tell which record was not saved.
  EXPECT_TRUE(log.contains("players/alice"));
}

TEST_F(DatabaseServiceTest, GroupSaveWritesEveryRecordAndLeavesNoJournal) {
  // Two of the records share a table and the third has its own, so the group spans folders.
  ASSERT_TRUE(DatabaseService::save_group({{"players", "alice", Dictionary{{"gold", 10}}},
                                           {"players", "bob", Dictionary{{"gold", 20}}},
                                           {"market", "singleton", Dictionary{{"v", 1}}}}));
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, (Dictionary{{"gold", 10}}));
  EXPECT_EQ(DatabaseService::load_record("players", "bob").value, (Dictionary{{"gold", 20}}));
  EXPECT_TRUE(DatabaseService::load_record("market", "singleton").found());
  EXPECT_FALSE(has_name_starting_with(store.dir(), ".journal"));
  EXPECT_FALSE(has_name_starting_with(store.dir(), ".tmp"));
}

TEST_F(DatabaseServiceTest, GroupStoppedAfterItsJournalIsCommittedAndReadAsWritten) {
  ASSERT_TRUE(DatabaseService::save_record("players", "alice", Dictionary{{"gold", 100}}));
  // Bob's table cannot be written, so the group stops after Alice's record.
  write_bytes(store.table_dir("depots"), "in the way");
  ScopedLogCapture log;
  // The result says whether the group is committed, not whether its files are in place. Answering
  // false would let the caller undo a change that the next start completes.
  EXPECT_TRUE(DatabaseService::save_group({{"players", "alice", Dictionary{{"gold", 50}}},
                                           {"depots", "bob", Dictionary{{"gold", 50}}}}))
      << "the journal is durable: the group is committed";
  // A load before any later write sees the whole group, Bob's record included.
  EXPECT_EQ(DatabaseService::load_record("depots", "bob").value, (Dictionary{{"gold", 50}}));
  EXPECT_TRUE(DatabaseService::record_exists("depots", "bob"));
  // Listing has to include waiting records as well, or bob would load but not appear.
  EXPECT_EQ(DatabaseService::list_keys("depots"), std::vector<std::string>{"bob"});
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, (Dictionary{{"gold", 50}}));
  // Later writes would be overwritten by a replay of the older group, so they are refused.
  EXPECT_FALSE(DatabaseService::save_record("players", "alice", Dictionary{{"gold", 7}}));
  // The refusal covers the whole store and not just the records in the waiting group: carol is not
  // part of it.
  EXPECT_FALSE(DatabaseService::save_group({{"players", "carol", Dictionary{{"gold", 1}}}}));
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, (Dictionary{{"gold", 50}}));

  // A restart with the obstacle gone completes the group.
  fs::remove(store.table_dir("depots"));
  // The return value is the number of groups that this start finished.
  EXPECT_EQ(DatabaseService::open(store.dir()), 1);
  EXPECT_EQ(DatabaseService::load_record("depots", "bob").value, (Dictionary{{"gold", 50}}));
  // Carol's group was refused before it had a journal, so the replay has nothing of hers to write.
  EXPECT_TRUE(DatabaseService::load_record("players", "carol").missing())
      << "a refused group is never written";
  EXPECT_FALSE(has_name_starting_with(store.dir(), ".journal"));
  EXPECT_TRUE(DatabaseService::save_record("players", "alice", Dictionary{{"gold", 7}}));
  // A second open finds no journal. If the old one were still there, its replay would put 50 back
  // over the 7.
  EXPECT_EQ(DatabaseService::open(store.dir()), 0);
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, (Dictionary{{"gold", 7}}));
}

// Each record of a group is written once: flushed beside the journal, which only names it, and
// renamed into place. Those bytes outlive a restart that still cannot put them in place.
TEST_F(DatabaseServiceTest, AGroupsRecordsAreWrittenOnceAndWaitBesideItsJournal) {
  // The records are far larger than the limit checked on the journal below, so a journal that
  // contained even one of them would exceed it.
  const Dictionary big{{"pad", std::string(100'000, 'p')}};
  write_bytes(store.table_dir("depots"), "in the way");
  ScopedLogCapture log;
  ASSERT_TRUE(DatabaseService::save_group({{"players", "alice", big}, {"depots", "bob", big}}));
  std::size_t journals = 0;
  for (const auto& e : fs::directory_iterator(DatabaseService::root())) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".journal", 0) == 0) {
      ++journals;
      EXPECT_LT(fs::file_size(e.path()), 1000u) << "the journal holds no record";
    }
  }
  EXPECT_EQ(journals, 1u);

  EXPECT_EQ(DatabaseService::open(store.dir()), 0) << "the obstacle is still there";
  // The open dropped what was held in memory, so this value is read from the bytes that still wait
  // on disk.
  EXPECT_EQ(DatabaseService::load_record("depots", "bob").value, big);
  fs::remove(store.table_dir("depots"));
  EXPECT_EQ(DatabaseService::open(store.dir()), 1);
  EXPECT_EQ(DatabaseService::load_record("depots", "bob").value, big);
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, big);
  EXPECT_EQ(sorted(all_file_names(store.dir())), (std::vector<std::string>{"alice.bin", "bob.bin"}))
      << "nothing of the group is left beside the records";
}

// A record given partly encoded already (a large list kept in pieces) is read back, while its
// group waits, as the plain value it encodes.
TEST_F(DatabaseServiceTest, AWaitingGroupIsReadAsPlainValues) {
  const Array guilds{Dictionary{{"guild_id", 1}}, Dictionary{{"guild_id", 2}}};
  write_bytes(store.table_dir("depots"), "in the way");
  ScopedLogCapture log;
  // The guilds record is given with its list encoded beforehand, and the blocked depots folder
  // keeps the group waiting so that the read cannot come from a finished file.
  ASSERT_TRUE(DatabaseService::save_group(
      {{"guilds", "singleton",
        Dictionary{{"guilds", MessagePackCodec::encode_for_reuse(guilds)}, {"next_guild_id", 3}}},
       {"depots", "bob", Dictionary{{"gold", 1}}}}));
  // Kept for comparison with the read after the group is finished.
  const Dictionary read = DatabaseService::load_record("guilds", "singleton").value;
  ASSERT_TRUE(read.get("guilds").is_array());
  EXPECT_EQ(read, (Dictionary{{"guilds", guilds}, {"next_guild_id", 3}}));
  fs::remove(store.table_dir("depots"));
  // Nothing has finished the group on purpose yet, and the answer has to be the same whether it
  // comes from the waiting group or from the file.
  EXPECT_EQ(DatabaseService::load_record("guilds", "singleton").value, read);
  // The file holds the same bytes as an ordinary save of the plain value, so encoding the list in
  // advance leaves no trace in the format.
  EXPECT_EQ(read_bytes(store.record_file("guilds", "singleton")), MessagePackCodec::encode(read));
}

// A stop between the renames of a group: the next start puts the rest in place.
TEST_F(DatabaseServiceTest, AJournalWhoseFirstRecordIsAlreadyInPlaceIsFinished) {
  const fs::path db = DatabaseService::root();
  write_bytes(store.record_file("players", "alice"),
              MessagePackCodec::encode(Dictionary{{"gold", 2}}));
  // Bob's new record, still waiting under its temporary name; the file put in place for him below
  // holds the old gold of 1.
  write_bytes(db / ".tmp.999999999.4.1", MessagePackCodec::encode(Dictionary{{"gold", 2}}));
  write_bytes(store.record_file("depots", "bob"),
              MessagePackCodec::encode(Dictionary{{"gold", 1}}));
  auto move = [](const char* table, const char* key, const char* source) {
    return Variant(Dictionary{{"table", table}, {"key", key}, {"source", source}});
  };
  // Alice's source file .4.0 does not exist because its rename is already done; replay has to take
  // that as finished and go on to bob. The last entry names a source outside the store's folder
  // and must be skipped.
  write_bytes(db / ".journal.999999999.4",
              MessagePackCodec::encode(
                  Dictionary{{"moves", Array{move("players", "alice", ".tmp.999999999.4.0"),
                                             move("depots", "bob", ".tmp.999999999.4.1"),
                                             move("depots", "evil", "../../escape")}}}));
  // Counted as finished although one move was already done and one was skipped.
  EXPECT_EQ(DatabaseService::open(store.dir()), 1);
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, (Dictionary{{"gold", 2}}));
  EXPECT_EQ(DatabaseService::load_record("depots", "bob").value, (Dictionary{{"gold", 2}}));
  EXPECT_FALSE(DatabaseService::record_exists("depots", "evil"));
  // Temporary files and journals all begin with a dot, so this one check covers both.
  EXPECT_FALSE(has_name_starting_with(store.dir(), "."));
}

TEST_F(DatabaseServiceTest, CommittedGroupIsFinishedByTheNextWriteOnceItCanBe) {
  write_bytes(store.table_dir("depots"), "in the way");
  ScopedLogCapture log;
  EXPECT_TRUE(DatabaseService::save_group({{"players", "alice", Dictionary{{"gold", 50}}},
                                           {"depots", "bob", Dictionary{{"gold", 50}}}}));
  fs::remove(store.table_dir("depots"));
  // The waiting group goes first, then carol's record is written; in the other order an old group
  // could land on top of a newer save.
  EXPECT_TRUE(DatabaseService::save_record("players", "carol", Dictionary{{"gold", 1}}));
  // Reads the file itself, because load_record could also answer from a group that is still
  // waiting.
  EXPECT_EQ(read_bytes(store.record_file("depots", "bob")),
            MessagePackCodec::encode(Dictionary{{"gold", 50}}));
  EXPECT_FALSE(has_name_starting_with(store.dir(), ".journal"));
}

TEST_F(DatabaseServiceTest, AJournalOfManyRecordsIsReplayedWhole) {
  std::vector<RecordWrite> writes;
  for (int i = 0; i < 20; ++i)
    writes.push_back({"many", "k" + std::to_string(i), Dictionary{{"i", i}}});
  // The blocked record is the last of 21, so the twenty before it do not hide a replay that stops
  // early.
  writes.push_back({"depots", "last", Dictionary{{"i", 20}}});
  write_bytes(store.table_dir("depots"), "in the way");
  ScopedLogCapture log;
  ASSERT_TRUE(DatabaseService::save_group(writes));
  fs::remove(store.table_dir("depots"));
  // Twenty-one records, but one group, so the answer is 1.
  EXPECT_EQ(DatabaseService::open(store.dir()), 1);
  for (const RecordWrite& w : writes)
    EXPECT_EQ(DatabaseService::load_record(w.table, w.key).value, w.record) << w.key;
}

TEST_F(DatabaseServiceTest, JournalsLeftByACrashAreFinishedInOrderNeverNewerUnderOlder) {
  // Two groups of a process that is gone; the older cannot be completed yet.
  auto plant = [&](const char* name, Array writes, fs::file_time_type when) {
    const fs::path journal = DatabaseService::root() / name;
    // This journal form carries the records themselves under "writes", where the other names
    // waiting files under "moves"; the store has to replay both.
    write_bytes(journal, MessagePackCodec::encode(Dictionary{{"writes", std::move(writes)}}));
    // The file times are set by hand so that the order of the two journals does not depend on how
    // fast the test writes them.
    fs::last_write_time(journal, when);
  };
  auto entry = [](const char* table, const char* key, std::int64_t gold) {
    return Variant(
        Dictionary{{"table", table}, {"key", key}, {"record", Dictionary{{"gold", gold}}}});
  };
  // An hour back keeps both times in the past, and the second journal is one second newer than the
  // first.
  const fs::file_time_type t0 = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // Both groups write alice, first 1 and then 2, so the order of replay decides her final gold.
  plant(".journal.999999999.1", Array{entry("players", "alice", 1), entry("depots", "bob", 1)}, t0);
  plant(".journal.999999999.2", Array{entry("players", "alice", 2)}, t0 + std::chrono::seconds(1));
  write_bytes(store.table_dir("depots"), "in the way");
  ScopedLogCapture log;

  // The older group is stuck on bob, so the newer one has to wait behind it although its own table
  // is free. Neither counts as finished.
  EXPECT_EQ(DatabaseService::open(store.dir()), 0);
  // When several waiting groups hold the same record, the newest one answers.
  EXPECT_EQ(DatabaseService::load_record("players", "alice").value, (Dictionary{{"gold", 2}}));
  EXPECT_EQ(DatabaseService::load_record("depots", "bob").value, (Dictionary{{"gold", 1}}));

  fs::remove(store.table_dir("depots"));
  // With the obstacle gone, a single write finishes both groups, oldest first, before it saves its
  // own record.
  EXPECT_TRUE(DatabaseService::save_record("players", "carol", Dictionary{{"gold", 3}}));
  // Gold 2 in the file shows that the older group's 1 did not land on top of it.
  EXPECT_EQ(read_bytes(store.record_file("players", "alice")),
            MessagePackCodec::encode(Dictionary{{"gold", 2}}));
  EXPECT_EQ(read_bytes(store.record_file("depots", "bob")),
            MessagePackCodec::encode(Dictionary{{"gold", 1}}));
  EXPECT_FALSE(has_name_starting_with(store.dir(), ".journal"));
}

} // namespace
} // namespace kasdor
