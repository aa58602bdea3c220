// Cost of the social requests on the main loop: a friend add against 10 000 stored characters,
// its save included, whether the typed spelling is found at once or only by walking every stored
// name (goal: under 20 ms); a global chat line to 32 connected players, queued and drained to
// bytes (goal: under 0.1 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_store.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/chat_manager.hpp"
#include "server/managers/friend_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<ClientConnection> connect(World& world, int peer_id, const std::string& name) {
  auto c = std::make_shared<ClientConnection>();
  c->peer_id = peer_id;
  c->session = std::make_shared<PlayerSession>(peer_id, name);
  if (!world.get_map_instance(World::DEFAULT_FLOOR_ID))
    world.add_map_instance(World::DEFAULT_FLOOR_ID);
  world.add_player(c);
  return c;
}

void BM_FriendAddAmongStoredCharacters(benchmark::State& state) {
  BenchStore store;
  // Filled with plain writes: the atomic save's flush would make the setup take minutes on disk.
  const std::string bytes =
      MessagePackCodec::encode(Variant(PersistenceService::player_record(PlayerEntity{})));
  const fs::path table = DatabaseService::root() / std::string(PersistenceService::PLAYERS_TABLE);
  fs::create_directories(table);
  const int count = static_cast<int>(state.range(0));
  // Second argument 1: stored names in a spelling no guess reaches, so the add walks them all.
  const std::string stem = state.range(1) == 0 ? "Player " : "pLaYeR ";
  for (int i = 0; i < count; ++i)
    std::ofstream(table / (stem + std::to_string(i) + ".bin"), std::ios::binary) << bytes;

  World world;
  std::shared_ptr<ClientConnection> adder = connect(world, 2, stem + "0");
  const Dictionary request{{"character_name", "player " + std::to_string(count - 1)}};
  for (auto _ : state) {
    adder->session->friends.clear();
    Dictionary r = FriendManager::handle_add(world, *adder, request);
    if (!r.get("ok").to_bool())
      state.SkipWithError("the friend was not added");
    world.outbound_events.clear();
  }
}
BENCHMARK(BM_FriendAddAmongStoredCharacters)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_GlobalLineToConnectedPlayers(benchmark::State& state) {
  World world;
  const int players = static_cast<int>(state.range(0));
  std::shared_ptr<ClientConnection> sender;
  for (int i = 0; i < players; ++i) {
    auto c = connect(world, i + 2, "Player " + std::to_string(i));
    if (!sender)
      sender = c;
  }
  const Dictionary request{{"text", "Anyone up for the dragon lair tonight?"}};
  std::size_t sent_bytes = 0;
  for (auto _ : state) {
    sender->session->next_chat_ready_ms = 0; // no cooldown between iterations
    Dictionary r = ChatManager::handle_chat_message(world, *sender, request);
    if (!r.get("ok").to_bool())
      state.SkipWithError("the line was refused");
    WorldSyncService::drain_outbound(
        world, [&](int, const std::string& bytes) { sent_bytes += bytes.size(); });
  }
  benchmark::DoNotOptimize(sent_bytes);
}
BENCHMARK(BM_GlobalLineToConnectedPlayers)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kasdor
