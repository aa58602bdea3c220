/*
 * Plays random guild requests in a child process, kills it at a random moment and checks that the
 * store it leaves behind is consistent. Each child signs the same six characters in from the store
 * and works on from there, so the rounds build on one another. After each kill the parent reopens
 * the store and compares the characters' saves with the guilds record in both directions, then
 * balances the coins against the number of guild ids given out. The highest next id is carried
 * from round to round to show that it never falls.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/guild_manager.hpp"
#include "server/services/guild_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using G = GuildSystem;

// The coin balance multiplies by the size of this list, so each name here needs a save with
// START_COINS before the first child runs.
const std::vector<std::string> NAMES = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
constexpr std::int64_t START_COINS = 1'000'000;

// The child: a fresh server run over the store as it stands, every character signed in, then
// random guild requests forever, one progress byte per request.
[[noreturn]] void request_forever(int progress_fd, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Log::set_sink([](Log::Level, std::string_view) {});
  World world;
  world.add_map_instance(World::DEFAULT_FLOOR_ID);
  std::vector<std::shared_ptr<ClientConnection>> players;
  int peer = 2;
  for (const std::string& name : NAMES) {
    auto c = std::make_shared<ClientConnection>();
    c->peer_id = peer++;
    c->session = std::make_shared<PlayerSession>(c->peer_id, name);
    Loaded<std::shared_ptr<PlayerEntity>> saved = PersistenceService::load_player(name);
    // Leaves with a code of its own, apart from the 1 of a failed progress write. Using _exit ends
    // the child without running the exit handlers of the test program.
    if (!saved.found())
      ::_exit(2);
    c->session->entity = saved.value;
    world.add_player(c);
    players.push_back(c);
  }
  // Picks an index from 0 to n - 1; n must not be 0, as it is the divisor.
  auto any = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (;;) {
    ClientConnection& actor = *players[any(players.size())];
    const std::string target = NAMES[any(NAMES.size())];
    std::string tag(3, 'A');
    for (char& ch : tag)
      ch = static_cast<char>('A' + any(26));
    switch (any(8)) {
    case 0:
      GuildManager::handle_create(world, actor,
                                  Dictionary{{"name", "Guild " + tag}, {"abbreviation", tag}});
      break;
    // The invitation is accepted at once by the invited player, since invitations left to chance
    // would seldom turn into members. The pick may be the actor or someone already in a guild; the
    // handlers then refuse, which is part of the mix.
    case 1: {
      auto& invited = players[any(players.size())];
      GuildManager::handle_invite_send(world, actor,
                                       Dictionary{{"target_id", invited->session->entity_id}});
      GuildManager::handle_invite_accept(world, *invited, {});
      break;
    }
    case 2:
      GuildManager::handle_leave(world, actor, {});
      break;
    case 3:
      GuildManager::handle_kick(world, actor, Dictionary{{"target_name", target}});
      break;
    case 4:
      GuildManager::handle_promote(world, actor, Dictionary{{"target_name", target}});
      break;
    case 5:
      GuildManager::handle_demote(world, actor, Dictionary{{"target_name", target}});
      break;
    case 6:
      GuildManager::handle_transfer_leadership(world, actor, Dictionary{{"target_name", target}});
      break;
    // Disbanding wants the guild's exact name, so it is looked up first; a random name would
    // practically never succeed. An actor without a guild sends an empty name.
    default: {
      const GuildEntry* guild =
          G::find_guild(world.guild_state.record(), actor.session->entity->guild_id);
      GuildManager::handle_disband(world, actor,
                                   Dictionary{{"confirm_name", guild ? guild->name : ""}});
    }
    }
    // Nobody drains these queues here, and in an endless loop they would grow without bound.
    world.outbound_events.clear();
    world.outbound_broadcasts.clear();
    char byte = 1;
    // The byte goes out only after the request has returned. If it cannot be written, the child
    // ends and does not play on alone.
    if (::write(progress_fd, &byte, 1) != 1)
      ::_exit(1);
  }
}

// Every character's guild fields agree with the guilds record, and the coins add up.
void expect_store_consistent(std::int64_t& last_next_id) {
  Loaded<GuildsRecord> read = PersistenceService::load_guilds();
  // An ASSERT leaves only this function, so the caller has to look for failures itself before it
  // starts another round.
  ASSERT_FALSE(read.unreadable());
  const GuildsRecord& state = read.value;
  std::int64_t coins = 0;
  for (const std::string& name : NAMES) {
    Loaded<std::shared_ptr<PlayerEntity>> saved = PersistenceService::load_player(name);
    ASSERT_TRUE(saved.found()) << name;
    const PlayerEntity& p = *saved.value;
    coins += p.kasdor_coins;
    // First direction, from the save to the record: a character without a guild may be listed
    // nowhere, and one with a guild must be listed there with the same rank.
    if (p.guild_id == 0) {
      EXPECT_EQ(p.guild_rank, G::NONE) << name;
      for (const GuildEntry& guild : state.guilds)
        EXPECT_FALSE(G::is_member(guild, name)) << name << " listed but holds none";
    } else {
      const GuildEntry* guild = G::find_guild(state, p.guild_id);
      ASSERT_NE(guild, nullptr) << name << " holds a guild that is gone";
      EXPECT_EQ(G::member_rank(*guild, name), p.guild_rank) << name;
    }
  }
  // Second direction, from the record to the saves. It also finds listed names outside NAMES and
  // requires exactly one leader, who must be the one named in leader_name.
  for (const GuildEntry& guild : state.guilds) {
    int leaders = 0;
    for (const GuildMember& m : guild.members) {
      const std::string& name = m.name;
      Loaded<std::shared_ptr<PlayerEntity>> saved = PersistenceService::load_player(name);
      ASSERT_TRUE(saved.found());
      EXPECT_EQ(saved.value->guild_id, guild.guild_id) << name;
      if (m.rank == G::LEADER) {
        ++leaders;
        EXPECT_EQ(guild.leader_name, name);
      }
    }
    EXPECT_EQ(leaders, 1);
  }
  // Ids start at 1 and each creation uses one up, so next_id - 1 is the number of guilds ever
  // made, including disbanded ones. With a next id of 4 and a cost of 500, the six characters must
  // together hold 6,000,000 - 1,500 = 5,998,500 coins. A crash that stored the charge without the
  // guild, or the guild without the charge, breaks this sum.
  const std::int64_t next_id = state.next_guild_id;
  EXPECT_GE(next_id, last_next_id) << "a guild id could be given twice";
  last_next_id = next_id;
  EXPECT_EQ(coins, START_COINS * static_cast<std::int64_t>(NAMES.size()) -
                       G::CREATION_COST * (next_id - 1));
}

TEST(GuildCrashSafety, KilledServerLeavesGuildsAndCharactersInAgreement) {
  TempStore store;
  for (const std::string& name : NAMES) {
    PlayerEntity p;
    p.kasdor_coins = START_COINS;
    ASSERT_TRUE(PersistenceService::save_player(p, name));
  }
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::int64_t last_next_id = 1;

  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(testing::kill_child_at_random_moment(
        rng, 40, 3000, [](int fd, std::uint32_t seed) { request_forever(fd, seed); }));

    // What the next start of a server does.
    DatabaseService::open(store.dir());
    expect_store_consistent(last_next_id);
    // Stops at the first bad round, because later children would go on from the damaged store and
    // hide where the trouble began.
    if (::testing::Test::HasFailure())
      return;
  }
  // At least one guild must have been created in all the rounds; otherwise the checks above would
  // have passed on an untouched store.
  EXPECT_GT(last_next_id, 1);
}

} // namespace
} // namespace kasdor
