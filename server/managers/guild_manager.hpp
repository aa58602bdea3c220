#pragma once

#include <cstdint>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class GuildManager {
public:
  // Loads the guild state on first use. Until the guild feature is built it loads nothing.
  static void ensure_loaded(World& world);
};

} // namespace kasdor
