/*
 * Checks the purchase of training hours, the countdown that uses them up, and the manager that
 * moves players in and out of the training room. Time is passed in as a delta for each tick, so
 * the tests run without waiting. Whole seconds are taken from the player and the fraction stays in
 * the session. The manager reports each counted step, saves at intervals and puts the player out
 * when nothing is left.
 */
#include "server/managers/training_manager.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "server/services/persistence_service.hpp"
#include "shared/data/training_data.hpp"
#include "shared/systems/training_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using Conn = std::shared_ptr<ClientConnection>;

const Vector2 ROOM = tile_centre(-18, 2);
// Where a player is expected to stand after being put out or after using the exit, still on the
// training floor.
const Vector2 LANDING{80, -16};

struct Room {
  // Marks a single tile as training room, so standing on ROOM counts and any other place does not.
  Room() {
    training = fx.floor("training_area");
    training->training_room_tiles.insert(MovementSystem::world_to_tile(ROOM));
  }

  // The defaults put the player on the counted tile. The name matters, because the save test loads
  // the record under it.
  Conn trainee(std::int64_t seconds, Vector2 at = ROOM,
               const std::string& floor = "training_area") {
    Conn c = fx.connect("Trainee", at, floor);
    c->session->entity->training_seconds = seconds;
    return c;
  }

  // Looks the floor up from the session on each call, so a player on another floor is ticked with
  // that floor.
  void tick(const Conn& c, double delta) {
    TrainingManager::tick_player(fx.world, *c, *fx.world.get_map_instance(c->session->map_id),
                                 delta, Clock::now_ms());
  }

  // Collects the texts in queue order and leaves the queue as it is.
  std::vector<std::string> notices(const Conn& c) const {
    std::vector<std::string> out;
    for (const auto& e : fx.queued_to(c->peer_id, NetworkProtocol::SYSTEM_MESSAGE))
      out.push_back(e.payload().get("text").to_string());
    return out;
  }

  WorldFixture fx;
  std::shared_ptr<MapInstance> training;
};

// An hour costs 100,000 gold and gives 3,600 seconds. Buying two and then five hours takes 700,000
// of 1,000,000 and adds up to 25,200 seconds. Refused purchases change neither value.
TEST(TrainingSystem, PurchasesAddUpWithinTheirLimits) {
  struct Case {
    const char* shows;
    std::int64_t gold;
    std::vector<std::int64_t> purchases;
    const char* last_reason;
    std::int64_t gold_left;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"no hours", 10'000'000, {0}, "invalid_hours", 10'000'000, 0},
      {"too many hours", 10'000'000, {25}, "invalid_hours", 10'000'000, 0},
      {"too little gold", 50'000, {1}, "insufficient_gold", 50'000, 0},
      {"three hours", 1'000'000, {3}, "", 700'000, 10800},
      {"two then five hours", 1'000'000, {2, 5}, "", 300'000, 25200},
  };
  for (const Case& c : cases) {
    PlayerEntity p;
    p.gold = c.gold;
    Dictionary r;
    for (std::int64_t hours : c.purchases)
      r = TrainingSystem::buy_hours(p, hours);
    // Only the reply to the last purchase is kept, while gold and seconds show the sum of them
    // all.
    EXPECT_EQ(r.get("reason").to_string(), c.last_reason) << c.shows;
    EXPECT_EQ(p.gold, c.gold_left) << c.shows;
    EXPECT_EQ(p.training_seconds, c.seconds) << c.shows;
  }
}

// Deltas of 0.4 and 0.7 make 1.1, so one second is taken and the rest waits. A delta of 5.0 with
// one second left stops at 0, and the next call counts nothing.
TEST(TrainingSystem, TheCountdownTakesWholeSecondsAndKeepsTheRest) {
  struct Case {
    const char* shows;
    std::int64_t seconds;
    std::vector<double> deltas;
    bool last_counted;
    std::int64_t left;
  };
  const Case cases[] = {
      {"no time", 0, {5.0}, false, 0},
      {"under a second", 10, {0.4}, false, 10},
      {"the rest carries over", 10, {0.4, 0.7}, true, 9},
      {"the last second", 1, {5.0}, true, 0},
      {"nothing after the end", 1, {5.0, 5.0}, false, 0},
  };
  for (const Case& c : cases) {
    // One session serves all deltas of a row, because its accumulator carries the fraction from
    // call to call.
    PlayerSession s(2, "T");
    s.entity->training_seconds = c.seconds;
    bool counted = false;
    for (double d : c.deltas)
      counted = TrainingSystem::tick(*s.entity, s.training_tick_accum, d);
    EXPECT_EQ(counted, c.last_counted) << c.shows;
    EXPECT_EQ(s.entity->training_seconds, c.left) << c.shows;
  }
}

// The player is on the training floor but off the marked tile, so no time is taken and nothing is
// sent.
TEST(TrainingManager, TimeRunsOnlyOnRoomTiles) {
  Room r;
  Conn c = r.trainee(3600, tile_centre(300, 300));
  r.tick(c, 5.0);
  EXPECT_EQ(c->session->entity->training_seconds, 3600);
  EXPECT_TRUE(r.fx.world.outbound_events.empty());
}

TEST(TrainingManager, EachCountedStepSendsTheTimeLeft) {
  Room r;
  Conn c = r.trainee(10);
  // Takes one whole second out of 1.5, which leaves 9 of the 10.
  r.tick(c, 1.5);
  EXPECT_EQ(c->session->entity->training_seconds, 9);
  const auto updates = r.fx.queued_to(c->peer_id, NetworkProtocol::TRAINING_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].payload(), (Dictionary{{"training_seconds", 9}}));
  EXPECT_EQ(c->session->position, ROOM);
}

// The second row starts at zero with a delta under a second, so being put out cannot depend on a
// second having been counted.
TEST(TrainingManager, ThePlayerIsPutOutWhenTheTimeEnds) {
  struct Case {
    const char* shows;
    std::int64_t seconds;
    double delta;
  };
  for (const Case& k :
       {Case{"the last second runs out", 1, 2.0}, Case{"found without time", 0, 0.1}}) {
    Room r;
    Conn c = r.trainee(k.seconds);
    r.tick(c, k.delta);
    EXPECT_EQ(c->session->entity->training_seconds, 0) << k.shows;
    // Putting out changes the position only; the floor stays the same.
    EXPECT_EQ(c->session->map_id, "training_area") << k.shows;
    EXPECT_EQ(c->session->position, LANDING) << k.shows;
    EXPECT_EQ(r.notices(c), (std::vector<std::string>{"Your training time has ended."})) << k.shows;
  }
}

// The first save comes with the 60th counted second and stores 200 less 60, which is 140. After 59
// more the player has 81 left, but the record must still read 140, as the next save is not yet
// due.
TEST(TrainingManager, SixtyCountedSecondsGiveOneSave) {
  Room r;
  Conn c = r.trainee(200);
  for (int i = 0; i < 59; ++i)
    r.tick(c, 1.0);
  EXPECT_FALSE(PersistenceService::load_player("Trainee").found());
  r.tick(c, 1.0);
  ASSERT_TRUE(PersistenceService::load_player("Trainee").found());
  EXPECT_EQ(PersistenceService::load_player("Trainee").value->training_seconds, 140);
  for (int i = 0; i < 59; ++i)
    r.tick(c, 1.0);
  EXPECT_EQ(PersistenceService::load_player("Trainee").value->training_seconds, 140);
}

// The entrance needs time left, while the exit needs only the right floor, so a player whose time
// is used up can still leave.
TEST(TrainingManager, ThePortals) {
  struct Case {
    const char* shows;
    std::int64_t seconds;
    const char* floor;
    bool entrance;
    Dictionary reply;
    const char* floor_after;
    Vector2 position_after;
    std::vector<std::string> notices;
  };
  const Vector2 start = tile_centre(4, 4);
  // The expected place is the tile centre, not the raw entry position, because arrivals are
  // snapped to the grid.
  const Vector2 entry = MovementSystem::snap_to_tile_center(TrainingData::ROOM_ENTRY_POSITION);
  const Case cases[] = {
      {"entrance without time",
       0,
       "overworld",
       true,
       Dictionary{{"ok", false}, {"reason", "no_training_hours"}},
       "overworld",
       start,
       {"You dont have treiner hours left."}},
      {"entrance from another floor",
       3600,
       "overworld",
       true,
       Dictionary{{"ok", true}, {"reason", ""}},
       "training_area",
       entry,
       {}},
      {"exit without time",
       0,
       "training_area",
       false,
       Dictionary{{"ok", true}, {"reason", ""}},
       "training_area",
       LANDING,
       {}},
      {"exit from the overworld",
       3600,
       "overworld",
       false,
       Dictionary{{"ok", false}, {"reason", "not_in_training_area"}},
       "overworld",
       start,
       {}},
  };
  for (const Case& k : cases) {
    Room r;
    Conn c = r.trainee(k.seconds, start, k.floor);
    EXPECT_EQ(TrainingManager::handle_portal_request(r.fx.world, *c, k.entrance), k.reply)
        << k.shows;
    EXPECT_EQ(c->session->map_id, k.floor_after) << k.shows;
    EXPECT_EQ(c->session->position, k.position_after) << k.shows;
    EXPECT_EQ(r.notices(c), k.notices) << k.shows;
    // Going through a portal, or being refused, costs no training time.
    EXPECT_EQ(c->session->entity->training_seconds, k.seconds) << k.shows;
  }
}

} // namespace
} // namespace kasdor
