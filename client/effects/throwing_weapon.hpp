#pragma once

#include "client/effects/attack_projectile.hpp"

namespace kasdor {

// The thrown axe: it flies like any shot but is drawn by its spinning sprite child, so colour
// and shape are ignored.
class ThrowingWeapon : public AttackProjectile {
public:
  ThrowingWeapon() { set_name("ThrowingWeapon"); }
  void setup(int damage, const std::shared_ptr<Visual>& target, Color color,
             Shape shape = Shape::ARROW) override;
  void draw(Painter& /*p*/) override {}
};

} // namespace kasdor
