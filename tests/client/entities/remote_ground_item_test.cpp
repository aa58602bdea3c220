/*
 * Checks where a bag on the ground is placed and what a press on it sends to the server. A press
 * goes through the screen to the bag's click area, the bag looks for the local player, and its
 * requests leave by the session's client. That client is tied to a fake network, whose record of
 * sent envelopes the tests read back.
 */
#include "client/entities/remote_ground_item.hpp"

#include <gtest/gtest.h>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "engine/click_area.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/puppet_fixture.hpp"

namespace kasdor {
namespace {

// A bag on a floor with a connected session and a local player standing far away.
class RemoteGroundItemTest : public PuppetTest {
protected:
  void SetUp() override {
    // The base goes first because it makes the floor that the camera joins; TearDown runs in the
    // opposite order.
    PuppetTest::SetUp();
    session = std::make_shared<NetworkSession>();
    session->client = testing::connected_fake_link(net);
    auto& cam = floor->add<Camera>("Camera");
    cam.set_position({0, 0});
  }
  void TearDown() override {
    session.reset();
    PuppetTest::TearDown();
  }
  // A plain Visual is enough to play the local player: the bag needs the node and its position,
  // not a real player class.
  Visual& local_player(Vector2 at) {
    auto& p = floor->add<Visual>("Player");
    p.set_position(at);
    p.add_to_group("player");
    return p;
  }

  testing::FakeNetwork net;
  std::shared_ptr<NetworkSession> session;
};

TEST_F(RemoteGroundItemTest, SetUpLaysTheBagOnItsTileInTheLootGroup) {
  auto& bag =
      place<RemoteGroundItem>({{"entity_id", std::int64_t{55}}, {"position", Vector2{3, 5}}});
  EXPECT_EQ(bag.entity_id, 55);
  // (3, 5) lies in tile (0, 0), so the bag moves to that tile's centre.
  EXPECT_EQ(bag.position(), (Vector2{16, 16}));
  EXPECT_TRUE(bag.is_in_group("loot"));
  EXPECT_EQ(bag.click_area().collision_layer(), 4u);
  EXPECT_EQ(bag.click_area().owner(), &bag);
}

TEST_F(RemoteGroundItemTest, ARightPressStopsTheWalkThenPicksUpWhateverTheDistance) {
  local_player({400, 400});
  auto& bag =
      place<RemoteGroundItem>({{"entity_id", std::int64_t{55}}, {"position", Vector2{0, 0}}});
  Vector2 on_screen = screen->world_to_canvas(bag.position());
  screen->mouse_press(on_screen, 1); // a left press is click targeting's, not the bag's
  EXPECT_TRUE(net.last().sent.empty());
  screen->mouse_press(on_screen, 3);
  std::vector<Dictionary> sent = net.last().sent_envelopes();
  // Order matters: the move request comes first and names the player's own position, which ends
  // the walk before the pickup is asked for. The player is about 543 units from the bag at (16,
  // 16), and the pickup is sent all the same.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].get("type").to_string(), NetworkProtocol::MOVE_REQUEST);
  EXPECT_EQ(sent[0].get("payload").as_dictionary().get("target_position").as_vector2(),
            (Vector2{400, 400}));
  EXPECT_EQ(sent[1].get("type").to_string(), NetworkProtocol::PICKUP_REQUEST);
  EXPECT_EQ(sent[1].get("payload").as_dictionary().get("drop_id").as_int(), 55);
}

TEST_F(RemoteGroundItemTest, WithoutALocalPlayerNothingIsSent) {
  auto& bag =
      place<RemoteGroundItem>({{"entity_id", std::int64_t{55}}, {"position", Vector2{0, 0}}});
  // The same press sends two requests when a player exists. Here even the pickup is held back.
  screen->mouse_press(screen->world_to_canvas(bag.position()), 3);
  EXPECT_TRUE(net.last().sent.empty());
}

} // namespace
} // namespace kasdor
