// Floor changes over a scripted loader: the four signals and their order, refusals, the cache,
// the one player scene, a logout during a load, and the real loader thread.

#include "client/managers/map_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/entities/world_ports.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/floor_scene.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor {
namespace {

using Status = ClientTransport::Status;
using testing::FakeNetwork;

// Loads finish when the test says so, with the real parsed scenes.
class ScriptedLoader : public FloorSceneLoadQueue {
public:
  // The bool says the request was taken, not that the scene is ready; readiness comes from
  // status() and result(). A path marked FAILED can be started again and then counts as a new
  // load.
  bool start(const std::string& path) override {
    // A running or finished load is joined, as the loader thread does.
    if (!statuses.count(path) || statuses[path] == Status::FAILED) {
      // Joined requests skip this line, so a count of 1 after several requests proves that they
      // shared one load.
      ++starts[path];
      statuses[path] = Status::IN_PROGRESS;
    }
    return true;
  }
  // find() keeps a poll from adding an entry for a path that was not started, which operator[]
  // would do.
  Status status(const std::string& path) override {
    auto it = statuses.find(path);
    return it == statuses.end() ? Status::NONE : it->second;
  }
  // The scene stays hidden until finish() marks the path LOADED, so the manager cannot pick it up
  // early.
  std::shared_ptr<const TilemapGridMap> result(const std::string& path) override {
    return status(path) == Status::LOADED ? scenes[path] : nullptr;
  }
  // A fatal assertion leaves just this function. If the parse fails, the path stays IN_PROGRESS
  // and the test that called it goes on to its own checks.
  void finish(const std::string& path) {
    auto loaded = FloorSceneLoader::load(path);
    ASSERT_TRUE(loaded.scene.has_value()) << path;
    scenes[path] = std::make_shared<const TilemapGridMap>(std::move(*loaded.scene));
    statuses[path] = Status::LOADED;
  }
  // finish() assigns to keys that already exist, so the map does not grow during the loop. Loads
  // started after this call need another call, which is why the warm-up case below repeats it.
  void finish_all() {
    for (auto& [path, st] : statuses)
      if (st == Status::IN_PROGRESS)
        finish(path);
  }
  std::map<std::string, Status> statuses;
  std::map<std::string, std::shared_ptr<const TilemapGridMap>> scenes;
  std::map<std::string, int> starts;
};

// The player scene as the manager drives it.
class PlayerScene : public Visual, public PlayerMotionPort {
public:
  // The group is how the tests find the player through first_in_group("player"), so it has to be
  // joined before the scene enters the tree.
  PlayerScene() : Visual("Player") { add_to_group("player"); }
  void snap_to_position(Vector2 p, bool release) override {
    snaps.push_back(p);
    released.push_back(release);
  }
  void reconcile_server_position(Vector2) override {}
  void stop_for_floor_change() override {
    path.clear();
    ++stops;
  }
  // Starts with two points so that an emptied path is a visible effect of stop_for_floor_change()
  // and not the default.
  std::vector<Vector2> path{{1, 1}, {2, 2}};
  std::vector<Vector2> snaps;
  std::vector<bool> released;
  int stops = 0;
};

// The registry entry is used without a check, so pass a registered floor id; an id such as
// "nowhere" must not come here.
std::string scene_path(const std::string& floor) {
  return MapRegistry::instance().get_data(floor)->scene_path;
}

// The members are public because the case table below runs free lambdas that reach into the
// fixture from outside the class.
class MapManagerTest : public ::testing::Test {
public:
  void SetUp() override {
    screen = Screen::create(Screen::Options{});
    ASSERT_NE(screen, nullptr);
    session = std::make_shared<NetworkSession>();
    screen->root().add_child(session);
    // The raw pointer is taken before the move because the manager then owns the loader. It is
    // valid only while that manager lives.
    auto owned = std::make_unique<ScriptedLoader>();
    loader = owned.get();
    maps = std::make_shared<MapManager>(std::move(owned));
    // Each call of the factory is recorded, so the size of players_made tells whether a floor
    // change built a second player or kept the first one.
    maps->make_player_scene = [this] {
      auto p = std::make_shared<PlayerScene>();
      players_made.push_back(p.get());
      return p;
    };
    screen->root().add_child(maps);
    // The four signals share one list, which lets a test compare their order across signals.
    // Entries read like "started:overworld"; the name is picked by comparing signal addresses.
    for (auto* sig : {&maps->transition_started, &maps->transition_aborted, &maps->map_unloading,
                      &maps->map_loaded}) {
      const char* name = sig == &maps->transition_started   ? "started"
                         : sig == &maps->transition_aborted ? "aborted"
                         : sig == &maps->map_unloading      ? "unloading"
                                                            : "loaded";
      sig->connect(
          [this, name](const std::string& id) { events.push_back(std::string(name) + ":" + id); });
    }
    // The switch belongs to Log and not to this fixture, so TearDown turns it off again for the
    // tests that follow.
    Log::set_debug_enabled(true);
  }
  void TearDown() override {
    Log::set_debug_enabled(false);
    // queue_free() only marks the nodes. The flush below removes them now, while the screen that
    // holds them still exists.
    maps->queue_free();
    session->queue_free();
    Node::flush_queued_frees();
  }
  // Lets a change from disk run to its end.
  void go(const std::string& floor, Vector2 at = {16, 16}) {
    // The first step runs with the load still in progress, and the second lets the manager find it
    // finished. For a cached floor nothing is in progress, so finish_all() has no work to do.
    maps->transition_to(floor, at);
    screen->step();
    loader->finish_all();
    screen->step();
  }
  // A connected link to the game server over the fake network.
  testing::FakeWire& connect() {
    // Replaces the session's client, so call it before the requests whose messages are to be seen
    // on the returned wire.
    session->client = testing::connected_fake_link(net, NetworkClient::LogHooks{});
    return net.last();
  }

  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<MapManager> maps;
  ScriptedLoader* loader = nullptr;
  std::vector<std::string> events;
  std::vector<PlayerScene*> players_made;
  FakeNetwork net;
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct ChangeCase {
  const char* name;
  std::function<void(MapManagerTest&)> run;
};

class MapManagerCases : public MapManagerTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(MapManagerCases, Behaves) { GetParam().run(*this); }

const ChangeCase CHANGE_CASES[] = {
    {"SignalOrderFirstEntryThenAChange",
     [](MapManagerTest& t) {
       t.go("overworld");
       // The first entry has no "unloading" line because there is no floor to leave; the second
       // change puts it between "started" and "loaded".
       EXPECT_EQ(t.events, (std::vector<std::string>{"started:overworld", "loaded:overworld"}));
       t.events.clear();
       t.go("subsolo_1");
       EXPECT_EQ(t.events, (std::vector<std::string>{"started:subsolo_1", "unloading:overworld",
                                                     "loaded:subsolo_1"}));
       EXPECT_EQ(t.maps->current_map_id, "subsolo_1");
       EXPECT_EQ(t.screen->current_scene(), t.maps->current_map_node());
       EXPECT_EQ(t.maps->current_map_node()->map_label(), "SUBSOLO");
       EXPECT_EQ(t.maps->state, MapManager::State::IDLE);
     }},
    {"UnknownFloorStartsThenAborts",
     [](MapManagerTest& t) {
       ScopedLogCapture logs;
       t.maps->transition_to("nowhere", {0, 0});
       // No frame is stepped, so both signals must fire inside the transition_to() call itself.
       EXPECT_EQ(t.events, (std::vector<std::string>{"started:nowhere", "aborted:nowhere"}));
       EXPECT_EQ(t.maps->state, MapManager::State::IDLE);
       EXPECT_TRUE(logs.contains("MapManager: map_id desconhecido 'nowhere'"));
     }},
    {"FailedLoadAbortsAndKeepsTheOldFloor",
     [](MapManagerTest& t) {
       t.go("overworld");
       t.events.clear();
       t.maps->transition_to("subsolo_1", {0, 0});
       // Overwrites the scripted status by hand, so the next frame's poll meets a failed load. The
       // missing "unloading" line then shows that the old floor was not touched.
       t.loader->statuses[scene_path("subsolo_1")] = FloorSceneLoadQueue::Status::FAILED;
       t.screen->step();
       EXPECT_EQ(t.events, (std::vector<std::string>{"started:subsolo_1", "aborted:subsolo_1"}));
       EXPECT_EQ(t.maps->current_map_id, "overworld");
     }},
    {"RefusedRequestEmitsNothing",
     [](MapManagerTest& t) {
       testing::FakeWire& wire = t.connect();
       t.maps->request_transition("overworld_to_subsolo_1");
       t.maps->request_transition("overworld_to_subsolo_1"); // while waiting: nothing sent
       EXPECT_EQ(wire.sent_types(), (std::vector<std::string>{"map_transition_request"}));
       EXPECT_EQ(t.maps->state, MapManager::State::WAITING_SERVER);
       wire.push("map_transition_result",
                 Dictionary{{"ok", false}, {"reason", "wrong_starting_map"}});
       // A pushed message waits on the wire until the client is updated. Without this line the
       // state would still be WAITING_SERVER.
       t.session->client->update(Screen::FRAME_SECONDS);
       EXPECT_EQ(t.maps->state, MapManager::State::IDLE);
       // A refusal by the server ends before any change starts, so unlike an unknown floor it
       // gives neither "started" nor "aborted".
       EXPECT_TRUE(t.events.empty());
     }},
    {"AcceptedRequestChangesToTheAnsweredFloor",
     [](MapManagerTest& t) {
       t.go("overworld");
       t.events.clear();
       testing::FakeWire& wire = t.connect();
       t.maps->request_transition("overworld_to_subsolo_1");
       wire.push("map_transition_result",
                 Dictionary{{"ok", true}, {"map_id", "subsolo_1"}, {"position", Vector2{16, -80}}});
       t.session->client->update(Screen::FRAME_SECONDS);
       t.screen->step();
       t.loader->finish_all();
       t.screen->step();
       EXPECT_EQ(t.maps->current_map_id, "subsolo_1");
       // The one player was made on entering "overworld"; the accepted change moves that same
       // object to the position in the server's answer.
       EXPECT_EQ(t.players_made.size(), 1u);
       EXPECT_EQ(t.players_made[0]->position(), (Vector2{16, -80}));
     }},
    {"CachedChangeEndsInItsFrameWithCache",
     [](MapManagerTest& t) {
       t.go("overworld");
       t.go("subsolo_1");
       ScopedLogCapture logs;
       t.events.clear();
       const std::uint64_t frame = t.screen->frame();
       t.maps->transition_to("overworld", {48, 48});
       // No step() lies between the two readings, so the equal frame number states that the cached
       // change ended inside the call.
       EXPECT_EQ(t.screen->frame(), frame);
       EXPECT_EQ(t.maps->current_map_id, "overworld");
       EXPECT_EQ(t.events.back(), "loaded:overworld");
       EXPECT_TRUE(logs.contains("MapManager: 'overworld' -> rede=0.0ms"));
       EXPECT_TRUE(logs.contains("(cache)"));
       // The floor was shown twice but read once: the count stays at 1 from the first go().
       EXPECT_EQ(t.loader->starts[scene_path("overworld")], 1);
     }},
    {"SamePlayerObjectPathEmptyNoMoveRequest",
     [](MapManagerTest& t) {
       testing::FakeWire& wire = t.connect();
       t.go("overworld");
       ASSERT_EQ(t.players_made.size(), 1u);
       PlayerScene* player = t.players_made[0];
       // Entering the first floor already cleared the path, so it is filled again to show that the
       // second change clears it too.
       player->path = {{5, 5}};
       t.go("subsolo_1", {16, -80});
       EXPECT_EQ(t.players_made.size(), 1u);
       EXPECT_EQ(t.screen->first_in_group("player"), player);
       EXPECT_TRUE(player->path.empty());
       // One stop per floor entered: the first entry counts as well as the change to "subsolo_1".
       EXPECT_EQ(player->stops, 2);
       EXPECT_EQ(player->snaps.back(), (Vector2{16, -80}));
       EXPECT_FALSE(player->released.back());
       EXPECT_EQ(player->parent()->name(), "YSort"); // beside the anchor
       // The wire was connected before the first go(), so this covers both entries: placing the
       // player sends nothing to the server.
       EXPECT_TRUE(wire.sent.empty());
     }},
    {"ListenersOfLoadedSeeTransitioningAndCannotStartAnother",
     [](MapManagerTest& t) {
       std::vector<MapManager::State> seen;
       t.maps->map_loaded.connect([&](const std::string&) {
         seen.push_back(t.maps->state);
         // The request comes from inside map_loaded, while the state is not yet IDLE, so it must
         // be dropped. If it were taken, the floor or the list of seen states would differ below.
         t.maps->transition_to("subsolo_1", {0, 0});
       });
       t.go("overworld");
       EXPECT_EQ(seen, (std::vector<MapManager::State>{MapManager::State::TRANSITIONING}));
       EXPECT_EQ(t.maps->current_map_id, "overworld");
     }},
    {"ResetDuringADiskLoadAddsNothingLater",
     [](MapManagerTest& t) {
       t.maps->transition_to("overworld", {0, 0});
       t.screen->step();
       t.maps->reset_for_logout();
       // The load finishes after the logout. The three frames that follow give a late result the
       // chance to build a floor or a player, and neither may appear.
       t.loader->finish_all();
       t.screen->step_frames(3);
       EXPECT_EQ(t.maps->current_map_node(), nullptr);
       EXPECT_EQ(t.screen->first_in_group("player"), nullptr);
       EXPECT_EQ(t.events, (std::vector<std::string>{"started:overworld"}));
       EXPECT_EQ(t.maps->state, MapManager::State::IDLE);
     }},
    {"ResetWithoutAFloorLeavesTheLauncher",
     [](MapManagerTest& t) {
       t.screen->change_scene(std::make_shared<Node>("Launcher"));
       // With no floor shown, the current scene belongs to someone else, so the reset must leave
       // it in place and emit no "unloading".
       t.maps->reset_for_logout();
       EXPECT_TRUE(t.events.empty());
       ASSERT_NE(t.screen->current_scene(), nullptr);
       EXPECT_EQ(t.screen->current_scene()->name(), "Launcher");
     }},
    {"WarmUpAndChangeShareOneLoad",
     [](MapManagerTest& t) {
       ScopedLogCapture logs;
       t.maps->preload_all_maps();
       t.maps->transition_to("overworld", {0, 0});
       t.screen->step();
       // Each finish_all() completes just the loads running at that moment. The repeated rounds
       // with frames between them let loads begun later finish too, until three floors are cached.
       t.loader->finish_all();
       t.screen->step_frames(4);
       t.loader->finish_all();
       t.screen->step_frames(4);
       t.loader->finish_all();
       t.screen->step_frames(4);
       EXPECT_EQ(t.loader->starts[scene_path("overworld")], 1);
       EXPECT_EQ(t.maps->current_map_id, "overworld");
       EXPECT_EQ(t.maps->cache_size(), 3u);
       EXPECT_TRUE(logs.contains("MapManager: pré-aquecimento concluído (3/3 mapas)"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, MapManagerCases, ::testing::ValuesIn(CHANGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The real loader thread parses the floor in the background; the frame polls it.
TEST_F(MapManagerTest, ThreadedLoaderServesTheChange) {
  // The manager from SetUp goes away with its scripted loader, so loader must not be used after
  // this. The new manager has no player factory and no recorded signals; events and players_made
  // stay empty.
  maps->queue_free();
  Node::flush_queued_frees();
  auto threaded = std::make_unique<ThreadedFloorSceneLoader>();
  ThreadedFloorSceneLoader* thread = threaded.get();
  maps = std::make_shared<MapManager>(std::move(threaded));
  screen->root().add_child(maps);
  maps->transition_to("training_area", {80, -16});
  EXPECT_TRUE(maps->current_map_id.empty()); // not in the call: the parse runs on the thread
  // Blocks until the parse is over, so that a single frame is enough for the manager to collect
  // the scene, whatever the speed of the machine.
  thread->wait(scene_path("training_area"));
  screen->step();
  EXPECT_EQ(maps->current_map_id, "training_area");
  EXPECT_EQ(maps->current_map_node()->map_label(), "TRAINING");
}

} // namespace
} // namespace kasdor
