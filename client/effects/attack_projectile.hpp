#pragma once

#include <memory>

#include "engine/visual.hpp"

namespace kasdor {

class Tween;

// A shot flying from where it was put to where its target stood at set-up, drawn in code: an
// arrow or an orb. It only shows the shot: hit points change by the server's messages.
class AttackProjectile : public Visual {
public:
  enum class Shape { ORB, ARROW };
  static constexpr double TRAVEL_SPEED = 500.0;
  static constexpr double MIN_FLIGHT_SECONDS = 0.05;
  static constexpr Color WAND_COLOR{0.45f, 0.55f, 1.0f, 1};
  static constexpr Color DISTANCE_COLOR{0.55f, 0.4f, 0.2f, 1};

  AttackProjectile() : Visual("AttackProjectile") {}

  // Call once the projectile is in the scene at its start. A target that is gone (or not a
  // visual) removes the projectile at once.
  virtual void setup(int damage, const std::shared_ptr<Visual>& target, Color color,
                     Shape shape = Shape::ORB);
  // The flight time for a distance: distance / TRAVEL_SPEED, at least MIN_FLIGHT_SECONDS.
  static double flight_seconds(float distance);

  int damage() const { return _damage; }
  Color color() const { return _color; }
  Shape shape() const { return _shape; }
  float angle() const { return _angle; }
  double flight() const { return _flight; }

  void draw(Painter& p) override;

private:
  int _damage = 0;
  Color _color{1, 1, 1, 1};
  Shape _shape = Shape::ORB;
  float _angle = 0; // radians, +x towards the target
  double _flight = 0;
};

} // namespace kasdor
