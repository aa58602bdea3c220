#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/node.hpp"
#include "engine/screen.hpp"
#include "engine/signal.hpp"

namespace kasdor {

// A coroutine that runs on its own from the first suspension on (fire and forget):
//
//   Task Launcher::sign_in() {
//     if (!co_await frames(*this, 60)) co_return;   // never reached if this node goes away
//     auto [result] = co_await next(*this, client.login_result);
//   }
//
// Every wait is bound to a node: when the node is freed or leaves the tree before the wait ends,
// the coroutine is ended there (its locals are destroyed) instead of resuming.
class Task {
public:
  struct promise_type {
    Task get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    // Failures are values here; an escaping exception ends only this coroutine.
    void unhandled_exception() {}
  };
};

namespace task_detail {

// Owns a suspended coroutine until it is resumed; destroys it when the wait is dropped.
class Suspended {
public:
  explicit Suspended(std::coroutine_handle<> h) : _h(h) {}
  ~Suspended() {
    if (_h)
      _h.destroy();
  }
  Suspended(const Suspended&) = delete;
  Suspended& operator=(const Suspended&) = delete;
  void resume() {
    std::coroutine_handle<> h = std::exchange(_h, nullptr);
    if (h)
      h.resume();
  }

private:
  std::coroutine_handle<> _h;
};

inline bool still_here(const std::weak_ptr<Node>& node) {
  auto n = node.lock();
  return n && !n->is_freed() && n->is_inside_tree();
}

} // namespace task_detail

// Waits `count` frames; resumes true.
struct FramesAwaiter {
  Node& node;
  int count;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    auto s = std::make_shared<task_detail::Suspended>(h);
    if (!task_detail::still_here(node.weak_from_this()) || !node.screen())
      return; // ends here
    node.screen()->wait_frames(node, count, [s] { s->resume(); });
  }
  bool await_resume() const noexcept { return true; }
};

inline FramesAwaiter frames(Node& node, int count = 1) { return {node, count}; }

// Waits `seconds` of frame time; resumes true.
struct SecondsAwaiter {
  Node& node;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    auto s = std::make_shared<task_detail::Suspended>(h);
    std::weak_ptr<Node> weak = node.weak_from_this();
    if (!task_detail::still_here(weak) || !node.screen())
      return;
    node.screen()->after(seconds, node.lifetime(), [s, weak] {
      if (task_detail::still_here(weak))
        s->resume();
    });
  }
  bool await_resume() const noexcept { return true; }
};

inline SecondsAwaiter seconds(Node& node, double s) { return {node, s}; }

// Waits for the next emission of a signal and resumes inside it with the arguments.
template <typename... Args> struct SignalAwaiter {
  Node& node;
  Signal<Args...>& signal;
  std::shared_ptr<std::tuple<std::decay_t<Args>...>> values =
      std::make_shared<std::tuple<std::decay_t<Args>...>>();

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    auto s = std::make_shared<task_detail::Suspended>(h);
    std::weak_ptr<Node> weak = node.weak_from_this();
    if (!task_detail::still_here(weak))
      return;
    auto out = values;
    signal.connect_once(node.lifetime(), [s, weak, out](Args... args) {
      if (!task_detail::still_here(weak))
        return;
      *out = std::make_tuple(std::decay_t<Args>(args)...);
      s->resume();
    });
  }
  std::tuple<std::decay_t<Args>...> await_resume() { return std::move(*values); }
};

template <typename... Args> SignalAwaiter<Args...> next(Node& node, Signal<Args...>& signal) {
  return {node, signal};
}

} // namespace kasdor
