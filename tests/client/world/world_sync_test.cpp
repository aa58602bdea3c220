// The world view driven message by message: placing and the duplicate test, the floor-change
// gate, the own character, despawns, snapshots, player states, culling and rebuilds.

#include "client/world/world_sync.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "client/entities/world_ports.hpp"
#include "client/network/network_session.hpp"
#include "engine/screen.hpp"

namespace kasdor {
namespace {

// A puppet that writes down what the world view asks of it.
class RecordingPuppet : public RemoteEntity {
public:
  RecordingPuppet(Kind kind, std::vector<std::string>& log)
      : RemoteEntity(kind, "Puppet"), _log(log) {}
  // The base setup runs first because the log line reads entity_id. A payload without hp gives 0.
  void setup(const Dictionary& p) override {
    RemoteEntity::setup(p);
    hp = p.has("hp") ? p.get("hp").to_real() : 0;
    _log.push_back("setup " + std::to_string(entity_id));
  }
  // Jumps straight to the target, so a test can compare positions right after the message without
  // stepping frames.
  void move_to(const Dictionary& p) override {
    set_position(p.get("position").as_vector2());
    _log.push_back("move " + std::to_string(entity_id));
  }
  void set_hp(double h, double) override { hp = h; }
  // Only monsters accept culling; the false return leaves culled untouched for other kinds, which
  // the NPC at 900 in the culling case relies on.
  bool set_culled(bool c) override {
    if (kind() != Kind::MONSTER)
      return false;
    culled = c;
    return true;
  }
  // True means the puppet frees itself after its death. Other kinds answer false and leave the
  // removal to the world view.
  bool play_death() override {
    if (kind() != Kind::MONSTER)
      return false;
    _log.push_back("death " + std::to_string(entity_id));
    queue_free();
    return true;
  }
  void set_pz_state(bool v) override {
    _log.push_back("pz " + std::to_string(entity_id) + " " + (v ? "1" : "0"));
  }
  double hp = 0;
  bool culled = false;

private:
  std::vector<std::string>& _log;
};

// Tests only add this to the floor and never hand it to the world view, so it has to be found in
// the scene tree. It records its calls and does not move.
class LocalPlayer : public Visual, public PlayerMotionPort {
public:
  LocalPlayer() : Visual("Player") { add_to_group("player"); }
  void snap_to_position(Vector2 p, bool) override { calls.push_back({"snap", p}); }
  void stop_for_floor_change() override {}
  void reconcile_server_position(Vector2 p) override { calls.push_back({"reconcile", p}); }
  std::vector<std::pair<std::string, Vector2>> calls;
};

// Builds the payload shared by every kind of entity: by default 10 of 10 hp at (16, 16). It has no
// character_name, so a player spawned with it is not taken for the selected character.
Dictionary spawn(std::int64_t id, Vector2 at = {16, 16}, double hp = 10) {
  return Dictionary{{"entity_id", id}, {"position", at}, {"hp", hp}, {"max_hp", 10.0}};
}

// The members are public because the cases are free lambdas that receive the fixture by reference.
class WorldSyncTest : public ::testing::Test {
public:
  void SetUp() override {
    screen = Screen::create(Screen::Options{});
    ASSERT_NE(screen, nullptr);
    session = std::make_shared<NetworkSession>();
    screen->root().add_child(session);
    session->selected_character_name = "Alda";
    floor = std::make_shared<Visual>("OldFloor");
    screen->change_scene(floor);
    sync = std::make_shared<WorldSync>();
    // Set before the first spawn, so all puppets are recording ones; the cast in puppet() depends
    // on it.
    sync->set_puppet_factory(
        [this](RemoteEntity::Kind k) { return std::make_shared<RecordingPuppet>(k, log); });
    session->add_child(sync);
    // Opens the gate on the old floor: each case starts with spawns being placed at once.
    sync->on_map_loaded("overworld");
  }
  // Returns null for an id without a puppet, so cases can test absence as well as presence. The
  // pointer is borrowed from the world view and must not be kept past a removal.
  RecordingPuppet* puppet(std::int64_t id) {
    auto it = sync->puppets.find(id);
    return it == sync->puppets.end() ? nullptr : static_cast<RecordingPuppet*>(it->second.get());
  }
  // Call it between on_map_unloading and on_map_loaded: the world view attaches itself to the
  // scene that is current when the load is announced.
  void new_floor() {
    floor = std::make_shared<Visual>("NewFloor");
    screen->change_scene(floor);
  }

  // Declared first and so destroyed last, because the puppets hold a reference to it.
  std::vector<std::string> log;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<Visual> floor;
  std::shared_ptr<WorldSync> sync;
};

struct ViewCase {
  const char* name;
  std::function<void(WorldSyncTest&)> run;
};

// Adds the row parameter to the fixture, so each case gets a fresh screen, session and world view.
class WorldSyncCases : public WorldSyncTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(WorldSyncCases, Behaves) { GetParam().run(*this); }

const ViewCase VIEW_CASES[] = {
    {"DuplicateSpawnKeepsTheFirst",
     [](WorldSyncTest& t) {
       t.sync->on_monster_spawned(spawn(7, {16, 16}, 4));
       // The second spawn with id 7 is dropped whole: neither its position nor its hp of 9 reaches
       // the existing puppet, and no second child appears.
       t.sync->on_monster_spawned(spawn(7, {80, 80}, 9));
       ASSERT_NE(t.puppet(7), nullptr);
       EXPECT_EQ(t.puppet(7)->position(), (Vector2{16, 16}));
       EXPECT_EQ(t.puppet(7)->hp, 4);
       EXPECT_EQ(t.sync->child_count(), 1u);
     }},
    {"GatedSpawnSurvivesUnloading",
     [](WorldSyncTest& t) {
       // From here spawns are held back until a floor is loaded or the change is aborted.
       t.sync->on_transition_started("subsolo_1");
       t.sync->on_monster_spawned(spawn(8));
       // Entity 8 has no puppet yet; the move is neither applied to the waiting spawn nor kept for
       // later.
       t.sync->on_entity_moved(Dictionary{{"entity_id", 8}, {"position", Vector2{48, 48}}});
       EXPECT_EQ(t.puppet(8), nullptr);
       // Unloading withdraws the world view from the session but keeps the waiting spawns; the
       // load below registers it again.
       t.sync->on_map_unloading("overworld");
       EXPECT_EQ(t.session->active_world_sync.lock(), nullptr);
       t.new_floor();
       t.sync->on_map_loaded("subsolo_1");
       ASSERT_NE(t.puppet(8), nullptr);
       EXPECT_EQ(t.puppet(8)->position(), (Vector2{16, 16})); // its spawn, not the lost move
       EXPECT_EQ(t.sync->parent(), t.floor.get());
       EXPECT_EQ(t.session->active_world_sync.lock().get(), t.sync.get());
       EXPECT_TRUE(t.sync->visible());
     }},
    {"MendedGateOldFloorPuppetDoesNotSwallowTheNewSpawn",
     [](WorldSyncTest& t) {
       t.sync->on_monster_spawned(spawn(9, {16, 16}));
       t.sync->on_transition_started("subsolo_1");
       // Id 9 still has a puppet on the old floor, but the duplicate test must not count it: this
       // spawn belongs to the next floor and has to wait.
       t.sync->on_monster_spawned(spawn(9, {400, 400}));
       t.sync->on_monster_spawned(spawn(9, {500, 500})); // of two waiting, the first wins
       // Removes the old floor's puppet while the waiting spawn stays, so after the load id 9
       // stands at (400, 400) and not at (16, 16).
       t.sync->on_map_unloading("overworld");
       EXPECT_EQ(t.puppet(9), nullptr);
       t.new_floor();
       t.sync->on_map_loaded("subsolo_1");
       ASSERT_NE(t.puppet(9), nullptr);
       EXPECT_EQ(t.puppet(9)->position(), (Vector2{400, 400}));
       EXPECT_EQ(t.sync->pending_spawn_count(), 0u);
     }},
    {"AbortedChangePlacesWhatWaitedOnTheOldFloor",
     [](WorldSyncTest& t) {
       t.sync->on_transition_started("nowhere");
       t.sync->on_npc_spawned(spawn(3));
       // An abort opens the gate without an unload, so the waiting NPC is placed on the floor that
       // never left.
       t.sync->on_transition_aborted("nowhere");
       ASSERT_NE(t.puppet(3), nullptr);
       EXPECT_EQ(t.sync->parent(), t.floor.get());
     }},
    {"PrivateSpawnVersusFloorBroadcast",
     [](WorldSyncTest& t) {
       int spawned = 0;
       t.session->local_player_spawned.connect([&] { ++spawned; });
       Dictionary broadcast{
           {"entity_id", 5}, {"character_name", "Alda"}, {"position", Vector2{48, 80}}};
       // The name matches the selected character, so the entity id is taken over, but without
       // items and gold this is only the floor's broadcast and must not announce the local player.
       t.sync->on_player_spawned(broadcast);
       EXPECT_EQ(t.session->player_entity_id, 5);
       EXPECT_EQ(spawned, 0);
       Dictionary own = broadcast;
       own["items"] = Array{};
       own["gold"] = 30;
       // The same message with items and gold is the private one: it fills the own character,
       // fires the signal once and still makes no puppet.
       t.sync->on_player_spawned(own);
       EXPECT_EQ(spawned, 1);
       EXPECT_EQ(t.session->own_character->bank_gold(), 30);
       EXPECT_TRUE(t.sync->puppets.empty());
       // An empty name is always another player, even with no character selected.
       t.session->selected_character_name.clear();
       // With the selected name cleared, both names are empty; a plain comparison would take this
       // stranger for the own character.
       t.sync->on_player_spawned(Dictionary{{"entity_id", 6}, {"character_name", ""}});
       ASSERT_NE(t.puppet(6), nullptr);
       EXPECT_EQ(t.puppet(6)->kind(), RemoteEntity::Kind::PLAYER);
     }},
    {"DespawnPlaysDeathOnlyWhenNotOutOfRange",
     [](WorldSyncTest& t) {
       t.sync->on_monster_spawned(spawn(1));
       t.sync->on_monster_spawned(spawn(2));
       t.sync->on_player_spawned(spawn(3));
       t.sync->on_entity_removed(Dictionary{{"entity_id", 1}});
       // Leaving the view is not dying: the puppet goes without a death entry in the log.
       t.sync->on_entity_removed(Dictionary{{"entity_id", 2}, {"out_of_range", true}});
       // A player's puppet refuses play_death, so the world view has to remove it itself.
       t.sync->on_entity_removed(Dictionary{{"entity_id", 3}});
       t.sync->on_entity_removed(Dictionary{{"entity_id", 44}}); // unknown: nothing
       EXPECT_TRUE(t.sync->puppets.empty());
       EXPECT_TRUE(t.sync->spawn_payloads().empty());
       EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "death 1"), 1);
       EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "death 2"), 0);
       // Entries leave the puppets map at once, but the nodes are freed only when the screen
       // steps, so children are counted after it.
       t.screen->step();
       EXPECT_EQ(t.sync->child_count(), 0u);
     }},
    {"SnapshotOrderMonstersNpcsBagsPlayers",
     [](WorldSyncTest& t) {
       // The lists are written in the opposite order to the expected one, so the order in the log
       // must come from the world view and not from the message.
       t.sync->on_world_snapshot(Dictionary{{"players", Array{spawn(40), spawn(41)}},
                                            {"ground_items", Array{spawn(30)}},
                                            {"npcs", Array{spawn(20)}},
                                            {"monsters", Array{spawn(10), spawn(11)}}});
       EXPECT_EQ(t.log, (std::vector<std::string>{"setup 10", "setup 11", "setup 20", "setup 30",
                                                  "setup 40", "setup 41"}));
       EXPECT_EQ(t.puppet(30)->z_index(), WorldSync::GROUND_ITEM_Z);
       EXPECT_EQ(t.puppet(10)->z_index(), WorldSync::PUPPET_Z);
       EXPECT_EQ(t.sync->spawn_payloads().at(20).kind, "npc");
     }},
    {"OwnIdStateMessageChangesNoPuppet",
     [](WorldSyncTest& t) {
       t.session->player_entity_id = 5;
       t.sync->on_player_spawned(spawn(6));
       // Id 5 is the own character and has no puppet; the message for it must pass without a log
       // entry, while the one for 6 reaches its puppet.
       t.sync->on_player_pz_state(Dictionary{{"entity_id", 5}, {"in_pz", true}});
       t.sync->on_player_pz_state(Dictionary{{"entity_id", 6}, {"in_pz", true}});
       EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "pz 6 1"), 1);
       EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "pz 5 1"), 0);
     }},
    {"OwnMovesGoToTheLocalPlayer",
     [](WorldSyncTest& t) {
       auto& player = t.floor->add<LocalPlayer>();
       t.session->player_entity_id = 5;
       // A plain move of the own id is a server correction and goes to reconcile; the teleport
       // flag in the next one turns it into a snap.
       t.sync->on_entity_moved(Dictionary{{"entity_id", 5}, {"position", Vector2{48, 16}}});
       t.sync->on_entity_moved(
           Dictionary{{"entity_id", 5}, {"position", Vector2{80, 16}}, {"teleport", true}});
       ASSERT_EQ(player.calls.size(), 2u);
       EXPECT_EQ(player.calls[0].first, "reconcile");
       EXPECT_EQ(player.calls[1].first, "snap");
       EXPECT_EQ(player.calls[1].second, (Vector2{80, 16}));
     }},
    {"NonFinitePositionsAreIgnored",
     [](WorldSyncTest& t) {
       const float nan = std::nanf("");
       // The bad number is in x here and in y in the move below, so both axes are covered. A bad
       // spawn makes no puppet, and a bad move leaves the old position.
       t.sync->on_monster_spawned(spawn(12, {nan, 16}));
       EXPECT_EQ(t.puppet(12), nullptr);
       t.sync->on_monster_spawned(spawn(13));
       t.sync->on_entity_moved(Dictionary{{"entity_id", 13}, {"position", Vector2{16, nan}}});
       EXPECT_EQ(t.puppet(13)->position(), (Vector2{16, 16}));
     }},
    {"CullAt500AndBeyond",
     [](WorldSyncTest& t) {
       auto& player = t.floor->add<LocalPlayer>();
       // With the player at the origin, x is the distance: 500 stays shown and 500.01 is culled.
       player.set_position({0, 0});
       t.sync->on_monster_spawned(spawn(1, {500, 0}));
       t.sync->on_monster_spawned(spawn(2, {500.01f, 0}));
       t.sync->on_npc_spawned(spawn(3, {900, 0}));
       // Culling runs on a quarter-second interval: 0.2 s is too early, and the 0.06 s below
       // brings the total to 0.26 s.
       t.screen->step(0.2);
       EXPECT_FALSE(t.puppet(2)->culled); // not yet a quarter second
       t.screen->step(0.06);
       EXPECT_FALSE(t.puppet(1)->culled);
       EXPECT_TRUE(t.puppet(2)->culled);
       EXPECT_FALSE(t.puppet(3)->culled);
     }},
    {"RebuildUsesTheSpawnTimePayload",
     [](WorldSyncTest& t) {
       t.sync->on_monster_spawned(spawn(4, {16, 16}, 10));
       // The damage lowers the living puppet to 3 hp but not the stored payload, so the rebuilt
       // one starts at 10 again.
       t.sync->on_entity_damaged(Dictionary{{"entity_id", 4}, {"hp", 3.0}, {"max_hp", 10.0}});
       RemoteEntity* old = t.puppet(4);
       EXPECT_TRUE(t.sync->rebuild_puppet(4));
       // An id without a stored spawn is reported as not rebuilt.
       EXPECT_FALSE(t.sync->rebuild_puppet(99));
       ASSERT_NE(t.puppet(4), nullptr);
       EXPECT_NE(t.puppet(4), old);
       EXPECT_EQ(t.puppet(4)->hp, 10);
     }},
};

INSTANTIATE_TEST_SUITE_P(View, WorldSyncCases, ::testing::ValuesIn(VIEW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kasdor
