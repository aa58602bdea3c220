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

// Built from a distinct key list, a dictionary is the one the plain list makes, below and above
// the size where a plain one gets its index, and stays a working dictionary when keys are added
// or removed afterwards.
TEST(Dictionary, ADistinctKeyListBuildsTheSameDictionary) {
  const Dictionary small(Dictionary::DISTINCT, {{"entity_id", 4}, {"out_of_range", true}});
  EXPECT_EQ(small, (Dictionary{{"entity_id", 4}, {"out_of_range", true}}));
  const Dictionary wide(Dictionary::DISTINCT, {{"k00", 0},
                                               {"k01", 1},
                                               {"k02", 2},
                                               {"k03", 3},
                                               {"k04", 4},
                                               {"k05", 5},
                                               {"k06", 6},
                                               {"k07", 7},
                                               {"k08", 8},
                                               {"k09", 9},
                                               {"k10", 10},
                                               {"k11", 11},
                                               {"k12", 12},
                                               {"k13", 13},
                                               {"k14", 14},
                                               {"k15", 15},
                                               {"k16", 16},
                                               {"guild_shield_color", 17},
                                               {"k18", 18}});
  Dictionary plain;
  for (std::size_t i = 0; i < wide.size(); ++i)
    plain.set(wide.key_at(i), static_cast<std::int64_t>(i));
  EXPECT_EQ(wide, plain);
  Dictionary grown = wide;
  for (std::size_t i = 0; i < wide.size(); ++i)
    EXPECT_EQ(grown.get(wide.key_at(i)), Variant(static_cast<std::int64_t>(i))) << i;
  EXPECT_TRUE(grown.get("missing").is_nil());
  grown.set("added", true);
  grown.set("k03", -3); // an existing key keeps its place
  EXPECT_EQ(grown.size(), 20u);
  EXPECT_EQ(grown.key_at(3), "k03");
  EXPECT_EQ(grown.get("k03"), Variant(-3));
  EXPECT_EQ(grown.get("added"), Variant(true));
  EXPECT_TRUE(grown.erase("k00"));
  EXPECT_TRUE(grown.get("k00").is_nil());
  EXPECT_EQ(grown.get("guild_shield_color"), Variant(17));
}

// Keys appended one at a time give what set() gives, whether or not the dictionary already has
// its index, and later lookups and changes find every one of them.
TEST(Dictionary, AppendingDistinctKeysBuildsTheSameDictionary) {
  Dictionary plain, appended;
  for (int i = 0; i < 20; ++i) {
    const std::string key = "k" + std::to_string(i);
    plain.set(key, i);
    appended.append(Dictionary::DISTINCT, key, i);
  }
  EXPECT_EQ(appended, plain);
  appended.set("k5", -5);
  EXPECT_EQ(appended.size(), 20u);
  EXPECT_EQ(appended.key_at(5), "k5");

  Dictionary indexed = plain; // large enough to carry its index
  const std::string text = "late";
  indexed.append(Dictionary::DISTINCT, "late", text);
  indexed.append(Dictionary::DISTINCT, "later", Array{1});
  EXPECT_EQ(indexed.get("late"), Variant("late"));
  EXPECT_EQ(indexed.get("later"), Variant(Array{1}));
  indexed.set("late", 2);
  EXPECT_EQ(indexed.size(), 22u);
  EXPECT_EQ(indexed.key_at(20), "late");
  EXPECT_EQ(indexed.get("late"), Variant(2));
  EXPECT_EQ(indexed.get("k19"), Variant(19));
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
