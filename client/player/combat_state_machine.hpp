#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/entities/world_ports.hpp"
#include "client/player/combat_body.hpp"
#include "engine/node.hpp"
#include "shared/data/tile_types.hpp"

namespace kasdor {

class Timer;

// Moves and fights the local player on the client: walks the body tile by tile along a path of
// tile centres, turns the movement keys into single-tile steps, follows the target in chase
// mode, sends attacks at the weapon's pace while the target is in range, and pulls the body back
// when the server has it far from the prediction.
//
// The server decides where the character is: every non-empty path taken on is announced with
// one "move_request" to its end, and the walk shown is a prediction. The body's own committed
// tile is kept solid in the active grid; puppets are never written into the grid, their tiles
// are added to each query instead.
class CombatStateMachine : public Node, public PlayerMotionPort {
public:
  enum class State { IDLE, CHASE, ATTACK, FOLLOW_PATH };

  static constexpr double CHASE_RECALC_INTERVAL = 0.4;
  static constexpr std::int64_t BLOCKED_RECALC_INTERVAL_MS = 500;
  static constexpr double RECONCILE_TOLERANCE_PX = 64.0;
  static constexpr std::int64_t RECONCILE_GRACE_MS = 500;

  explicit CombatStateMachine(CombatBody& body, std::string name = "CombatStateMachine");
  ~CombatStateMachine() override;

  State current_state() const { return _state; }
  // Changes state with its entry actions; nothing while locked or when already there.
  void enter_state(State new_state);

  // The path still to walk. Assigning follows one rule: ignored while locked; otherwise the
  // new list replaces the path, counts as a path change and, when not empty, is announced
  // with one "move_request" to its last point. The shared form keeps the caller's list (the
  // path overlay draws it); a null pointer counts as empty.
  const TilePath& current_path() const { return *_path; }
  const SharedTilePath& shared_current_path() const { return _path; }
  void set_current_path(TilePath path);
  void set_current_path(SharedTilePath path);
  // In-place change: sends nothing and is no path change.
  void clear_path_in_place();

  // The end of the last click or minimap path (the path handler sets it); the goal of a
  // blocked path's recalculation.
  Vector2 final_destination{0, 0};
  // A keyboard step is under way; further keys wait. Cleared whenever the path empties.
  bool is_moving_by_input = false;

  Vector2i ultima_coord_grid() const { return _committed; }
  bool is_locked() const { return _locked; }
  bool can_attack() const { return _can_attack; }
  // False when the body has no sprite: the player can neither walk nor attack.
  bool is_active() const { return _active; }
  bool is_step_running() const { return _step.has_value(); }

  // Where a new path starts: the committed tile's centre while a step runs, else the body.
  Vector2 path_origin_position() const;
  // The tiles of every monster, player and NPC puppet of the active world view.
  OccupancyMap puppet_blocked_tiles() const;
  // The last walking direction, a cardinal unit vector; down until the first step.
  Vector2 get_facing_direction() const { return _facing; }

  // The weapon's reach in tiles and whether a position lies within it of the body.
  std::int64_t attack_range_tiles() const;
  bool is_in_attack_range(Vector2 position) const;

  // Corrections (the world view, map switching, death).
  void cancel_current_step();
  void snap_to_position(Vector2 server_pos, bool clear_previous_tile = true) override;
  void reconcile_server_position(Vector2 server_pos) override;
  // Cancels the step, empties the path, goes idle and ends a keyboard step.
  void stop_for_floor_change() override;

  void lock_for_death();
  void unlock_after_death();

protected:
  void on_ready() override;
  void physics_process(double delta) override;
  void process(double delta) override;

private:
  struct Step {
    Vector2 from;
    Vector2 to;
    double duration = 0;
    double elapsed = 0;
  };

  void replace_path(SharedTilePath path);
  void path_emptied_check();
  void init_committed_tile();
  void handle_keyboard();
  void update_state();
  void update_attack();
  // The target, or null after clearing one that vanished.
  Node* live_target();
  Vector2 target_position(Node& target) const;
  bool tile_has_puppet(Vector2i tile, const OccupancyMap& puppets) const;
  void recalculate_blocked_path();
  void recalculate_chase_path();
  void move_committed_tile(Vector2i tile);
  void run_stepper(double delta);
  bool start_next_step();
  void finish_step();

  void play_walk(Vector2 direction);
  void play_idle(Vector2 direction);
  void hide_click_indicator();
  void send_move(Vector2 to);
  // Ends a walk that cannot go on, with the server told to end it on the same tile.
  void stop_walk_here();

  CombatBody& _body;
  State _state = State::IDLE;
  SharedTilePath _path = std::make_shared<TilePath>();
  Vector2i _committed{0, 0};
  bool _committed_ready = false;
  bool _locked = false;
  bool _can_attack = true;
  bool _active = false;
  bool _physics_on = true;
  std::int64_t _last_path_change_ms = 0;
  std::int64_t _next_blocked_recalc_ms = 0;
  Vector2 _facing{0, 1};
  // The tile the current keyboard step aims at: a blocked key step re-plans to it.
  std::optional<Vector2> _key_step_goal;
  std::optional<Step> _step;
  Timer* _attack_timer = nullptr;
  Timer* _chase_timer = nullptr;
};

const char* to_string(CombatStateMachine::State state);

} // namespace kasdor
