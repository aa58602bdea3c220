/*
 * Turns each message into one prefixed line and passes it to a single process-wide sink, by
 * default the standard streams. Debug messages are dropped before the line is built when the flag
 * is off, and ScopedLogCapture swaps in a sink that stores the lines.
 */
#include "platform/log.hpp"

#include <cstdio>
#include <string>

namespace kasdor {

namespace {
#ifdef KASDOR_DEBUG_BUILD
bool g_debug_enabled = true;
#else
bool g_debug_enabled = false;
#endif

void default_sink(Log::Level level, std::string_view line) {
  std::FILE* out = (level == Log::Level::WARN || level == Log::Level::ERROR) ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

// A function-local static, built on first use, so logging works even while other globals are being
// initialised.
Log::Sink& sink() {
  static Log::Sink s = default_sink;
  return s;
}

void write(Log::Level level, std::string_view prefix, std::string_view message) {
  std::string line;
  line.reserve(prefix.size() + message.size());
  line.append(prefix);
  line.append(message);
  sink()(level, line);
}
} // namespace

void Log::debug(std::string_view message) {
  if (g_debug_enabled)
    write(Level::DEBUG, "[DEBUG] ", message);
}
void Log::info(std::string_view message) { write(Level::INFO, "[INFO] ", message); }
void Log::warn(std::string_view message) { write(Level::WARN, "", message); }
void Log::error(std::string_view message) { write(Level::ERROR, "", message); }

bool Log::debug_enabled() { return g_debug_enabled; }
void Log::set_debug_enabled(bool on) { g_debug_enabled = on; }

void Log::set_sink(Sink s) { sink() = s ? std::move(s) : Sink(default_sink); }

ScopedLogCapture::ScopedLogCapture() {
  Log::set_sink([this](Log::Level level, std::string_view line) {
    // Copies the text, since the view refers to a string local to write().
    _lines.push_back({level, std::string(line)});
  });
}

// Goes back to the default sink, not to one set before the capture.
ScopedLogCapture::~ScopedLogCapture() { Log::set_sink({}); }

bool ScopedLogCapture::contains(std::string_view needle) const {
  for (const Line& l : _lines) {
    if (l.text.find(needle) != std::string::npos)
      return true;
  }
  return false;
}

} // namespace kasdor
