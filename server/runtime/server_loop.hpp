#pragma once

#include <functional>

namespace kasdor {

// The servers' main loop: one thread, a fixed frame rate, stopped by SIGINT or SIGTERM.
class ServerLoop {
public:
  static constexpr int FRAMES_PER_SECOND = 60;
  using Frame = std::function<void(double delta_sec)>;

  // SIGINT and SIGTERM ask the loop to stop after the frame under way.
  static void install_signal_handlers();
  static void request_stop();
  static bool stop_requested();
  // Runs frames until a stop is asked for; each frame gets the real time since the last one.
  static void run(const Frame& frame, int frames_per_second = FRAMES_PER_SECOND);
};

} // namespace kasdor
