#include "client/entities/puppet_step_queue.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kasdor {
namespace {

// A puppet's position driven by the queue in frames of 1/60 s, recording each started step.
struct Walker {
  PuppetStepQueue queue;
  Vector2 position{0, 0};
  std::vector<double> times;
  std::vector<Vector2> directions;
  int idles = 0;

  Walker() {
    queue.on_step_started = [this](Vector2 d, double s) {
      directions.push_back(d);
      times.push_back(s);
    };
    queue.on_idle = [this] { ++idles; };
  }
  void push(Vector2 to, double duration = PuppetStepQueue::DEFAULT_STEP_SECONDS) {
    queue.push({to, duration}, position);
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
      position = queue.advance(1.0 / 60, position);
  }
};

TEST(PuppetStepQueue, StepsArrivingTogetherWalkTheBacklogFaster) {
  Walker w;
  w.push({32, 0}, 0.5);
  w.push({64, 0}, 0.5);
  w.push({96, 0}, 0.5);
  // The first starts with nothing behind it, the second with one waiting, the third alone.
  w.run(2.0);
  EXPECT_EQ(w.times, (std::vector<double>{0.5, 0.25, 0.5}));
  EXPECT_EQ(w.position, (Vector2{96, 0}));
  EXPECT_EQ(w.idles, 1);
  EXPECT_FALSE(w.queue.walking());
}

TEST(PuppetStepQueue, AStepAfterThreeWaitingWalksStraightToTheNewest) {
  Walker w;
  w.push({32, 0}, 0.4);
  w.run(0.2); // half way to the first
  ASSERT_NEAR(w.position.x, 16, 0.6);
  Vector2 stopped_at = w.position;
  w.push({64, 0}, 0.4);
  w.push({96, 0}, 0.4);
  w.push({128, 0}, 0.4);
  EXPECT_EQ(w.queue.waiting(), 3u);
  w.push({0, 160}, 0.4);
  // The running step stopped where it stood and the newest starts from there, undivided.
  EXPECT_EQ(w.queue.waiting(), 0u);
  EXPECT_EQ(w.times.back(), 0.4);
  EXPECT_EQ(w.directions.back(), (Vector2{0, 160} - stopped_at));
  w.run(0.45);
  EXPECT_EQ(w.position, (Vector2{0, 160}));
}

TEST(PuppetStepQueue, AMoveWithoutDurationTakesATenthOfASecond) {
  Walker w;
  w.push({32, 0});
  EXPECT_EQ(w.times, (std::vector<double>{0.1}));
  w.run(0.05);
  EXPECT_NEAR(w.position.x, 16, 2.0);
  w.run(0.06);
  EXPECT_EQ(w.position, (Vector2{32, 0}));
}

TEST(PuppetStepQueue, ClearingStopsWhereThePuppetStands) {
  Walker w;
  w.push({32, 0}, 0.5);
  w.push({64, 0}, 0.5);
  w.run(0.25);
  Vector2 here = w.position;
  w.queue.clear();
  w.run(1.0);
  EXPECT_EQ(w.position, here);
  EXPECT_EQ(w.times.size(), 1u);
  EXPECT_EQ(w.idles, 0); // a stop is not an arrival
}

} // namespace
} // namespace kasdor
