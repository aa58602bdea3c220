#pragma once

// A run's lines checked against the lines recorded in a file of the source tree. With the named
// environment entry set, the run's lines are written there instead, to record a new trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/server/services/store_files.hpp"

namespace kasdor::testing {

// A 64-bit FNV-1a digest of byte runs, each run preceded by its length; hex() gives the 16 hex
// digits a trace line shows.
struct TraceDigest {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::string_view bytes) {
    const std::uint64_t n = bytes.size();
    add_raw(&n, sizeof n);
    add_raw(bytes.data(), bytes.size());
  }
  void add_raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  std::string hex() const {
    char out[24];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
  }
};

// Every file below dir: its relative path and its bytes, in path order.
inline std::string store_digest(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file())
      files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  TraceDigest d;
  for (const auto& p : files) {
    d.add(std::filesystem::relative(p, dir).string());
    d.add(store_files::read_bytes(p));
  }
  return d.hex();
}

// True when `write_env` is set and the lines were written to `file` (the caller skips).
inline bool write_trace_if_asked(const std::vector<std::string>& lines, const char* file,
                                 const char* write_env) {
  if (!std::getenv(write_env))
    return false;
  std::ofstream out(file);
  for (const std::string& l : lines)
    out << l << '\n';
  return true;
}

// Every line equal to the recorded one; `what` says what a line is in a failure ("tick").
inline void expect_recorded_trace(const std::vector<std::string>& lines, const char* file,
                                  const std::string& what) {
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  std::vector<std::string> recorded;
  for (std::string l; std::getline(in, l);)
    recorded.push_back(l);
  // The first line that differs says more than a count that differs.
  for (std::size_t i = 0; i < lines.size() && i < recorded.size(); ++i)
    ASSERT_EQ(lines[i], recorded[i]) << what << " " << i;
  ASSERT_EQ(recorded.size(), lines.size());
}

} // namespace kasdor::testing
