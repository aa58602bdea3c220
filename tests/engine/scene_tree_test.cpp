/*
 * Tests the node tree and the services that run on the screen's frames: signals, timers, tweens,
 * deferred calls and draw order. Nodes go under the screen's root or hud, frames are stepped by
 * hand, and the effects are read from counters or from the shared log. A default step is a
 * sixtieth of a second, so frame counts stand for exact times. Several tests free a node while
 * something still refers to it and check that its callbacks stop.
 */
#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/timer.hpp"
#include "engine/tween.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// Writes its tree callbacks to a log it does not own and counts its frame and fixed-rate calls.
// The log must outlive the node, since leaving the tree writes to it too.
struct Recorder : Node {
  explicit Recorder(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
  void on_enter_tree() override { log->push_back("enter " + name()); }
  void on_ready() override { log->push_back("ready " + name()); }
  void on_exit_tree() override { log->push_back("exit " + name()); }
  void process(double) override { ++frames; }
  void physics_process(double) override { ++ticks; }
  std::vector<std::string>* log;
  int frames = 0;
  int ticks = 0;
};

class SceneTree : public ScreenTest {
protected:
  std::vector<std::string> log; // outlives the screen, which logs exits when it closes
};

TEST_F(SceneTree, PathsGroupsAndReadyOrder) {
  auto a = std::make_shared<Recorder>("A", &log);
  a->add<Recorder>("B", &log).add<Recorder>("C", &log).add_to_group("player");
  a->add<Recorder>("D", &log).add_to_group("player");
  screen->root().add_child(a);
  // Entering goes from parent to child, while ready waits for the children. B's whole branch is
  // ready before D even enters, and A comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "ready C", "ready B",
                                           "enter D", "ready D", "ready A"}));
  EXPECT_EQ(a->get_node("B/C")->name(), "C");
  // From C, the first ".." is B and the second is A, whose child D is then found.
  EXPECT_EQ(a->get_node("B/C")->get_node("../../D")->name(), "D");
  EXPECT_EQ(a->get_node("B/X"), nullptr);
  auto players = screen->nodes_in_group("player");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0]->name(), "C"); // tree order
  EXPECT_EQ(screen->first_in_group("player")->name(), "C");
  // Sibling names stay unique so paths stay unambiguous.
  EXPECT_EQ(a->add<Node>("D").name(), "D2");
}

TEST_F(SceneTree, RemovalWaitsForTheEndOfTheFrame) {
  auto& n = screen->root().add<Recorder>("N", &log);
  n.add_to_group("enemies");
  // A weak pointer shows when the node is really destroyed without keeping it alive.
  std::weak_ptr<Node> weak = n.shared();
  n.queue_free();
  EXPECT_TRUE(n.is_inside_tree());
  EXPECT_TRUE(screen->nodes_in_group("enemies").empty()); // a dying node is no longer listed
  screen->step();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(screen->root().get_node("N"), nullptr);
}

TEST_F(SceneTree, FreeingInsideOwnSignalAndTimerIsSafe) {
  auto& button = make<Button>(*hud, "Bye");
  button.set_rect({10, 10, 40, 12});
  int presses = 0;
  // Tied to the button's own lifetime, so the connection ends with the button although the handler
  // itself asks for the freeing.
  button.pressed.connect(button.lifetime(), [&] {
    ++presses;
    button.queue_free();
    button.queue_free(); // twice is harmless
  });
  screen->step();
  screen->click({20, 15});
  screen->click({20, 15}); // still there until the frame ends: one more press is fine
  screen->step();
  screen->click({20, 15});
  EXPECT_EQ(presses, 2);

  auto& t = make<Timer>(screen->root(), 0.05, false);
  int fired = 0;
  t.timeout.connect(t.lifetime(), [&] {
    ++fired;
    t.queue_free();
  });
  t.start();
  // Twenty frames are about 0.33 s, room for several periods of 0.05 s, so a second firing would
  // show in the count.
  screen->step_frames(20);
  EXPECT_EQ(fired, 1);
}

TEST_F(SceneTree, FrameAndFixedRateCallbacks) {
  auto& r = make<Recorder>(screen->root(), "R", &log);
  screen->step_frames(60);
  EXPECT_EQ(r.frames, 60);
  EXPECT_EQ(r.ticks, 60);
  EXPECT_EQ(screen->frames_per_second(), 60);
  // A slow frame owes several fixed steps; a paused screen runs neither.
  screen->step(0.05);
  // 0.05 s holds three fixed steps of a sixtieth, so 60 becomes 63, while the frame count rises by
  // just one.
  EXPECT_EQ(r.ticks, 63);
  screen->set_paused(true);
  screen->step();
  EXPECT_EQ(r.frames, 61);
  // ALWAYS exempts the node from the pause, which is still on.
  r.set_process_mode(Node::ProcessMode::ALWAYS);
  screen->step();
  EXPECT_EQ(r.frames, 62);
}

TEST_F(SceneTree, TimersInSecondsAndMillisecondsDropFreedOwners) {
  auto& owner = make<Node>(screen->root(), "Owner");
  screen->after(0.5, owner.lifetime(), [&] { log.push_back("once"); });
  auto rep = screen->every_ms(250, owner.lifetime(), [&] { log.push_back("tick"); });
  auto& doomed = make<Node>(screen->root(), "Doomed");
  screen->after_ms(100, doomed.lifetime(), [&] { log.push_back("doomed"); });
  // Freed before its 100 ms are over, so "doomed" must never reach the log.
  doomed.queue_free();
  screen->step_frames(30); // 0.5 s
  // Ticks fall due at 0.25 s and 0.5 s. At 0.5 s both timers are due, and the one set first runs
  // first.
  EXPECT_EQ(log, (std::vector<std::string>{"tick", "once", "tick"}));
  EXPECT_TRUE(screen->cancel_timer(rep));
  // Another second would bring four more ticks if the cancelled timer were still running.
  screen->step_frames(60);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(SceneTree, TweensEaseAndFinish) {
  auto& v = make<Visual>(screen->root(), "V");
  Tween& t = screen->create_tween(v.lifetime());
  t.tween_float(
      0, 25, 1.0,
      [&](float y) {
        v.set_position({0, -y});
      },
      Ease::QUAD_OUT);
  // Runs alongside the first tween rather than after it: a delay of 0.5 s and a length of 0.5 s
  // make both end at one second.
  t.tween_float(
      1, 0, 0.5,
      [&](float a) {
        v.set_modulate({1, 1, 1, a});
      },
      Ease::LINEAR, 0.5);
  bool finished = false;
  t.finished.connect([&] { finished = true; });
  screen->step_frames(30); // half way: quadratic ease-out is already at 3/4
  EXPECT_NEAR(v.position().y, -18.75f, 0.01f);
  // At 0.5 s the fade's delay has just run out, so alpha is still 1; 15 frames later it is half
  // way.
  EXPECT_FLOAT_EQ(v.modulate().a, 1.0f);
  screen->step_frames(15);
  EXPECT_NEAR(v.modulate().a, 0.5f, 0.01f);
  EXPECT_FALSE(finished);
  screen->step_frames(15);
  EXPECT_TRUE(finished);
  EXPECT_FLOAT_EQ(v.position().y, -25.0f);
  EXPECT_FLOAT_EQ(v.modulate().a, 0.0f);
}

TEST_F(SceneTree, PausedTweenWaitsUnlessToldToRun) {
  auto& v = make<Visual>(screen->root(), "V");
  float a = 0, b = 0;
  screen->create_tween(v.lifetime()).tween_float(0, 1, 0.5, [&](float x) { a = x; });
  // The flag is set on the tween, not on the node, so two tweens on the same visual differ under
  // the pause.
  screen->create_tween(v.lifetime()).set_process_always(true).tween_float(0, 1, 0.5, [&](float x) {
    b = x;
  });
  screen->set_paused(true);
  screen->step_frames(30);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 1.0f);
}

TEST_F(SceneTree, FrameWaitsAndDeferredCallsSkipGoneNodes) {
  auto& n = make<Node>(screen->root(), "N");
  auto& gone = make<Node>(screen->root(), "Gone");
  // Taken while the node lives, so that it can be used below after the node is gone.
  LifetimeToken gone_life = gone.lifetime();
  int waited = 0, gone_waited = 0, deferred = 0;
  screen->wait_frames(n, 3, [&] { ++waited; });
  screen->wait_frames(gone, 3, [&] { ++gone_waited; });
  n.call_deferred([&] { ++deferred; });
  gone.queue_free();
  screen->step();
  EXPECT_EQ(deferred, 1);
  // The token's node went at the end of the step above, so this call is dropped and gone_waited
  // stays 0.
  screen->call_deferred(gone_life, [&] { ++gone_waited; });
  screen->step_frames(2);
  // One step above and two here make the three frames waited for.
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(gone_waited, 0);
}

TEST_F(SceneTree, YSortAndZIndexOrderWorldDrawing) {
  std::vector<std::string>& order = log;
  // Notes its name when drawn, so the log holds the drawing order.
  struct Probe : Visual {
    Probe(std::string n, std::vector<std::string>* o) : Visual(std::move(n)), order(o) {}
    void draw(Painter&) override { order->push_back(name()); }
    std::vector<std::string>* order;
  };
  auto& floor = make<Visual>(screen->root(), "Floor");
  floor.set_y_sort_enabled(true);
  auto& low = floor.add<Probe>("Low", &order);
  low.set_position({0, 100});
  low.set_z_index(29);
  auto& high = floor.add<Probe>("High", &order);
  high.set_position({0, 50});
  high.set_z_index(29);
  auto& bag = floor.add<Probe>("Bag", &order);
  bag.set_position({0, 200});
  bag.set_z_index(5);
  screen->draw();
  // The z index decides first: Bag, at 5, is drawn before the others although its y is the
  // largest. At equal z the smaller y goes first, so High (50) precedes Low (100), against the
  // order they were added in.
  EXPECT_EQ(order, (std::vector<std::string>{"Bag", "High", "Low"}));
}

} // namespace
} // namespace kasdor
