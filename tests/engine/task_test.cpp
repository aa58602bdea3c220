#include "engine/task.hpp"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

using Tasks = ScreenTest;

struct Waiter : Node {
  Waiter() : Node("Waiter") {}
  Signal<int, std::string> answer;
  std::vector<std::string> log;
  // Counts its locals so the test can see the coroutine ended.
  std::shared_ptr<int> alive_locals = std::make_shared<int>(0);

  Task run() {
    std::shared_ptr<int> local = alive_locals;
    log.push_back("start");
    co_await frames(*this, 3);
    log.push_back("frames " + std::to_string(screen()->frame()));
    auto [code, text] = co_await next(*this, answer);
    log.push_back("answer " + std::to_string(code) + " " + text);
    co_await seconds(*this, 0.5);
    log.push_back("later " + std::to_string(screen()->frame()));
  }
};

TEST_F(Tasks, WaitsForFramesSignalsAndTime) {
  auto& w = make<Waiter>(screen->root());
  w.run();
  EXPECT_EQ(w.log, std::vector<std::string>{"start"});
  screen->step_frames(3);
  ASSERT_EQ(w.log.size(), 2u);
  EXPECT_EQ(w.log[1], "frames 3");
  w.answer.emit(7, "ok"); // resumes inside the emission
  ASSERT_EQ(w.log.size(), 3u);
  EXPECT_EQ(w.log[2], "answer 7 ok");
  screen->step_frames(30);
  ASSERT_EQ(w.log.size(), 4u);
  EXPECT_EQ(w.log[3], "later 33");
  EXPECT_EQ(w.alive_locals.use_count(), 1); // finished and cleaned up
}

TEST_F(Tasks, EndsWithoutResumingWhenItsNodeGoesAway) {
  auto& w = make<Waiter>(screen->root());
  auto locals = w.alive_locals;
  auto log = std::make_shared<std::vector<std::string>>();
  w.run();
  screen->step_frames(3);           // now waiting for the signal
  EXPECT_EQ(locals.use_count(), 3); // here, in the node, and in the waiting coroutine
  std::shared_ptr<Node> keep = w.shared();
  screen->root().remove_child(w); // out of the tree: the emission must not resume it
  w.answer.emit(1, "late");
  EXPECT_EQ(w.log.size(), 2u);
  EXPECT_EQ(locals.use_count(), 2); // the coroutine was ended, its locals destroyed

  auto& v = make<Waiter>(screen->root());
  auto v_locals = v.alive_locals;
  v.run();
  v.queue_free();
  screen->step_frames(5);
  EXPECT_EQ(v_locals.use_count(), 1);
}

} // namespace
} // namespace kasdor
