/*
 * Lets the base class set up the flight, then turns the sprite children to the flight angle and
 * starts their animation.
 */
#include "client/effects/throwing_weapon.hpp"

#include <cmath>

#include "engine/sprite.hpp"

namespace kasdor {

void ThrowingWeapon::setup(int damage, const std::shared_ptr<Visual>& target, Color /*color*/,
                           Shape /*shape*/) {
  AttackProjectile::setup(damage, target, {1, 1, 1, 1}, Shape::ARROW);
  // The base setup can end with the node already queued for freeing; its sprites are then left
  // alone.
  if (is_queued_for_deletion())
    return;
  for (const auto& child : children()) {
    if (auto* anim = dynamic_cast<AnimatedSprite*>(child.get())) {
      anim->set_rotation_degrees(angle() * 180.0f / 3.14159265f);
      anim->play("default");
    }
  }
}

} // namespace kasdor
