/*
 * Checks the dictionaries built to describe a player: the full payload for its own character, the
 * shorter puppet payload, and the list of active quests. Each test makes a WorldFixture, connects
 * characters, edits the live session or entity, and then builds a payload from that state. Guild
 * data takes another path: it is saved through PersistenceService and has to reach the payload
 * from there. Expiry fields depend on the fixture's clocks, so a test moves time forward and
 * builds the payload again.
 */
#include "server/services/player_spawns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/services/persistence_service.hpp"
#include "server/world/spawn_payloads.hpp"
#include "shared/systems/guild_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

// Comparing the result with a vector is sensitive to order, so a test pins which fields exist and
// also how they are ordered.
std::vector<std::string> keys_of(const Dictionary& d) { return d.keys(); }

TEST(PlayerPayloads, OwnSpawnOfAFreshLevelFiveKnight) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(2, 3));
  // A reference into the live session: the edits below reach the payload because it is built after
  // them.
  PlayerEntity& e = *ana->session->entity;
  e.level = 5;
  e.vocation = 0;
  e.max_hp = e.hp = 185;
  e.items = Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}};

  const Dictionary p = PlayerSpawns::own_payload(f.world, *ana);
  EXPECT_EQ(p.get("entity_id").to_int(), ana->session->entity_id);
  EXPECT_EQ(p.get("character_name").to_string(), "Ana");
  EXPECT_EQ(p.get("position").as_vector2(), tile_centre(2, 3));
  EXPECT_EQ(p.get("map_id").to_string(), "overworld");
  EXPECT_EQ(p.get("level").to_int(), 5);
  EXPECT_EQ(p.get("vocation").to_int(), 0);
  // The type is checked apart from the value: a whole number such as 185 must still travel as a
  // real.
  EXPECT_TRUE(p.get("hp").is_real());
  EXPECT_TRUE(p.get("max_hp").is_real());
  EXPECT_EQ(p.get("items"), Variant(e.items));
  EXPECT_EQ(p.get("equipment"), Variant(e.equipment));
  EXPECT_EQ(p.get("stats").as_dictionary().get("max_hp").to_real(), 185.0);
  EXPECT_EQ(p.get("stats").as_dictionary().get("vocation").to_int(), 0);
  EXPECT_EQ(p.get("skills").as_dictionary().size(), 7u);
  // The test never sets stamina, so these are the values a newly connected character has: 2520
  // minutes is 42 hours, 180 minutes is 3 hours. Both are written as reals.
  EXPECT_EQ(p.get("stamina"),
            Variant(Dictionary{{"stamina_minutes", 2520.0}, {"bonus_stamina_minutes", 180.0}}));
  EXPECT_EQ(p.get("combat_state").to_int(), 0);
  EXPECT_EQ(p.get("supporter_seconds_left").to_int(), 0);
  // Party state belongs to the puppet payload alone; the list below has in_party.
  EXPECT_FALSE(p.has("in_party"));

  const Dictionary puppet = PlayerSpawns::puppet_payload(f.world, *ana);
  // The list is exact, so adding, dropping or moving a field fails here. Items, equipment, skills
  // and stamina are in the own payload but must not appear in this one.
  EXPECT_EQ(keys_of(puppet),
            (std::vector<std::string>{"entity_id", "character_name", "position", "level",
                                      "vocation", "outfit", "hp", "max_hp", "speed", "combat_state",
                                      "in_guild", "guild_abbreviation", "guild_shield_color",
                                      "in_pz", "login_protected", "in_party", "is_leader",
                                      "shared_exp_enabled", "is_supporter"}));
  EXPECT_EQ(puppet.get("guild_shield_color").as_color(), Color{});
}

TEST(PlayerPayloads, GuildTagOnlyForACharacterThatItsGuildLists) {
  WorldFixture f;
  auto ana = f.connect("Ana", {0, 0});
  auto ben = f.connect("Ben", {32, 0});
  GuildsRecord state = GuildSystem::default_state();
  GuildSystem::create_guild(state, "The Warriors", "TWR", Color{1, 0, 0, 1}, "Ana", 1.0);
  // Must come before the payloads are built, since the world object itself is never handed this
  // guild state.
  ASSERT_TRUE(PersistenceService::save_guilds(state));
  // The first guild created in a default state gets id 1.
  ana->session->entity->guild_id = 1;
  ben->session->entity->guild_id = 1; // left over: the guild does not list Ben
  const Dictionary member = PlayerSpawns::puppet_payload(f.world, *ana);
  EXPECT_TRUE(member.get("in_guild").to_bool());
  EXPECT_EQ(member.get("guild_abbreviation").to_string(), "TWR");
  EXPECT_EQ(member.get("guild_shield_color").as_color(), (Color{1, 0, 0, 1}));
  // Ben's entity carries the same guild_id as Ana's, so only the guild's own member list can tell
  // them apart.
  const Dictionary stale = PlayerSpawns::own_payload(f.world, *ben);
  EXPECT_FALSE(stale.get("in_guild").to_bool(true));
  EXPECT_EQ(stale.get("guild_abbreviation").to_string(), "");
  EXPECT_EQ(stale.get("guild_shield_color").as_color(), Color{});
}

TEST(PlayerPayloads, SupporterAndLoginProtectionFollowTheClocks) {
  WorldFixture f;
  auto ana = f.connect("Ana", {0, 0});
  // Two clocks are in play: supporter time is kept in Unix seconds, login protection in
  // milliseconds.
  ana->session->supporter_expires_at = Clock::unix_seconds_int() + 90;
  ana->session->login_protect_expires_at_ms = Clock::now_ms() + 1;
  Dictionary p = PlayerSpawns::own_payload(f.world, *ana);
  EXPECT_TRUE(p.get("is_supporter").to_bool());
  EXPECT_EQ(p.get("supporter_seconds_left").to_int(), 90);
  EXPECT_TRUE(p.get("login_protected").to_bool());
  // Now equals the expiry time exactly, and protection is already over: the last protected
  // millisecond is the one before it.
  Clock::advance_both_ms(1);
  p = PlayerSpawns::puppet_payload(f.world, *ana);
  EXPECT_FALSE(p.get("login_protected").to_bool());
}

TEST(PlayerPayloads, ActiveQuestsListStartedAndCompletedDefinedQuestsOnly) {
  WorldFixture f;
  QuestData slimes;
  slimes.quest_id = "slay_slimes";
  slimes.quest_name = "Slay Slimes";
  slimes.objectives = Array{Dictionary{{"type", 0}, {"target", "slime"}, {"required_count", 100}}};
  // Only slay_slimes gets a definition. The entry "undefined" is in the started state too, so the
  // missing definition alone keeps it out of the list.
  f.world.quest_definitions.add(slimes);
  auto ana = f.connect("Ana", {0, 0});
  ana->session->entity->quests = Dictionary{
      {"slay_slimes", Dictionary{{"state", 1}, {"progress", Array{10}}}},
      {"never", Dictionary{{"state", 0}, {"progress", Array{0}}}},
      {"undefined", Dictionary{{"state", 1}, {"progress", Array{3}}}},
  };
  const Array quests = SpawnPayloads::active_quests_payload(f.world, *ana->session->entity);
  ASSERT_EQ(quests.size(), 1u);
  // Name and objectives come from the definition, progress and state from the character: 10 of the
  // 100 slimes so far.
  EXPECT_EQ(quests[0], Variant(Dictionary{{"quest_id", "slay_slimes"},
                                          {"quest_name", "Slay Slimes"},
                                          {"objectives", slimes.objectives},
                                          {"progress", Array{10}},
                                          {"state", QuestSystem::STARTED}}));
}

} // namespace
} // namespace kasdor
