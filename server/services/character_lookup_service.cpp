/*
 * Resolves a name to a live connection, a ghost or a saved character, in that order, and reports
 * which one it found. find() tries connected players and then hands over to find_offline(), which
 * reads the store only when no ghost matches.
 */
#include "server/services/character_lookup_service.hpp"

#include "platform/text.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"

namespace kasdor {

// The pointer is borrowed from the session or from stored, so it must not outlive them.
PlayerEntity* FoundCharacter::entity() const {
  if (in_world())
    return connection->session->entity.get();
  return where == Where::STORED ? stored.get() : nullptr;
}

std::shared_ptr<ClientConnection> CharacterLookupService::find_online(const World& world,
                                                                      std::string_view name) {
  std::shared_ptr<ClientConnection> other_case;
  for (const auto& [peer, connection] : world.connections) {
    if (!connection || !connection->session || !connection->session->entity ||
        connection->session->is_ghost) {
      continue;
    }
    const std::string& own = connection->session->display_name;
    if (own == name)
      return connection;
    // The first match in another case is only remembered while the search goes on. With "Anna" and
    // "anna" connected, a search for "anna" returns the latter in whichever order they come.
    if (!other_case && text::equals_ignoring_case(own, name))
      other_case = connection;
  }
  return other_case;
}

FoundCharacter CharacterLookupService::find(const World& world, std::string_view name) {
  FoundCharacter out;
  if (name.empty())
    return out;
  if ((out.connection = find_online(world, name))) {
    out.where = FoundCharacter::Where::ONLINE;
    // The key takes the session's spelling, not the one asked for: "anna" finding "Anna" gives
    // "Anna", the name her records use.
    out.key = out.connection->session->display_name;
    return out;
  }
  return find_offline(world, name);
}

FoundCharacter CharacterLookupService::find_offline(const World& world, std::string_view name) {
  FoundCharacter out;
  if (name.empty())
    return out;
  out.key = std::string(name);
  std::shared_ptr<ClientConnection> ghost = world.find_ghost_connection(name);
  if (ghost && ghost->session->entity) {
    out.where = FoundCharacter::Where::GHOST;
    out.connection = std::move(ghost);
    return out;
  }
  Loaded<std::shared_ptr<PlayerEntity>> loaded = PersistenceService::load_player(name);
  if (loaded.found()) {
    out.where = FoundCharacter::Where::STORED;
    out.stored = std::move(loaded.value);
  } else if (loaded.unreadable()) {
    out.where = FoundCharacter::Where::UNREADABLE;
  }
  // A name without a save leaves where at MISSING, but key already holds the name.
  return out;
}

} // namespace kasdor
