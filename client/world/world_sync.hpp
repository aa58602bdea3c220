#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/entities/remote_entity.hpp"
#include "client/network/session_ports.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class MapManager;
class SpellSystem;
class WorldEffectsPort;
class FloorEffectsPlayer;

// The view of every other entity on the shown floor: one puppet per entity id, made from the
// server's spawns and snapshots and driven by its moves, damage, despawns, combat and player
// states. It also hands the own character's spawn to the session and its server positions to
// the local player, holds spawns back while a floor change runs and pauses far monsters.
class WorldSync : public WorldViewPort {
public:
  static constexpr double CULL_RADIUS = 500.0;
  static constexpr double CULL_CHECK_INTERVAL_SEC = 0.25;
  static constexpr int PUPPET_Z = 29;
  static constexpr int GROUND_ITEM_Z = 5;

  struct SpawnRecord {
    Dictionary payload;
    std::string kind; // "monster", "npc", "ground_item" or "player"
  };
  // Makes the puppet of a kind (tests install recording ones).
  using PuppetFactory = std::function<std::shared_ptr<RemoteEntity>(RemoteEntity::Kind)>;

  WorldSync();
  ~WorldSync() override;

  std::unordered_map<std::int64_t, std::shared_ptr<RemoteEntity>> puppets;
  const std::unordered_map<std::int64_t, SpawnRecord>& spawn_payloads() const {
    return _spawn_payloads;
  }
  std::size_t pending_spawn_count() const { return _pending_spawns.size(); }

  void set_puppet_factory(PuppetFactory f) { _factory = std::move(f); }
  // By default the shots and spell effects play in the shown floor scene and the spells are the
  // process-wide table; tests install recording ones (nullptr turns them off).
  void set_effects(WorldEffectsPort* effects) { _effects = effects; }
  void set_spells(const SpellSystem* spells) { _spells = spells; }

  void attach(NetworkClient& client) override;
  void clear_all_puppets() override;
  void begin_transition() { _transitioning = true; }
  bool is_transitioning() const { return _transitioning; }
  bool rebuild_puppet(std::int64_t entity_id);

  // The floor notices of the map manager.
  void on_transition_started(const std::string& map_id);
  void on_map_unloading(const std::string& old_map_id);
  void on_map_loaded(const std::string& new_map_id);
  void on_transition_aborted(const std::string& map_id);

  // The inbound messages (each one signal of the network client).
  void on_world_snapshot(const Dictionary& p);
  void on_player_spawned(const Dictionary& p);
  void on_monster_spawned(const Dictionary& p);
  void on_npc_spawned(const Dictionary& p);
  void on_ground_item_spawned(const Dictionary& p);
  void on_entity_moved(const Dictionary& p);
  void on_entity_damaged(const Dictionary& p);
  void on_entity_removed(const Dictionary& p);
  void on_entity_attack(const Dictionary& p);
  void on_entity_target(const Dictionary& p);
  void on_entity_projectile(const Dictionary& p);
  void on_entity_spell_effect(const Dictionary& p);
  void on_player_state_update(const Dictionary& p);
  void on_player_pz_state(const Dictionary& p);
  void on_player_login_protect_state(const Dictionary& p);
  void on_player_died(const Dictionary& p);
  void on_player_outfit_update(const Dictionary& p);
  void on_player_party_state(const Dictionary& p);
  void on_player_guild_state(const Dictionary& p);
  void on_player_supporter_state(const Dictionary& p);

  // One cull pass now (the frame runs one each CULL_CHECK_INTERVAL_SEC).
  void cull_pass();

protected:
  void process(double delta) override;
  void on_exit_tree() override;

private:
  void spawn(RemoteEntity::Kind kind, const Dictionary& p);
  void place(const Dictionary& p, std::shared_ptr<RemoteEntity> puppet);
  void place_now(const Dictionary& p, std::shared_ptr<RemoteEntity> puppet);
  void flush_pending();
  RemoteEntity* live_puppet(std::int64_t id) const;
  // A player-state message's puppet: none for the own id or an unknown one.
  RemoteEntity* state_target(const Dictionary& p) const;
  // The own id gives the local player, any other its puppet.
  Visual* resolve(std::int64_t id) const;
  Node* local_player() const;

  std::unordered_map<std::int64_t, SpawnRecord> _spawn_payloads;
  bool _transitioning = false;
  std::vector<std::pair<Dictionary, std::shared_ptr<RemoteEntity>>> _pending_spawns;
  double _cull_check_accum = 0.0;
  PuppetFactory _factory;
  std::unique_ptr<FloorEffectsPlayer> _floor_effects;
  WorldEffectsPort* _effects = nullptr;
  const SpellSystem* _spells = nullptr;
  NetworkClient* _client = nullptr;
  MapManager* _maps = nullptr;
  std::vector<std::uint64_t> _connections;
};

} // namespace kasdor
