#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kasdor {

// A coroutine that runs on its own from the start, like Task, and ends with a truth value that
// another coroutine can co_await or a caller can take through then(). Its waits are bound to
// nodes as Task's are: when one of them is dropped (its node freed), the coroutine ends there
// without a value, and a coroutine awaiting it ends too.
class BoolTask {
  struct State {
    bool done = false;
    bool value = false;
    std::coroutine_handle<> awaiting;
    std::vector<std::function<void(bool)>> then;
  };

public:
  struct promise_type {
    std::shared_ptr<State> state = std::make_shared<State>();

    ~promise_type() {
      // Ended without a value: whoever waits on it is ended as well, never resumed.
      if (!state->done) {
        if (std::coroutine_handle<> h = std::exchange(state->awaiting, nullptr))
          h.destroy();
      }
    }
    BoolTask get_return_object() { return BoolTask(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame is gone (its locals and parameters destroyed) before anyone hears the value.
    struct Finish {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        std::shared_ptr<State> s = h.promise().state;
        std::coroutine_handle<> awaiting = std::exchange(s->awaiting, nullptr);
        h.destroy();
        for (auto& fn : std::exchange(s->then, {}))
          fn(s->value);
        return awaiting ? awaiting : std::noop_coroutine();
      }
      void await_resume() const noexcept {}
    };
    Finish final_suspend() noexcept { return {}; }
    void return_value(bool v) {
      state->done = true;
      state->value = v;
    }
    void unhandled_exception() {}
  };

  bool done() const { return _state->done; }
  // The value once done; false before.
  bool value() const { return _state->value; }
  // Calls `fn` with the value when the coroutine ends with one (at once if it has).
  void then(std::function<void(bool)> fn) {
    if (_state->done)
      fn(_state->value);
    else
      _state->then.push_back(std::move(fn));
  }

  bool await_ready() const noexcept { return _state->done; }
  void await_suspend(std::coroutine_handle<> h) { _state->awaiting = h; }
  bool await_resume() const noexcept { return _state->value; }

private:
  explicit BoolTask(std::shared_ptr<State> s) : _state(std::move(s)) {}
  std::shared_ptr<State> _state;
};

} // namespace kasdor
