#include "platform/variant.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/readers.hpp"

namespace kasdor {
namespace {

TEST(Dictionary, KeepsInsertionOrderAcrossTheIndexThreshold) {
  Dictionary d;
  for (int i = 40; i > 0; --i)
  // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    d.set("k" + std::to_string(i), i);
#pragma GCC diagnostic pop
  d.set("k20", -1); // overwrite keeps the first place
  EXPECT_EQ(d.size(), 40u);
  EXPECT_EQ(d.key_at(0), "k40");
  EXPECT_EQ(d.get("k20").as_int(), -1);
  EXPECT_EQ(d.key_at(20), "k20");
  EXPECT_TRUE(d.erase("k40"));
  EXPECT_FALSE(d.erase("k40"));
  EXPECT_EQ(d.key_at(0), "k39");
  EXPECT_EQ(d.get("k1").as_int(), 1); // lookups still work after erase rebuilt the index
  EXPECT_TRUE(d.get("missing").is_nil());
}

TEST(Dictionary, EqualityDependsOnOrder) {
  Dictionary a{{"x", 1}, {"y", 2}};
  Dictionary b{{"y", 2}, {"x", 1}};
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == (Dictionary{{"x", 1}, {"y", 2}}));
  EXPECT_FALSE(Variant(1) == Variant(1.0));
}

TEST(Readers, WrongTypesCountAsMissing) {
  Dictionary d{{"int", 5},
               {"real", 2.5},
               {"text", "hi"},
               {"flag", true},
               {"pos", Vector2{1, 2}},
               {"list", Array{1}},
               {"nan", NAN},
               {"inf_pos", Vector2{INFINITY, 0}}};
  using namespace readers;
  EXPECT_EQ(read_int(d, "int", -1), 5);
  EXPECT_EQ(read_int(d, "real", -1), -1);  // a real is not an integer
  EXPECT_EQ(read_real(d, "int", -1), 5.0); // an integer is a real
  EXPECT_EQ(read_string(d, "int", "x"), "x");
  EXPECT_EQ(read_bool(d, "text", false), false);
  EXPECT_EQ(read_vector2(d, "list", Vector2{9, 9}), (Vector2{9, 9}));
  EXPECT_TRUE(read_array(d, "pos").empty());
  EXPECT_TRUE(read_dictionary(d, "list").empty());
  EXPECT_FALSE(opt_int(d, "missing").has_value());
  EXPECT_FALSE(opt_finite_real(d, "nan").has_value());
  EXPECT_EQ(opt_finite_real(d, "int"), 5.0);
  EXPECT_FALSE(opt_finite_vector2(d, "inf_pos").has_value());
  EXPECT_EQ(opt_finite_vector2(d, "pos"), (Vector2{1, 2}));
}

} // namespace
} // namespace kasdor
