#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/services/database_service.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct PlayerEntity;

// Where a character named by a player or a record is: connected (letter case ignored, an
// exact spelling preferred), else standing in the world as a ghost (exact name), else its save
// (exact name). Features that credit or edit a character that may be offline go through here,
// so that a live character is never left behind by a change made to its save.
struct FoundCharacter {
  enum class Where { ONLINE, GHOST, STORED, MISSING, UNREADABLE };
  Where where = Where::MISSING;
  // ONLINE and GHOST: the character's connection.
  std::shared_ptr<ClientConnection> connection;
  // STORED: the character as loaded from its save.
  std::shared_ptr<PlayerEntity> stored;
  // The name its records are stored under.
  std::string key;

  bool in_world() const { return where == Where::ONLINE || where == Where::GHOST; }
  // The live or loaded character; null when MISSING or UNREADABLE.
  PlayerEntity* entity() const;
};

class CharacterLookupService {
public:
  // A connected player (not a ghost) whose name equals the given one, letter case aside; the
  // one spelled exactly wins over another spelling.
  static std::shared_ptr<ClientConnection> find_online(const World& world, std::string_view name);
  static FoundCharacter find(const World& world, std::string_view name);
  // The same without the connected players: a ghost (exact name), else the save (exact name).
  static FoundCharacter find_offline(const World& world, std::string_view name);
};

} // namespace kasdor
