/*
 * Plays guild and ranking requests through a real game server with signed-in clients. The first
 * test is one continuous story in which each step needs the one before: Ann founds a guild,
 * invites Bob, he accepts and then reads the guild's details. Both direct replies and the messages
 * pushed to a client are checked, so queues are drained where older messages could be mistaken for
 * new ones. The second test asks for the rankings, whose cache lies outside the fixture.
 */
#include <gtest/gtest.h>

#include "platform/readers.hpp"
#include "server/managers/ranking_manager.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

TEST(GuildRequests, CreateInviteAcceptAndInfoOverTheNetwork) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient ann = f.signed_in("acc_a", "Ann", tile_centre(0, 0));
  EnvelopeClient bob = f.signed_in("acc_b", "Bob", tile_centre(2, 0));
  ann.drain();

  auto created = ann.request(P::CREATE_GUILD_REQUEST,
                             Dictionary{{"name", "The Warriors"}, {"abbreviation", "twr"}});
  ASSERT_TRUE(created);
  EXPECT_EQ(created->type, P::CREATE_GUILD_RESULT);
  EXPECT_TRUE(created->payload.get("ok").to_bool());
  EXPECT_EQ(created->payload.get("abbreviation").to_string(), "TWR");
  // The fallback of -1 makes a missing field fail instead of passing as zero coins.
  EXPECT_EQ(created->payload.get("kasdor_coins").to_int(-1), 0);

  auto own_tag = ann.next_of(P::PLAYER_GUILD_STATE);
  ASSERT_TRUE(own_tag);
  EXPECT_EQ(own_tag->payload.get("abbreviation").to_string(), "TWR");

  auto bob_id = f.connection_of("Bob")->session->entity_id;
  auto invited = ann.request(P::GUILD_INVITE_SEND, Dictionary{{"target_id", bob_id}});
  ASSERT_TRUE(invited);
  // The acknowledgement travels as GUILD_ERROR even on success; the `ok` field tells the two
  // apart.
  EXPECT_EQ(invited->type, P::GUILD_ERROR);
  EXPECT_EQ(invited->payload, (Dictionary{{"ok", true}}));
  auto invitation = bob.next_of(P::GUILD_INVITATION);
  ASSERT_TRUE(invitation);
  EXPECT_EQ(invitation->payload.get("inviter_name").to_string(), "Ann");

  bob.drain();
  bob.send(P::GUILD_INVITE_ACCEPT, {});
  // Plain next() is used to pin the order: first the acknowledgement, then the guild update.
  auto reply = bob.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, P::GUILD_ERROR);
  EXPECT_EQ(reply->payload, (Dictionary{{"ok", true}}));
  auto update = bob.next();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->type, P::GUILD_UPDATE);
  EXPECT_EQ(update->payload.get("member_count").to_int(), 2);
  auto tag = bob.next_of(P::PLAYER_GUILD_STATE);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->payload.get("entity_id").to_int(), bob_id);
  EXPECT_TRUE(tag->payload.get("in_guild").to_bool());

  auto info = bob.request(P::GUILD_INFO_REQUEST, {});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->type, P::GUILD_INFO_RESULT);
  EXPECT_EQ(info->payload.get("leader_name").to_string(), "Ann");
  EXPECT_EQ(info->payload.get("guild_rank").to_int(), GuildSystem::MEMBER);
  EXPECT_EQ(readers::read_array(info->payload, "members").size(), 2u);
}

TEST(GuildRequests, RankingsAnsweredOverTheNetwork) {
  // The cache is static and outlives a fixture, so it is emptied before the test and again after
  // it, to keep rankings from crossing between tests.
  RankingManager::clear_cache();
  GameServerFixture f;
  EnvelopeClient ann = f.signed_in("acc_a", "Ann", tile_centre(0, 0));
  auto ranking = ann.request(P::RANKING_REQUEST, {});
  ASSERT_TRUE(ranking);
  EXPECT_EQ(ranking->type, P::RANKING_RESULT);
  EXPECT_TRUE(ranking->payload.get("ok").to_bool());
  EXPECT_EQ(readers::read_array(ranking->payload, "players").size(), 1u);
  RankingManager::clear_cache();
}

} // namespace
} // namespace kasdor
