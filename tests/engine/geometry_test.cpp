#include "engine/geometry.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

// Rectangles that touch at an edge share no area; one lying on another's edge is still inside.
TEST(Rect2, IntersectsSharedAreaEnclosesUpToTheEdges) {
  const Rect2 r{10, 10, 20, 10};
  EXPECT_TRUE(r.intersects({25, 15, 10, 10}));
  EXPECT_TRUE(r.intersects({0, 0, 40, 40}));
  EXPECT_FALSE(r.intersects({30, 10, 5, 5})) << "touching the right edge";
  EXPECT_FALSE(r.intersects({10, 0, 5, 10})) << "touching the top edge";
  EXPECT_TRUE(r.encloses(r));
  EXPECT_TRUE(r.encloses({10, 15, 20, 5}));
  EXPECT_FALSE(r.encloses({9, 15, 5, 5}));
  EXPECT_FALSE(r.encloses({25, 15, 6, 5}));
}

} // namespace
} // namespace kasdor
