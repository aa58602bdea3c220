// The world view and floor changes against a real all-in-one host on 127.0.0.1: entering the
// spawn floor, another player seen as a puppet that moves and goes, the stairs changing floors,
// and a host that stops answering.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/world_sync.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/scenes/stairs_trigger.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/client_host_fixture.hpp"
#include "tests/support/world_client.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::WorldClient;

class WorldViewHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(f.started());
    ASSERT_NE(world.screen, nullptr);
    f.each_frame = [this] {
      world.step();
      if (other)
        other->update(Screen::FRAME_SECONDS);
    };
  }

  // Signs the world client in and shows its spawn floor.
  void enter_world(const std::string& account, const std::string& name) {
    const std::string token = f.hand_off_token(account, "password-" + account, name);
    ASSERT_FALSE(token.empty());
    world.session->selected_character_name = name;
    BoolTask attempt = world.session->connect_and_authenticate("127.0.0.1", f.game_port(), token);
    ASSERT_TRUE(f.frames_until([&] { return attempt.done(); }, 400));
    ASSERT_TRUE(attempt.value());
    world.maps->transition_to(world.session->local_spawn_map_id,
                              world.session->local_spawn_position);
    ASSERT_TRUE(f.frames_until([&] { return !world.maps->current_map_id.empty(); }, 3000));
  }

  // A second player on a bare link: signed in, in the world.
  void enter_other(const std::string& account, const std::string& name) {
    const std::string token = f.hand_off_token(account, "password-" + account, name);
    ASSERT_FALSE(token.empty());
    other = std::make_shared<NetworkClient>(&ClientHostFixture::waiting_transport);
    other->auth_result_received.connect(
        [this](const Dictionary& d) { other_authed = d.get("ok") == Variant(true); });
    ASSERT_TRUE(other->connect_to_server("127.0.0.1", f.game_port()));
    ASSERT_TRUE(f.frames_until([&] { return other->is_connected_to_server(); }, 200));
    other->send_auth_request(token);
    ASSERT_TRUE(f.frames_until([&] { return other_authed; }, 200));
  }

  ClientHostFixture f;
  WorldClient world{&ClientHostFixture::waiting_transport};
  std::shared_ptr<NetworkClient> other;
  bool other_authed = false;
};

TEST_F(WorldViewHostTest, SpawnFloorPuppetsAndTheStairs) {
  enter_world("acc_vista", "Vista");
  EXPECT_EQ(world.maps->current_map_id, "overworld");
  WorldSync* view = world.world_view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent(), world.maps->current_map_node());
  Node* player = world.screen->first_in_group("player");
  ASSERT_NE(player, nullptr);

  // Another player near the spawn is a puppet; it gets its moves and goes when it leaves.
  enter_other("acc_outro", "Outro");
  std::int64_t other_id = -1;
  ASSERT_TRUE(f.frames_until(
      [&] {
        for (auto& [id, p] : view->puppets)
          if (p->kind() == RemoteEntity::Kind::PLAYER)
            other_id = id;
        return other_id != -1;
      },
      300));
  const Vector2 was = view->puppets.at(other_id)->position();
  other->send_move_request({was.x + 32.0f, was.y});
  EXPECT_TRUE(f.frames_until(
      [&] {
        return view->puppets.count(other_id) && view->puppets.at(other_id)->position() != was;
      },
      300));
  other->disconnect_from_server();
  EXPECT_TRUE(f.frames_until([&] { return view->puppets.count(other_id) == 0; }, 600));
  other.reset();

  // The stand-in body on the stairs asks once; the new floor comes with its snapshot.
  std::vector<std::string> signals;
  std::vector<bool> view_set;
  auto record = [&](const char* what) {
    return [&, what](const std::string& id) {
      signals.push_back(std::string(what) + ":" + id);
      view_set.push_back(world.session->active_world_sync.lock() != nullptr);
    };
  };
  world.maps->transition_started.connect(record("started"));
  world.maps->map_unloading.connect(record("unloading"));
  world.maps->map_loaded.connect(record("loaded"));
  int results = 0;
  world.session->client->map_transition_result_received.connect(
      [&](const Dictionary&) { ++results; });
  int snapshots = 0;
  world.session->client->world_snapshot_received.connect([&](const Dictionary&) { ++snapshots; });

  auto stairs = world.screen->nodes_in_group("map_stairs");
  ASSERT_EQ(stairs.size(), 1u);
  auto* body = static_cast<Visual*>(player);
  body->set_global_position(static_cast<StairsTrigger*>(stairs[0])->global_position() +
                            Vector2{16, 16});
  ASSERT_TRUE(f.frames_until([&] { return world.maps->current_map_id == "subsolo_1"; }, 3000));
  f.frames(30);
  EXPECT_EQ(results, 1);
  EXPECT_GE(snapshots, 1);
  EXPECT_EQ(signals, (std::vector<std::string>{"started:subsolo_1", "unloading:overworld",
                                               "loaded:subsolo_1"}));
  EXPECT_EQ(view_set, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(world.world_view(), view);
  EXPECT_EQ(view->parent(), world.maps->current_map_node());
  EXPECT_EQ(world.screen->first_in_group("player"), player); // the same player scene
  EXPECT_EQ(body->position(), (Vector2{16, -80}));
  for (auto& [id, p] : view->puppets)
    EXPECT_EQ(p->parent(), view);
}

// A host that stops answering: the monitor drops the session once, the character marked.
TEST_F(WorldViewHostTest, SilentHostGivesOneLauncher) {
  enter_world("acc_quieto", "Quieto");
  f.host_running = false; // the host process hangs: no frames, no answers
  ASSERT_TRUE(f.frames_until([&] { return world.launchers_built > 0; }, 60 * 20));
  f.frames(120);
  EXPECT_EQ(world.launchers_built, 1);
  EXPECT_EQ(world.session->pending_reconnect_character, "Quieto");
}

} // namespace
} // namespace kasdor
