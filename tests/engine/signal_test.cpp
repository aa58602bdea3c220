#include "engine/signal.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/node.hpp"

namespace kasdor {
namespace {

TEST(Signal, ConnectionToFreedNodeIsNeverCalled) {
  Signal<int> s;
  auto listener = std::make_shared<Node>("listener");
  int calls = 0;
  s.connect(listener->lifetime(), [&](int) { ++calls; });
  s.emit(1);
  listener->queue_free();
  s.emit(2); // freeing is deferred: still connected
  Node::flush_queued_frees();
  s.emit(3);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, ListenersMayDisconnectConnectAndDestroyDuringEmission) {
  auto owner = std::make_unique<Signal<>>();
  std::vector<std::string> log;
  std::uint64_t second = 0;
  owner->connect([&] {
    log.push_back("first");
    owner->disconnect(second); // a later slot dropped mid-emission is skipped
    owner->connect([&] { log.push_back("added"); });
  });
  second = owner->connect([&] { log.push_back("second"); });
  owner->emit();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));

  // The signal's owner goes away inside its own emission.
  Signal<>* raw = owner.get();
  log.clear();
  raw->disconnect_all();
  raw->connect([&] {
    owner.reset();
    log.push_back("destroyed");
  });
  raw->connect([&] { log.push_back("after"); });
  raw->emit();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed", "after"}));
}

TEST(Signal, OnceConnectionFiresOnce) {
  Signal<int> s;
  int got = 0, calls = 0;
  s.connect_once([&](int v) {
    got = v;
    ++calls;
    s.emit(v + 1); // re-entrant emission does not call it again
  });
  s.emit(5);
  s.emit(6);
  EXPECT_EQ(got, 5);
  EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace kasdor
