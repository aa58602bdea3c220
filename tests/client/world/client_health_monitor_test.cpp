// The health monitor on a fake clock: the stall table, the escalation under silence, recovery,
// the history's bound, the stuck floor change and the puppet rebuild after a floor change.

#include "client/world/client_health_monitor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/scenes/scene_table.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"

namespace kasdor {
namespace {

using A = ClientHealthMonitor::StallAction;
using H = ClientHealthMonitor::HState;
using Status = ClientTransport::Status;

// One row of the stall decision: both times are in seconds, and want is the action expected for
// that pair.
struct StallRow {
  const char* name;
  double silence;
  double since_recovery;
  A want;
};

class StallTable : public ::testing::TestWithParam<StallRow> {};

TEST_P(StallTable, Evaluates) {
  const StallRow& r = GetParam();
  EXPECT_EQ(ClientHealthMonitor::evaluate_stall_action(r.silence, r.since_recovery), r.want);
}

INSTANTIATE_TEST_SUITE_P(Rows, StallTable,
                         ::testing::Values(StallRow{"Silent0", 0.0, 999, A::NONE},
                                           StallRow{"Silent2_9", 2.9, 999, A::NONE},
                                           StallRow{"Silent3", 3.0, 999, A::RE_PING},
                                           StallRow{"Silent5_9", 5.9, 999, A::RE_PING},
                                           StallRow{"Silent6", 6.0, 999, A::RESYNC_SNAPSHOT},
                                           StallRow{"Silent11_9", 11.9, 999, A::RESYNC_SNAPSHOT},
                                           StallRow{"Silent12", 12.0, 999, A::FORCE_RECONNECT},
                                           StallRow{"Silent60", 60.0, 999, A::FORCE_RECONNECT},
                                           StallRow{"InGrace", 8.0, 0.5, A::NONE},
                                           StallRow{"GraceOver", 8.0, 2.0, A::RESYNC_SNAPSHOT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Never finishes a load: the tests emit the floor notices themselves.
class IdleLoader : public FloorSceneLoadQueue {
public:
  bool start(const std::string&) override { return true; }
  // Stays in progress for good, so the map manager has no finished load to act on and the null
  // result below is never a floor.
  Status status(const std::string&) override { return Status::IN_PROGRESS; }
  std::shared_ptr<const TilemapGridMap> result(const std::string&) override { return nullptr; }
};

class HealthMonitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The clock is faked before the session, link and monitor are built, so the times they take
    // while starting already lie on the fake scale.
    Clock::use_fake(100'000, 1'700'000'000.0);
    screen = Screen::create(Screen::Options{});
    ASSERT_NE(screen, nullptr);
    maps = std::make_shared<MapManager>(std::make_unique<IdleLoader>());
    screen->root().add_child(maps);
    // The launcher factory counts its calls; a rise in launchers is how the tests see that the
    // monitor gave up on the session.
    scenes.set(SceneTable::LAUNCHER, [this] {
      ++launchers;
      return std::make_shared<Node>("Launcher");
    });
    NetworkSession::Parts parts;
    parts.map_manager = maps.get();
    parts.scenes = &scenes;
    // Quitting does nothing here, so the test process keeps running.
    parts.quit = [] {};
    session = std::make_shared<NetworkSession>(std::move(parts));
    screen->root().add_child(session);
    session->selected_character_name = "Alda";
    floor = std::make_shared<Visual>("Floor");
    screen->change_scene(floor);

    // The link starts out connected, and net keeps its far end, from which packet() delivers
    // messages and the tests read what was sent.
    session->client = testing::connected_fake_link(net, NetworkClient::LogHooks{});

    sync = std::make_shared<WorldSync>();
    session->add_child(sync);
    sync->attach(*session->client);
    // Places the world view on the floor made above, so monsters spawned by a test become puppets
    // at once instead of waiting for a load.
    sync->on_map_loaded("overworld");
    monitor = std::make_shared<ClientHealthMonitor>();
    session->health_monitor = monitor;
    session->add_child(monitor);
    monitor->attach(*session->client);
  }
  // The queued frees are flushed while the screen still exists, then the screen goes, and the real
  // clock returns last, so nothing torn down here sees time jump from the fake scale to the real
  // one.
  void TearDown() override {
    session->queue_free();
    maps->queue_free();
    Node::flush_queued_frees();
    screen.reset();
    Clock::use_real();
  }
  // One second of silence, then the check.
  void second() {
    // Calls the check directly instead of stepping the screen, so exactly one check follows each
    // second of silence.
    Clock::advance_ms(1000);
    monitor->check();
  }
  // Reads one field of the newest history entry as text. With no history it returns an empty
  // string, so a comparison fails in the test instead of reading past an empty array.
  std::string last(const char* key) const {
    const Array& h = monitor->get_history();
    return h.empty() ? std::string() : h.back().as_dictionary().get(key).to_string();
  }
  // Pushing only queues the message on the newest link; the update call is what makes the client
  // receive it and ends the silence.
  void packet() {
    net.last().push("ping_result", Dictionary{{"client_time", Clock::now_ms()}});
    session->client->update(0.0);
  }

  testing::FakeNetwork net;
  SceneTable scenes;
  int launchers = 0;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<MapManager> maps;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<Visual> floor;
  std::shared_ptr<WorldSync> sync;
  std::shared_ptr<ClientHealthMonitor> monitor;
};

// Every second check acts: re-ping, resync, then the reconnect between 12 and 14 s.
TEST_F(HealthMonitorTest, SilenceEscalatesToOneReconnect) {
  // Gives the reconnect something to clear: the last line of the test expects no puppet to be
  // left.
  sync->on_monster_spawned(Dictionary{{"entity_id", 3}, {"position", Vector2{16, 16}}});
  // Taken before the loop so that the count of sent messages comes from the link that fell silent.
  testing::FakeWire& wire = net.last();
  std::vector<std::string> acted;
  for (int s = 1; s <= 16 && launchers == 0; ++s) {
    // A check that acts adds one history entry, so a changed size marks the seconds in which the
    // monitor did something.
    const std::size_t before = monitor->get_history().size();
    second();
    if (monitor->get_history().size() != before) {
      acted.push_back(std::to_string(s) + ":" + last("action"));
    } else if (s >= 3) {
      // Checks that add no entry must still report the stall; from 3 s on, holding back an action
      // is not recovery.
      EXPECT_EQ(monitor->state, H::SESSION_STALLED) << s;
    }
  }
  // The checks at 4, 6, 8, 10 and 12 s do nothing. So although the table asks for a resync from 6
  // s and a reconnect from 12 s, they first happen at 7 s and 13 s.
  EXPECT_EQ(acted, (std::vector<std::string>{"3:re_ping", "5:re_ping", "7:resync_snapshot",
                                             "9:resync_snapshot", "11:resync_snapshot",
                                             "13:force_reconnect"}));
  EXPECT_EQ(launchers, 1);
  EXPECT_EQ(session->pending_reconnect_character, "Alda");
  int pings = 0, snapshots = 0;
  for (const std::string& t : wire.sent_types()) {
    pings += t == "ping_request";
    snapshots += t == "snapshot_request";
  }
  // Two re-pings were recorded, at 3 and 5 s, but only a lower bound is asked for; the snapshot
  // requests must match the three resyncs at 7, 9 and 11 s exactly.
  EXPECT_GE(pings, 2);
  EXPECT_EQ(snapshots, 3);
  EXPECT_TRUE(sync->puppets.empty());
}

TEST_F(HealthMonitorTest, PacketsBackCloseTheRepairWithItsDuration) {
  ScopedLogCapture logs;
  second();
  second();
  second(); // 3 s: re-ping
  ASSERT_EQ(last("action"), "re_ping");
  EXPECT_EQ(last("problem"), "silencio_3s");
  EXPECT_EQ(last("prev_state"), "SESSION_STALLED");
  EXPECT_EQ(last("timestamp").size(), 19u);
  Clock::advance_ms(400);
  packet();
  // The repair is closed by the check, not by the packet. The re-ping was at 3.0 s, the packet at
  // 3.4 s and this check at 4.4 s, so the duration is 400 + 1000 = 1400 ms.
  second();
  EXPECT_EQ(monitor->state, H::OK);
  EXPECT_EQ(last("outcome"), "pacotes_voltaram");
  EXPECT_EQ(monitor->get_history().back().as_dictionary().get("duration_ms").to_int(), 1400);
  EXPECT_TRUE(logs.contains("[HealthMonitor] recuperado (pacotes_voltaram) | duracao_ms=1400"));
}

TEST_F(HealthMonitorTest, ChecksRunOnceASecondOfFrameTime) {
  // Silence is measured on the clock and the check interval on frame time. The clock already shows
  // 3 s of silence, but half a second of frames runs no check; the second half does.
  Clock::advance_ms(3000);
  screen->step(0.5);
  EXPECT_TRUE(monitor->get_history().empty());
  screen->step(0.5);
  EXPECT_EQ(last("action"), "re_ping");
}

TEST_F(HealthMonitorTest, NotConnectedStaysOk) {
  // Twenty silent seconds would be well past the reconnect limit on a live link; without a
  // connection they count for nothing.
  session->client->disconnect_from_server();
  for (int s = 0; s < 20; ++s)
    second();
  EXPECT_EQ(monitor->state, H::OK);
  EXPECT_TRUE(monitor->get_history().empty());
}

TEST_F(HealthMonitorTest, HistoryKeepsTheLast50) {
  // Alternating silence and packets: one repair each 3 s, closed by the next packet.
  auto first_problem = [&] {
    return monitor->get_history().front().as_dictionary().get("problem").to_string();
  };
  for (int i = 0; i < 51; ++i) {
    // Each packet restarts the silence, so later rounds see exactly 3 s when they check and record
    // silencio_3s, while the first records silencio_4s.
    Clock::advance_ms(i == 0 ? 4000 : 3000); // the first repair is told apart by its silence
    monitor->check();
    packet();
    // After 50 repairs the list is full and the 4 s entry is still at the front; the 51st must
    // push out that oldest entry and leave the size at 50.
    if (i == 49) {
      ASSERT_EQ(monitor->get_history().size(), 50u);
      EXPECT_EQ(first_problem(), "silencio_4s");
    }
  }
  EXPECT_EQ(monitor->get_history().size(), ClientHealthMonitor::HISTORY_MAX);
  EXPECT_EQ(first_problem(), "silencio_3s");
}

TEST_F(HealthMonitorTest, StuckChangeRepairsOnce) {
  // Starts a floor change that never loads. The packet in each round keeps the silence rule quiet,
  // so an entry can only come from the stuck change.
  maps->transition_started.emit("subsolo_1");
  for (int s = 0; s < 15; ++s) {
    Clock::advance_ms(1000);
    packet();
    monitor->check();
  }
  EXPECT_TRUE(monitor->get_history().empty()); // 15 s is not yet stuck
  // The limit is exclusive: at 15 s nothing has happened, and the check at 16 s makes the repair.
  Clock::advance_ms(1000);
  packet();
  monitor->check();
  EXPECT_EQ(last("problem"), "transicao_travada_15s");
  EXPECT_EQ(last("action"), "resync_snapshot");
  // The change is still unfinished for another 20 s, yet no second repair may follow for it.
  for (int s = 0; s < 20; ++s) {
    Clock::advance_ms(1000);
    packet();
    monitor->check();
  }
  EXPECT_EQ(monitor->get_history().size(), 1u);
}

TEST_F(HealthMonitorTest, TwoFreedPuppetsAreRebuiltAfterAFloorChange) {
  session->local_player_spawned.emit();
  // Three puppets are made and two freed, so the count in the problem text shows that the intact
  // one is not taken for broken.
  for (int id : {1, 2, 3})
    sync->on_monster_spawned(Dictionary{{"entity_id", id}, {"position", Vector2{16, 16}}});
  // Held weakly: a new puppet may well take the freed one's address.
  std::weak_ptr<RemoteEntity> one = sync->puppets.at(1);
  sync->puppets.at(1)->queue_free();
  sync->puppets.at(2)->queue_free();
  // Carries out the queued frees. The puppets map still has entries for the two, which is the
  // state the check after the load has to find.
  screen->step();
  maps->map_loaded.emit("overworld");
  screen->step_frames(3);
  ASSERT_EQ(monitor->get_history().size(), 1u);
  EXPECT_EQ(last("problem"), "2_puppets_quebrados");
  EXPECT_EQ(last("action"), "rebuild_individual");
  EXPECT_EQ(last("outcome"), "puppets_reconstruidos");
  EXPECT_EQ(monitor->state, H::OK);
  EXPECT_TRUE(one.expired()) << "the freed puppet is replaced";
  EXPECT_TRUE(sync->puppets.at(1)->is_inside_tree());
}

TEST_F(HealthMonitorTest, WorldViewOutsideTheFloorIsPutBack) {
  session->local_player_spawned.emit();
  maps->map_loaded.emit("overworld");
  // Only the visibility changes and the parent stays the floor, so a hidden world view alone
  // already counts as outside the map.
  sync->hide(); // after its own reaction to the load, before the check
  screen->step_frames(3);
  EXPECT_EQ(last("problem"), "worldsync_fora_do_mapa");
  EXPECT_EQ(last("action"), "reparent_worldsync");
  EXPECT_TRUE(sync->visible());
  EXPECT_EQ(sync->parent(), floor.get());
}

} // namespace
} // namespace kasdor
