/*
 * Checks the MessagePack codec by round trips, by handwritten bytes and by comparing encodings
 * byte for byte. The plain encode() is the reference: the calls that save a copy or a second
 * encoding (encode_two_entry_map, encode_for_reuse, join_array, encode_into) must produce exactly
 * its bytes. decode() returns an empty optional for input it refuses, and otherwise a plain value,
 * even where the sender used an already encoded one.
 */
#include "platform/message_pack_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kasdor {
namespace {

// A refused decode is reported here, yet a default Variant is returned, so the caller goes on to
// its own checks without touching an empty optional.
Variant round_trip(const Variant& v) {
  std::optional<Variant> back = MessagePackCodec::decode(MessagePackCodec::encode(v));
  EXPECT_TRUE(back.has_value());
  return back.value_or(Variant());
}

TEST(MessagePackCodec, KeepsEveryTypeApart) {
  Dictionary d;
  // 42 and 42.0 are the same number, so comparing values alone might not notice a lost type; the
  // checks below ask for the type as well.
  d.set("int", 42);
  d.set("real", 42.0);
  d.set("neg", -7);
  // The ends of the signed 64-bit range. A detour through a double, exact for all integers only up
  // to 2^53, would change INT64_MAX.
  d.set("big", static_cast<long long>(INT64_MAX));
  d.set("small", static_cast<long long>(INT64_MIN));
  d.set("text", "olá");
  d.set("yes", true);
  d.set("none", nullptr);
  // These components have exact binary forms, so they can be compared without a tolerance.
  d.set("pos", Vector2{12.5f, -34.0f});
  d.set("colour", Color{0.25f, 0.5f, 0.75f, 1.0f});
  d.set("list", Array{1, 2.5, "x", Array{}, Dictionary{}});
  Variant back = round_trip(d);
  ASSERT_TRUE(back.is_dictionary());
  const Dictionary& r = back.as_dictionary();
  EXPECT_TRUE(r.get("int").is_int());
  EXPECT_TRUE(r.get("real").is_real());
  EXPECT_EQ(r.get("real").as_real(), 42.0);
  EXPECT_EQ(r.get("big").as_int(), INT64_MAX);
  EXPECT_EQ(r.get("small").as_int(), INT64_MIN);
  EXPECT_TRUE(r.get("pos").is_vector2());
  EXPECT_TRUE(r.get("colour").is_color());
  EXPECT_EQ(back, Variant(d));
  // Compared on its own, so the key order is checked whatever equality takes into account.
  EXPECT_EQ(r.keys(), d.keys());
}

TEST(MessagePackCodec, KeepsKeyOrder) {
  Dictionary d;
  // Neither ascending nor descending, so sorting anywhere on the way would show.
  for (const char* k : {"zeta", "alpha", "mid", "beta"})
    d.set(k, 1);
  EXPECT_EQ(round_trip(d).as_dictionary().keys(),
            (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));
}

TEST(MessagePackCodec, RealsKeepFullPrecisionAndNonFiniteValues) {
  // 0.1 would lose digits in a 32-bit float and 1e300 would overflow one, so the full 64 bits have
  // to be written.
  for (double x : {0.1, 1e300, -0.0, static_cast<double>(INFINITY)}) {
    Variant back = round_trip(x);
    ASSERT_TRUE(back.is_real());
    EXPECT_EQ(back.as_real(), x);
  }
  // NaN isn't equal to itself, so it can't go through the comparison in the loop.
  EXPECT_TRUE(std::isnan(round_trip(NAN).as_real()));
}

struct BadInput {
  const char* what;
  std::string bytes;
};

// 0x91 opens an array of one element and 0xc0 is nil: depth 3 gives 91 91 91 c0, a nil inside
// three arrays. A level costs one byte, so a short input can nest very deeply.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '\x91') + '\xc0'; }

TEST(MessagePackCodec, RefusesHostileOrBrokenBytes) {
  std::string valid = MessagePackCodec::encode(Dictionary{{"a", Array{1, 2, 3}}});
  // Literals that hold zero bytes are given their length, as the string would otherwise end at the
  // first zero. 0xdd and 0xdf announce a 32-bit count with nothing behind it, so a count can't be
  // believed before the elements are read. 81 01 02 is well-formed MessagePack, the map {1: 2},
  // but is refused because keys must be text. 0xc1 is a byte the format doesn't use.
  const BadInput cases[] = {
      {"nothing", ""},
      {"truncated", valid.substr(0, valid.size() - 1)},
      {"trailing bytes", valid + '\xc0'},
      {"deep nesting", nested_arrays(100000)},
      {"array claiming 2^32-1 elements", std::string("\xdd\xff\xff\xff\xff", 5)},
      {"map claiming 2^32-1 entries", std::string("\xdf\xff\xff\xff\xff", 5)},
      {"unknown ext type", std::string("\xd7\x05\0\0\0\0\0\0\0\0", 10)},
      {"vector ext of the wrong size", std::string("\xd6\x01\0\0\0\0", 6)},
      {"binary blob", std::string("\xc4\x01x", 3)},
      {"integer map key", std::string("\x81\x01\x02", 3)},
      {"reserved byte", std::string("\xc1", 1)},
  };
  for (const BadInput& c : cases) {
    EXPECT_FALSE(MessagePackCodec::decode(c.bytes).has_value()) << c.what;
  }
}

// No signed 64-bit integer holds them; as reals every typed reader takes them for the wrong type,
// as it does a real sent for an integer. Unsigned values that fit stay integers.
TEST(MessagePackCodec, UnsignedIntegersBeyondInt64DecodeAsReals) {
  struct Case {
    const char* what;
    std::string bytes;
    Variant decoded;
  };
  // 0xcf is followed by eight bytes, highest first: 80 00 ... is 2^63, one more than INT64_MAX,
  // while 7f ff ... is INT64_MAX itself and stays an integer. 2^64 - 1 has no exact double; both
  // the decoded value and the literal round to 2^64.
  const Case cases[] = {
      {"2^63", std::string("\xcf\x80\0\0\0\0\0\0\0", 9), Variant(9223372036854775808.0)},
      {"2^64 - 1", std::string("\xcf\xff\xff\xff\xff\xff\xff\xff\xff", 9),
       Variant(18446744073709551615.0)},
      {"2^63 - 1 as unsigned", std::string("\xcf\x7f\xff\xff\xff\xff\xff\xff\xff", 9),
       Variant(static_cast<long long>(INT64_MAX))},
      {"2^63 inside a map", std::string("\x81\xa1n\xcf\x80\0\0\0\0\0\0\0", 12),
       Variant(Dictionary{{"n", 9223372036854775808.0}})},
  };
  for (const Case& c : cases) {
    std::optional<Variant> back = MessagePackCodec::decode(c.bytes);
    ASSERT_TRUE(back.has_value()) << c.what;
    EXPECT_EQ(*back, c.decoded) << c.what;
    // The type is compared as well, since choosing between integer and real is the point here.
    EXPECT_EQ(back->type(), c.decoded.type()) << c.what;
  }
}

TEST(MessagePackCodec, AcceptsNestingUpToTheDepthLimit) {
  MessagePackCodec::Limits limits;
  // max_depth arrays around a nil pass and one more is refused, so the nil inside doesn't count as
  // a level.
  EXPECT_TRUE(MessagePackCodec::decode(nested_arrays(limits.max_depth), limits).has_value());
  EXPECT_FALSE(MessagePackCodec::decode(nested_arrays(limits.max_depth + 1), limits).has_value());
}

// The envelope written without copying its payload is byte for byte the dictionary's encoding.
TEST(MessagePackCodec, ATwoEntryMapIsWrittenAsItsDictionaryWouldBe) {
  // From an empty payload to a key of 40 and a text of 300 bytes, beyond the 31 and 255 bytes that
  // the two shortest string headers can describe.
  const Dictionary payloads[] = {
      Dictionary{},
      Dictionary{{"entity_id", 42}, {"position", Vector2{64, 64}}, {"hp", 20.0}},
      Dictionary{{"items", Array{Dictionary{{"name", "Dagger"}}, Variant(), 1.5}},
                 {"colour", Color{0.5f, 0.25f, 1.0f, 1.0f}},
                 {"nested", Dictionary{{"deep", Array{Array{true, false}}}}},
                 {std::string(40, 'k'), std::string(300, 'v')}},
  };
  for (const Dictionary& payload : payloads) {
    const std::string expected = MessagePackCodec::encode(
        Variant(Dictionary{{"type", "spawn_monster"}, {"payload", payload}}));
    // The arguments follow the dictionary above, type before payload. Order matters because the
    // encoding keeps the order of the keys.
    EXPECT_EQ(MessagePackCodec::encode_two_entry_map("type", "spawn_monster", "payload", payload),
              expected);
  }
}

// A value written once and placed in messages gives the bytes the value itself gives, wherever it
// stands, and what comes back from the wire is the plain value again.
TEST(MessagePackCodec, AValueEncodedForReuseIsWrittenAsTheValueItself) {
  struct Case {
    const char* what;
    Variant value;
  };
  const Case cases[] = {
      {"an empty list", Array{}},
      {"a list of records",
       Array{Dictionary{{"offer_id", 1}, {"item_name", "Dagger"}, {"created_at", 10.5}},
             Dictionary{{"offer_id", 2}, {"status", "active"}, {"expires_at", -0.0}}}},
      {"a long list (32-bit count)", Array(70000, Variant(7))},
      {"every other type", Array{Variant(), true, -3, 2.5, "olá", Vector2{1, 2},
                                 Color{0.5f, 0.25f, 1.0f, 1.0f}, Dictionary{{"k", Array{}}}}},
      {"a map", Dictionary{{"zeta", 1}, {"alpha", Array{1, 2}}}},
      {"a text", std::string(300, 'v')},
  };
  for (const Case& c : cases) {
    const EncodedValue once = MessagePackCodec::encode_for_reuse(c.value);
    EXPECT_EQ(once.bytes(), MessagePackCodec::encode(c.value)) << c.what;
    // The two dictionaries differ only in how "offers" is held, so equal bytes show that the
    // encoded piece goes in without a wrapper, and that the entries after it are unaffected.
    const Dictionary plain{{"success", true}, {"offers", c.value}, {"gold", 5}};
    const Dictionary reused{{"success", true}, {"offers", once}, {"gold", 5}};
    EXPECT_EQ(MessagePackCodec::encode(reused), MessagePackCodec::encode(plain)) << c.what;
    EXPECT_EQ(MessagePackCodec::encode_two_entry_map("type", "market_data", "payload", reused),
              MessagePackCodec::encode_two_entry_map("type", "market_data", "payload", plain))
        << c.what;
    // Writing an encoded value doesn't use it up, so it may stand in one message twice.
    EXPECT_EQ(MessagePackCodec::encode(Array{once, once}),
              MessagePackCodec::encode(Array{c.value, c.value}))
        << c.what;
    // The decoder gives the value back, never an encoded one.
    const Variant back = round_trip(reused);
    ASSERT_TRUE(back.is_dictionary()) << c.what;
    EXPECT_EQ(back.as_dictionary().get("offers").type(), c.value.type()) << c.what;
    EXPECT_EQ(back, Variant(plain)) << c.what;
  }
}

// A list kept as one piece per entry and joined gives the bytes of the list itself, whatever
// the width of its count; a dictionary encoded as itself or appended to other bytes, likewise.
TEST(MessagePackCodec, AListJoinedFromPiecesIsWrittenAsTheListItself) {
  // Builds n records with different ids and prices, so pieces joined in the wrong order would
  // show.
  auto records = [](std::size_t n) {
    Array list;
    for (std::size_t i = 0; i < n; ++i)
      list.push_back(Dictionary{{"offer_id", static_cast<std::int64_t>(i)}, {"price", 0.5 * i}});
    return list;
  };
  struct Case {
    const char* what;
    Array list;
  };
  // The sizes sit where the header changes: one byte describes up to 15 entries, three bytes up to
  // 65535, and five bytes more than that. join_array() has to choose the header from the number of
  // pieces.
  const Case cases[] = {
      {"no entry", Array{}},
      {"fifteen entries (the short count)", records(15)},
      {"sixteen entries (a 16-bit count)", records(16)},
      {"70000 entries (a 32-bit count)", Array(70000, Variant(-1))},
      {"entries of every type", Array{Variant(), false, 7, -2.25, "nome", Vector2{3, 4}, Color{},
                                      Array{1}, Dictionary{{"k", "v"}}}},
  };
  for (const Case& c : cases) {
    std::vector<EncodedValue> kept;
    for (const Variant& entry : c.list)
      kept.push_back(MessagePackCodec::encode_for_reuse(entry));
    // The pointers are taken only once kept is complete: while it grows, push_back may move its
    // elements and leave earlier pointers dangling. kept also has to outlive the join_array()
    // call.
    std::vector<const EncodedValue*> pieces;
    for (const EncodedValue& piece : kept)
      pieces.push_back(&piece);
    EXPECT_EQ(MessagePackCodec::join_array(pieces).bytes(), MessagePackCodec::encode(c.list))
        << c.what;
  }

  const Dictionary record{{"guilds", Array{Dictionary{{"guild_id", 1}}}}, {"next_guild_id", 2}};
  EXPECT_EQ(MessagePackCodec::encode(record), MessagePackCodec::encode(Variant(record)));
  // encode_into() adds to what the string already holds, so these 7 bytes must still stand in
  // front.
  std::string out = "framing";
  MessagePackCodec::encode_into(out, record);
  EXPECT_EQ(out, "framing" + MessagePackCodec::encode(Variant(record)));
}

TEST(MessagePackCodec, CopiesOfAnEncodedValueShareTheirBytes) {
  const EncodedValue a = MessagePackCodec::encode_for_reuse(Array{1, 2, 3});
  const Variant in_one(a), in_two(a);
  // Compares addresses, not contents: both copies refer to one buffer, so placing a large value in
  // several messages doesn't duplicate its bytes.
  EXPECT_EQ(&in_one.as_encoded().bytes(), &in_two.as_encoded().bytes());
  // Equality goes by content, so separately made encodings of the same list are equal too.
  EXPECT_EQ(in_one, Variant(MessagePackCodec::encode_for_reuse(Array{1, 2, 3})));
  EXPECT_NE(in_one, Variant(MessagePackCodec::encode_for_reuse(Array{1, 2})));
  // Not equal to the value it holds: a reader that wants that value decodes the message.
  EXPECT_NE(in_one, Variant(Array{1, 2, 3}));
  EXPECT_TRUE(in_one.is_encoded());
  // An encoded list doesn't count as an array, so code that branches on a Variant's type has to
  // treat it as a case of its own.
  EXPECT_FALSE(in_one.is_array());
}

} // namespace
} // namespace kasdor
