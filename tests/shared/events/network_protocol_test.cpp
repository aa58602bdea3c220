/*
 * Checks that message envelopes survive encoding and decoding, and that other input decodes to an
 * empty dictionary, the one sign of failure a caller sees. An envelope is a dictionary with a text
 * under "type" and a dictionary under "payload". Malformed inputs are built with MessagePackCodec
 * or from raw bytes, because NetworkProtocol::encode accepts only a type and a payload. The last
 * test guards the catalogue of message names.
 */
#include "shared/events/network_protocol.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "platform/message_pack_codec.hpp"

namespace kasdor {
namespace {

TEST(NetworkProtocol, AttackRequestRoundTripsWithTypesIntact) {
  Dictionary payload{{"target_id", 7}, {"position", Vector2{12, 34}}};
  Dictionary env =
      NetworkProtocol::decode(NetworkProtocol::encode(NetworkProtocol::ATTACK_REQUEST, payload));
  ASSERT_EQ(env.get("type").to_string(), "attack_request");
  const Dictionary& p = env.get("payload").as_dictionary();
  // Integers and vectors must come back as the same kind they went in, so the kind is checked
  // before the value is read.
  ASSERT_TRUE(p.get("target_id").is_int());
  EXPECT_EQ(p.get("target_id").as_int(), 7);
  ASSERT_TRUE(p.get("position").is_vector2());
  EXPECT_EQ(p.get("position").as_vector2(), (Vector2{12, 34}));
}

TEST(NetworkProtocol, EmptyPayloadAndTextMessagesRoundTrip) {
  // An empty payload has to arrive as a present, empty dictionary, since an envelope without a
  // payload is refused.
  Dictionary env = NetworkProtocol::decode(NetworkProtocol::encode("snapshot_request", {}));
  EXPECT_EQ(env.get("type").to_string(), "snapshot_request");
  EXPECT_TRUE(env.get("payload").is_dictionary());
  EXPECT_TRUE(env.get("payload").as_dictionary().empty());
  for (auto type : {NetworkProtocol::CHAT_MESSAGE_REQUEST, NetworkProtocol::CHAT_MESSAGE,
                    NetworkProtocol::SYSTEM_MESSAGE, NetworkProtocol::CHAT_HISTORY}) {
    Dictionary e = NetworkProtocol::decode(NetworkProtocol::encode(type, {{"text", "hello"}}));
    EXPECT_EQ(e.get("type").to_string(), type);
    EXPECT_EQ(e.get("payload").as_dictionary().get("text").to_string(), "hello");
  }
}

TEST(NetworkProtocol, FurtherKeysBesideTypeAndPayloadStillMakeAnEnvelope) {
  Dictionary d{{"type", "ping_request"}, {"payload", Dictionary{}}, {"extra", 1}};
  EXPECT_FALSE(NetworkProtocol::decode(MessagePackCodec::encode(d)).empty());
}

TEST(NetworkProtocol, AnythingElseDecodesToEmpty) {
  struct Case {
    const char* what;
    // A std::string with an explicit length can hold zero bytes; built from a plain literal it
    // would end at the first one.
    std::string bytes;
  };
  // The nested arrays are well-formed MessagePack, so their depth alone must be refused without
  // exhausting the stack. The map announces a huge count but brings only one key, so the count
  // cannot be trusted as an amount to read.
  const Case cases[] = {
      {"no bytes", ""},
      {"bytes 1,2,3", std::string("\x01\x02\x03", 3)},
      {"a plain text", MessagePackCodec::encode("hello")},
      {"type without payload", MessagePackCodec::encode(Dictionary{{"type", "ping_request"}})},
      {"payload without type", MessagePackCodec::encode(Dictionary{{"payload", Dictionary{}}})},
      {"type not a text",
       MessagePackCodec::encode(Dictionary{{"type", 5}, {"payload", Dictionary{}}})},
      {"payload not a dictionary",
       MessagePackCodec::encode(Dictionary{{"type", "ping_request"}, {"payload", Array{}}})},
      {"truncated packet", NetworkProtocol::encode("move_request", {{"x", 1}}).substr(0, 10)},
      {"100000 nested arrays", std::string(100000, '\x91') + '\xc0'},
      {"map claiming 2^32 entries", std::string("\xdf\xff\xff\xff\xff\xa4type", 10)},
      {"unknown ext type", std::string("\xd4\x09\x00", 3)},
      {"oversized packet", std::string(NetworkProtocol::MAX_PACKET_BYTES + 1, '\xc0')},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(NetworkProtocol::decode(c.bytes).empty()) << c.what;
}

TEST(NetworkProtocol, CatalogueHas149DistinctLowerCaseNames) {
  // The set drops repeats, so 149 counts distinct names; adding or removing a message type means
  // changing this number.
  std::set<std::string_view> names(NetworkProtocol::ALL.begin(), NetworkProtocol::ALL.end());
  EXPECT_EQ(names.size(), 149u);
  for (std::string_view n : names) {
    // islower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char ch : n)
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) || ch == '_') << n;
  }
  EXPECT_EQ(NetworkProtocol::MOVE_REQUEST, "move_request");
  EXPECT_EQ(NetworkProtocol::WORLD_SNAPSHOT, "world_snapshot");
  EXPECT_TRUE(NetworkProtocol::is_known_type("player_guild_state"));
  // This name has the right form but is not in the catalogue, so the lookup goes by membership.
  EXPECT_FALSE(NetworkProtocol::is_known_type("not_authenticated"));
}

} // namespace
} // namespace kasdor
