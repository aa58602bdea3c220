/*
 * Hands out entity ids from one counter and keeps each id's type and ref in a single table, where
 * lookups answer an unknown id with an empty value.
 */
#include "server/world/entity_registry.hpp"

#include <utility>

namespace kasdor {

std::int64_t EntityRegistry::register_entity(EntityType type, EntityRef ref) {
  const std::int64_t id = _next_id++;
  _entries[id] = Entry{type, std::move(ref)};
  return id;
}

void EntityRegistry::unregister(std::int64_t id) { _entries.erase(id); }

EntityRef EntityRegistry::find(std::int64_t id) const {
  auto it = _entries.find(id);
  return it == _entries.end() ? EntityRef{} : it->second.ref;
}

std::optional<EntityType> EntityRegistry::get_type(std::int64_t id) const {
  auto it = _entries.find(id);
  if (it == _entries.end())
    return std::nullopt;
  return it->second.type;
}

void EntityRegistry::update(std::int64_t id, EntityRef ref) {
  auto it = _entries.find(id);
  // Only the ref is swapped: the type stays as registered.
  if (it != _entries.end())
    it->second.ref = std::move(ref);
}

} // namespace kasdor
