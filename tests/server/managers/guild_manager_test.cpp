/*
 * Exercises each guild request through its handler and checks that the reply, the live character,
 * the live guilds record, the saves and the queued messages all agree. Most tests create a guild
 * through the fixture's helpers, join members by a real invitation and acceptance, and then send
 * the request under test. Refusals are checked for their reason, which also fixes the order of the
 * checks, and for leaving everything as it was. The guilds record is the authority on membership
 * and rank, while the fields on a character are a copy that may be stale. Later tests cover
 * offline and ghost members, unreadable or unwritable records and a restart.
 */
#include "server/managers/guild_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/services/guild_service.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using G = GuildSystem;
using P = NetworkProtocol;

class GuildManagerTest : public ::testing::Test {
protected:
  // Connects a character and saves it after setting the coins, so that the live entity and the
  // store start out equal and a later difference comes from the request. The default of 500 pays
  // for exactly one guild. Each player gets the next tile to the right.
  std::shared_ptr<ClientConnection> player(const std::string& name, std::int64_t coins = 500) {
    auto c = fx.connect(name, tile_centre(_next_x++, 0));
    c->session->entity->kasdor_coins = coins;
    PersistenceService::save_player(*c->session->entity, name);
    return c;
  }
  PlayerEntity& entity(const std::shared_ptr<ClientConnection>& c) { return *c->session->entity; }
  std::shared_ptr<PlayerEntity> stored(const std::string& name) {
    return PersistenceService::load_player(name).value;
  }
  // Leaves the world as a disconnect that may log out would (its save stays as it is).
  void go_offline(const std::shared_ptr<ClientConnection>& c) {
    // The character leaves all three places together, so that it is not found by peer, on its
    // floor or by entity id. The caller's pointer keeps the connection alive for later checks.
    fx.world.connections.erase(c->peer_id);
    fx.floor()->players.erase(c->peer_id);
    fx.world.entity_registry.unregister(c->session->entity_id);
  }

  // The name and tag are written into extra last, so they replace equal keys in it. Tests use
  // extra to add a colour or fields that a client has no business sending.
  Dictionary create(const std::shared_ptr<ClientConnection>& c,
                    const std::string& name = "The Warriors", const std::string& tag = "twr",
                    Dictionary extra = {}) {
    extra.set("name", name);
    extra.set("abbreviation", tag);
    return GuildManager::handle_create(fx.world, *c, extra);
  }
  Dictionary invite(const std::shared_ptr<ClientConnection>& from,
                    const std::shared_ptr<ClientConnection>& to) {
    return GuildManager::handle_invite_send(fx.world, *from,
                                            Dictionary{{"target_id", to->session->entity_id}});
  }
  Dictionary accept(const std::shared_ptr<ClientConnection>& c) {
    return GuildManager::handle_invite_accept(fx.world, *c, {});
  }
  // Returns void because ASSERT_TRUE needs that. A failure in here ends the helper but not the
  // test that called it. The acceptance must come from the member just invited, since it uses up
  // the pending invitation.
  void join(const std::shared_ptr<ClientConnection>& leader,
            const std::shared_ptr<ClientConnection>& member) {
    ASSERT_TRUE(invite(leader, member).get("ok").to_bool()) << member->session->display_name;
    ASSERT_TRUE(accept(member).get("ok").to_bool()) << member->session->display_name;
  }
  using Handler = Dictionary (*)(World&, ClientConnection&, const Dictionary&);
  // Fits the handlers that take a target_name and nothing else: kick, promote, demote and
  // transfer.
  Dictionary call(Handler h, const std::shared_ptr<ClientConnection>& c, const char* target) {
    return h(fx.world, *c, Dictionary{{"target_name", target}});
  }
  // The character's guild as the world holds it; a guild with id 0 when there is none.
  GuildEntry guild_of(const std::shared_ptr<ClientConnection>& c) {
    // A copy is returned, so the result stays usable after later requests replace or change the
    // record.
    const GuildEntry* guild = G::find_guild(fx.world.guild_state.record(), entity(c).guild_id);
    return guild ? *guild : GuildEntry{};
  }
  // The live guild changed outside the requests, as a state read from the store could hold it.
  void edit_guild(std::int64_t guild_id, const std::function<void(GuildEntry&)>& edit) {
    // Works on a copy and puts it back whole. The guild must exist, as the result of the search is
    // dereferenced without a check.
    GuildsRecord state = fx.world.guild_state.record();
    edit(*G::find_guild(state, guild_id));
    fx.world.guild_state.replace(std::move(state));
  }
  GuildsRecord stored_guilds() { return PersistenceService::load_guilds().value; }
  static std::string reason(const Dictionary& r) { return readers::read_string(r, "reason"); }

  // GoogleTest builds a new fixture object for each test, so each starts with its own world and
  // store, and its first guild gets id 1.
  WorldFixture fx;

private:
  int _next_x = 0;
};

TEST_F(GuildManagerTest, CreationTakesFiveHundredAndStoresGuildAndFounderAlike) {
  auto ann = player("Ann");
  // Both texts arrive padded and the tag in small letters; the checks below expect them trimmed
  // and the tag as "TWR".
  Dictionary r = create(ann, "  The Warriors ", " twr ");
  ASSERT_TRUE(r.get("ok").to_bool()) << to_debug_string(Variant(r));
  // The keys are compared as an ordered list, so a field that is added, lost or moved in the reply
  // fails here.
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"ok", "in_guild", "reason", "guild_id", "name",
                                                "abbreviation", "shield_color", "leader_name",
                                                "members", "member_count", "max_members", "log",
                                                "guild_rank", "kasdor_coins"}));
  EXPECT_EQ(r.get("name").as_string(), "The Warriors");
  EXPECT_EQ(r.get("abbreviation").as_string(), "TWR");
  EXPECT_EQ(r.get("member_count").as_int(), 1);
  EXPECT_EQ(r.get("max_members").as_int(), 50);
  EXPECT_EQ(r.get("kasdor_coins").as_int(), 0);
  EXPECT_EQ(r.get("guild_rank").as_int(), G::LEADER);
  EXPECT_EQ(entity(ann).kasdor_coins, 0);
  EXPECT_EQ(entity(ann).guild_id, 1);
  EXPECT_EQ(entity(ann).guild_rank, G::LEADER);

  // The same three values as on the live character, now from the store: 500 - 500 = 0 coins, guild
  // 1 and the leader's rank.
  auto saved = stored("Ann");
  EXPECT_EQ(saved->kasdor_coins, 0);
  EXPECT_EQ(saved->guild_id, 1);
  EXPECT_EQ(saved->guild_rank, G::LEADER);
  EXPECT_EQ(stored_guilds(), fx.world.guild_state.record());
  EXPECT_EQ(G::member_rank(*G::find_guild(stored_guilds(), 1), "Ann"), G::LEADER);

  // The floor sees the tag; no guild_update follows a creation.
  fx.drain();
  // The loop reads fx.sent, the fixture's list of the messages drained so far, to prove both that
  // the tag was announced and that no guild_update was sent.
  bool tag_seen = false;
  for (const SentMessage& m : fx.sent) {
    EXPECT_NE(m.type, P::GUILD_UPDATE);
    if (m.type == P::PLAYER_GUILD_STATE) {
      tag_seen = true;
      EXPECT_EQ(m.payload, (Dictionary{{"entity_id", ann->session->entity_id},
                                       {"in_guild", true},
                                       {"abbreviation", "TWR"},
                                       {"shield_color", Color{}}}));
    }
  }
  EXPECT_TRUE(tag_seen);
}

TEST_F(GuildManagerTest, CreationRefusalsInCheckOrderChangeNothing) {
  auto owner = player("Owner");
  ASSERT_TRUE(create(owner).get("ok").to_bool());
  struct Case {
    const char* what;
    const char* name;
    const char* tag;
    std::int64_t coins;
    const char* reason;
  };
  // Several rows break two rules at once, and the expected reason shows which check comes first.
  // With the name "THE WARRIORS" and only 10 coins, for example, the taken name is reported and
  // not the missing money. The last row is one coin short of the price.
  const Case cases[] = {
      {"empty name before a bad tag", "   ", "x", 500, "invalid_name"},
      {"short name", "ab", "ABC", 500, "invalid_name_length"},
      {"bad characters", "War_riors", "ABC", 500, "invalid_name_chars"},
      {"reserved", "Game Master", "ABC", 500, "reserved_name"},
      {"short tag", "The Slayers", "TW", 500, "invalid_abbreviation_length"},
      {"digit in tag", "The Slayers", "T1R", 500, "invalid_abbreviation_chars"},
      {"name taken, other case, before a taken tag", "the warriors", "twr", 500, "name_taken"},
      {"tag taken", "The Slayers", "twr", 500, "abbreviation_taken"},
      {"taken before poor", "THE WARRIORS", "ABC", 10, "name_taken"},
      {"499 coins", "The Slayers", "TSL", 499, "insufficient_kasdor_coins"},
  };
  // Taken once before the loop: after all ten refusals both the live record and the stored one
  // must still equal it.
  const GuildsRecord state_before = fx.world.guild_state.record();
  for (const Case& c : cases) {
    // The row's index makes the names P0 to P9, so each case has a new character with just the
    // coins it names.
    auto p = player(std::string("P") + std::to_string(&c - cases), c.coins);
    Dictionary r = create(p, c.name, c.tag);
    EXPECT_EQ(r, RequestResult::refuse(c.reason)) << c.what;
    EXPECT_EQ(entity(p).kasdor_coins, c.coins) << c.what;
    EXPECT_EQ(entity(p).guild_id, 0) << c.what;
    EXPECT_EQ(stored(p->session->display_name)->kasdor_coins, c.coins) << c.what;
  }
  EXPECT_EQ(fx.world.guild_state.record(), state_before);
  EXPECT_EQ(stored_guilds(), state_before);
}

TEST_F(GuildManagerTest, TwoIdenticalRequestsMakeOneGuildAndChargeOnce) {
  auto ann = player("Ann", 1200);
  EXPECT_TRUE(create(ann).get("ok").to_bool());
  // The second request also repeats a taken name and tag, so this reason shows that membership is
  // checked before either. The coins fall once, from 1200 to 700, though a second charge could
  // have been paid.
  EXPECT_EQ(create(ann), RequestResult::refuse("already_in_guild"));
  EXPECT_EQ(entity(ann).kasdor_coins, 700);
  EXPECT_EQ(fx.world.guild_state.record().guilds.size(), 1u);
}

TEST_F(GuildManagerTest, ForgedFieldsAreIgnoredAndABadColourIsWhite) {
  auto ann = player("Ann");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The forged id, rank and coins must have no effect: the guild gets id 1 and the price comes off
  // the real 500 coins. A colour with one channel that is not a number is replaced as a whole, so
  // even its valid 0.5 is dropped.
  Dictionary r = create(ann, "The Warriors", "TWR",
                        Dictionary{{"guild_id", 9999},
                                   {"guild_rank", 1},
                                   {"kasdor_coins", 100000},
                                   {"shield_color", Color{nan, 0.5f, 0, 1}}});
  ASSERT_TRUE(r.get("ok").to_bool());
  EXPECT_EQ(r.get("guild_id").as_int(), 1);
  EXPECT_EQ(r.get("guild_rank").as_int(), G::LEADER);
  EXPECT_EQ(entity(ann).kasdor_coins, 0);
  EXPECT_EQ(r.get("shield_color").as_color(), Color{});

  auto bea = player("Bea");
  // Finite channels outside the range are clamped one by one: 3 becomes 1, -2 becomes 0 and 0.25
  // stays.
  r = create(bea, "The Slayers", "TSL", Dictionary{{"shield_color", Color{3, -2, 0.25f, 1}}});
  EXPECT_EQ(r.get("shield_color").as_color(), (Color{1, 0, 0.25f, 1}));
}

TEST_F(GuildManagerTest, AcceptRepliesThenUpdatesMembersThenTellsTheFloor) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  // Drops the messages of the connections and the creation, so that those counted below come from
  // the invitation and the acceptance.
  fx.drain();
  fx.sent.clear();
  ASSERT_EQ(invite(ann, bob), RequestResult::ok());
  auto invitations = fx.drain_for(bob->peer_id, P::GUILD_INVITATION);
  ASSERT_EQ(invitations.size(), 1u);
  EXPECT_EQ(invitations[0].payload, (Dictionary{{"guild_id", 1},
                                                {"guild_name", "The Warriors"},
                                                {"guild_abbreviation", "TWR"},
                                                {"inviter_name", "Ann"}}));
  ASSERT_EQ(accept(bob), RequestResult::ok());
  EXPECT_EQ(entity(bob).guild_id, 1);
  EXPECT_EQ(entity(bob).guild_rank, G::MEMBER);
  EXPECT_EQ(stored("Bob")->guild_id, 1);
  const std::vector<SentMessage> out = fx.drain();
  std::vector<std::string> to_bob;
  for (const SentMessage& m : out) {
    if (m.peer_id == bob->peer_id)
      to_bob.push_back(m.type);
  }
  // The order matters here: Bob first gets the guild itself and then the floor's news of his tag.
  EXPECT_EQ(to_bob, (std::vector<std::string>{std::string(P::GUILD_UPDATE),
                                              std::string(P::PLAYER_GUILD_STATE)}));
  int updates_to_ann = 0;
  for (const SentMessage& m : out) {
    if (m.peer_id == ann->peer_id && m.type == P::GUILD_UPDATE) {
      ++updates_to_ann;
      // The update is made for its receiver: Ann sees the new count of 2 but her own rank, not
      // Bob's.
      EXPECT_EQ(m.payload.get("member_count").as_int(), 2);
      EXPECT_EQ(m.payload.get("guild_rank").as_int(), G::LEADER);
      const Array& members = readers::read_array(m.payload, "members");
      ASSERT_EQ(members.size(), 2u);
      // Members are listed in the order they joined, so index 1 is Bob.
      EXPECT_TRUE(members[1].as_dictionary().get("online").as_bool());
    }
  }
  EXPECT_EQ(updates_to_ann, 1);
  // The log is read newest first, which makes the entry at 0 the joining and not the creation.
  EXPECT_EQ(G::log_entries(guild_of(bob))[0].action, "joined");
}

TEST_F(GuildManagerTest, InvitationHoldsAtItsDeadlineAndLapsesOneMillisecondAfter) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  auto cid = player("Cid");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  ASSERT_TRUE(invite(ann, bob).get("ok").to_bool());
  ASSERT_TRUE(invite(ann, cid).get("ok").to_bool());
  // Exactly at the limit the invitation still holds, so Bob gets in. One millisecond later Cid's
  // has lapsed.
  Clock::advance_both_ms(GuildManager::INVITE_EXPIRY_MS);
  EXPECT_EQ(accept(bob), RequestResult::ok());
  Clock::advance_both_ms(1);
  EXPECT_EQ(accept(cid), RequestResult::refuse("invite_expired"));
  EXPECT_EQ(entity(cid).guild_id, 0);
  // The refused attempt also removed the lapsed invitation, so the second one finds nothing
  // pending.
  EXPECT_EQ(accept(cid), RequestResult::refuse("no_pending_invite"));
}

TEST_F(GuildManagerTest, InviteAndAcceptReasonsInCheckOrder) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  auto other = player("Other");
  auto ghost = player("Ghost");
  fx.make_ghost(*ghost);
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  ASSERT_TRUE(create(other, "Others", "OTH").get("ok").to_bool());
  join(ann, bob);
  auto free = player("Free");
  // Gives back just the reason. A successful reply carries none, so an empty string below means
  // that the invitation was sent.
  auto send = [&](const std::shared_ptr<ClientConnection>& c, Dictionary p) {
    return reason(GuildManager::handle_invite_send(fx.world, *c, p));
  };
  auto outsider = player("Outsider");
  EXPECT_EQ(send(outsider, {{"target_id", free->session->entity_id}}), "not_in_guild");
  // Bob is a plain member, and that rank may not invite.
  EXPECT_EQ(send(bob, {{"target_id", free->session->entity_id}}), "not_authorized");
  EXPECT_EQ(send(ann, {}), "target_not_found");
  EXPECT_EQ(send(ann, {{"target_name", ""}}), "target_not_found");
  EXPECT_EQ(send(ann, {{"target_name", "free"}}), "target_not_found"); // case must match
  EXPECT_EQ(send(ann, {{"target_name", "Ghost"}}), "target_not_found");
  // A ghost cannot be invited by id or by name, although it still stands in the world.
  EXPECT_EQ(send(ann, {{"target_id", ghost->session->entity_id}}), "target_not_found");
  EXPECT_EQ(send(ann, {{"target_id", 424242}}), "target_not_found");
  EXPECT_EQ(send(ann, {{"target_id", ann->session->entity_id}}), "invalid_target");
  EXPECT_EQ(send(ann, {{"target_id", other->session->entity_id}}), "target_already_in_guild");
  EXPECT_EQ(send(ann, {{"target_name", "Free"}}), "");
  // The id wins over the name.
  EXPECT_EQ(send(ann, {{"target_id", ann->session->entity_id}, {"target_name", "Free"}}),
            "invalid_target");

  EXPECT_EQ(reason(accept(outsider)), "no_pending_invite");
  // A pending invitation of someone who joined elsewhere meanwhile is used up.
  ASSERT_TRUE(invite(ann, outsider).get("ok").to_bool());
  ASSERT_TRUE(create(outsider, "Late", "LAT").get("ok").to_bool());
  // The first attempt reports the real obstacle and uses up the invitation; the second shows that
  // it is gone.
  EXPECT_EQ(reason(accept(outsider)), "already_in_guild");
  EXPECT_EQ(reason(accept(outsider)), "no_pending_invite");
  // Disbanded before the acceptance.
  auto solo = player("Solo");
  ASSERT_TRUE(invite(other, solo).get("ok").to_bool());
  // The invitation outlives its guild, so the acceptance has to look the guild up again.
  ASSERT_TRUE(GuildManager::handle_disband(fx.world, *other, {{"confirm_name", "Others"}})
                  .get("ok")
                  .to_bool());
  EXPECT_EQ(reason(accept(solo)), "guild_no_longer_exists");
  // Rejected, then nothing to accept.
  ASSERT_TRUE(invite(ann, solo).get("ok").to_bool());
  EXPECT_EQ(GuildManager::handle_invite_reject(fx.world, *solo, {}), RequestResult::ok());
  EXPECT_EQ(reason(GuildManager::handle_invite_reject(fx.world, *solo, {})), "no_pending_invite");
  EXPECT_EQ(reason(accept(solo)), "no_pending_invite");
}

TEST_F(GuildManagerTest, FullGuildTakesNoOneElse) {
  auto ann = player("Ann");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  // Late is invited while there is still room. The refusal therefore has to come from a second
  // check of the limit on acceptance.
  auto late = player("Late");
  ASSERT_TRUE(invite(ann, late).get("ok").to_bool());
  // Ann and these 49 make 50, the maximum. The names have no saves, which does not matter for the
  // count.
  edit_guild(1, [](GuildEntry& guild) {
    for (int i = 0; i < 49; ++i)
      G::add_member(guild, "m" + std::to_string(i), G::MEMBER, 1);
  });
  EXPECT_EQ(reason(accept(late)), "guild_full");
  auto more = player("More");
  EXPECT_EQ(reason(invite(ann, more)), "guild_full");
}

TEST_F(GuildManagerTest, LeavingLeaderMustTransferAndASoleMemberDisbands) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  // Leaving would strand the other members without a leader, so it is refused while Bob is in the
  // guild.
  EXPECT_EQ(reason(GuildManager::handle_leave(fx.world, *ann, {})),
            "leader_must_transfer_or_disband");
  fx.drain();
  fx.sent.clear();
  EXPECT_EQ(GuildManager::handle_leave(fx.world, *bob, {}), RequestResult::ok());
  EXPECT_EQ(entity(bob).guild_id, 0);
  EXPECT_EQ(entity(bob).guild_rank, G::NONE);
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  EXPECT_EQ(guild_of(ann).members.size(), 1u);
  const std::vector<SentMessage> out = fx.drain();
  // Bob must hear that he has no guild, and a message about his entity must say that the tag is
  // gone. Both are looked for among everything sent, in no fixed order.
  bool no_guild_update = false, untagged = false;
  for (const SentMessage& m : out) {
    if (m.peer_id == bob->peer_id && m.type == P::GUILD_UPDATE)
      no_guild_update = m.payload == Dictionary{{"ok", true}, {"in_guild", false}, {"guild_id", 0}};
    // The default of true means that a message without a usable in_guild value does not count as
    // removing the tag.
    if (m.type == P::PLAYER_GUILD_STATE &&
        m.payload.get("entity_id").to_int() == bob->session->entity_id)
      untagged = !m.payload.get("in_guild").to_bool(true);
  }
  EXPECT_TRUE(no_guild_update);
  EXPECT_TRUE(untagged);
  EXPECT_EQ(reason(GuildManager::handle_leave(fx.world, *bob, {})), "not_in_guild");

  ScopedLogCapture log;
  // Now Ann is the only member, so the same request that was refused before ends the guild.
  EXPECT_EQ(GuildManager::handle_leave(fx.world, *ann, {}), RequestResult::ok());
  EXPECT_TRUE(fx.world.guild_state.record().guilds.empty());
  EXPECT_TRUE(stored_guilds().guilds.empty());
  EXPECT_EQ(entity(ann).guild_id, 0);
  bool logged = false;
  // Looks for the exact text of the log line, so rewording that message in the manager breaks this
  // test.
  for (const auto& line : log.lines())
    logged = logged || line.text.find("[Guild] guild_id=1 ('The Warriors') dissolvida por Ann") !=
                           std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(GuildManagerTest, KickPromoteDemoteTransferReasonsInCheckOrder) {
  auto ann = player("Ann");
  auto vic = player("Vic");
  auto vee = player("Vee");
  auto mem = player("Mem");
  auto out = player("Out");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, vic);
  join(ann, vee);
  join(ann, mem);
  // After this Ann leads, Vic and Vee are vice leaders, Mem is a plain member and Out belongs to
  // no guild. The cases below rely on these ranks.
  ASSERT_TRUE(call(GuildManager::handle_promote, ann, "Vic").get("ok").to_bool());
  ASSERT_TRUE(call(GuildManager::handle_promote, ann, "Vee").get("ok").to_bool());
  struct Case {
    const char* what;
    Handler handler;
    std::shared_ptr<ClientConnection> actor;
    const char* target;
    const char* reason;
  };
  // Where two reasons could apply, the row fixes the order. A vice leader promoting "Nobody" is
  // told not_authorized, so rights come before the search for the target. In a kick, the test for
  // naming oneself comes before rights, as plain member Mem shows, and it ignores case and outer
  // spaces.
  const Case cases[] = {
      {"kick by an outsider", GuildManager::handle_kick, out, "Mem", "not_in_guild"},
      {"kick oneself, other case", GuildManager::handle_kick, mem, " mem ", "cannot_kick_self"},
      {"kick a non-member", GuildManager::handle_kick, ann, "Nobody", "not_a_member"},
      {"kick with no name", GuildManager::handle_kick, ann, "", "not_a_member"},
      {"member kicks the leader", GuildManager::handle_kick, mem, "Ann", "not_authorized"},
      {"vice kicks a vice", GuildManager::handle_kick, vic, "Vee", "not_authorized"},
      {"vice kicks the leader", GuildManager::handle_kick, vic, "Ann", "not_authorized"},
      {"promote by an outsider", GuildManager::handle_promote, out, "Mem", "not_in_guild"},
      {"promote by a vice, rights first", GuildManager::handle_promote, vic, "Nobody",
       "not_authorized"},
      {"promote a non-member", GuildManager::handle_promote, ann, "Nobody", "not_a_member"},
      {"promote a vice", GuildManager::handle_promote, ann, "Vic", "invalid_rank_for_promotion"},
      {"leader promotes herself", GuildManager::handle_promote, ann, "Ann",
       "invalid_rank_for_promotion"},
      {"demote by an outsider", GuildManager::handle_demote, out, "Vic", "not_in_guild"},
      {"demote by a member", GuildManager::handle_demote, mem, "Vic", "not_authorized"},
      {"demote a member", GuildManager::handle_demote, ann, "Mem", "invalid_rank_for_demotion"},
      {"transfer by an outsider", GuildManager::handle_transfer_leadership, out, "Mem",
       "not_in_guild"},
      {"transfer by a vice", GuildManager::handle_transfer_leadership, vic, "Mem",
       "not_authorized"},
      {"transfer to oneself", GuildManager::handle_transfer_leadership, ann, "ANN",
       "already_leader"},
      {"transfer to a non-member", GuildManager::handle_transfer_leadership, ann, "Out",
       "not_a_member"},
  };
  // One snapshot serves all rows, because no refused request may change the record.
  const GuildsRecord before = fx.world.guild_state.record();
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.handler, c.actor, c.target), RequestResult::refuse(c.reason)) << c.what;
  }
  EXPECT_EQ(fx.world.guild_state.record(), before);
  EXPECT_EQ(entity(mem).guild_rank, G::MEMBER);

  // A vice leader removes a member.
  EXPECT_EQ(call(GuildManager::handle_kick, vic, "mem"), RequestResult::ok());
  EXPECT_EQ(entity(mem).guild_id, 0);
  // The request said "mem", but the log has the name as the member list spells it. The timestamp
  // matches only if the clock has not moved since the kick.
  EXPECT_EQ(G::log_entries(guild_of(ann))[0].to_value(),
            Variant(Dictionary{{"action", "kicked"},
                               {"actor_name", "Vic"},
                               {"target_name", "Mem"},
                               {"timestamp", Clock::unix_seconds()}}));
}

TEST_F(GuildManagerTest, RightsComeFromTheMemberListNotTheCharactersCopy) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  // Only the live character is changed. The member list still has Bob as a plain member, and that
  // is what each refusal below must follow.
  entity(bob).guild_rank = G::LEADER; // a stale or forged copy
  EXPECT_EQ(reason(call(GuildManager::handle_promote, bob, "Bob")), "not_authorized");
  EXPECT_EQ(reason(call(GuildManager::handle_kick, bob, "Ann")), "not_authorized");
  EXPECT_EQ(
      reason(GuildManager::handle_disband(fx.world, *bob, {{"confirm_name", "The Warriors"}})),
      "not_authorized");
  EXPECT_EQ(G::member_rank(guild_of(ann), "Bob"), G::MEMBER);
  // Forged rank keys in the payload change nothing either.
  EXPECT_EQ(reason(GuildManager::handle_promote(
                fx.world, *bob, {{"target_name", "Bob"}, {"guild_rank", 3}, {"rank", 3}})),
            "not_authorized");
}

TEST_F(GuildManagerTest, PromotionDemotionAndHandover) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  EXPECT_EQ(call(GuildManager::handle_promote, ann, "bob"), RequestResult::ok());
  EXPECT_EQ(entity(bob).guild_rank, G::VICE_LEADER);
  EXPECT_EQ(stored("Bob")->guild_rank, G::VICE_LEADER);
  EXPECT_EQ(call(GuildManager::handle_demote, ann, "BOB"), RequestResult::ok());
  EXPECT_EQ(entity(bob).guild_rank, G::MEMBER);
  // Bob is a plain member again at this point, so leadership can pass to someone who was never
  // vice leader first. Ann becomes vice leader and does not drop to member.
  EXPECT_EQ(call(GuildManager::handle_transfer_leadership, ann, "bob"), RequestResult::ok());
  const GuildEntry guild = guild_of(ann);
  EXPECT_EQ(guild.leader_name, "Bob");
  EXPECT_EQ(entity(bob).guild_rank, G::LEADER);
  EXPECT_EQ(entity(ann).guild_rank, G::VICE_LEADER);
  EXPECT_EQ(stored("Ann")->guild_rank, G::VICE_LEADER);
  EXPECT_EQ(stored("Bob")->guild_rank, G::LEADER);
  // The right to disband went over with the rank: Ann gives the correct name and is still refused.
  EXPECT_EQ(
      reason(GuildManager::handle_disband(fx.world, *ann, {{"confirm_name", "The Warriors"}})),
      "not_authorized");
}

TEST_F(GuildManagerTest, DisbandWantsTheExactNameAndClearsEveryMember) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  // Bob is taken out of the world, so the disbanding can clear his guild fields only in his save.
  go_offline(bob);
  EXPECT_EQ(reason(GuildManager::handle_disband(fx.world, *player("Out"),
                                                {{"confirm_name", "The Warriors"}})),
            "not_in_guild");
  // Unlike target names, the confirmation is neither trimmed nor compared without case. One
  // trailing space is enough to refuse it.
  for (const char* wrong : {"the warriors", "The Warriors ", ""}) {
    EXPECT_EQ(reason(GuildManager::handle_disband(fx.world, *ann, {{"confirm_name", wrong}})),
              "confirm_name_mismatch")
        << wrong;
  }
  EXPECT_NE(guild_of(ann).guild_id, 0);
  EXPECT_EQ(GuildManager::handle_disband(fx.world, *ann, {{"confirm_name", "The Warriors"}}),
            RequestResult::ok());
  EXPECT_EQ(entity(ann).guild_id, 0);
  EXPECT_EQ(stored("Ann")->guild_id, 0);
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  EXPECT_EQ(stored("Bob")->guild_rank, G::NONE);
  EXPECT_TRUE(stored_guilds().guilds.empty());
  // The counter stays at 2 when the guild is gone, so id 1 is not given out again and a leftover
  // reference to it cannot point to a new guild.
  EXPECT_EQ(stored_guilds().next_guild_id, 2);
}

TEST_F(GuildManagerTest, OfflineMembersAreEditedThroughTheSaveSpelledAsStored) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  auto cid = player("Cid");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  join(ann, cid);
  go_offline(bob);
  go_offline(cid);
  // The request uses small letters while the save is under "Bob". The spelling in the member list
  // has to be used to reach that save.
  EXPECT_EQ(call(GuildManager::handle_promote, ann, "bob"), RequestResult::ok());
  EXPECT_EQ(stored("Bob")->guild_rank, G::VICE_LEADER);
  EXPECT_EQ(call(GuildManager::handle_demote, ann, "bob"), RequestResult::ok());
  EXPECT_EQ(stored("Bob")->guild_rank, G::MEMBER);
  EXPECT_EQ(call(GuildManager::handle_kick, ann, "bob"), RequestResult::ok());
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  EXPECT_EQ(stored("Bob")->guild_rank, G::NONE);
  EXPECT_FALSE(PersistenceService::load_player("bob").found()); // no second record appeared

  // An offline member can take over the leadership; the new rank goes straight into the save.
  EXPECT_EQ(call(GuildManager::handle_transfer_leadership, ann, "cid"), RequestResult::ok());
  EXPECT_EQ(guild_of(ann).leader_name, "Cid");
  EXPECT_EQ(stored("Cid")->guild_rank, G::LEADER);

  // Offline views come from the save; a member without one reads zeros.
  edit_guild(1, [](GuildEntry& guild) { G::add_member(guild, "Nosave", G::MEMBER, 1); });
  Dictionary info = GuildManager::handle_info(fx.world, *ann, {});
  const Array& members = readers::read_array(info, "members");
  // Bob was kicked, so Ann, Cid and the added name remain in that order, and Cid is at index 1.
  ASSERT_EQ(members.size(), 3u);
  const Dictionary& cid_view = members[1].as_dictionary();
  EXPECT_FALSE(cid_view.get("online").as_bool());
  EXPECT_EQ(cid_view.get("level").as_int(), stored("Cid")->level);
  // A listed member without a save does not make the whole request fail.
  EXPECT_EQ(members[2].as_dictionary().get("level").as_int(), 0);
  EXPECT_EQ(members[2].as_dictionary().get("last_seen_at").as_real(), 0.0);
}

TEST_F(GuildManagerTest, AnotherCharacterSpelledInAnotherCaseIsNeverTheOneChanged) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  go_offline(bob);
  // Saves are told apart by case, so "Bob" and "BOB" are two characters. This one is online while
  // Bob is not, which makes it the likely wrong match in a search that ignores case.
  auto other = player("BOB"); // a character of its own, in no guild
  auto slayer = player("Sly");
  ASSERT_TRUE(create(slayer, "The Slayers", "TSL").get("ok").to_bool());
  // Gives the second character a guild to lose: had the kick reached it, its id would no longer be
  // 2 in the checks below.
  ASSERT_TRUE(invite(slayer, other).get("ok").to_bool());
  ASSERT_TRUE(accept(other).get("ok").to_bool());
  EXPECT_EQ(call(GuildManager::handle_kick, ann, "Bob"), RequestResult::ok());
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  EXPECT_EQ(entity(other).guild_id, 2);
  EXPECT_EQ(stored("BOB")->guild_id, 2);
}

TEST_F(GuildManagerTest, AMemberWithoutASaveIsStillRemoved) {
  auto ann = player("Ann");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  // Listed in the guild but never saved, as when a character's record has been lost.
  edit_guild(1, [](GuildEntry& guild) { G::add_member(guild, "Gone", G::MEMBER, 1); });
  EXPECT_EQ(call(GuildManager::handle_kick, ann, "gone"), RequestResult::ok());
  EXPECT_FALSE(G::is_member(guild_of(ann), "Gone"));
  // The kick takes the name off the list and must not create a save for it on the way.
  EXPECT_FALSE(PersistenceService::load_player("Gone").found());
}

TEST_F(GuildManagerTest, AKickDuringAGhostSurvivesItsLaterSave) {
  auto ann = player("Ann");
  auto bob = player("Bob");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  join(ann, bob);
  fx.make_ghost(*bob);
  // The kick has to change both the save and the entity still in memory. If it changed only the
  // save, the ghost's own later save would put Bob back into the guild.
  EXPECT_EQ(call(GuildManager::handle_kick, ann, "Bob"), RequestResult::ok());
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  // The ghost's own save when it leaves the world writes what it holds in memory.
  EXPECT_EQ(entity(bob).guild_id, 0);
  PersistenceService::save_player(entity(bob), "Bob");
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  // A ghost is offline: it is told nothing.
  for (const SentMessage& m : fx.drain())
    EXPECT_NE(m.peer_id, bob->peer_id);
}

TEST_F(GuildManagerTest, AStaleGuildIdCountsAsNoneAndIsCleared) {
  auto ann = player("Ann");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  auto bob = player("Bob");
  // The id points to a real guild, but its member list decides. Bob is treated as having none, and
  // his fields are cleared while the request is refused.
  entity(bob).guild_id = 1; // a guild that does not list Bob
  entity(bob).guild_rank = G::LEADER;
  EXPECT_EQ(
      reason(GuildManager::handle_disband(fx.world, *bob, {{"confirm_name", "The Warriors"}})),
      "not_in_guild");
  EXPECT_NE(guild_of(ann).guild_id, 0);
  // The wrong fields do not stay behind after the refusal: id and rank are reset.
  EXPECT_EQ(entity(bob).guild_id, 0);
  EXPECT_EQ(stored("Bob")->guild_id, 0);
  EXPECT_EQ(stored("Bob")->guild_rank, G::NONE);

  // One naming no guild at all can create; one in a guild that dropped it can join.
  entity(bob).guild_id = 42;
  EXPECT_TRUE(create(bob, "The Slayers", "TSL").get("ok").to_bool());
  auto cid = player("Cid");
  // Guild 2 is the one Bob has just created, and it does not list Cid. His claim to it must not
  // block joining guild 1.
  entity(cid).guild_id = 2;
  entity(cid).guild_rank = G::MEMBER;
  EXPECT_TRUE(invite(ann, cid).get("ok").to_bool());
  EXPECT_EQ(accept(cid), RequestResult::ok());
  EXPECT_EQ(entity(cid).guild_id, 1);
}

TEST_F(GuildManagerTest, AnUnreadableGuildsRecordIsKeptAndRefusesRequests) {
  // The broken record is written before the first guild request, because the guilds are loaded
  // only when first needed.
  store_files::write_bytes(
      fx.store.record_file(PersistenceService::GUILDS_TABLE, PersistenceService::GUILDS_KEY),
      "\xc1");
  auto ann = player("Ann", 800);
  ann->session->entity->guild_id = 3;
  // An unreadable record must not be taken for an empty one. A creation on top of it would replace
  // all the guilds it holds with a single new one.
  EXPECT_EQ(reason(create(ann)), "storage_error");
  EXPECT_EQ(reason(GuildManager::handle_info(fx.world, *ann, {})), "storage_error");
  EXPECT_EQ(reason(GuildManager::handle_leave(fx.world, *ann, {})), "storage_error");
  EXPECT_EQ(entity(ann).kasdor_coins, 800);
  EXPECT_EQ(entity(ann).guild_id, 3); // not cleared while the guilds cannot be read
  // The record is still unreadable after three requests, which shows that none of them wrote over
  // it.
  EXPECT_TRUE(PersistenceService::load_guilds().unreadable());
  // Repaired: requests go on.
  ASSERT_TRUE(DatabaseService::delete_record(PersistenceService::GUILDS_TABLE,
                                             PersistenceService::GUILDS_KEY));
  // The earlier failure is not remembered: the next request reads again and finds no record. Ann's
  // id 3 now names no guild, so it no longer stands in her way.
  EXPECT_TRUE(create(ann).get("ok").to_bool());
}

TEST_F(GuildManagerTest, AGroupThatCannotBeWrittenChangesNothing) {
  // A name no record can be keyed by makes the whole group unwritable.
  auto bad = player("bad/name", 900);
  Dictionary r = create(bad);
  // The guild and its founder are written as one group. The founder's part cannot be stored, so
  // the guild must not be stored either and no coins may be taken.
  EXPECT_EQ(r, RequestResult::refuse("storage_error"));
  EXPECT_EQ(entity(bad).kasdor_coins, 900);
  EXPECT_EQ(entity(bad).guild_id, 0);
  EXPECT_TRUE(fx.world.guild_state.record().guilds.empty());
  // Missing, and not merely empty: no guilds record was written at all.
  EXPECT_TRUE(PersistenceService::load_guilds().missing());
  EXPECT_TRUE(fx.world.outbound_broadcasts.empty());

  // An acceptance that cannot be written keeps its invitation.
  auto ann = player("Ann");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  // Sending an invitation works even for this name; the trouble starts when the acceptance has to
  // save the character.
  ASSERT_TRUE(invite(ann, bad).get("ok").to_bool());
  EXPECT_EQ(reason(accept(bad)), "storage_error");
  EXPECT_FALSE(G::is_member(guild_of(ann), "bad/name"));
  // Invitations are filed under the entity id of the invited player. It must still be there, so
  // that the acceptance can be tried again.
  EXPECT_TRUE(fx.world.guild_invites.contains(bad->session->entity_id));
}

TEST_F(GuildManagerTest, RestartedServerLoadsGuildsAtFirstNeedAndContinuesIds) {
  auto ann = player("Ann");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  // Drops the record held in memory, so the next request has to read it from the store.
  fx.world.guild_state.unload(); // a new server run
  auto bob = player("Bob");
  Dictionary r = create(bob, "The Slayers", "TSL");
  // An id of 2 proves that the counter came from the store. Had the state started empty, Bob would
  // have received id 1 again and Ann's guild would have been overwritten.
  EXPECT_EQ(r.get("guild_id").to_int(), 2);
  EXPECT_EQ(stored_guilds().guilds.size(), 2u);
}

TEST_F(GuildManagerTest, InfoShowsTheNewestFiftyLogLines) {
  auto ann = player("Ann");
  ASSERT_TRUE(create(ann).get("ok").to_bool());
  EXPECT_EQ(reason(GuildManager::handle_info(fx.world, *player("Out"), {})), "not_in_guild");
  // Adds p0 to p59 with rising timestamps, more than one reply shows.
  edit_guild(1, [](GuildEntry& guild) {
    for (int i = 0; i < 60; ++i)
      G::append_log(guild, G::LOG_JOINED, "p" + std::to_string(i), "", i);
  });
  Dictionary info = GuildManager::handle_info(fx.world, *ann, {});
  const Array& log = readers::read_array(info, "log");
  ASSERT_EQ(log.size(), 50u);
  // Newest first, so the 50 lines run from p59 down to p10 and the older ones are left out.
  EXPECT_EQ(log[0].as_dictionary().get("actor_name").as_string(), "p59");
  EXPECT_EQ(info.get("leader_name").as_string(), "Ann");
}

} // namespace
} // namespace kasdor
