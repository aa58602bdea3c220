#pragma once

// A run's lines checked against the lines recorded in a file of the source tree. With the named
// environment entry set, the run's lines are written there instead, to record a new trace.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kasdor::testing {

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
