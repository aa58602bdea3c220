/*
 * Pins down what the world sync service tells each client about the players, monsters, NPCs and
 * bags around it. Payload builders turn an entity into a dictionary, sweeps queue messages for a
 * single client, and broadcasts are queued per floor. Draining then picks the receivers, encodes
 * the messages and hands over the bytes. The thread through most of these tests is the session's
 * visible_entity_ids: snapshots, sweeps and drains all change it, and it decides who is told of a
 * despawn. Tests therefore clear or drain the queues before counting, so that messages from the
 * setup are not mistaken for the result.
 */
#include "server/services/world_sync_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/spawn_payloads.hpp"
#include "shared/systems/guild_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

std::vector<std::string> keys_of(const Dictionary& d) { return d.keys(); }

// Covers the two views of one character: the full payload its owner gets and the shorter puppet
// payload shown to others. Both are built from the live session and entity, so the fields set here
// must come through unchanged.
TEST(PlayerPayloads, OwnSpawnOfAFreshLevelFiveKnight) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(2, 3));
  PlayerEntity& e = *ana->session->entity;
  e.level = 5;
  e.vocation = 0;
  e.max_hp = e.hp = 185;
  e.items = Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}};

  const Dictionary p = WorldSyncService::player_to_spawn_payload(f.world, *ana);
  EXPECT_EQ(p.get("entity_id").to_int(), ana->session->entity_id);
  EXPECT_EQ(p.get("character_name").to_string(), "Ana");
  EXPECT_EQ(p.get("position").as_vector2(), tile_centre(2, 3));
  EXPECT_EQ(p.get("map_id").to_string(), "overworld");
  EXPECT_EQ(p.get("level").to_int(), 5);
  EXPECT_EQ(p.get("vocation").to_int(), 0);
  // Checks the Variant's type, not its number: 185 sent as an integer would fail here even though
  // the value is the same.
  EXPECT_TRUE(p.get("hp").is_real());
  EXPECT_TRUE(p.get("max_hp").is_real());
  EXPECT_EQ(p.get("items"), Variant(e.items));
  EXPECT_EQ(p.get("equipment"), Variant(e.equipment));
  // The nested stats repeat max_hp and vocation, so the two copies in one payload must agree with
  // the entity and with each other.
  EXPECT_EQ(p.get("stats").as_dictionary().get("max_hp").to_real(), 185.0);
  EXPECT_EQ(p.get("stats").as_dictionary().get("vocation").to_int(), 0);
  EXPECT_EQ(p.get("skills").as_dictionary().size(), 7u);
  // Compares the whole dictionary, so an extra or missing key fails as well as a wrong number. The
  // full values are 2520 minutes, which is 42 hours, and 180 bonus minutes, which is 3 hours.
  EXPECT_EQ(p.get("stamina"),
            Variant(Dictionary{{"stamina_minutes", 2520.0}, {"bonus_stamina_minutes", 180.0}}));
  EXPECT_EQ(p.get("combat_state").to_int(), 0);
  EXPECT_EQ(p.get("supporter_seconds_left").to_int(), 0);
  // The party fields belong to the puppet payload alone; the key list below has in_party,
  // is_leader and shared_exp_enabled.
  EXPECT_FALSE(p.has("in_party"));

  const Dictionary puppet = WorldSyncService::player_to_puppet_payload(f.world, *ana);
  // The vectors are compared element by element, so this fixes the order of the keys as well as
  // their names. A new puppet field has to be added here at the position where the builder inserts
  // it.
  EXPECT_EQ(keys_of(puppet),
            (std::vector<std::string>{"entity_id", "character_name", "position", "level",
                                      "vocation", "outfit", "hp", "max_hp", "speed", "combat_state",
                                      "in_guild", "guild_abbreviation", "guild_shield_color",
                                      "in_pz", "login_protected", "in_party", "is_leader",
                                      "shared_exp_enabled", "is_supporter"}));
  EXPECT_EQ(puppet.get("guild_shield_color").as_color(), Color{});
}

// The guild_id on an entity is not enough to show a tag: the guild's own member list has the last
// word. Ana and Ben carry the same id, and only Ana, for whom the guild was created, gets the tag
// and the shield colour.
TEST(PlayerPayloads, GuildTagOnlyForACharacterThatItsGuildLists) {
  WorldFixture f;
  auto ana = f.connect("Ana", {0, 0});
  auto ben = f.connect("Ben", {32, 0});
  GuildsRecord state = GuildSystem::default_state();
  GuildSystem::create_guild(state, "The Warriors", "TWR", Color{1, 0, 0, 1}, "Ana", 1.0);
  // The record is a local variable, so saving it is what lets the payload calls below find the
  // guild. If the save failed, the checks on Ana would say nothing about membership, hence the
  // hard stop.
  ASSERT_TRUE(PersistenceService::save_guilds(state));
  ana->session->entity->guild_id = 1;
  ben->session->entity->guild_id = 1; // left over: the guild does not list Ben
  const Dictionary member = WorldSyncService::player_to_puppet_payload(f.world, *ana);
  EXPECT_TRUE(member.get("in_guild").to_bool());
  EXPECT_EQ(member.get("guild_abbreviation").to_string(), "TWR");
  EXPECT_EQ(member.get("guild_shield_color").as_color(), (Color{1, 0, 0, 1}));
  // Uses the other builder on purpose: the stale id must be ignored in the full spawn payload just
  // as in the puppet one, leaving an empty tag and the default colour.
  const Dictionary stale = WorldSyncService::player_to_spawn_payload(f.world, *ben);
  EXPECT_FALSE(stale.get("in_guild").to_bool(true));
  EXPECT_EQ(stale.get("guild_abbreviation").to_string(), "");
  EXPECT_EQ(stale.get("guild_shield_color").as_color(), Color{});
}

TEST(PlayerPayloads, SupporterAndLoginProtectionFollowTheClocks) {
  WorldFixture f;
  auto ana = f.connect("Ana", {0, 0});
  // Supporter time is kept in Unix seconds and login protection in milliseconds of the other
  // clock. The exact 90 expected below holds because the test clock moves only when it is told to.
  ana->session->supporter_expires_at = Clock::unix_seconds_int() + 90;
  ana->session->login_protect_expires_at_ms = Clock::now_ms() + 1;
  Dictionary p = WorldSyncService::player_to_spawn_payload(f.world, *ana);
  EXPECT_TRUE(p.get("is_supporter").to_bool());
  EXPECT_EQ(p.get("supporter_seconds_left").to_int(), 90);
  EXPECT_TRUE(p.get("login_protected").to_bool());
  // Lands exactly on the expiry: protection was set to now + 1, so after 1 ms the two are equal.
  // Protection thus lasts while now is below the expiry and is already over when they meet.
  Clock::advance_both_ms(1);
  p = WorldSyncService::player_to_puppet_payload(f.world, *ana);
  EXPECT_FALSE(p.get("login_protected").to_bool());
}

TEST(PlayerPayloads, ActiveQuestsListStartedAndCompletedDefinedQuestsOnly) {
  WorldFixture f;
  QuestData slimes;
  slimes.quest_id = "slay_slimes";
  slimes.quest_name = "Slay Slimes";
  slimes.objectives = Array{Dictionary{{"type", 0}, {"target", "slime"}, {"required_count", 100}}};
  // The definition supplies the name and the objectives, while the entity's record supplies only
  // state and progress. The payload joins the two by quest id.
  f.world.quest_definitions.add(slimes);
  auto ana = f.connect("Ana", {0, 0});
  // The "undefined" quest is started and has progress 3, yet it is left out, since no definition
  // gives it a name or objectives. A quest left in a saved character after its definition is gone
  // therefore does not reach the client.
  ana->session->entity->quests = Dictionary{
      {"slay_slimes", Dictionary{{"state", 1}, {"progress", Array{10}}}},
      {"never", Dictionary{{"state", 0}, {"progress", Array{0}}}},
      {"undefined", Dictionary{{"state", 1}, {"progress", Array{3}}}},
  };
  const Array quests = WorldSyncService::active_quests_payload(f.world, *ana->session->entity);
  ASSERT_EQ(quests.size(), 1u);
  EXPECT_EQ(quests[0], Variant(Dictionary{{"quest_id", "slay_slimes"},
                                          {"quest_name", "Slay Slimes"},
                                          {"objectives", slimes.objectives},
                                          {"progress", Array{10}},
                                          {"state", QuestSystem::STARTED}}));
}

// build_snapshot has two results that must match: the dictionary it returns and the visible set it
// writes. An entity in one but not in the other would later be spawned twice or never despawned.
TEST(Snapshot, HoldsWhatIsInRangeExceptTheRequesterAndReplacesTheVisibleSet) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto bruno = f.connect("Bruno", tile_centre(3, 0));
  auto ghost = f.add_ghost("Ghost", tile_centre(0, 3));
  auto near = f.world.spawn_monster("slime", {100, 0});
  // This slime stands about 544 units from Ana, outside the range, and so must be missing from
  // both the monster list and the visible set.
  f.world.spawn_monster("slime", {560, 16});
  const auto npc = f.world.spawn_npc(NpcData{}, {16, 200});
  const auto bag = f.world.add_ground_item({}, 3, {200, 16});
  // A leftover id from before the snapshot. It must be gone afterwards, which shows that the set
  // is replaced and not merely added to.
  ana->session->visible_entity_ids.insert(999);

  const Dictionary snap = WorldSyncService::build_snapshot(f.world, *ana);
  ASSERT_EQ(snap.get("monsters").as_array().size(), 1u);
  EXPECT_EQ(snap.get("monsters").as_array()[0].as_dictionary().get("entity_id").to_int(), near->id);
  EXPECT_EQ(snap.get("npcs").as_array().size(), 1u);
  EXPECT_EQ(snap.get("ground_items").as_array().size(), 1u);
  std::set<std::int64_t> player_ids;
  for (const Variant& p : snap.get("players").as_array()) {
    player_ids.insert(p.as_dictionary().get("entity_id").to_int());
  }
  // A ghost is listed among the players like a connected one, and Ana herself is absent. Sets are
  // used because the order of the players is not being checked here.
  EXPECT_EQ(player_ids,
            (std::set<std::int64_t>{bruno->session->entity_id, ghost->session->entity_id}));
  const auto visible = ana->session->visible_entity_ids.items();
  EXPECT_EQ(std::set<std::int64_t>(visible.begin(), visible.end()),
            (std::set<std::int64_t>{near->id, npc->id, bag, bruno->session->entity_id,
                                    ghost->session->entity_id}));
}

TEST(Sweep, SpawnsAndDespawnsOnceAndIsIdempotent) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto monster = f.world.spawn_monster("slime", tile_centre(3, 0));
  auto far = f.world.spawn_monster("slime", tile_centre(20, 0));
  // Creating entities can queue messages of its own; without this the counts below would include
  // them.
  f.clear_queues();
  auto& instance = *f.floor();
  const std::int64_t t = Clock::now_ms();

  // The first sweep runs at once. It sends a spawn for each entity in range that is not yet in the
  // set and adds its id, which is what keeps later sweeps from sending it again.
  WorldSyncService::run_interest_sweep(f.world, *ana, instance, t);
  auto spawns = f.queued_to(ana->peer_id, "spawn_monster");
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].payload().get("entity_id").to_int(), monster->id);
  EXPECT_TRUE(ana->session->visible_entity_ids.contains(monster->id));
  EXPECT_FALSE(ana->session->visible_entity_ids.contains(far->id));

  f.clear_queues();
  WorldSyncService::run_interest_sweep(f.world, *ana, instance, t + 50); // not due yet
  // Only the position is changed and nothing is broadcast, so the next sweep that is due is the
  // sole way for Ana to learn of it. The call at t + 299 still does nothing and the one at t + 301
  // acts, which puts the interval at about 300 ms.
  monster->position = tile_centre(17, 0);                                // about 550 units
  WorldSyncService::run_interest_sweep(f.world, *ana, instance, t + 299);
  EXPECT_TRUE(f.world.outbound_events.empty());
  WorldSyncService::run_interest_sweep(f.world, *ana, instance, t + 301);
  auto despawns = f.queued_to(ana->peer_id, "despawn_entity");
  ASSERT_EQ(despawns.size(), 1u);
  // The out_of_range flag marks a despawn caused by distance. The entity still exists, unlike in a
  // despawn for one that has left the world, whose payload carries the id alone.
  EXPECT_EQ(despawns[0].payload(),
            (Dictionary{{"entity_id", monster->id}, {"out_of_range", true}}));
  EXPECT_TRUE(ana->session->visible_entity_ids.empty());

  f.clear_queues();
  // This sweep is due, 399 ms after the last one that acted, so the silence comes from there being
  // no difference to report and not from the timer.
  WorldSyncService::run_interest_sweep(f.world, *ana, instance, t + 700);
  EXPECT_TRUE(f.world.outbound_events.empty());
}

TEST(Sweep, CoversPlayersGhostsNpcsAndBagsAndReportsRemovedEntities) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto bruno = f.connect("Bruno", tile_centre(1, 0));
  auto ghost = f.add_ghost("Ghost", tile_centre(2, 0));
  auto npc = f.world.spawn_npc(NpcData{}, tile_centre(0, 2));
  auto bag = f.world.add_ground_item({}, 1, tile_centre(0, 3));
  auto monster = f.world.spawn_monster("slime", tile_centre(0, 4));
  f.clear_queues();
  const std::int64_t t = Clock::now_ms();
  WorldSyncService::run_interest_sweep(f.world, *ana, *f.floor(), t);

  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const OutboundEvent& e : f.queued_to(ana->peer_id)) {
    got.emplace_back(e.type(), e.payload().get("entity_id").to_int());
  }
  // The order is by kind and not by creation: players, ghosts, monsters, NPCs, then bags. The
  // slime was made last, yet it comes before the NPC and the bag.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{
                     {"spawn_player", bruno->session->entity_id},
                     {"spawn_player", ghost->session->entity_id},
                     {"spawn_monster", monster->id},
                     {"spawn_npc", npc->id},
                     {"spawn_ground_item", bag},
                 }));

  f.clear_queues();
  // The monster is gone from the floor while Ana's set still holds its id. The sweep has to report
  // ids that no longer belong to any entity, not only those whose entity has moved away.
  f.world.remove_monster(monster->id);
  WorldSyncService::run_interest_sweep(f.world, *ana, *f.floor(), t + 301);
  auto despawns = f.queued_to(ana->peer_id, "despawn_entity");
  ASSERT_EQ(despawns.size(), 1u);
  EXPECT_EQ(despawns[0].payload().get("entity_id").to_int(), monster->id);
  // The removal's own broadcast then finds the id no longer in view.
  f.world.outbound_events.clear();
  EXPECT_TRUE(f.drain_for(ana->peer_id, "despawn_entity").empty());
}

TEST(Sweep, NeverDespawnsThePlayersOwnCharacter) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  // Delivering a spawn adds its id to the receiver's set, even when the receiver is the character
  // itself. Sweeps do not count Ana among the entities near her, so without an exemption her own
  // id would look out of range and her client would be told to drop its own character.
  f.world.broadcast("spawn_player", WorldSyncService::player_to_puppet_payload(f.world, *ana),
                    "overworld");
  EXPECT_EQ(f.drain_for(ana->peer_id, "spawn_player").size(), 1u); // its own spawn reaches it
  EXPECT_TRUE(ana->session->visible_entity_ids.contains(ana->session->entity_id));
  f.tick(5);
  EXPECT_TRUE(f.drain_for(ana->peer_id, "despawn_entity").empty());
  EXPECT_TRUE(ana->session->visible_entity_ids.contains(ana->session->entity_id));
}

TEST(Broadcast, MovementAndSpawnsReachOnlyClientsWithinFiveHundredUnits) {
  WorldFixture f;
  f.floor("subsolo");
  auto at_500 = f.connect("At500", {516, 16});
  // The limit includes its end: 516 - 16 is 500 and is reached, while 517 - 16 is 501 and is not.
  // Positions are set by hand after connecting, since connecting would move them to a tile centre.
  auto at_501 = f.connect("At501", {16, 16});
  at_501->session->position = {517, 16}; // tests place exactly; the world keeps tile centres
  at_500->session->position = {516, 16};
  auto elsewhere = f.connect("Elsewhere", {16, 16}, "subsolo");
  // No entity with id 77, 78 or 79 exists in this world. The drain measures from the position in
  // the payload, so a message of a ranged type has to carry one.
  f.world.broadcast("entity_moved",
                    Dictionary{{"entity_id", 77}, {"position", Vector2{16, 16}}, {"duration", 1.0}},
                    "overworld");
  f.world.broadcast("spawn_monster", Dictionary{{"entity_id", 78}, {"position", Vector2{16, 16}}},
                    "overworld");
  // This payload has no position to measure from, so it goes to the whole floor, but no further:
  // Elsewhere has the same coordinates on another floor and gets nothing.
  f.world.broadcast("player_pz_state", Dictionary{{"entity_id", 79}, {"in_pz", true}}, "overworld");
  const auto out = f.drain();
  auto count = [&](int peer, const char* type) {
    return std::count_if(out.begin(), out.end(),
                         [&](const SentMessage& m) { return m.peer_id == peer && m.type == type; });
  };
  EXPECT_EQ(count(at_500->peer_id, "entity_moved"), 1);
  EXPECT_EQ(count(at_501->peer_id, "entity_moved"), 0);
  EXPECT_EQ(count(at_500->peer_id, "spawn_monster"), 1);
  // The set is updated at delivery, and only for clients that were really sent the spawn. At501
  // must not hold the id, or it would later get a despawn for something it was never shown.
  EXPECT_TRUE(at_500->session->visible_entity_ids.contains(78));
  EXPECT_FALSE(at_501->session->visible_entity_ids.contains(78));
  EXPECT_EQ(count(at_501->peer_id, "player_pz_state"), 1); // other types reach the whole floor
  EXPECT_EQ(count(elsewhere->peer_id, "player_pz_state"), 0);
}

TEST(Broadcast, DespawnGoesOnlyToHoldersAndLeavesTheirSets) {
  WorldFixture f;
  auto holder = f.connect("Holder", {16, 16});
  auto stranger = f.connect("Stranger", {32, 16});
  // Holding the id is what counts, not distance. The other client stands just 16 units away and is
  // sent nothing, because it was never shown entity 50.
  holder->session->visible_entity_ids.insert(50);
  f.world.broadcast("despawn_entity", Dictionary{{"entity_id", 50}}, "overworld");
  const auto out = f.drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].peer_id, holder->peer_id);
  EXPECT_FALSE(holder->session->visible_entity_ids.contains(50));
  (void)stranger;
}

TEST(Broadcast, DirectMessagesFirstAndEachBroadcastEncodedOnce) {
  WorldFixture f;
  auto a = f.connect("A", {16, 16});
  auto b = f.connect("B", {48, 16});
  f.world.broadcast("player_pz_state", Dictionary{{"entity_id", 1}, {"in_pz", true}}, "overworld");
  // Queued after the broadcast but delivered before it, since the drain empties the direct queue
  // first. The expected order is therefore B's direct message, then the broadcast to A and to B.
  f.world.push_to(b->peer_id, "stats_update", Dictionary{});
  std::vector<std::pair<int, const char*>> order;
  // Collects the addresses of the buffers, not their text. Encoding the broadcast again for the
  // second receiver would give equal bytes in another buffer and a second entry here.
  std::set<const char*> broadcast_buffers;
  WorldSyncService::drain_outbound(f.world, [&](int peer, const std::string& bytes) {
    const Dictionary envelope = NetworkProtocol::decode(bytes);
    order.emplace_back(peer, envelope.get("type").to_string() == "stats_update" ? "direct" : "b");
    if (envelope.get("type").to_string() == "player_pz_state") {
      broadcast_buffers.insert(bytes.data());
    }
  });
  EXPECT_EQ(order, (std::vector<std::pair<int, const char*>>{
                       {b->peer_id, "direct"}, {a->peer_id, "b"}, {b->peer_id, "b"}}));
  EXPECT_EQ(broadcast_buffers.size(), 1u); // the same bytes for every receiver
  EXPECT_TRUE(f.world.outbound_events.empty());
  EXPECT_TRUE(f.world.outbound_broadcasts.empty());
}

// Viewers that are sent the same entity in the same state within a frame get one message
// (one payload, one encoding); a change of anything it carries makes a new one, and the frame's
// drain forgets them.
TEST(Sweep, ViewersShareOneSpawnMessagePerEntityAndState) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto bea = f.connect("Bea", tile_centre(1, 0));
  auto cid = f.connect("Cid", tile_centre(2, 0));
  auto monster = f.world.spawn_monster("slime", tile_centre(3, 0));
  const std::int64_t bag = f.world.add_ground_item(
      Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}}, 5, tile_centre(0, 2));
  f.clear_queues();
  const std::int64_t t = Clock::now_ms();
  // Returns the queued message itself, so the comparisons below are about identity: equal pointers
  // mean one shared message, not just equal content. The result is null if that viewer was sent no
  // such spawn.
  auto spawn_of = [&](const std::shared_ptr<ClientConnection>& to, std::string_view type,
                      std::int64_t id) -> SharedMessage {
    for (const OutboundEvent& e : f.queued_to(to->peer_id, type)) {
      if (e.payload().get("entity_id").to_int() == id)
        return e.message;
    }
    return nullptr;
  };
  // All three sweeps run at the same t and each of them acts, so the sweep interval is kept per
  // client and not per floor.
  WorldSyncService::run_interest_sweep(f.world, *ana, *f.floor(), t);
  WorldSyncService::run_interest_sweep(f.world, *bea, *f.floor(), t);
  monster->entity->hp -= 1; // Cid is shown the monster as it is now
  WorldSyncService::run_interest_sweep(f.world, *cid, *f.floor(), t);

  const SharedMessage to_ana = spawn_of(ana, "spawn_monster", monster->id);
  ASSERT_NE(to_ana, nullptr);
  EXPECT_EQ(spawn_of(bea, "spawn_monster", monster->id), to_ana);
  const SharedMessage to_cid = spawn_of(cid, "spawn_monster", monster->id);
  ASSERT_NE(to_cid, nullptr);
  EXPECT_NE(to_cid, to_ana);
  // The monster is not touched after Cid's sweep, so building the payload now gives the state Cid
  // must have been sent, with the lowered hp.
  EXPECT_EQ(to_cid->payload(), SpawnPayloads::monster_to_spawn_payload(*monster));
  EXPECT_EQ(spawn_of(ana, "spawn_ground_item", bag), spawn_of(cid, "spawn_ground_item", bag));
  // Cid sees Ana as Bea does: the same puppet message.
  EXPECT_EQ(spawn_of(cid, "spawn_player", ana->session->entity_id),
            spawn_of(bea, "spawn_player", ana->session->entity_id));
  EXPECT_EQ(spawn_of(cid, "spawn_player", ana->session->entity_id)->payload(),
            WorldSyncService::player_to_puppet_payload(f.world, *ana));

  std::map<std::string, std::set<const char*>> buffers;
  WorldSyncService::drain_outbound(f.world, [&](int, const std::string& bytes) {
    buffers[NetworkProtocol::decode(bytes).get("type").to_string()].insert(bytes.data());
  });
  EXPECT_EQ(buffers["spawn_monster"].size(), 2u); // two states, each encoded once
  EXPECT_EQ(buffers["spawn_ground_item"].size(), 1u);
  // Six deliveries from three buffers: each of the three players is shown to the other two through
  // one shared puppet message.
  EXPECT_EQ(buffers["spawn_player"].size(), 3u); // one per player
  // After the drain the same state is built afresh (nothing is kept from one frame to the next).
  ana->session->visible_entity_ids.clear();
  // Ana's set has just been emptied and t + 1000 is past the interval, so everything near her is
  // spawned again.
  WorldSyncService::run_interest_sweep(f.world, *ana, *f.floor(), t + 1000);
  // The monster still has the state that Cid was sent, so a message kept from the last frame would
  // be to_cid itself. Since to_cid is still held here, its address cannot have been reused by the
  // new message.
  EXPECT_NE(spawn_of(ana, "spawn_monster", monster->id), to_cid);
}

TEST(FloorMoves, SameFloorTeleportsAndAnotherFloorDespawnsThenSpawns) {
  WorldFixture f;
  f.floor("subsolo");
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto watcher = f.connect("Watcher", tile_centre(1, 0));
  auto below = f.connect("Below", tile_centre(1, 1), "subsolo");
  // Despawns go only to clients that hold the id, so the watcher must hold Ana's before she can be
  // seen to leave.
  watcher->session->visible_entity_ids.insert(ana->session->entity_id);
  ana->session->_path_target = tile_centre(5, 5);
  ana->session->_next_step_ready_ms = Clock::now_ms() + 5000;

  // The target is moved to the centre of the tile that contains it, so {100, 100} becomes the
  // centre of tile (3, 3). The old walk is dropped too; otherwise Ana would set off from her new
  // place towards the former target.
  WorldSyncService::move_player_to_floor(f.world, *ana, "overworld", {100, 100});
  EXPECT_EQ(ana->session->position, tile_centre(3, 3));
  EXPECT_FALSE(ana->session->_path_target.has_value());
  EXPECT_EQ(ana->session->_next_step_ready_ms, 0);
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(),
            (Dictionary{{"entity_id", ana->session->entity_id},
                        {"position", tile_centre(3, 3)},
                        {"teleport", true}}));
  f.drain();

  // Changing floor takes Ana out of the old floor's players before the drain, so the despawn there
  // reaches the watcher but not her. The spawn on the new floor does reach her, along with Below.
  WorldSyncService::move_player_to_floor(f.world, *ana, "subsolo", {40, 40});
  EXPECT_EQ(ana->session->map_id, "subsolo");
  EXPECT_FALSE(f.floor("overworld")->players.contains(ana->peer_id));
  EXPECT_TRUE(f.floor("subsolo")->players.contains(ana->peer_id));
  const auto out = f.drain();
  auto got = [&](int peer, const char* type) {
    return std::count_if(out.begin(), out.end(),
                         [&](const SentMessage& m) { return m.peer_id == peer && m.type == type; });
  };
  EXPECT_EQ(got(watcher->peer_id, "despawn_entity"), 1);
  EXPECT_EQ(got(ana->peer_id, "despawn_entity"), 0); // never its own despawn
  EXPECT_EQ(got(ana->peer_id, "spawn_player"), 1);   // its own spawn on the new floor
  EXPECT_EQ(got(below->peer_id, "spawn_player"), 1);

  // An unknown floor changes nothing, the walk included.
  ana->session->_path_target = tile_centre(2, 2);
  // A valid move would have cleared the walk target set just above. That it survives shows that
  // the floor is looked up before anything in the session is changed.
  WorldSyncService::move_player_to_floor(f.world, *ana, "nowhere", {0, 0});
  EXPECT_EQ(ana->session->map_id, "subsolo");
  EXPECT_TRUE(ana->session->_path_target.has_value());
  EXPECT_TRUE(f.world.outbound_broadcasts.empty());
}

TEST(ProtectionZone, StateIsAnnouncedOnlyWhenItChanges) {
  WorldFixture f;
  f.floor()->protection_tiles.insert({1, 0});
  auto ana = f.connect("Ana", tile_centre(0, 0));
  EXPECT_FALSE(WorldSyncService::update_pz_state(f.world, *ana, *f.floor()));
  // The zone is judged from the session's position at the time of the call. The result tells
  // whether the state changed, not whether the player is inside: the third call returns false
  // while Ana still stands on the protected tile.
  ana->session->position = tile_centre(1, 0);
  EXPECT_TRUE(WorldSyncService::update_pz_state(f.world, *ana, *f.floor()));
  EXPECT_FALSE(WorldSyncService::update_pz_state(f.world, *ana, *f.floor()));
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].type(), "player_pz_state");
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(),
            (Dictionary{{"entity_id", ana->session->entity_id}, {"in_pz", true}}));
}

TEST(Disconnect, FinalizeStampsUnregistersAndDespawnsButKeepsTheConnection) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  // Copied first, because the id is needed after the call has taken it out of the registry.
  const auto id = ana->session->entity_id;
  EXPECT_TRUE(WorldSyncService::finalize_player_disconnect(f.world, *ana));
  EXPECT_DOUBLE_EQ(ana->session->entity->last_seen_at, Clock::unix_seconds());
  EXPECT_FALSE(f.world.entity_registry.is_registered(id));
  EXPECT_FALSE(f.floor()->players.contains(ana->peer_id));
  // The connection entry outlives this call, so whoever closes the connection still has to remove
  // it.
  EXPECT_TRUE(f.world.connections.contains(ana->peer_id));
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(), (Dictionary{{"entity_id", id}}));

  // Reads back from storage to show the order inside the call: last_seen_at has to be stamped
  // before the save, or the stored record would keep the old time. Floor and position are stored
  // apart from the character, hence the second load.
  const auto stored = PersistenceService::load_player("Ana");
  ASSERT_TRUE(stored.found());
  EXPECT_DOUBLE_EQ(stored.value->last_seen_at, Clock::unix_seconds());
  const auto location = PersistenceService::load_player_location("Ana");
  ASSERT_TRUE(location.found());
  EXPECT_EQ(location.value.get("map_id").to_string(), "overworld");
  EXPECT_EQ(location.value.get("position").as_vector2(), tile_centre(0, 0));
}

} // namespace
} // namespace kasdor
