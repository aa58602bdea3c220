#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kasdor {

struct AtomicWriteOptions {
  // The temporary's file name in the target's folder; empty: the target's name + ".tmp".
  std::string temp_name;
  // Permission bits of the new file (before the umask).
  unsigned permissions = 0600;
  // Permission bits of the missing folders made (before the umask).
  unsigned folder_permissions = 0777;
  // Also flush the folder after the rename, so the new name survives a power cut. Callers that
  // replace many files of one folder may flush it once themselves.
  bool sync_directory = true;
};

struct AtomicWriteResult {
  bool ok = false;
  std::string error; // why the write failed; empty on success

  explicit operator bool() const { return ok; }
};

// Replaces a file whole: the bytes go to a temporary file beside it, which is flushed to disk
// and renamed over the target. A crash leaves the old file or the new one, never a mix; a
// failed write keeps the old file and removes the temporary. Missing folders are created.
class AtomicFile {
public:
  static AtomicWriteResult write(const std::filesystem::path& target, std::string_view bytes,
                                 const AtomicWriteOptions& options = AtomicWriteOptions());
  // Makes `dir` and its missing parents with `mode` (before the umask); folders that exist
  // already keep theirs. False, with the reason, when one cannot be made.
  static bool make_folders(const std::filesystem::path& dir, unsigned mode, std::string& error);
  // Flushes a folder's entries (names made, renamed or removed) to disk.
  static bool sync_directory(const std::filesystem::path& dir);
  // A file made anew at `path` (a leftover of that name goes first), written and flushed, and
  // left under that name: the first half of write(), for callers that rename it later
  // themselves. A failed write leaves no file.
  static AtomicWriteResult write_flushed(const std::filesystem::path& path, std::string_view bytes,
                                         unsigned permissions = 0600);
};

} // namespace kasdor
