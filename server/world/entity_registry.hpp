#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>

namespace kasdor {

struct ClientConnection;
struct ServerMonster;
struct ServerNpc;
struct GroundItemBag;

enum class EntityType { PLAYER = 0, MONSTER = 1, NPC = 2, GROUND_ITEM = 3 };

// What an entity id stands for: a player's connection (not its session), a monster, an NPC or a
// ground bag. An empty ref means "not registered".
using EntityRef =
    std::variant<std::monostate, std::shared_ptr<ClientConnection>, std::shared_ptr<ServerMonster>,
                 std::shared_ptr<ServerNpc>, std::shared_ptr<GroundItemBag>>;

// The one id space of players, monsters, NPCs and bags. Ids count from 1 and are never reused
// while the process runs, so a stale id can never name a newcomer.
class EntityRegistry {
public:
  struct Entry {
    EntityType type = EntityType::PLAYER;
    EntityRef ref;
  };

  std::int64_t register_entity(EntityType type, EntityRef ref);
  void unregister(std::int64_t id);
  // The empty ref when the id is not registered.
  EntityRef find(std::int64_t id) const;
  std::optional<EntityType> get_type(std::int64_t id) const;
  bool is_registered(std::int64_t id) const { return _entries.count(id) != 0; }
  // Nothing for an id that is not registered.
  void update(std::int64_t id, EntityRef ref);
  std::size_t size() const { return _entries.size(); }

  template <typename T> std::shared_ptr<T> find_as(std::int64_t id) const {
    auto it = _entries.find(id);
    if (it == _entries.end())
      return nullptr;
    const auto* p = std::get_if<std::shared_ptr<T>>(&it->second.ref);
    return p ? *p : nullptr;
  }

private:
  std::int64_t _next_id = 1;
  std::unordered_map<std::int64_t, Entry> _entries;
};

} // namespace kasdor
