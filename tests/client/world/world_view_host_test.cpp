// The world view and floor changes against a real all-in-one host on 127.0.0.1: entering the
// spawn floor, another player seen as a puppet that moves and goes, the stairs changing floors,
// a spell cast by another player played on the floor, and a host that stops answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "client/effects/exori_spell.hpp"
#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/scenes/floor_scene.hpp"
#include "client/scenes/stairs_trigger.hpp"
#include "client/scenes/training_portal_area.hpp"
#include "client/world/world_sync.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/character_in_world.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;

class WorldViewHostTest : public testing::CharacterInWorld {
protected:
  void SetUp() override {
    CharacterInWorld::SetUp();
    f.each_frame = [this] {
      world.step();
      if (other)
        other->update(Screen::FRAME_SECONDS);
    };
  }

  // Signs the world client in and shows its spawn floor.
  void enter_world(const std::string& account, const std::string& name) {
    ASSERT_TRUE(enter(name, {}, std::nullopt, account));
  }

  // A walkable tile outside every protection zone, the nearest to `near`.
  Vector2 outside_the_zone(Vector2 near) {
    std::shared_ptr<MapInstance> floor = f.host.world()->get_map_instance(World::DEFAULT_FLOOR_ID);
    Vector2i centre = MovementSystem::world_to_tile(near);
    for (int r = 1; r < 40; ++r)
      for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) {
          Vector2i t{centre.x + dx, centre.y + dy};
          if (std::max(std::abs(dx), std::abs(dy)) == r && floor->movement_grid.is_walkable(t) &&
              !floor->is_protection_zone(t))
            return MovementSystem::tile_to_world_center(t);
        }
    ADD_FAILURE() << "no tile outside the protection zone";
    return near;
  }

  // A second player on a bare link: signed in, in the world (placed first when asked).
  void enter_other(const std::string& account, const std::string& name,
                   std::optional<Vector2> at = std::nullopt) {
    const std::string token = f.hand_off_token(account, "password-" + account, name);
    ASSERT_FALSE(token.empty());
    if (at)
      PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID, *at);
    other = std::make_shared<NetworkClient>(&ClientHostFixture::waiting_transport);
    other->auth_result_received.connect(
        [this](const Dictionary& d) { other_authed = d.get("ok") == Variant(true); });
    ASSERT_TRUE(other->connect_to_server("127.0.0.1", f.game_port()));
    ASSERT_TRUE(f.until([&] { return other->is_connected_to_server(); }));
    other->send_auth_request(token);
    ASSERT_TRUE(f.until([&] { return other_authed; }));
  }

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
  ASSERT_TRUE(f.until([&] {
    for (auto& [id, p] : view->puppets)
      if (p->kind() == RemoteEntity::Kind::PLAYER)
        other_id = id;
    return other_id != -1;
  }));
  const Vector2 was = view->puppets.at(other_id)->position();
  other->send_move_request({was.x + 32.0f, was.y});
  EXPECT_TRUE(f.until([&] {
    return view->puppets.count(other_id) && view->puppets.at(other_id)->position() != was;
  }));
  other->disconnect_from_server();
  EXPECT_TRUE(f.until([&] { return view->puppets.count(other_id) == 0; }));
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
  // The game screen unloads the floor when it goes: these listeners end with the test body.
  auto listening = std::make_shared<const int>(0);
  world.maps->transition_started.connect(LifetimeToken(listening), record("started"));
  world.maps->map_unloading.connect(LifetimeToken(listening), record("unloading"));
  world.maps->map_loaded.connect(LifetimeToken(listening), record("loaded"));
  int results = 0;
  world.session->client->map_transition_result_received.connect(
      [&](const Dictionary&) { ++results; });
  int snapshots = 0;
  world.session->client->world_snapshot_received.connect([&](const Dictionary&) { ++snapshots; });

  auto stairs = world.screen->nodes_in_group("map_stairs");
  ASSERT_EQ(stairs.size(), 1u);
  auto* body = static_cast<Visual*>(player);
  // The trigger's area is centred on the stairs tile.
  body->set_global_position(static_cast<StairsTrigger*>(stairs[0])->global_position());
  ASSERT_TRUE(f.until([&] { return world.maps->current_map_id == "subsolo_1"; }));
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

// Another player's blade ring, announced by the host, plays at that player on the shown floor and
// leaves on time without any number of its own.
TEST_F(WorldViewHostTest, AnotherPlayersSpellPlaysOnTheShownFloor) {
  spell_table_from_source_tree();
  enter_world("acc_olhar", "Olhar");
  WorldSync* view = world.world_view();
  ASSERT_NE(view, nullptr);
  const Vector2 out = outside_the_zone(world.session->own_character->local_spawn_position);
  enter_other("acc_lamina", "Lamina", out);
  std::optional<Dictionary> result;
  other->spell_result_received.connect([&](const Dictionary& d) { result = d; });
  other->send_cast_spell_request("Blade Storm");
  ASSERT_TRUE(f.until([&] { return result.has_value(); }));
  ASSERT_EQ(result->get("ok"), Variant(true)) << result->get("reason").to_string();

  Node* floor = world.maps->current_map_node();
  ASSERT_NE(floor, nullptr);
  auto ring = [&]() -> ExoriSpell* {
    for (const auto& c : floor->children())
      if (auto* e = dynamic_cast<ExoriSpell*>(c.get()); e && !e->is_queued_for_deletion())
        return e;
    return nullptr;
  };
  ASSERT_TRUE(f.until([&] { return ring() != nullptr; }));
  EXPECT_EQ(ring()->global_position(), out);
  EXPECT_EQ(ring()->damage(), 0);
  EXPECT_TRUE(f.frames_until([&] { return ring() == nullptr; }, 90)) << "gone within 1.5 s";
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
