/*
 * Flies a shot along a straight line that is fixed during setup, so a target that moves later is
 * not followed. Setup reads both end points from the current positions; a tween then moves the
 * node and frees it on arrival. Drawing happens around the node's origin, turned by the stored
 * angle.
 */
#include "client/effects/attack_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/tween.hpp"

namespace kasdor {

// 200 units take 200 / 500 = 0.4 s; 10 units would take 0.02 s and are raised to 0.05.
double AttackProjectile::flight_seconds(float distance) {
  return std::max(MIN_FLIGHT_SECONDS, static_cast<double>(distance) / TRAVEL_SPEED);
}

void AttackProjectile::setup(int damage, const std::shared_ptr<Visual>& target, Color color,
                             Shape shape) {
  _damage = damage;
  _color = color;
  _shape = shape;
  if (!target || target->is_freed() || target->is_queued_for_deletion() || !screen()) {
    queue_free();
    return;
  }
  Vector2 from = global_position();
  Vector2 to = target->global_position();
  Vector2 d = to - from;
  _angle = std::atan2(d.y, d.x);
  _flight = flight_seconds(length(d));
  Tween& t = screen()->create_tween(lifetime());
  t.tween_vector2(from, to, _flight, [this](Vector2 p) { set_global_position(p); });
  t.chain().callback([this] { queue_free(); });
}

void AttackProjectile::draw(Painter& p) {
  float c = std::cos(_angle), s = std::sin(_angle);
  auto turn = [c, s](Vector2 v) { return Vector2{v.x * c - v.y * s, v.x * s + v.y * c}; };
  if (_shape == Shape::ARROW) {
    p.polygon({turn({9, 0}), turn({-5, -3}), turn({-5, 3})}, _color);
    return;
  }
  p.circle({0, 0}, 4.0f, _color);
  p.circle({0, 0}, 6.5f, with_alpha(_color, 0.35f));
}

} // namespace kasdor
