#pragma once

namespace kasdor {

// When a gated spawn may happen.
class RespawnSystem {
public:
  // A spawn waits while its gate (a player inside the spawn area) is active.
  static bool should_spawn_now(bool gate_active) { return !gate_active; }
};

} // namespace kasdor
