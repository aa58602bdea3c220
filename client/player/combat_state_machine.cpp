/*
 * Moves the body tile by tile along a shared path and decides whether it stands, walks, chases or
 * attacks. Physics ticks read the keys and choose the state, while process ticks advance the step
 * under way and take the next path point. Both work on _path and on _committed, the tile the body
 * holds, which changes when a step starts and not when it ends. A path set through replace_path
 * also asks the server to walk to its last point; corrections from the server change position and
 * path without a request.
 */
#include "client/player/combat_state_machine.hpp"

#include <cmath>
#include <utility>

#include "client/entities/remote_entity.hpp"
#include "client/network/network_client.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "engine/timer.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {

// How close the path's first point must be to the point just reached to count as that point.
constexpr double SAME_POINT_TOLERANCE = 0.5;

bool same_point(Vector2 a, Vector2 b) {
  return MovementSystem::distance(a, b) <= SAME_POINT_TOLERANCE;
}

bool is_zero(Vector2 v) { return v.x == 0.0f && v.y == 0.0f; }

// Clip suffix and mirroring by the facing rule: horizontal when |x| >= |y|.
struct Facing {
  const char* suffix;
  Vector2 unit;
  bool mirrored;
};

// A tie goes to the horizontal: (5, -5) faces right. Positive y faces down. A zero vector would
// come out as left, so play_walk and play_idle turn it away first.
Facing facing_of(Vector2 d) {
  if (std::fabs(d.x) >= std::fabs(d.y)) {
    if (d.x > 0)
      return {"right", {1, 0}, false};
    return {"left", {-1, 0}, true};
  }
  if (d.y > 0)
    return {"down", {0, 1}, false};
  return {"up", {0, -1}, false};
}

// Reads the node itself, so a non-null pointer must still refer to an existing object, even one
// queued for deletion or already out of the tree.
bool is_vanished(const Node* n) {
  return !n || n->is_queued_for_deletion() || !n->is_inside_tree();
}

} // namespace

const char* to_string(CombatStateMachine::State state) {
  switch (state) {
  case CombatStateMachine::State::IDLE:
    return "IDLE";
  case CombatStateMachine::State::CHASE:
    return "CHASE";
  case CombatStateMachine::State::ATTACK:
    return "ATTACK";
  case CombatStateMachine::State::FOLLOW_PATH:
    return "FOLLOW_PATH";
  }
  return "IDLE";
}

CombatStateMachine::CombatStateMachine(CombatBody& body, std::string name)
    : Node(std::move(name)), _body(body) {}

CombatStateMachine::~CombatStateMachine() = default;

void CombatStateMachine::on_ready() {
  _state = State::IDLE;
  // The start tile is taken one frame later, from the position the body has by then. Until a tile
  // is committed, start_next_step refuses to move.
  if (Screen* s = screen())
    s->wait_frames(*this, 1, [this] { init_committed_tile(); });
  if (!_body.sprite()) {
    Log::error("CombatStateMachine: sprite 'Texture' não encontrado no Player -- máquina inativa.");
    _physics_on = false;
    return;
  }
  auto timer = std::make_shared<Timer>(1.0, true, "AttackTimer");
  _attack_timer = timer.get();
  // The timeout reopens the attack that update_attack closes after each blow.
  _attack_timer->timeout.connect(lifetime(), [this] { _can_attack = true; });
  add_child(std::move(timer));
  auto chase = std::make_shared<Timer>(CHASE_RECALC_INTERVAL, false, "ChaseTimer");
  _chase_timer = chase.get();
  _chase_timer->timeout.connect(lifetime(), [this] {
    if (_state == State::CHASE && live_target())
      recalculate_chase_path();
  });
  add_child(std::move(chase));
  // Set last and only when the sprite exists: without it, process and physics_process both return
  // at once.
  _active = true;
}

void CombatStateMachine::init_committed_tile() {
  _committed = MovementSystem::world_to_tile(_body.body().global_position());
  MovementSystem::set_solid(_committed);
  _committed_ready = true;
}

// --- the path ---------------------------------------------------------------------------------

void CombatStateMachine::set_current_path(TilePath path) {
  replace_path(std::make_shared<TilePath>(std::move(path)));
}

void CombatStateMachine::set_current_path(SharedTilePath path) {
  // A null list becomes an empty one, because the rest of the machine dereferences _path without a
  // check.
  replace_path(path ? std::move(path) : std::make_shared<TilePath>());
}

void CombatStateMachine::replace_path(SharedTilePath path) {
  if (_locked)
    return;
  _path = std::move(path);
  // Forgets the key step goal for every new path, so a caller that sets a path for a key step must
  // store the goal after set_current_path.
  _key_step_goal.reset();
  // Starts the grace time during which reconcile_server_position leaves the body alone.
  _last_path_change_ms = Clock::now_ms();
  if (!_path->empty())
    send_move(_path->back());
  path_emptied_check();
}

void CombatStateMachine::clear_path_in_place() {
  // Empties the list itself instead of replacing it, so other holders of the shared path see it
  // end too. The server is not told; stop_walk_here does that.
  _path->clear();
  path_emptied_check();
}

void CombatStateMachine::path_emptied_check() {
  if (_path->empty()) {
    is_moving_by_input = false;
    _key_step_goal.reset();
  }
}

// The server walks the same path and would step on once the tile frees: asked to walk to where
// the body stands, it ends its walk on the same tile.
void CombatStateMachine::stop_walk_here() {
  clear_path_in_place();
  send_move(path_origin_position());
}

void CombatStateMachine::send_move(Vector2 to) {
  if (NetworkClient* client = _body.network_client())
    client->send_move_request(to, 0);
}

Vector2 CombatStateMachine::path_origin_position() const {
  // In mid-step the answer is the centre of the tile being entered, so a route planned now begins
  // where the step will end.
  if (_step)
    return MovementSystem::tile_to_world_center(_committed);
  return _body.body().global_position();
}

OccupancyMap CombatStateMachine::puppet_blocked_tiles() const {
  OccupancyMap tiles;
  const WorldSync* view = _body.world_view();
  if (!view)
    return tiles;
  for (const auto& [id, puppet] : view->puppets) {
    // Ground items do not block, nor do puppets about to be deleted. If two puppets share a tile,
    // the id visited later stays in the map.
    if (!puppet || puppet->is_queued_for_deletion() ||
        puppet->kind() == RemoteEntity::Kind::GROUND_ITEM)
      continue;
    tiles[MovementSystem::world_to_tile(puppet->global_position())] = id;
  }
  return tiles;
}

bool CombatStateMachine::tile_has_puppet(Vector2i tile, const OccupancyMap& puppets) const {
  return puppets.count(tile) > 0;
}

// --- range and target -------------------------------------------------------------------------

std::int64_t CombatStateMachine::attack_range_tiles() const {
  return WeaponData::get_range_tiles(_body.equipped_item("weapon"));
}

bool CombatStateMachine::is_in_attack_range(Vector2 position) const {
  // Measured from the body's present position; recalculate_chase_path measures from the tile being
  // entered, so the two can differ in mid-step.
  return MovementSystem::is_within_tile_range(_body.body().global_position(), position,
                                              attack_range_tiles());
}

Node* CombatStateMachine::live_target() {
  // Looking up the target also clears one that has vanished, so callers get either null or a node
  // still in the tree.
  Node* t = _body.target_mob();
  if (t && is_vanished(t)) {
    _body.set_target_mob(nullptr);
    return nullptr;
  }
  return t;
}

Vector2 CombatStateMachine::target_position(Node& target) const {
  if (auto* v = dynamic_cast<Visual*>(&target))
    return v->global_position();
  // A target without a position of its own counts as standing on the body: the distance is zero
  // and the direction gives no new facing.
  return _body.body().global_position();
}

// --- states -----------------------------------------------------------------------------------

void CombatStateMachine::enter_state(State new_state) {
  // Asking for the present state does nothing, so the entry actions below run once per change and
  // not on every tick.
  if (_locked || new_state == _state)
    return;
  const State old = _state;
  _state = new_state;
  if (old == State::CHASE && _chase_timer)
    _chase_timer->stop();
  switch (new_state) {
  case State::IDLE:
  case State::ATTACK:
    play_idle(_facing);
    _body.stop_footsteps();
    hide_click_indicator();
    break;
  case State::CHASE:
    _body.start_footsteps();
    if (_chase_timer)
      _chase_timer->start();
    // Plans at once when there is nothing to walk, instead of standing until the chase timer first
    // fires. A path that still has points is walked on until then.
    if (_path->empty() && live_target())
      recalculate_chase_path();
    break;
  case State::FOLLOW_PATH:
    if (!_path->empty())
      play_walk(_path->front() - _body.body().global_position());
    _body.start_footsteps();
    break;
  }
}

void CombatStateMachine::physics_process(double /*delta*/) {
  if (!_physics_on || !_active)
    return;
  handle_keyboard();
  update_state();
}

void CombatStateMachine::handle_keyboard() {
  // After a key step starts, the keys are ignored until the path empties and path_emptied_check
  // lowers the flag, so a held key walks one tile at a time.
  if (_locked || is_moving_by_input || _body.text_input_has_focus())
    return;
  Screen* s = screen();
  if (!s)
    return;
  const Vector2 dir = s->input_map().get_vector("move_left", "move_right", "move_up", "move_down");
  if (is_zero(dir))
    return;
  // The keys win over a clicked walk. Only the path is dropped: a step under way still finishes,
  // and the new tile is reckoned from its end.
  if (!_path->empty()) {
    clear_path_in_place();
    hide_click_indicator();
  }
  if (_state == State::ATTACK || _state == State::CHASE)
    enter_state(State::IDLE);

  const Vector2 destination =
      path_origin_position() + dir * static_cast<float>(TileGridConfig::TILE_SIZE);
  // The destination is turned into a tile and back into its centre, so the step ends on a centre
  // even if the body stood off one.
  const Vector2i tile = MovementSystem::world_to_tile(destination);
  if (!MovementSystem::is_tile_walkable(tile) || tile_has_puppet(tile, puppet_blocked_tiles()))
    return;
  const Vector2 centre = MovementSystem::tile_to_world_center(tile);
  is_moving_by_input = true;
  play_walk(dir);
  set_current_path(TilePath{centre});
  _key_step_goal = centre;
  enter_state(State::FOLLOW_PATH);
}

void CombatStateMachine::update_state() {
  switch (_state) {
  case State::IDLE: {
    // The order sets the priority: chasing comes before a waiting path, and a path before
    // attacking. In chase mode, a target already in reach therefore passes through CHASE and is
    // attacked from a later tick.
    Node* target = live_target();
    if (target && _body.chase_mode())
      enter_state(State::CHASE);
    else if (!_path->empty())
      enter_state(State::FOLLOW_PATH);
    else if (target && is_in_attack_range(target_position(*target)))
      enter_state(State::ATTACK);
    break;
  }
  case State::FOLLOW_PATH:
    if (_path->empty())
      enter_state(State::IDLE);
    break;
  case State::CHASE: {
    Node* target = live_target();
    if (!target || !_body.chase_mode()) {
      clear_path_in_place();
      enter_state(State::IDLE);
    } else if (is_in_attack_range(target_position(*target))) {
      enter_state(State::ATTACK);
    }
    break;
  }
  case State::ATTACK:
    update_attack();
    break;
  }
}

void CombatStateMachine::update_attack() {
  Node* target = live_target();
  if (!target) {
    enter_state(State::IDLE);
    return;
  }
  const Vector2 at = target_position(*target);
  if (!is_in_attack_range(at)) {
    enter_state(_body.chase_mode() ? State::CHASE : State::IDLE);
    return;
  }
  // Turns to the target on every tick, also while the attack timer is still running.
  play_idle(at - _body.body().global_position());
  if (!_can_attack)
    return;
  auto* entity = dynamic_cast<RemoteEntity*>(target);
  if (entity && entity->entity_id >= 0) {
    const Variant weapon = _body.equipped_item("weapon");
    if (WeaponData::get_weapon_type(weapon) == WeaponData::WeaponType::DISTANCE) {
      const Variant ammo = _body.equipped_item("ammo");
      // Without ammo the method returns before the timer starts, so _can_attack stays true and the
      // shot goes out on the first tick that finds ammo.
      const bool has_ammo =
          ammo.is_dictionary() && ammo.as_dictionary().get("quantity").to_int() > 0;
      if (!has_ammo)
        return;
    }
    if (NetworkClient* client = _body.network_client())
      client->send_attack_request(entity->entity_id);
    _body.play_attack_sound();
  }
  _can_attack = false;
  const double speed = _body.attack_speed();
  // Attacks per second become a wait: 2.0 gives 0.5 seconds. Zero or less counts as 1.0, which
  // avoids dividing by zero.
  _attack_timer->start(1.0 / (speed > 0 ? speed : 1.0));
}

// --- recalculations ---------------------------------------------------------------------------

void CombatStateMachine::recalculate_blocked_path() {
  switch (_state) {
  case State::FOLLOW_PATH: {
    if (_key_step_goal) {
      // A keyboard step re-plans to its own tile, never to an older click destination. That
      // tile is the blocked one, so no route avoids it: the step ends and the keys are free.
      const Vector2 goal = *_key_step_goal;
      TilePath route =
          MovementSystem::find_path(path_origin_position(), goal, nullptr, puppet_blocked_tiles());
      const Vector2i blocked = MovementSystem::world_to_tile(_path->front());
      // route[0] is the starting tile and route[1] the first step. The detour is taken only if
      // that step avoids the blocked tile.
      if (route.size() > 1 && MovementSystem::world_to_tile(route[1]) != blocked) {
        route.erase(route.begin());
        set_current_path(std::move(route));
        _key_step_goal = goal;
      } else {
        stop_walk_here();
      }
      break;
    }
    // The clicked tile itself is taken (a monster stepped onto it): the walk ends beside it. A
    // route "to" it would lead back onto the same taken tile, and the player would stand there,
    // frozen, for as long as the monster stays, even when it is the target in reach.
    const OccupancyMap puppets = puppet_blocked_tiles();
    const Vector2i goal = MovementSystem::world_to_tile(final_destination);
    if (_path->size() == 1 && MovementSystem::world_to_tile(_path->front()) == goal &&
        tile_has_puppet(goal, puppets)) {
      stop_walk_here();
      break;
    }
    TilePath route =
        MovementSystem::find_path(path_origin_position(), final_destination, nullptr, puppets);
    // With no way round, the old path stays, and start_next_step tries the tile again and asks for
    // a new route after the interval.
    if (route.size() > 1) {
      route.erase(route.begin());
      set_current_path(std::move(route));
    }
    break;
  }
  case State::CHASE:
    if (live_target())
      recalculate_chase_path();
    break;
  default:
    clear_path_in_place();
    break;
  }
}

void CombatStateMachine::recalculate_chase_path() {
  Node* target = live_target();
  if (!target)
    return;
  const Vector2 at = target_position(*target);
  const std::int64_t range = attack_range_tiles();
  const Vector2 origin = path_origin_position();
  // The step under way already ends in range: walking on would overshoot.
  if (MovementSystem::is_within_tile_range(origin, at, range)) {
    clear_path_in_place();
    return;
  }
  TilePath route = MovementSystem::find_path(origin, at, nullptr, puppet_blocked_tiles());
  // No route leaves the path empty but the state at CHASE, so the chase timer keeps trying.
  if (route.size() <= 1) {
    clear_path_in_place();
    return;
  }
  // Drops the starting tile: the body already holds it as solid, and the stepper would take it for
  // a blocked one.
  route.erase(route.begin());
  // Cuts the route at the first point in range. With range 2 and a target five tiles away in a
  // straight line, the points lie 4, 3, 2, 1 and 0 tiles off; index 2 is the first in range, so
  // three points remain.
  for (std::size_t i = 0; i < route.size(); ++i) {
    if (MovementSystem::is_within_tile_range(route[i], at, range)) {
      route.resize(i + 1);
      break;
    }
  }
  set_current_path(std::move(route));
}

// --- the stepper ------------------------------------------------------------------------------

void CombatStateMachine::process(double delta) {
  if (!_active)
    return;
  run_stepper(delta);
}

void CombatStateMachine::run_stepper(double delta) {
  // The stepper does not look at the state, so a walk ends by emptying the path, not by entering
  // IDLE. With a duration of 0.4 and 0.1 elapsed, the body is a quarter of the way along.
  if (_step) {
    _step->elapsed += delta;
    if (_step->elapsed < _step->duration) {
      const double t = _step->elapsed / _step->duration;
      _body.body().set_global_position(_step->from +
                                       (_step->to - _step->from) * static_cast<float>(t));
      return;
    }
    finish_step();
  }
  // A step that ends lets the next one start in the same frame, as one walk.
  start_next_step();
}

bool CombatStateMachine::start_next_step() {
  if (_locked || _path->empty() || !_committed_ready)
    return false;
  const Vector2 point = _path->front();
  const Vector2i next = MovementSystem::world_to_tile(point);
  if (MovementSystem::is_tile_solid(next) || tile_has_puppet(next, puppet_blocked_tiles())) {
    const std::int64_t now = Clock::now_ms();
    // A blocked tile is tested every frame, but the route search runs at most once per interval.
    // The reset to 0 after a free tile lets the next blockage be answered at once.
    if (now >= _next_blocked_recalc_ms) {
      _next_blocked_recalc_ms = now + BLOCKED_RECALC_INTERVAL_MS;
      recalculate_blocked_path();
    }
    return false;
  }
  _next_blocked_recalc_ms = 0;
  // The next tile is claimed before the body moves, so until finish_step the body's position and
  // _committed can name different tiles.
  MovementSystem::reservar_passo(_committed, next);
  _committed = next;
  const Vector2 from = _body.body().global_position();
  play_walk(point - from);
  const double duration = MovementSystem::get_step_duration(from, point, _body.speed());
  _step = Step{from, point, duration, 0.0};
  if (duration <= 0.0)
    finish_step();
  return true;
}

void CombatStateMachine::finish_step() {
  const Vector2 point = _step->to;
  _step.reset();
  _body.body().set_global_position(point);
  // The path may have been replaced during the step with one planned from this tile, whose first
  // point is already the next tile. Only a point that was really reached is removed.
  if (!_path->empty() && same_point(_path->front(), point)) {
    _path->erase(_path->begin());
    path_emptied_check();
  }
}

// --- corrections ------------------------------------------------------------------------------

void CombatStateMachine::cancel_current_step() {
  if (!_step)
    return;
  _step.reset();
  // Goes forward to the tile being entered, not back to the one left, because that is the tile
  // already claimed.
  _body.body().set_global_position(MovementSystem::tile_to_world_center(_committed));
}

void CombatStateMachine::move_committed_tile(Vector2i tile) {
  if (tile == _committed)
    return;
  MovementSystem::reservar_passo(_committed, tile);
  _committed = tile;
}

void CombatStateMachine::reconcile_server_position(Vector2 server_pos) {
  const Vector2 centre = MovementSystem::snap_to_tile_center(server_pos);
  // Just after a path change the server's position may still belong to the earlier walk, so it
  // corrects nothing yet.
  if (Clock::now_ms() - _last_path_change_ms < RECONCILE_GRACE_MS)
    return;
  if (MovementSystem::distance(_body.body().global_position(), centre) <= RECONCILE_TOLERANCE_PX)
    return;
  cancel_current_step();
  clear_path_in_place();
  const Vector2 from = _body.body().global_position();
  // Tries a route around the puppets first, then one that ignores them, and jumps to the server's
  // tile only if both fail.
  TilePath route = MovementSystem::find_path(from, centre, nullptr, puppet_blocked_tiles());
  if (route.size() <= 1)
    route = MovementSystem::find_path(from, centre);
  if (route.size() > 1) {
    // Appends to the list directly, since set_current_path would send the server a request for a
    // walk it did not ask for and restart the grace time.
    _path->insert(_path->end(), route.begin() + 1, route.end());
    return;
  }
  _body.body().set_global_position(centre);
  move_committed_tile(MovementSystem::world_to_tile(centre));
}

void CombatStateMachine::snap_to_position(Vector2 server_pos, bool clear_previous_tile) {
  cancel_current_step();
  clear_path_in_place();
  const Vector2 centre = MovementSystem::snap_to_tile_center(server_pos);
  _body.body().set_global_position(centre);
  const Vector2i tile = MovementSystem::world_to_tile(centre);
  if (clear_previous_tile) {
    move_committed_tile(tile);
  } else {
    // Marks the new tile and leaves the old one's mark untouched; move_committed_tile would hand
    // both tiles to the movement system.
    _committed = tile;
    MovementSystem::set_solid(tile);
  }
  _committed_ready = true;
}

void CombatStateMachine::stop_for_floor_change() {
  cancel_current_step();
  clear_path_in_place();
  enter_state(State::IDLE);
  is_moving_by_input = false;
}

void CombatStateMachine::lock_for_death() {
  // While locked, enter_state, replace_path and start_next_step do nothing, so no walk clip
  // replaces the death clip. Clearing the path and cancelling the step ignore the lock and still
  // work here.
  _locked = true;
  clear_path_in_place();
  cancel_current_step();
  _physics_on = false;
  if (AnimatedSprite* sprite = _body.sprite(); sprite && sprite->has_clip("die"))
    sprite->play("die");
}

void CombatStateMachine::unlock_after_death() {
  _locked = false;
  // physics_process also asks for _active, so unlocking does not start a machine that found no
  // sprite.
  _physics_on = true;
  _state = State::IDLE;
  play_idle(_facing);
}

// --- looks ------------------------------------------------------------------------------------

void CombatStateMachine::play_walk(Vector2 direction) {
  AnimatedSprite* sprite = _body.sprite();
  if (!sprite || is_zero(direction))
    return;
  const Facing f = facing_of(direction);
  // Only walking stores the facing. Turning to a target in play_idle leaves it, so a later idle
  // entry shows the direction of the last walk: (-32, 8) stores (-1, 0).
  _facing = f.unit;
  sprite->set_flip_h(f.mirrored);
  sprite->play(std::string("walk_") + f.suffix);
}

void CombatStateMachine::play_idle(Vector2 direction) {
  AnimatedSprite* sprite = _body.sprite();
  if (!sprite || is_zero(direction))
    return;
  const Facing f = facing_of(direction);
  sprite->set_flip_h(f.mirrored);
  sprite->play(std::string("idle_") + f.suffix);
}

void CombatStateMachine::hide_click_indicator() {
  if (Visual* indicator = _body.click_indicator())
    indicator->hide();
}

} // namespace kasdor
