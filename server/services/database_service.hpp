#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// How a load went. A record that exists but cannot be read is never the same as a missing one:
// callers must not replace it with defaults.
enum class LoadStatus { FOUND, MISSING, UNREADABLE };

// The result of a loader: the value (or the loader's default) and how it was obtained.
template <class T> struct Loaded {
  LoadStatus status = LoadStatus::MISSING;
  T value{};
  bool found() const { return status == LoadStatus::FOUND; }
  bool missing() const { return status == LoadStatus::MISSING; }
  bool unreadable() const { return status == LoadStatus::UNREADABLE; }
};

// One record of a group save.
struct RecordWrite {
  std::string table;
  std::string key;
  Dictionary record;
};

// The file-per-record store: <data>/server_data/db/<table>/<key>.bin, one MessagePack map each.
// Every save is atomic (temporary file, flush, rename), so a crash leaves the old record or the
// new one, never half of one.
class DatabaseService {
public:
  // Uses data_dir from now on and finishes every group save that a crash interrupted.
  // Answers how many interrupted groups it completed. Any operation before the first open()
  // opens the default per-user data folder.
  static int open(const std::filesystem::path& data_dir);
  static std::filesystem::path data_dir();
  // <data>/server_data/db
  static std::filesystem::path root();

  // Not empty, not beginning with ".", no "/", no "\\", no character below code 32.
  static bool is_safe_key(std::string_view key);

  // False (and logged with table and key) when nothing was written; an unsafe key writes nothing.
  static bool save_record(std::string_view table, std::string_view key, const Dictionary& record);
  // True: committed. The group's journal is durable, and every record of it is in place now,
  // or is put in place before any later write and at the next open(); until then loads,
  // record_exists and list_keys read the group's values. False: not written, and nothing of
  // the group will ever be (an unsafe key in any entry, an earlier group still blocked, or the
  // journal could not be made durable).
  static bool save_group(const std::vector<RecordWrite>& writes);

  // FOUND with the stored dictionary (a committed group's value included); MISSING for no
  // record or an unsafe key; UNREADABLE for a record that cannot be opened or does not decode
  // to a dictionary (the file is kept).
  static Loaded<Dictionary> load_record(std::string_view table, std::string_view key);
  // "unreadable <table> record '<key>'": the one wording of every log line about a record that
  // exists but cannot be read.
  static std::string unreadable_record(std::string_view table, std::string_view key);
  // A record file is there, readable or not.
  static bool record_exists(std::string_view table, std::string_view key);
  // False when no record exists under the key (or it could not be removed).
  static bool delete_record(std::string_view table, std::string_view key);
  // The keys of the table's record files, in directory order; sub-folders, temporary and
  // journal files are skipped. Empty when the table folder does not exist.
  static std::vector<std::string> list_keys(std::string_view table);
};

} // namespace kasdor
