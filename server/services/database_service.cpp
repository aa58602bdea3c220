#include "server/services/database_service.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/atomic_file.hpp"
#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace fs = std::filesystem;

namespace {

// Temporary and journal names begin with ".", which no key may, so they are never records.
constexpr std::string_view TEMP_PREFIX = ".tmp.";
constexpr std::string_view JOURNAL_PREFIX = ".journal.";
constexpr std::string_view RECORD_SUFFIX = ".bin";

// Records are small; the bound only keeps a damaged file from taking all memory.
MessagePackCodec::Limits file_limits() {
  MessagePackCodec::Limits limits;
  limits.max_bytes = 256u * 1024u * 1024u;
  return limits;
}

// One record of a committed group.
struct GroupRecord {
  RecordWrite write; // its value as loads read it, when `known`
  // The flushed file in the store's root that becomes the record by a rename; empty when the
  // journal carries the record itself (as journals of earlier versions of the store do).
  std::string source;
  // False for a record of a journal read back whose source was already moved into place.
  bool known = true;
};

// A committed group whose records are not all in place yet, oldest first.
struct PendingGroup {
  fs::path journal;
  std::vector<GroupRecord> records;
};

struct StoreState {
  fs::path data_dir;
  bool opened = false;
  std::uint64_t next_temp = 0;
  std::uint64_t next_journal = 0;
  // Committed groups that could not be completed yet. Nothing else is written before they are,
  // so that a replay can never put older values over newer ones, and loads read through them.
  std::vector<PendingGroup> pending;
  // Every record is encoded into this buffer, kept from one save to the next: a record of tens
  // of megabytes written into fresh memory each time pays as much for the memory as for the
  // encoding.
  std::string encoded;
};

StoreState& state() {
  static StoreState s;
  return s;
}

void ensure_open() {
  if (!state().opened)
    DatabaseService::open(DataDir::default_path());
}

std::string describe(std::string_view table, std::string_view key) {
  std::string out(table);
  out += "/";
  out += key;
  return out;
}

fs::path record_path(std::string_view table, std::string_view key) {
  std::string file(key);
  file += RECORD_SUFFIX;
  return DatabaseService::root() / std::string(table) / file;
}

// The folders the store makes are its owner's alone, like its files: a table's listing names
// every user and character. Folders that exist already keep their mode.
constexpr unsigned FOLDER_PERMISSIONS = 0700;

// Temporary names are unique per process and write, so two processes never share one.
bool write_atomically(const fs::path& target, std::string_view bytes, std::string& error) {
  AtomicWriteOptions options;
  options.folder_permissions = FOLDER_PERMISSIONS;
  options.temp_name = std::string(TEMP_PREFIX) + std::to_string(::getpid()) + "." +
                      std::to_string(state().next_temp++);
  // One flush per save, as before: groups flush their folders once, after all their records.
  options.sync_directory = false;
  AtomicWriteResult result = AtomicFile::write(target, bytes, options);
  error = std::move(result.error);
  return result.ok;
}

// The record as one MessagePack map, encoded straight from its values into the store's buffer
// (values given already encoded are copied in once); valid until the next record is encoded.
const std::string& encode_record(const Dictionary& record) {
  std::string& out = state().encoded;
  out.clear();
  MessagePackCodec::encode_into(out, record);
  return out;
}

bool write_record(std::string_view table, std::string_view key, const Dictionary& record) {
  std::string error;
  if (write_atomically(record_path(table, key), encode_record(record), error))
    return true;
  Log::error("DatabaseService: could not save " + describe(table, key) + ": " + error);
  return false;
}

enum class FileRead { OK, MISSING, FAILED };

FileRead read_file(const fs::path& path, std::string& out) {
  // Non-blocking, so that a special file planted in the store cannot stall the server.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) ? FileRead::MISSING
                                                                          : FileRead::FAILED;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > file_limits().max_bytes) {
    ::close(fd);
    return FileRead::FAILED;
  }
  out.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != out.size())
    return FileRead::FAILED;
  return FileRead::OK;
}

std::optional<Dictionary> decode_dictionary(std::string_view bytes) {
  std::optional<Variant> value = MessagePackCodec::decode(bytes, file_limits());
  if (!value || !value->is_dictionary())
    return std::nullopt;
  return std::move(value->as_dictionary());
}

// The process id in a temporary or journal name, when that process may still be writing.
bool owner_is_other_live_process(std::string_view name, std::string_view prefix) {
  name.remove_prefix(prefix.size());
  std::size_t dot = name.find('.');
  std::string digits(name.substr(0, dot));
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  long pid = std::strtol(digits.c_str(), nullptr, 10);
  if (pid <= 0 || pid == ::getpid())
    return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// {"moves": [{table, key, source}, ...]}: each record of the group is already flushed under its
// source name, so the journal names them and no record is written twice.
std::string journal_bytes(const std::vector<GroupRecord>& records) {
  Array moves;
  moves.reserve(records.size());
  for (const GroupRecord& r : records) {
    moves.push_back(
        Dictionary{{"table", r.write.table}, {"key", r.write.key}, {"source", r.source}});
  }
  return MessagePackCodec::encode(Dictionary{{"moves", std::move(moves)}});
}

// A source name of a group: a temporary name of the store's root, nothing that leads elsewhere.
bool is_group_source(std::string_view name) {
  return starts_with(name, TEMP_PREFIX) && DatabaseService::is_safe_key(name.substr(1));
}

// The records of a journal that can be put in place; entries with an unsafe name, or without a
// record or a source, are dropped (they were never accepted into a group).
std::vector<GroupRecord> decode_records(const Dictionary& journal) {
  std::vector<GroupRecord> records;
  // Journals of earlier versions carry each record whole.
  for (const Variant& entry : readers::read_array(journal, "writes")) {
    if (!entry.is_dictionary())
      continue;
    const Dictionary& w = entry.as_dictionary();
    std::string table = readers::read_string(w, "table");
    std::string key = readers::read_string(w, "key");
    const Variant& record = w.get("record");
    if (!DatabaseService::is_safe_key(table) || !DatabaseService::is_safe_key(key) ||
        !record.is_dictionary()) {
      continue;
    }
    records.push_back(
        GroupRecord{RecordWrite{std::move(table), std::move(key), record.as_dictionary()}, {}});
  }
  for (const Variant& entry : readers::read_array(journal, "moves")) {
    if (!entry.is_dictionary())
      continue;
    const Dictionary& m = entry.as_dictionary();
    GroupRecord r;
    r.write.table = readers::read_string(m, "table");
    r.write.key = readers::read_string(m, "key");
    r.source = readers::read_string(m, "source");
    if (!DatabaseService::is_safe_key(r.write.table) ||
        !DatabaseService::is_safe_key(r.write.key) || !is_group_source(r.source)) {
      continue;
    }
    // A source already gone was moved into place before the stop.
    std::string bytes;
    std::optional<Dictionary> value;
    if (read_file(DatabaseService::root() / r.source, bytes) == FileRead::OK)
      value = decode_dictionary(bytes);
    r.known = value.has_value();
    if (value)
      r.write.record = std::move(*value);
    records.push_back(std::move(r));
  }
  return records;
}

// The record's flushed bytes renamed over it; a source already gone is already in place.
bool move_into_place(const GroupRecord& r) {
  const fs::path target = record_path(r.write.table, r.write.key);
  std::string error;
  if (!AtomicFile::make_folders(target.parent_path(), FOLDER_PERMISSIONS, error)) {
    Log::error("DatabaseService: could not save " + describe(r.write.table, r.write.key) + ": " +
               error);
    return false;
  }
  const fs::path source = DatabaseService::root() / r.source;
  if (::rename(source.c_str(), target.c_str()) == 0 || errno == ENOENT)
    return true;
  Log::error("DatabaseService: could not save " + describe(r.write.table, r.write.key) + ": " +
             std::strerror(errno));
  return false;
}

// Puts every record of a group in place, then makes them durable before the journal goes.
bool apply_journal(const PendingGroup& group) {
  std::set<std::string> tables;
  for (const GroupRecord& r : group.records) {
    const bool placed = r.source.empty() ? write_record(r.write.table, r.write.key, r.write.record)
                                         : move_into_place(r);
    if (!placed)
      return false;
    tables.insert(r.write.table);
  }
  for (const std::string& table : tables)
    AtomicFile::sync_directory(DatabaseService::root() / table);
  if (::unlink(group.journal.c_str()) != 0 && errno != ENOENT)
    return false;
  AtomicFile::sync_directory(DatabaseService::root());
  return true;
}

// The group a journal file holds; nothing when the file is gone or cannot be read.
std::optional<PendingGroup> read_journal(const fs::path& journal) {
  std::string bytes;
  FileRead read = read_file(journal, bytes);
  if (read == FileRead::MISSING)
    return std::nullopt;
  std::optional<Dictionary> content;
  if (read == FileRead::OK)
    content = decode_dictionary(bytes);
  if (!content) {
    // Journals are renamed into place only once complete, so this is outside damage: keep the
    // file for a person to look at, and do not block the store on it.
    Log::error("DatabaseService: unreadable journal '" + journal.filename().string() + "' kept");
    return std::nullopt;
  }
  return PendingGroup{journal, decode_records(*content)};
}

// Finishes the committed groups not yet in place; false while any is still incomplete.
bool flush_pending() {
  std::vector<PendingGroup>& pending = state().pending;
  while (!pending.empty()) {
    if (!apply_journal(pending.front()))
      return false;
    pending.erase(pending.begin());
  }
  return true;
}

// The newest committed value of a record whose group is not in place yet.
const Dictionary* pending_record(std::string_view table, std::string_view key) {
  const std::vector<PendingGroup>& pending = state().pending;
  for (auto group = pending.rbegin(); group != pending.rend(); ++group) {
    for (auto r = group->records.rbegin(); r != group->records.rend(); ++r) {
      if (r->known && r->write.table == table && r->write.key == key)
        return &r->write.record;
    }
  }
  return nullptr;
}

// Temporaries of writers that are gone, but for the sources of groups still to be put in place.
void remove_stale_temporaries(const fs::path& dir) {
  std::set<std::string> kept;
  for (const PendingGroup& group : state().pending) {
    for (const GroupRecord& r : group.records)
      kept.insert(r.source);
  }
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (starts_with(name, TEMP_PREFIX) && !owner_is_other_live_process(name, TEMP_PREFIX) &&
        kept.count(name) == 0) {
      std::error_code ignore;
      fs::remove(it->path(), ignore);
    }
  }
}

} // namespace

int DatabaseService::open(const fs::path& data_dir) {
  StoreState& s = state();
  s.data_dir = data_dir;
  s.opened = true;
  s.pending.clear();

  const fs::path db = root();
  std::error_code ec;
  if (!fs::is_directory(db, ec))
    return 0;

  std::vector<fs::directory_entry> journals;
  for (fs::directory_iterator it(db, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (starts_with(name, JOURNAL_PREFIX) && !owner_is_other_live_process(name, JOURNAL_PREFIX)) {
      journals.push_back(*it);
    }
  }
  // Oldest first, so that a later group wins over an earlier one of the same record.
  std::sort(journals.begin(), journals.end(), [](const auto& a, const auto& b) {
    std::error_code e1, e2;
    auto ta = a.last_write_time(e1);
    auto tb = b.last_write_time(e2);
    if (ta != tb)
      return ta < tb;
    return a.path().filename() < b.path().filename();
  });
  int completed = 0;
  for (const fs::directory_entry& journal : journals) {
    std::optional<PendingGroup> group = read_journal(journal.path());
    if (!group)
      continue;
    // Once one group is left waiting, later ones wait behind it, in order.
    if (s.pending.empty() && apply_journal(*group)) {
      ++completed;
    } else {
      s.pending.push_back(std::move(*group));
    }
  }
  if (completed > 0) {
    Log::info("DatabaseService: " + std::to_string(completed) +
              " interrupted group saves completed.");
  }

  remove_stale_temporaries(db);
  for (fs::directory_iterator it(db, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_directory(e))
      remove_stale_temporaries(it->path());
  }
  return completed;
}

fs::path DatabaseService::data_dir() {
  ensure_open();
  return state().data_dir;
}

fs::path DatabaseService::root() { return data_dir() / "server_data" / "db"; }

bool DatabaseService::is_safe_key(std::string_view key) {
  if (key.empty() || key.front() == '.')
    return false;
  return std::none_of(key.begin(), key.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32;
  });
}

bool DatabaseService::save_record(std::string_view table, std::string_view key,
                                  const Dictionary& record) {
  ensure_open();
  if (!is_safe_key(table) || !is_safe_key(key))
    return false;
  if (!flush_pending()) {
    Log::error("DatabaseService: save refused, an earlier group is incomplete: " +
               describe(table, key));
    return false;
  }
  return write_record(table, key, record);
}

bool DatabaseService::save_group(const std::vector<RecordWrite>& writes) {
  ensure_open();
  for (const RecordWrite& w : writes) {
    if (!is_safe_key(w.table) || !is_safe_key(w.key))
      return false;
  }
  if (writes.empty())
    return true;
  if (!flush_pending()) {
    Log::error("DatabaseService: group save refused, an earlier group is incomplete.");
    return false;
  }

  const fs::path db = root();
  std::string error;
  if (!AtomicFile::make_folders(db, FOLDER_PERMISSIONS, error)) {
    Log::error("DatabaseService: could not write a group: " + error);
    return false;
  }
  const std::string group_name =
      std::to_string(::getpid()) + "." + std::to_string(state().next_journal++);
  PendingGroup group{db / (std::string(JOURNAL_PREFIX) + group_name), {}};
  // What a group that fails before its commit leaves behind goes again.
  auto discard = [&] {
    for (const GroupRecord& r : group.records)
      ::unlink((db / r.source).c_str());
  };
  // Each record's bytes are written and flushed once, under a name of the group; the journal
  // then names them, and committing is renaming each over its record.
  group.records.reserve(writes.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    GroupRecord r;
    r.write.table = writes[i].table;
    r.write.key = writes[i].key;
    r.source = std::string(TEMP_PREFIX) + group_name + "." + std::to_string(i);
    AtomicWriteResult written =
        AtomicFile::write_flushed(db / r.source, encode_record(writes[i].record));
    if (!written) {
      Log::error("DatabaseService: could not write the group's " +
                 describe(r.write.table, r.write.key) + ": " + written.error);
      discard();
      return false;
    }
    group.records.push_back(std::move(r));
  }
  if (!write_atomically(group.journal, journal_bytes(group.records), error)) {
    Log::error("DatabaseService: could not write the group journal: " + error);
    discard();
    return false;
  }
  // The group counts as written once its journal and its sources are durable, before the first
  // record changes.
  if (!AtomicFile::sync_directory(db) && ::unlink(group.journal.c_str()) == 0) {
    Log::error("DatabaseService: the group journal could not be made durable; group not written.");
    discard();
    return false;
  }
  if (!apply_journal(group)) {
    Log::error(
        "DatabaseService: group committed to its journal; its records wait for the next write.");
    // Kept as plain values, as a load gives them: a record may hold parts that were given
    // already encoded, which readers cannot look into.
    for (std::size_t i = 0; i < writes.size(); ++i) {
      std::optional<Dictionary> plain = decode_dictionary(encode_record(writes[i].record));
      group.records[i].write.record = plain ? std::move(*plain) : writes[i].record;
    }
    state().pending.push_back(std::move(group));
  }
  return true;
}

Loaded<Dictionary> DatabaseService::load_record(std::string_view table, std::string_view key) {
  ensure_open();
  Loaded<Dictionary> out;
  if (!is_safe_key(table) || !is_safe_key(key))
    return out;
  // A committed group is read as written, whether its records are in place yet or not.
  if (!flush_pending()) {
    if (const Dictionary* committed = pending_record(table, key)) {
      out.status = LoadStatus::FOUND;
      out.value = *committed;
      return out;
    }
  }
  std::string bytes;
  FileRead read = read_file(record_path(table, key), bytes);
  if (read == FileRead::MISSING)
    return out;
  std::optional<Dictionary> record;
  if (read == FileRead::OK)
    record = decode_dictionary(bytes);
  if (!record) {
    Log::warn("DatabaseService: " + unreadable_record(table, key) + " kept");
    out.status = LoadStatus::UNREADABLE;
    return out;
  }
  out.status = LoadStatus::FOUND;
  out.value = std::move(*record);
  return out;
}

std::string DatabaseService::unreadable_record(std::string_view table, std::string_view key) {
  std::string out("unreadable ");
  out.append(table).append(" record '").append(key).append("'");
  return out;
}

bool DatabaseService::record_exists(std::string_view table, std::string_view key) {
  ensure_open();
  if (!is_safe_key(table) || !is_safe_key(key))
    return false;
  if (!flush_pending() && pending_record(table, key) != nullptr)
    return true;
  struct stat st {};
  return ::lstat(record_path(table, key).c_str(), &st) == 0;
}

bool DatabaseService::delete_record(std::string_view table, std::string_view key) {
  ensure_open();
  if (!is_safe_key(table) || !is_safe_key(key))
    return false;
  if (!flush_pending())
    return false;
  if (::unlink(record_path(table, key).c_str()) == 0)
    return true;
  if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) {
    Log::error("DatabaseService: could not delete " + describe(table, key) + ": " +
               std::strerror(errno));
  }
  return false;
}

std::vector<std::string> DatabaseService::list_keys(std::string_view table) {
  ensure_open();
  std::vector<std::string> keys;
  if (!is_safe_key(table))
    return keys;
  const bool all_in_place = flush_pending();
  std::error_code ec;
  for (fs::directory_iterator it(root() / std::string(table), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= RECORD_SUFFIX.size() ||
        name.compare(name.size() - RECORD_SUFFIX.size(), RECORD_SUFFIX.size(), RECORD_SUFFIX) !=
            0) {
      continue;
    }
    name.resize(name.size() - RECORD_SUFFIX.size());
    std::error_code e;
    if (!is_safe_key(name) || it->is_directory(e))
      continue;
    keys.push_back(std::move(name));
  }
  if (!all_in_place) {
    for (const PendingGroup& group : state().pending) {
      for (const GroupRecord& r : group.records) {
        const RecordWrite& w = r.write;
        if (w.table == table && std::find(keys.begin(), keys.end(), w.key) == keys.end())
          keys.push_back(w.key);
      }
    }
  }
  return keys;
}

} // namespace kasdor
