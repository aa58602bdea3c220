#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kasdor {

// The logging front shared by client and server. Callers put their component prefix in the
// message ("GameServer: ...", "[Network] ..."); never pass a password, token or secret.
class Log {
public:
  enum class Level { DEBUG, INFO, WARN, ERROR };
  using Sink = std::function<void(Level, std::string_view)>;

  static void debug(std::string_view message);
  static void info(std::string_view message);
  static void warn(std::string_view message);
  static void error(std::string_view message);

  // On in development builds, off in release builds; switchable at run time.
  static bool debug_enabled();
  static void set_debug_enabled(bool on);

  // The sink receives the full line (prefix included). The default writes debug and info to
  // standard output and warnings and errors to standard error. An empty sink restores it.
  static void set_sink(Sink sink);
};

// Captures log lines for one scope (tests).
class ScopedLogCapture {
public:
  struct Line {
    Log::Level level;
    std::string text;
  };
  ScopedLogCapture();
  ~ScopedLogCapture();
  const std::vector<Line>& lines() const { return _lines; }
  bool contains(std::string_view needle) const;
  void clear() { _lines.clear(); }

private:
  std::vector<Line> _lines;
};

} // namespace kasdor
