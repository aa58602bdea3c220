#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/signal.hpp"

namespace kasdor {

class Control;

// The windows of the game screen in the order the player opened them. A window is open while
// its frame is visible, and each opening puts it last. Escape closes the window opened last,
// then the one before it; the HUD draws every window over those opened before it, and a
// window's toggle button over the window.
class WindowStack {
public:
  struct Window {
    Control* frame = nullptr;
    // What closing it means: hiding, folding (the chat) or the panel's own close().
    std::function<void()> close;
    // The HUD button that opens and closes it, or null.
    Control* toggle = nullptr;
  };

  WindowStack() = default;
  WindowStack(const WindowStack&) = delete;
  WindowStack& operator=(const WindowStack&) = delete;

  // A frame added twice counts once; one that is freed drops out. A frame that is already
  // visible counts as opened now.
  void add(Control& frame, std::function<void()> close, Control* toggle = nullptr);

  // The open windows, the one opened first first.
  std::vector<Window> open_windows() const;
  // Every window still there, in the order added.
  std::vector<Window> windows() const;
  // The window opened last, or null.
  Control* top() const;
  // Closes the window opened last; false when none is open.
  bool close_top();

  // A window opened or closed, or one was added.
  Signal<> changed;

private:
  struct Entry {
    Window window;
    LifetimeToken frame_life;
    std::uint64_t opened = 0; // 0 while closed
  };
  void on_visibility(Control& frame);
  void prune() const;

  mutable std::vector<Entry> _entries;
  std::uint64_t _openings = 0;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
