// Three players' sessions over a real game server and real clients, byte for byte against a
// trace recorded from a build known to be right: sign-ins by hand-off token, a trade, a guild's
// life (create, invite, join, promote, leave), a party kill with shared experience and a
// logout with its countdown and departure.
//
// Per step the trace holds a header (number, actor, request), one line per message a client
// received (client, type, 64-bit FNV-1a digest of the packet's bytes), one line per record of
// the store written (+) or removed (-) with its digest, and the digest of the whole store.
// Clocks are fake and Rng seeded. A hand-off token's bytes are random, so its record is named
// "handoff-<character>" in place of the hash of the token; peer ids differ from run to run of
// the process but reach no payload and no record. The barrier pings that close each step are
// left out. After a deliberate change of what the server sends or stores, rewrite the trace
// with KASDOR_WRITE_SESSION_TRACE=1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/entities/server_monster.hpp"
#include "server/services/token_service.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/auth_system.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/server/network/game_server_fixture.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/recorded_trace.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

const char* const TRACE_FILE = KASDOR_SOURCE_DIR "/tests/server/network/session_trace.txt";

std::string digest_hex(std::string_view bytes) {
  testing::TraceDigest d;
  d.add(bytes);
  return d.hex();
}

// One message as a client received it: the packet's bytes, and decoded for the checks.
struct Received {
  std::string client;
  std::string type;
  Dictionary payload;
  std::string bytes;
};

struct TraceClient {
  std::string name;
  std::unique_ptr<testing::EnvelopeClient> link;
  std::vector<Received> inbox; // since the last step closed
};

class SessionRun {
public:
  SessionRun() { EXPECT_TRUE(f.started); }

  // A stored character standing on a tile, signed in through its hand-off token.
  void sign_in(const std::string& name, PlayerEntity character, Vector2i tile) {
    const std::string account = "acc_" + name;
    testing::store_character(account, name, std::move(character));
    PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID,
                                             tile_centre(tile.x, tile.y));
    const std::string token = TokenService::issue_token(account, name);
    _stand_ins[AuthSystem::token_record_key(token)] = "handoff-" + name;
    close_step("the login server hands " + name + " a token");
    auto client = std::make_unique<TraceClient>();
    client->name = name;
    client->link = std::make_unique<testing::EnvelopeClient>([this] { round(); });
    ASSERT_TRUE(client->link->connect(f.server.port())) << name;
    _clients.push_back(std::move(client));
    request(name, P::AUTH_REQUEST, Dictionary{{"token", token}});
  }

  // A request by one client; the step closes once every message it caused has arrived.
  void request(const std::string& actor, std::string_view type, const Dictionary& payload) {
    TraceClient& c = client(actor);
    c.link->send(type, payload);
    // Ordered after the request on one channel: once this is back, the request's frame has
    // drained everything it queued, for every client.
    ping(c);
    close_step(actor + " " + std::string(type));
  }

  // Server frames of 0.1 s of simulation time, the clocks moving on with them.
  void run_seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      f.frame(0.1);
      Clock::advance_both_ms(100);
      poll_clients();
    }
    close_step("ticks " + std::to_string(static_cast<int>(seconds * 10 + 0.5)));
  }

  // The client disconnects; the step closes once the server has let the character go.
  void disconnect(const std::string& name) {
    TraceClient& c = client(name);
    const int peer = f.connection_of(name)->peer_id;
    c.link->transport().disconnect();
    wait_until([&] { return !f.wf.world.connections.contains(peer); });
    c.link->transport().poll();
    take_packets(c);
    _departed.push_back(std::move(c.inbox));
    std::erase_if(_clients, [&](const auto& e) { return e->name == name; });
    close_step(name + " disconnects");
  }

  // Something the test does to the world itself, without a request (a monster appears).
  void setup(const std::string& what, const std::function<void()>& change) {
    change();
    close_step("setup " + what);
  }

  std::int64_t entity_id(const std::string& name) {
    return f.connection_of(name)->session->entity_id;
  }

  // What each step's clients received, in step order.
  const std::vector<std::vector<Received>>& steps() const { return _steps; }
  std::vector<std::string> lines;
  testing::GameServerFixture f;

private:
  TraceClient& client(const std::string& name) {
    for (auto& c : _clients) {
      if (c->name == name)
        return *c;
    }
    ADD_FAILURE() << "no client " << name;
    return *_clients.front();
  }

  void take_packets(TraceClient& c) {
    while (std::optional<std::string> bytes = c.link->transport().take_packet()) {
      Dictionary env = NetworkProtocol::decode(*bytes);
      c.inbox.push_back(Received{
          c.name, env.get("type").to_string(),
          env.get("payload").is_dictionary() ? env.get("payload").as_dictionary() : Dictionary{},
          *bytes});
    }
  }

  void poll_clients() {
    for (auto& c : _clients) {
      c->link->transport().poll();
      take_packets(*c);
    }
  }

  // One server frame without simulation time, and every client's traffic.
  void round() {
    f.frame();
    if (!_clients.empty())
      _clients.front()->link->transport().wait(1);
    poll_clients();
  }

  void wait_until(const std::function<bool()>& done) {
    ASSERT_TRUE(testing::until([this] { round(); }, done)) << "the network did not answer in time";
  }

  // Pings from that client and waits for its echo.
  void ping(TraceClient& c) {
    const std::int64_t n = ++_pings;
    c.link->send(P::PING_REQUEST, Dictionary{{"trace_barrier", n}});
    wait_until([&] {
      for (const Received& r : c.inbox) {
        if (r.type == P::PING_RESULT && r.payload.get("trace_barrier").to_int(0) == n)
          return true;
      }
      return false;
    });
  }

  // Every client pings after everything the step queued; then the step's lines are written.
  void close_step(const std::string& label) {
    for (auto& c : _clients)
      ping(*c);
    char header[160];
    std::snprintf(header, sizeof header, "%zu %s", _steps.size(), label.c_str());
    lines.emplace_back(header);
    std::vector<Received> step;
    auto record = [&](const Received& r) {
      if (r.type == P::PING_RESULT && r.payload.has("trace_barrier"))
        return;
      lines.push_back("  " + r.client + " " + r.type + " " + digest_hex(r.bytes));
      step.push_back(r);
    };
    for (const std::vector<Received>& gone : _departed) {
      for (const Received& r : gone)
        record(r);
    }
    _departed.clear();
    for (auto& c : _clients) {
      for (const Received& r : c->inbox)
        record(r);
      c->inbox.clear();
    }
    _steps.push_back(std::move(step));
    trace_store();
  }

  // The store's records under their stable names, with what changed since the last step.
  void trace_store() {
    const std::filesystem::path& dir = f.wf.store.dir();
    std::map<std::string, std::string> now; // stable relative path -> digest of the bytes
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file())
        continue;
      std::string path = std::filesystem::relative(e.path(), dir).string();
      for (const auto& [key, stand_in] : _stand_ins) {
        if (const std::size_t at = path.find(key); at != std::string::npos)
          path.replace(at, key.size(), stand_in);
      }
      now[path] = digest_hex(store_files::read_bytes(e.path()));
    }
    for (const auto& [path, digest] : now) {
      auto before = _store.find(path);
      if (before == _store.end() || before->second != digest)
        lines.push_back("  + " + path + " " + digest);
    }
    for (const auto& [path, digest] : _store) {
      if (!now.count(path))
        lines.push_back("  - " + path);
    }
    std::string all;
    for (const auto& [path, digest] : now)
      all.append(path).append(" ").append(digest).append("\n");
    lines.push_back("  store " + digest_hex(all));
    _store = std::move(now);
  }

  std::vector<std::unique_ptr<TraceClient>> _clients;
  std::vector<std::vector<Received>> _departed; // inboxes of clients gone in this step
  std::vector<std::vector<Received>> _steps;
  std::map<std::string, std::string> _stand_ins; // token record key -> stable name
  std::map<std::string, std::string> _store;
  std::int64_t _pings = 0;
};

PlayerEntity character(Array items, std::int64_t gold, std::int64_t hit_chance,
                       std::int64_t coins = 0) {
  PlayerEntity p;
  StatCalculator::recalculate(p);
  p.hp = p.max_hp;
  p.mana = p.max_mana;
  p.items = std::move(items);
  p.gold = gold;
  p.hit_chance = hit_chance;
  p.min_damage = p.attack_damage = 5;
  p.kasdor_coins = coins;
  return p;
}

// The messages of one type a client received over a range of steps.
std::vector<Dictionary> of_type(const std::vector<std::vector<Received>>& steps, std::size_t from,
                                std::size_t to, const std::string& client, std::string_view type) {
  std::vector<Dictionary> out;
  for (std::size_t s = from; s < to && s < steps.size(); ++s) {
    for (const Received& r : steps[s]) {
      if (r.client == client && r.type == type)
        out.push_back(r.payload);
    }
  }
  return out;
}

TEST(SessionTrace, EveryClientAndEveryRecordGetExactlyTheRecordedBytes) {
  SessionRun run;
  const Dictionary jelly{{"name", "Slime Jelly"}, {"quantity", 100}};
  run.sign_in("Ann", character({jelly}, 40, 100, GuildSystem::CREATION_COST + 20), {4, 4});
  run.sign_in("Bob", character({WeaponData::get_equipment_template("Spike Sword")}, 5, 0), {5, 4});
  run.sign_in("Cid", character({}, 0, 100), {9, 9});
  const std::int64_t bob = run.entity_id("Bob");

  const std::size_t trade_from = run.steps().size();
  run.request("Ann", P::TRADE_REQUEST_SEND, {{"target_id", bob}});
  run.request("Bob", P::TRADE_ACCEPT_REQUEST, {});
  run.request("Ann", P::TRADE_ADD_ITEM_REQUEST, {{"item_index", 0}, {"quantity", 30}});
  run.request("Ann", P::TRADE_OFFER_GOLD_REQUEST, {{"amount", 40}});
  run.request("Bob", P::TRADE_ADD_ITEM_REQUEST, {{"item_index", 0}});
  run.request("Ann", P::TRADE_CONFIRM_REQUEST, {});
  run.request("Bob", P::TRADE_CONFIRM_REQUEST, {});

  const std::size_t guild_from = run.steps().size();
  run.request("Ann", P::CREATE_GUILD_REQUEST, {{"name", "Night Owls"}, {"abbreviation", "owl"}});
  run.request("Ann", P::GUILD_INVITE_SEND, {{"target_id", bob}});
  run.request("Bob", P::GUILD_INVITE_ACCEPT, {});
  run.request("Ann", P::GUILD_PROMOTE, {{"target_name", "Bob"}});
  run.request("Bob", P::GUILD_LEAVE, {});

  const std::size_t party_from = run.steps().size();
  std::int64_t slime = 0;
  run.setup("a slime beside Ann and Bob", [&] {
    const auto spawned = run.f.wf.world.spawn_monster("slime", tile_centre(4, 5));
    spawned->entity->hp = 1.0;
    spawned->entity->defense = 0;
    spawned->data.xp_reward = 300; // a level for each of two sharers
    slime = spawned->id;
  });
  run.request("Ann", P::PARTY_INVITE_SEND, {{"target_id", bob}});
  run.request("Bob", P::PARTY_INVITE_ACCEPT, {});
  run.request("Ann", P::PARTY_TOGGLE_SHARED_EXP, {});
  run.request("Bob", P::ATTACK_REQUEST, {{"target_id", slime}}); // a miss: Bob is hunting
  run.request("Ann", P::ATTACK_REQUEST, {{"target_id", slime}});

  const std::size_t logout_from = run.steps().size();
  run.request("Ann", P::LOGOUT_REQUEST, {});
  run.run_seconds(10.5);
  run.disconnect("Ann");

  if (testing::write_trace_if_asked(run.lines, TRACE_FILE, "KASDOR_WRITE_SESSION_TRACE"))
    GTEST_SKIP() << "trace written to " << TRACE_FILE;
  testing::expect_recorded_trace(run.lines, TRACE_FILE, "line");
  if (HasFatalFailure())
    return;

  // The trace shows what it claims: every stage went through, none was refused.
  const auto& steps = run.steps();
  for (const char* who : {"Ann", "Bob", "Cid"}) {
    const std::vector<Dictionary> auth = of_type(steps, 0, trade_from, who, P::AUTH_RESULT);
    ASSERT_EQ(auth.size(), 1u) << who;
    EXPECT_EQ(auth[0], (Dictionary{{"ok", true}})) << who;
  }
  EXPECT_EQ(of_type(steps, trade_from, guild_from, "Ann", P::TRADE_COMPLETED).size(), 1u);
  EXPECT_EQ(of_type(steps, trade_from, guild_from, "Bob", P::TRADE_COMPLETED).size(), 1u);
  for (const char* who : {"Ann", "Bob"}) {
    for (const Dictionary& reply : of_type(steps, guild_from, party_from, who, P::GUILD_ERROR))
      EXPECT_EQ(reply.get("ok"), Variant(true)) << who;
  }
  EXPECT_EQ(of_type(steps, guild_from, party_from, "Ann", P::CREATE_GUILD_RESULT).at(0).get("ok"),
            Variant(true));
  const std::vector<Dictionary> kill =
      of_type(steps, party_from, logout_from, "Ann", P::ATTACK_RESULT);
  ASSERT_EQ(kill.size(), 1u);
  EXPECT_EQ(kill[0].get("died"), Variant(true));
  EXPECT_EQ(kill[0].get("xp_gained"), Variant(150));
  EXPECT_EQ(kill[0].get("leveled_up"), Variant(true));
  EXPECT_FALSE(of_type(steps, party_from, logout_from, "Bob", P::STATS_UPDATE).empty());
  EXPECT_EQ(of_type(steps, logout_from, steps.size(), "Ann", P::LOGOUT_READY).size(), 1u);
}

} // namespace
} // namespace kasdor
