/*
 * Replaces files so that a reader sees either the old content or the new. The order carries the
 * guarantee: folders are made, a temporary is written and flushed, it is renamed over the target,
 * and then the folder may be flushed. Errors come back as text taken from errno, so it must be
 * read before another call can change it.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kasdor {

namespace fs = std::filesystem;

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // Interrupted before anything was written, so the same bytes are tried again.
      if (errno == EINTR)
        continue;
      return false;
    }
    // A write may take only part: if 4 of 10 bytes went out, the next round sends the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

AtomicWriteResult failed(std::string why) { return {false, std::move(why)}; }

} // namespace

bool AtomicFile::make_folders(const fs::path& dir, unsigned mode, std::string& error) {
  std::error_code ec;
  if (dir.empty() || fs::is_directory(dir, ec))
    return true;
  const fs::path parent = dir.parent_path();
  // Parents come first: for a/b/c this makes a, then a/b, then a/b/c. A root is its own parent,
  // which ends the recursion.
  if (parent != dir && !make_folders(parent, mode, error))
    return false;
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) == 0)
    return true;
  // Saved at once, because the folder check below may overwrite errno.
  int why = errno;
  // Another may have made it meanwhile; a file of that name is no folder.
  if (why == EEXIST) {
    if (fs::is_directory(dir, ec))
      return true;
    why = ENOTDIR;
  }
  error = std::strerror(why);
  return false;
}

bool AtomicFile::sync_directory(const fs::path& dir) {
  // A bare file name has an empty parent path, which means the current folder.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

AtomicWriteResult AtomicFile::write_flushed(const fs::path& path, std::string_view bytes,
                                            unsigned permissions) {
  // A leftover of an earlier crash goes first; the file is then made anew, never opened
  // through a name planted in the folder.
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(permissions));
  if (fd < 0)
    return failed(std::strerror(errno));
  AtomicWriteResult result{true, {}};
  // Flushed before any rename, or a power cut could leave the new name on incomplete content.
  if (!write_all(fd, bytes) || ::fdatasync(fd) != 0)
    result = failed(std::strerror(errno));
  // The descriptor is closed in either case, but an earlier error keeps its own reason.
  if (::close(fd) != 0 && result.ok)
    result = failed(std::strerror(errno));
  if (!result.ok)
    ::unlink(path.c_str());
  return result;
}

AtomicWriteResult AtomicFile::write(const fs::path& target, std::string_view bytes,
                                    const AtomicWriteOptions& options) {
  const fs::path dir = target.parent_path();
  std::string error;
  if (!make_folders(dir, options.folder_permissions, error))
    return failed(std::move(error));
  fs::path temp;
  if (options.temp_name.empty()) {
    temp = target;
    temp += ".tmp";
  } else {
    temp = dir / options.temp_name;
  }
  AtomicWriteResult result = write_flushed(temp, bytes, options.permissions);
  if (!result.ok)
    return result;
  // The rename swaps the target in one step; until it succeeds the old file is untouched.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    result = failed(std::strerror(errno));
    ::unlink(temp.c_str());
    return result;
  }
  // The file is already replaced; a folder that cannot be flushed does not undo that.
  if (options.sync_directory)
    sync_directory(dir);
  return result;
}

} // namespace kasdor
