// A seeded mix of market requests by four traders (one of them going offline half way), with
// offers lapsing as the days pass: every reply, every message sent and every stored record,
// byte for byte, against a trace recorded from a build known to be right.
//
// One line per request: its number, the handler, and a 64-bit FNV-1a digest of the encoded
// reply, of what was drained, and of every file of the store (relative path and bytes, in path
// order). After a deliberate change of a reply or a record, rewrite the trace with
// KASDOR_WRITE_MARKET_TRACE=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/message_pack_codec.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/market_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/depot_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/recorded_trace.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

constexpr int REQUESTS = 600;
const char* const TRACE_FILE = KASDOR_SOURCE_DIR "/tests/server/managers/market_trace.txt";

using testing::store_digest;
using Digest = testing::TraceDigest;

struct Played {
  std::vector<std::string> lines;
  std::map<std::string, int> accepted; // handler -> successful replies
};

Played play() {
  WorldFixture f;
  NpcData trader;
  trader.npc_name = "Trader";
  trader.type = NpcData::NpcType::TRADE;
  const std::int64_t npc = f.world.spawn_npc(trader, tile_centre(5, 5))->id;
  const char* names[] = {"Ann", "Bob", "Cid", "Dee"};
  const char* items[] = {"Slime Jelly", "Small Health Potion", "Dagger", "Small Mana Potion"};
  std::vector<std::shared_ptr<ClientConnection>> traders;
  for (int i = 0; i < 4; ++i) {
    auto c = f.connect(names[i], tile_centre(i, 0));
    c->session->entity->capacity = 400;
    c->session->entity->gold = 50'000 + 10'000 * i;
    DepotState depot{c->session->depot_items, c->session->depot_next_uid};
    for (const char* item : items)
      DepotSystem::add_item_direct(depot, Dictionary{{"name", item}, {"quantity", 60 + 7 * i}});
    c->session->depot_items = depot.items;
    c->session->depot_next_uid = depot.next_uid;
    EXPECT_TRUE(PersistenceService::save_player(*c->session->entity, names[i]));
    EXPECT_TRUE(PersistenceService::save_player_depot(names[i], c->session->depot_items,
                                                      c->session->depot_next_uid));
    traders.push_back(c);
  }
  f.drain();

  std::mt19937_64 rng(43);
  auto pick = [&](std::uint64_t n) { return static_cast<std::int64_t>(rng() % n); };
  Played out;
  std::int64_t highest_id = 0;
  for (int r = 0; r < REQUESTS; ++r) {
    if (r == REQUESTS / 2) {
      // Dee leaves: what her offers earn from now on goes to her stored character and depot.
      ClientConnection& dee = *traders[3];
      EXPECT_TRUE(PersistenceService::save_player(*dee.session->entity, "Dee"));
      EXPECT_TRUE(PersistenceService::save_player_depot("Dee", dee.session->depot_items,
                                                        dee.session->depot_next_uid));
      f.world.connections.erase(dee.peer_id);
      f.floor()->players.erase(dee.peer_id);
      traders.pop_back();
    }
    if (r % 40 == 39)
      Clock::advance_both_ms(2LL * 24 * 3600 * 1000 + 1234); // two days: old offers lapse
    ClientConnection& who = *traders[static_cast<std::size_t>(pick(traders.size()))];
    const std::int64_t kind = pick(10);
    Dictionary reply;
    const char* handler = "";
    if (kind < 2) {
      handler = "open";
      reply = MarketManager::handle_open(f.world, who, {{"npc_id", npc}});
    } else if (kind < 6) {
      handler = "create";
      reply = MarketManager::handle_create_offer(f.world, who,
                                                 {{"offer_type", pick(2) ? "sell" : "buy"},
                                                  {"item_name", items[pick(4)]},
                                                  {"quantity", 1 + pick(pick(8) ? 12 : 200)},
                                                  {"unit_price", 1 + pick(pick(6) ? 90 : 5000)}});
    } else if (kind < 7) {
      handler = "cancel";
      reply = MarketManager::handle_cancel_offer(f.world, who,
                                                 {{"offer_id", 1 + pick(highest_id + 2)}});
    } else {
      handler = "accept";
      reply = MarketManager::handle_accept_offer(
          f.world, who, {{"offer_id", 1 + pick(highest_id + 2)}, {"quantity", 1 + pick(15)}});
    }
    if (const Variant* mine = reply.find("my_offers"); mine && mine->is_array()) {
      for (const Variant& o : mine->as_array()) {
        if (o.is_dictionary())
          highest_id = std::max(highest_id, o.as_dictionary().get("offer_id").to_int(0));
      }
    }
    out.accepted[handler] += reply.get("success").to_bool();
    Digest d;
    d.add(MessagePackCodec::encode(Variant(reply)));
    for (const SentMessage& m : f.drain()) {
      d.add_raw(&m.peer_id, sizeof m.peer_id);
      d.add(
          MessagePackCodec::encode(Variant(Dictionary{{"type", m.type}, {"payload", m.payload}})));
    }
    char line[96];
    std::snprintf(line, sizeof line, "%d %s %s %s", r, handler, d.hex().c_str(),
                  store_digest(f.store.dir()).c_str());
    out.lines.emplace_back(line);
  }
  return out;
}

TEST(MarketTrace, RepliesMessagesAndRecordsAreExactlyTheRecordedBytes) {
  const Played played = play();
  const std::vector<std::string>& lines = played.lines;
  if (testing::write_trace_if_asked(lines, TRACE_FILE, "KASDOR_WRITE_MARKET_TRACE"))
    GTEST_SKIP() << "trace written to " << TRACE_FILE;
  testing::expect_recorded_trace(lines, TRACE_FILE, "request");
  if (HasFatalFailure())
    return;
  // The mix really traded: offers were made, taken and withdrawn, not only refused.
  for (const char* handler : {"open", "create", "cancel", "accept"})
    EXPECT_GT(played.accepted.at(handler), 10) << handler;
}

} // namespace
} // namespace kasdor
