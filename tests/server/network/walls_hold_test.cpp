// A new player clicks on the town wall of the shipped overworld, over real ENet: the walk stops
// beside the wall, and the next sign-in finds the character where it stood.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/log.hpp"
#include "server/network/login_server.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/resource_paths.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(WallsHoldOverTheNetwork, ANewPlayerClickingTheTownWallStopsBesideItAndComesBackThere) {
  GameServerFixture game;
  ASSERT_TRUE(game.started);
  World& world = game.wf.world;
  // Drops the fixture's own maps, so that the world started below is built from the shipped ones.
  world.map_instances.clear();
  // The root and the registry have to be set before world.start(), which takes its maps from them.
  ResourcePaths::set_root(KASDOR_SOURCE_DIR);
  MapRegistry::instance().load_from(std::filesystem::path(KASDOR_SOURCE_DIR) / "maps");
  // Captures from before the start until the end, because the last check looks for a message about
  // the saved location.
  ScopedLogCapture log;
  world.start();
  const MorkaAStarGrid2D& grid = world.get_map_instance("overworld")->movement_grid;
  const Vector2i wall_top{7, 4};
  const Vector2i wall_below{7, 5};
  // Guards the test itself: if the shipped map changes and these tiles open up, it stops here
  // instead of passing without a wall.
  ASSERT_TRUE(grid.is_point_solid(wall_top));
  ASSERT_TRUE(grid.is_point_solid(wall_below));

  LoginServer login;
  ASSERT_TRUE(login.start(0, "127.0.0.1"));
  EnvelopeClient launcher([&] { login.poll(); });
  ASSERT_TRUE(launcher.connect(login.port()));
  const Dictionary creds{{"username", "mason"}, {"password", "secret123"}};
  ASSERT_EQ(launcher.request(P::REGISTER_REQUEST, creds)->payload, (Dictionary{{"ok", true}}));
  Dictionary create = creds;
  // Created as "brick" but selected as "Brick": the later steps use the capitalised name.
  create.set("character_name", "brick");
  ASSERT_EQ(launcher.request(P::CREATE_CHARACTER_REQUEST, create)->payload,
            (Dictionary{{"ok", true}}));
  ASSERT_TRUE(launcher.request(P::LOGIN_REQUEST, creds));
  Dictionary select = creds;
  select.set("character_name", "Brick");
  auto selected = launcher.request(P::SELECT_CHARACTER_REQUEST, select);
  ASSERT_TRUE(selected && selected->payload.get("ok").to_bool());

  EnvelopeClient brick = game.client();
  brick.send(P::AUTH_REQUEST, Dictionary{{"token", selected->payload.get("token")}});
  auto spawn = brick.next_of(P::SPAWN_PLAYER);
  ASSERT_TRUE(spawn);
  // Needed to tell this character's steps from those of other entities on the same floor.
  const std::int64_t id = spawn->payload.get("entity_id").to_int();
  brick.drain();

  // Each click answers ok; every own step lands on walkable ground.
  Vector2 stood = spawn->payload.get("position").as_vector2();
  std::int64_t seq = 0;
  for (Vector2 click : {Vector2{240, 144}, Vector2{240, 176}}) {
    // Ties the clicks to the tiles: y 144 is in row 4 and y 176 in row 5, with the border at 160.
    ASSERT_EQ(MovementSystem::world_to_tile(click), click.y < 160 ? wall_top : wall_below);
    auto moved =
        brick.request(P::MOVE_REQUEST, Dictionary{{"target_position", click}, {"seq", seq}});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->type, P::MOVE_RESULT);
    EXPECT_EQ(moved->payload.get("ok"), Variant(true));
    // 250 frames of 100 ms give each walk 25 seconds of game time. The clock and the frame advance
    // by the same amount, so timers and movement stay in step.
    for (int i = 0; i < 250; ++i) {
      Clock::advance_both_ms(100);
      game.frame(0.1);
      for (const auto& m : brick.drain(1)) {
        if (m.type != P::ENTITY_MOVED || m.payload.get("entity_id").to_int() != id)
          continue;
        stood = m.payload.get("position").as_vector2();
        // Checked on every step and not just at the end, so cutting through the wall on the way
        // would fail too.
        ASSERT_TRUE(grid.is_walkable(MovementSystem::world_to_tile(stood)))
            << "a step ended inside the wall at " << stood.x << "," << stood.y;
      }
    }
    const Vector2i at = MovementSystem::world_to_tile(stood);
    const Vector2i aimed = MovementSystem::world_to_tile(click);
    // The larger of the two axis distances, so a diagonal neighbour counts as beside. A reported
    // step cannot give 0, since the aimed tile is solid and the step was walkable.
    EXPECT_LE(std::max(std::abs(at.x - aimed.x), std::abs(at.y - aimed.y)), 1)
        << "the walk ends beside the wall, at " << at.x << "," << at.y;
    // The second click carries 1 after the first one's 0 and starts from where the first walk
    // ended.
    ++seq;
  }
  // The last broadcast position and the server's own must agree, as the stored one is compared
  // with it next.
  EXPECT_EQ(game.connection_of("Brick")->session->position, stood);

  brick.disconnect();
  EXPECT_EQ(PersistenceService::load_player_location("Brick").value,
            (Dictionary{{"map_id", "overworld"}, {"position", stood}}));
  // The launcher is still connected to the login server and fetches a new token for the second
  // sign-in.
  auto again = launcher.request(P::SELECT_CHARACTER_REQUEST, select);
  ASSERT_TRUE(again && again->payload.get("ok").to_bool());
  EnvelopeClient back = game.client();
  back.send(P::AUTH_REQUEST, Dictionary{{"token", again->payload.get("token")}});
  auto back_spawn = back.next_of(P::SPAWN_PLAYER);
  ASSERT_TRUE(back_spawn);
  // Exactly the old position, not merely the same tile: a fallback to the spawn point would show
  // here.
  EXPECT_EQ(back_spawn->payload.get("position"), Variant(stood));
  // The server must also have accepted the saved location without logging it as invalid.
  EXPECT_FALSE(log.contains("tinha localização salva inválida"));
}

} // namespace
} // namespace kasdor
