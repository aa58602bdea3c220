/*
 * Checks that a burst keeps its particles until their lifetime ends, then signals once and frees
 * its node.
 */
#include "engine/particles.hpp"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

using ParticlesTest = ScreenTest;

TEST_F(ParticlesTest, BurstFadesAwayAndFreesItself) {
  Particles::Settings s;
  s.amount = 10;
  s.lifetime = 0.5;
  auto& p = make<Particles>(screen->root(), s);
  // The reference p dangles once the node is freed, so the end is checked through this.
  std::weak_ptr<Node> weak = p.shared();
  int finished = 0;
  p.finished.connect([&] { ++finished; });
  EXPECT_EQ(p.alive(), 10);
  screen->step_frames(10);
  EXPECT_EQ(p.alive(), 10);
  screen->draw();
  screen->step_frames(25);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace kasdor
