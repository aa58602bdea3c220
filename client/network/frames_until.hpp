#pragma once

#include <coroutine>
#include <functional>
#include <memory>

#include "engine/node.hpp"
#include "engine/screen.hpp"
#include "engine/task.hpp"

namespace kasdor {

// co_await FramesUntil{node, condition, max_frames}: checks the condition, and while it is false
// and fewer than max_frames frames have passed, waits one frame and checks again; resumes with
// the condition's value after the last check. A condition that holds at once does not wait.
// The wait is bound to the node: freed or out of the tree, the waiting coroutine ends there.
struct FramesUntil {
  Node& node;
  std::function<bool()> condition;
  int max_frames;
  std::shared_ptr<bool> result = std::make_shared<bool>(false);

  bool await_ready() {
    *result = condition();
    return *result || max_frames <= 0;
  }
  void await_suspend(std::coroutine_handle<> h) {
    auto s = std::make_shared<task_detail::Suspended>(h);
    if (!task_detail::still_here(node.weak_from_this()) || node.screen() == nullptr)
      return; // ends here
    check_next_frame(node.weak_from_this(), condition, max_frames, result, s);
  }
  bool await_resume() const noexcept { return *result; }

private:
  static void check_next_frame(std::weak_ptr<Node> weak, std::function<bool()> condition,
                               int frames_left, std::shared_ptr<bool> result,
                               std::shared_ptr<task_detail::Suspended> s) {
    std::shared_ptr<Node> n = weak.lock();
    if (!n || n->screen() == nullptr)
      return;
    n->screen()->wait_frames(*n, 1, [weak, condition, frames_left, result, s] {
      *result = condition();
      if (*result || frames_left <= 1)
        s->resume();
      else
        check_next_frame(weak, condition, frames_left - 1, result, s);
    });
  }
};

} // namespace kasdor
