#pragma once

#include <string>

#include "client/player/combat_body.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class PlayerScene;

// What the server results and the death sequence need of the floor switcher. The game uses the
// process's MapManager; tests use a fake.
class FloorSwitchPort {
public:
  virtual ~FloorSwitchPort() = default;
  // Empty without a switcher.
  virtual std::string current_map_id() const = 0;
  // No switch under way (a switch asked for now is taken, not ignored).
  virtual bool is_idle() const = 0;
  virtual void transition_to(const std::string& map_id, Vector2 position) = 0;
  // Null without a switcher.
  virtual Signal<const std::string&>* map_loaded() = 0;
  virtual Signal<const std::string&>* transition_aborted() = 0;
};

// The MapManager of the process, looked up at each use (none: no floor, nothing to switch).
class MapManagerFloorSwitch : public FloorSwitchPort {
public:
  std::string current_map_id() const override;
  bool is_idle() const override;
  void transition_to(const std::string& map_id, Vector2 position) override;
  Signal<const std::string&>* map_loaded() override;
  Signal<const std::string&>* transition_aborted() override;
};

// What the path handler and the death sequence need of the walker (the combat state machine).
class PlayerWalkerPort {
public:
  virtual ~PlayerWalkerPort() = default;
  // Walk `rest` (the path without the tile stood on) towards `destination`: the walker sends
  // the one "move_request" for it and follows it. The list is shared with the path overlay,
  // which so shortens with every step.
  virtual void take_path(SharedTilePath rest, Vector2 destination) = 0;
  // An empty path: the walk stops where it is.
  virtual void clear_path() = 0;
  virtual void lock_for_death() = 0;
  virtual void unlock_after_death() = 0;
  virtual void snap_to_position(Vector2 position) = 0;
};

// The scene's combat state machine; without one, snaps move the body and paths are not walked.
class SceneWalker : public PlayerWalkerPort {
public:
  explicit SceneWalker(PlayerScene& scene) : _scene(scene) {}
  void take_path(SharedTilePath rest, Vector2 destination) override;
  void clear_path() override;
  void lock_for_death() override;
  void unlock_after_death() override;
  void snap_to_position(Vector2 position) override;

private:
  PlayerScene& _scene;
};

} // namespace kasdor
