#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/variant.hpp"
#include "server/world/outbound_message.hpp"

namespace kasdor {

// What a spawn payload carries, field for field (the entity id is the cache's key): two equal
// keys give byte-identical payloads.
struct MonsterSpawnKey {
  std::string species;
  Vector2 position;
  double hp = 0.0;
  double max_hp = 0.0;
  bool operator==(const MonsterSpawnKey&) const = default;
};

struct NpcSpawnKey {
  std::string npc_name;
  std::int64_t npc_type = 0;
  std::string sprite_path;
  double sprite_scale = 1.0;
  Vector2 position;
  bool operator==(const NpcSpawnKey&) const = default;
};

struct GroundItemSpawnKey {
  Array items;
  std::int64_t gold = 0;
  Vector2 position;
  bool operator==(const GroundItemSpawnKey&) const = default;
};

struct PuppetSpawnKey {
  std::string character_name;
  Vector2 position;
  std::int64_t level = 0;
  std::int64_t vocation = 0;
  std::int64_t outfit = 0;
  double hp = 0.0;
  double max_hp = 0.0;
  double speed = 0.0;
  std::int64_t combat_state = 0;
  bool in_guild = false;
  std::string guild_abbreviation;
  Color guild_shield_color;
  bool in_pz = false;
  bool login_protected = false;
  bool in_party = false;
  bool is_leader = false;
  bool shared_exp_enabled = false;
  bool is_supporter = false;
  bool operator==(const PuppetSpawnKey&) const = default;
};

// The spawn messages of the frame, the last one of each entity: a viewer that is to be sent an
// entity in the state the message was built for gets that very message, so a monster seen by
// twenty players is built and encoded once. A changed entity gets a new message. Emptied at
// every drain.
class SpawnMessageCache {
public:
  template <typename Key, typename Build>
  SharedMessage get(std::int64_t entity_id, Key key, const Build& build) {
    auto& entries = table<Key>();
    auto it = entries.find(entity_id);
    if (it != entries.end() && it->second.first == key)
      return it->second.second;
    SharedMessage message = build(key);
    entries.insert_or_assign(entity_id, std::make_pair(std::move(key), message));
    return message;
  }

  void clear() {
    _monsters.clear();
    _npcs.clear();
    _ground_items.clear();
    _players.clear();
  }

private:
  template <typename Key>
  using Table = std::unordered_map<std::int64_t, std::pair<Key, SharedMessage>>;

  template <typename Key> Table<Key>& table() {
    if constexpr (std::is_same_v<Key, MonsterSpawnKey>)
      return _monsters;
    else if constexpr (std::is_same_v<Key, NpcSpawnKey>)
      return _npcs;
    else if constexpr (std::is_same_v<Key, GroundItemSpawnKey>)
      return _ground_items;
    else
      return _players;
  }

  Table<MonsterSpawnKey> _monsters;
  Table<NpcSpawnKey> _npcs;
  Table<GroundItemSpawnKey> _ground_items;
  Table<PuppetSpawnKey> _players;
};

} // namespace kasdor
