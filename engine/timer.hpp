#pragma once

#include <cstdint>

#include "engine/node.hpp"

namespace kasdor {

// A timer in the scene: counts frame time while running and fires `timeout`, once or
// repeatedly. Stops when it leaves the tree; follows the screen's pause like any node.
class Timer : public Node {
public:
  explicit Timer(double wait_seconds = 1.0, bool one_shot = true, std::string name = "Timer")
      : Node(std::move(name)), _wait(wait_seconds), _one_shot(one_shot) {}

  void set_wait_time(double seconds) { _wait = seconds > 0 ? seconds : 0.001; }
  void set_wait_time_ms(std::int64_t ms) { set_wait_time(static_cast<double>(ms) / 1000.0); }
  double wait_time() const { return _wait; }
  void set_one_shot(bool o) { _one_shot = o; }
  void set_autostart(bool a) { _autostart = a; }
  void start(double seconds = -1);
  void stop() { _running = false; }
  bool is_stopped() const { return !_running; }
  double time_left() const { return _running ? _left : 0; }

  Signal<> timeout;

protected:
  void on_ready() override {
    if (_autostart)
      start();
  }
  void on_exit_tree() override { _running = false; }
  void process(double delta) override;

private:
  double _wait;
  bool _one_shot;
  bool _autostart = false;
  bool _running = false;
  double _left = 0;
};

} // namespace kasdor
