#pragma once

namespace kasdor {

class World;

// The guilds' record on the store.
class GuildService {
public:
  // Loads the guild state on first use. Until the guild feature is built it loads nothing.
  static void ensure_loaded(World& world);
};

} // namespace kasdor
