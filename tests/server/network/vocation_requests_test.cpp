/*
 * Sends vocation and outfit changes over a real connection and checks the type, payload and order
 * of what comes back. Refused values come first, while the character is still unchanged, so the
 * check for silence after them is not disturbed by pushes from a successful change.
 */
#include <gtest/gtest.h>

#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(VocationRequests, AnsweredUnderTheirReplyTypesOverTheNetwork) {
  GameServerFixture f;
  EnvelopeClient c = f.signed_in("acc_v", "Vera");

  // Nil stands for a request without the field, 4 is a number that is not accepted, and "2" shows
  // that text is not converted although the number 2 is valid below.
  for (const Variant& bad : {Variant(), Variant(4), Variant("2")}) {
    Dictionary payload;
    if (!bad.is_nil())
      payload.set("vocation", bad);
    auto r = c.request(P::SET_VOCATION_REQUEST, payload);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, P::VOCATION_RESULT);
    EXPECT_EQ(r->payload, (Dictionary{{"ok", false}, {"reason", "invalid_vocation"}}))
        << to_debug_string(bad);
  }
  EXPECT_TRUE(c.drain().empty()) << "a refusal sends nothing but the reply";

  auto r = c.request(P::SET_VOCATION_REQUEST, Dictionary{{"vocation", 2}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->payload, (Dictionary{{"ok", true}, {"vocation", 2}}));
  // An accepted vocation is followed by new stats, which the refusals above did not send.
  auto stats = c.next_of(P::STATS_UPDATE);
  ASSERT_TRUE(stats);

  auto o = c.request(P::SET_OUTFIT_REQUEST, Dictionary{{"outfit", 1}});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->type, P::OUTFIT_RESULT);
  EXPECT_EQ(o->payload, (Dictionary{{"ok", true}, {"outfit", 1}}));
  auto update = c.next_of(P::PLAYER_OUTFIT_UPDATE);
  ASSERT_TRUE(update) << "the requester hears the floor broadcast too";
  EXPECT_EQ(update->payload.get("outfit"), Variant(1));

  // Refused under the same reply type's payload shape as a vocation, with its own reason.
  auto bad_outfit = c.request(P::SET_OUTFIT_REQUEST, Dictionary{{"outfit", -2}});
  ASSERT_TRUE(bad_outfit);
  EXPECT_EQ(bad_outfit->payload, (Dictionary{{"ok", false}, {"reason", "invalid_outfit"}}));
}

} // namespace
} // namespace kasdor
