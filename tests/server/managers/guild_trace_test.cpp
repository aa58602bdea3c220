// A seeded life of many guilds: founded (and refused), invitations sent by id and by name,
// accepted, rejected and let lapse, ranks moved, leaderships handed over, members kicked and
// leaving, guilds disbanded, one guild's log driven well past its 500 lines, members going
// offline, one staying as a ghost and the server restarting: every reply, every message sent,
// the stored guilds record and every other file of the store, byte for byte, against a trace
// recorded from a build known to be right.
//
// One line per request: its number, the handler, and a 64-bit FNV-1a digest of the encoded
// reply, of what was drained, of the stored guilds record and of every file of the store
// (relative path and bytes, in path order). After a deliberate change of a reply or a record,
// rewrite the trace with KASDOR_WRITE_GUILD_TRACE=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/message_pack_codec.hpp"
#include "server/managers/guild_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/recorded_trace.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

const char* const TRACE_FILE = KASDOR_SOURCE_DIR "/tests/server/managers/guild_trace.txt";
constexpr int LOG_DRIVE = 510; // promotions and demotions in one guild: its log overflows
constexpr int MIXED = 700;     // seeded requests over every guild afterwards

using testing::store_digest;
using Digest = testing::TraceDigest;

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

using Handler = Dictionary (*)(World&, ClientConnection&, const Dictionary&);

struct Played {
  std::vector<std::string> lines;
  std::map<std::string, int> accepted; // handler -> successful replies
  std::size_t longest_log = 0;         // the most log lines any stored guild held
  std::size_t most_guilds = 0;
};

class GuildLife {
public:
  GuildLife() {
    const char* names[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon"};
    for (int i = 0; i < 10; ++i) {
      auto c = f.connect(names[i], tile_centre(i, i % 3), i < 7 ? "overworld" : "underground");
      PlayerEntity& e = *c->session->entity;
      e.kasdor_coins = i == 9 ? 499 : 5'000 + 700 * i; // Jon can never pay
      e.level = 3 + 11 * i;
      e.vocation = i % 4;
      EXPECT_TRUE(PersistenceService::save_player(e, names[i]));
      players.push_back(c);
    }
    f.drain();
  }

  // One request, and its line of the trace.
  void run(const char* handler, Handler h, ClientConnection& who, const Dictionary& payload) {
    const Dictionary reply = h(f.world, who, payload);
    out.accepted[handler] += reply.get("ok").to_bool();
    Digest sent;
    sent.add(MessagePackCodec::encode(Variant(reply)));
    for (const SentMessage& m : f.drain()) {
      sent.add_raw(&m.peer_id, sizeof m.peer_id);
      sent.add(
          MessagePackCodec::encode(Variant(Dictionary{{"type", m.type}, {"payload", m.payload}})));
    }
    Digest record;
    const std::filesystem::path guilds =
        f.store.record_file(PersistenceService::GUILDS_TABLE, PersistenceService::GUILDS_KEY);
    const std::string stored_bytes = store_files::read_bytes(guilds);
    record.add(stored_bytes);
    note_stored_guilds(stored_bytes);
    Clock::advance_both_ms(1'250); // every timestamp its own; invitations lapse now and then
    char line[160];
    std::snprintf(line, sizeof line, "%zu %s %s %s %s", out.lines.size(), handler,
                  sent.hex().c_str(), record.hex().c_str(), store_digest(f.store.dir()).c_str());
    out.lines.emplace_back(line);
  }

  // The stored guilds as the next request's actors and targets are drawn from.
  void note_stored_guilds(const std::string& bytes) {
    std::optional<Variant> decoded = MessagePackCodec::decode(bytes);
    stored =
        decoded && decoded->is_dictionary() ? std::move(decoded->as_dictionary()) : Dictionary{};
    const Variant& guilds = stored.get("guilds");
    if (!guilds.is_array())
      return;
    out.most_guilds = std::max(out.most_guilds, guilds.as_array().size());
    for (const Variant& g : guilds.as_array()) {
      if (g.is_dictionary() && g.as_dictionary().get("log").is_array())
        out.longest_log = std::max(out.longest_log, g.as_dictionary().get("log").as_array().size());
    }
  }

  ClientConnection& by_name(const std::string& name) {
    for (auto& c : players) {
      if (c->session->display_name == name)
        return *c;
    }
    ADD_FAILURE() << name;
    return *players.front();
  }

  // Out of the world as a logout leaves it: saved with the time it left.
  void leave_world(const std::string& name) {
    ClientConnection& c = by_name(name);
    c.session->entity->last_seen_at = Clock::unix_seconds();
    EXPECT_TRUE(PersistenceService::save_player(*c.session->entity, name));
    f.world.connections.erase(c.peer_id);
    f.floor(c.session->map_id)->players.erase(c.peer_id);
    f.world.entity_registry.unregister(c.session->entity_id);
  }

  WorldFixture f;
  std::vector<std::shared_ptr<ClientConnection>> players;
  Dictionary stored; // the guilds record after the last request
  Played out;
};

Played play() {
  GuildLife life;
  const auto name_payload = [](const char* target) { return Dictionary{{"target_name", target}}; };

  // One guild whose log runs far past its cap.
  life.run(
      "create", GuildManager::handle_create, life.by_name("Ann"),
      {{"name", "  The Warriors "}, {"abbreviation", "twr"}, {"shield_color", Color{1, 0, 0, 1}}});
  life.run("invite", GuildManager::handle_invite_send, life.by_name("Ann"),
           {{"target_id", -1}, {"target_name", "Bob"}});
  life.run("accept", GuildManager::handle_invite_accept, life.by_name("Bob"), {});
  for (int i = 0; i < LOG_DRIVE; ++i) {
    const bool up = i % 2 == 0;
    life.run(up ? "promote" : "demote",
             up ? GuildManager::handle_promote : GuildManager::handle_demote, life.by_name("Ann"),
             name_payload(i % 3 ? "Bob" : "bob"));
  }

  // Many guilds at once, every request kind, seeded. Actors and targets are mostly drawn from
  // the guilds as stored, so that most requests are granted; the rest meet each refusal.
  std::mt19937_64 rng(51);
  auto pick = [&](std::uint64_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* guild_names[] = {"Iron Wolves", "Night Owls", "iron wolves", "Sun Riders",
                               "ab",          "Admin",      "Stone Hand",  "Blue Moon",
                               "Red Tide",    "Old Guard"};
  const char* tags[] = {"IWF", "now", "SRD", "TW", "STH", "BLM", "RDT", "OLD", "twr", "A1B"};
  ClientConnection* last_invited = nullptr;
  for (int r = 0; r < MIXED; ++r) {
    if (r == MIXED / 4)
      life.leave_world("Dee");
    if (r == MIXED / 3)
      life.f.make_ghost(life.by_name("Hal"));
    if (r == MIXED / 2) {
      // A restart: the guild state is read again from the store at its first need.
      life.f.world.guild_state.unload();
    }
    if (r == (MIXED * 2) / 3)
      life.leave_world("Fay");
    std::vector<ClientConnection*> online;
    for (auto& c : life.players) {
      if (life.f.world.connections.contains(c->peer_id))
        online.push_back(c.get());
    }
    // A stored guild, its members, and who of them leads.
    const Variant& listed = life.stored.get("guilds");
    const Array guilds = listed.is_array() ? listed.as_array() : Array{};
    std::vector<std::string> members;
    std::string leader;
    std::string guild_name;
    if (!guilds.empty()) {
      const Dictionary& g = guilds[pick(guilds.size())].as_dictionary();
      guild_name = g.get("name").to_string();
      leader = g.get("leader_name").to_string();
      for (const Variant& m : g.get("members").as_array())
        members.push_back(m.as_dictionary().get("name").to_string());
    }
    auto online_named = [&](const std::string& name) -> ClientConnection* {
      for (ClientConnection* c : online) {
        if (c->session->display_name == name)
          return c;
      }
      return nullptr;
    };
    ClientConnection* random_one = online[pick(online.size())];
    ClientConnection* chief = online_named(leader);
    ClientConnection* member =
        members.empty() ? nullptr : online_named(members[pick(members.size())]);
    // Mostly the guild's leader (or one of its members), now and then anyone.
    ClientConnection& lead = (chief && pick(6)) ? *chief : *random_one;
    ClientConnection& belong = (member && pick(6)) ? *member : *random_one;
    std::string target = (!members.empty() && pick(4))
                             ? members[pick(members.size())]
                             : life.players[pick(life.players.size())]->session->display_name;
    if (pick(5) == 0)
      target = lower(target);
    const std::size_t kind = pick(20);
    if (kind < 3) {
      life.run("create", GuildManager::handle_create, *random_one,
               {{"name", guild_names[pick(10)]},
                {"abbreviation", tags[pick(10)]},
                {"shield_color", Color{0.25f * static_cast<float>(pick(5)), 0.5f, 1, 1}}});
    } else if (kind < 7) {
      ClientConnection& invited = *life.players[pick(life.players.size())];
      last_invited = &invited;
      if (pick(2)) {
        life.run("invite", GuildManager::handle_invite_send, lead,
                 {{"target_id", invited.session->entity_id}});
      } else {
        life.run("invite", GuildManager::handle_invite_send, lead,
                 {{"target_id", -1},
                  {"target_name", pick(4) ? invited.session->display_name
                                          : lower(invited.session->display_name)}});
      }
    } else if (kind < 10) {
      // Mostly the one invited last (who may have left the world meanwhile).
      ClientConnection* answering = last_invited && pick(4) ? last_invited : random_one;
      if (!life.f.world.connections.contains(answering->peer_id))
        answering = random_one;
      life.run("accept", GuildManager::handle_invite_accept, *answering, {});
    } else if (kind < 11) {
      life.run("reject", GuildManager::handle_invite_reject, *random_one, {});
    } else if (kind < 13) {
      life.run("promote", GuildManager::handle_promote, lead, name_payload(target.c_str()));
    } else if (kind < 14) {
      life.run("demote", GuildManager::handle_demote, lead, name_payload(target.c_str()));
    } else if (kind < 15) {
      life.run("transfer", GuildManager::handle_transfer_leadership, lead,
               name_payload(target.c_str()));
    } else if (kind < 16) {
      life.run("kick", GuildManager::handle_kick, pick(3) ? lead : belong,
               name_payload(target.c_str()));
    } else if (kind < 17) {
      life.run("leave", GuildManager::handle_leave, belong, {});
    } else if (kind < 19) {
      life.run("info", GuildManager::handle_info, belong, {});
    } else {
      // The guild's own name, or one in another case; rarely granted, so that guilds live on.
      life.run("disband", GuildManager::handle_disband, lead,
               {{"confirm_name", pick(3) ? lower(guild_name) : guild_name}});
    }
  }
  return life.out;
}

TEST(GuildTrace, RepliesMessagesAndRecordsAreExactlyTheRecordedBytes) {
  const Played played = play();
  const std::vector<std::string>& lines = played.lines;
  if (testing::write_trace_if_asked(lines, TRACE_FILE, "KASDOR_WRITE_GUILD_TRACE"))
    GTEST_SKIP() << "trace written to " << TRACE_FILE;
  testing::expect_recorded_trace(lines, TRACE_FILE, "request");
  if (HasFatalFailure())
    return;
  // The life really happened: guilds came and went, ranks moved, and one log overflowed.
  for (const char* handler : {"create", "invite", "accept", "promote", "demote", "transfer", "kick",
                              "leave", "disband", "info", "reject"}) {
    EXPECT_GT(played.accepted.at(handler), 2) << handler;
  }
  EXPECT_EQ(played.longest_log, GuildSystem::MAX_LOG_ENTRIES);
  EXPECT_GE(played.most_guilds, 4u);
}

} // namespace
} // namespace kasdor
