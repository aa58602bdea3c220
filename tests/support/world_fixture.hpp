#pragma once

// A world without a network for server tests: floors, connected players and ghosts, the
// outbound queues captured in order (through the real drain and codec), a fake clock, a
// scripted Rng and a temporary store. Server tests only (it lives on the server library).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/rng.hpp"
#include "platform/variant.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/tile_layer.hpp"
#include "shared/data/tilemap_grid_map.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {

// One message as a client received it (decoded from the bytes the drain produced).
struct SentMessage {
  int peer_id = 0;
  std::string type;
  Dictionary payload;
};

// The centre of tile (x, y).
inline Vector2 tile_centre(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

// A tile layer of 32-unit cells painted at the given cells.
inline TileLayer make_layer(std::string name, std::initializer_list<Vector2i> cells) {
  TileLayer layer;
  layer.name = std::move(name);
  for (Vector2i c : cells)
    layer.cells.push_back(TileLayerCell{c, 1});
  return layer;
}

// A layer painted over the rectangle [x0, x1] x [y0, y1] of cells.
inline TileLayer make_filled_layer(std::string name, int x0, int y0, int x1, int y1) {
  TileLayer layer;
  layer.name = std::move(name);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      layer.cells.push_back(TileLayerCell{{x, y}, 1});
  }
  return layer;
}

class WorldFixture {
public:
  static constexpr std::int64_t START_MS = 1'000'000;
  static constexpr double START_UNIX = 1'700'000'000.0;

  WorldFixture() : _clock(START_MS, START_UNIX) {
    auto source = std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::SEEDED, 7);
    rng = source.get();
    Rng::install(std::move(source));
    floor(World::DEFAULT_FLOOR_ID);
  }
  ~WorldFixture() { Rng::reset_to_os_seed(); }
  WorldFixture(const WorldFixture&) = delete;
  WorldFixture& operator=(const WorldFixture&) = delete;

  // The floor, made as an open default floor (no solid tile) when it does not exist yet.
  std::shared_ptr<MapInstance> floor(const std::string& floor_id = World::DEFAULT_FLOOR_ID) {
    if (auto existing = world.get_map_instance(floor_id))
      return existing;
    return world.add_map_instance(floor_id);
  }

  // A signed-in player standing on the tile centre of position, registered, in connections
  // and on its floor. The broadcasts of its arrival are not made (tests queue what they need).
  std::shared_ptr<ClientConnection> connect(const std::string& name, Vector2 position,
                                            const std::string& floor_id = World::DEFAULT_FLOOR_ID,
                                            const std::string& account = "") {
    auto connection = std::make_shared<ClientConnection>();
    connection->peer_id = _next_peer_id++;
    connection->session = std::make_shared<PlayerSession>(connection->peer_id, name);
    PlayerSession& s = *connection->session;
    s.account_username = account.empty() ? "acct_" + name : account;
    s.position = MovementSystem::snap_to_tile_center(position);
    s.map_id = floor_id;
    floor(floor_id);
    world.add_player(connection);
    return connection;
  }

  // A character whose client dropped during a fight with players: on its floor and in the
  // registry, not in connections.
  std::shared_ptr<ClientConnection> add_ghost(const std::string& name, Vector2 position,
                                              const std::string& floor_id = World::DEFAULT_FLOOR_ID,
                                              std::int64_t pvp_block_ms_left = 60'000) {
    auto connection = connect(name, position, floor_id);
    make_ghost(*connection, pvp_block_ms_left);
    return connection;
  }

  void make_ghost(ClientConnection& connection, std::int64_t pvp_block_ms_left = 60'000) {
    connection.session->is_ghost = true;
    connection.session->pz_block_pvp_expires_at_ms = Clock::now_ms() + pvp_block_ms_left;
    world.connections.erase(connection.peer_id);
  }

  // Sends both queues through the real drain; returns what went out and keeps it in `sent`.
  std::vector<SentMessage> drain() {
    std::vector<SentMessage> out;
    WorldSyncService::drain_outbound(world, [&](int peer, const std::string& bytes) {
      Dictionary envelope = NetworkProtocol::decode(bytes);
      out.push_back(SentMessage{peer, envelope.get("type").to_string(),
                                envelope.get("payload").is_dictionary()
                                    ? envelope.get("payload").as_dictionary()
                                    : Dictionary{}});
    });
    sent.insert(sent.end(), out.begin(), out.end());
    return out;
  }

  // Drains, then keeps what reached one peer (of one type when given).
  std::vector<SentMessage> drain_for(int peer_id, std::string_view type = {}) {
    std::vector<SentMessage> out;
    for (SentMessage& m : drain()) {
      if (m.peer_id == peer_id && (type.empty() || m.type == type))
        out.push_back(std::move(m));
    }
    return out;
  }

  // Queued direct messages of one type (before any drain), in order.
  std::vector<OutboundEvent> queued_to(int peer_id, std::string_view type = {}) const {
    std::vector<OutboundEvent> out;
    for (const OutboundEvent& e : world.outbound_events) {
      if (e.peer_id == peer_id && (type.empty() || e.type() == type))
        out.push_back(e);
    }
    return out;
  }

  void clear_queues() {
    world.outbound_events.clear();
    world.outbound_broadcasts.clear();
  }

  // n world ticks of 0.1 s, the clocks moving on by advance_ms after each.
  void tick(int n = 1, std::int64_t advance_ms = 100) {
    for (int i = 0; i < n; ++i) {
      WorldTick::tick(world, scheduler, 0.1);
      Clock::advance_both_ms(advance_ms);
    }
  }

  TempStore store; // opened first: whatever the world saves lands in a temporary folder
  World world;
  Scheduler scheduler;
  ScriptedRngSource* rng = nullptr;
  std::vector<SentMessage> sent;

private:
  ScopedFakeClock _clock;
  int _next_peer_id = 2; // the server is peer 1; ids are never reused
};

} // namespace kasdor
