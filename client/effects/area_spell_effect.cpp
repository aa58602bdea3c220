/*
 * Holds the hit test, the strike and the delayed removal of area spells, while derived classes
 * decide when to call them. The damage step collects the bodies of the physics group that lie in a
 * hit circle and deals each the stored amount. Amount, circles and direction are read at that
 * moment, so they may still be set after the effect enters the scene. Sprites are turned as soon
 * as the direction changes, the circles only when they are tested.
 */
#include "client/effects/area_spell_effect.hpp"

#include <cmath>

#include "client/effects/enemy_body.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "platform/rng.hpp"
#include "shared/systems/spell_wave_geometry.hpp"

namespace kasdor {

void AreaSpellEffect::setup_and_cast(int dmg, LabelScene label_scene) {
  _damage = dmg;
  _label_scene = std::move(label_scene);
}

void AreaSpellEffect::set_direction(Vector2 direction) {
  Vector2 before = _direction;
  _direction = SpellWaveGeometry::snap_direction(direction);
  // The sprites lie turned to the former direction: turn them back east (the inverse of a
  // turn mirrors its y), then to the new one.
  Vector2 inverse{before.x, -before.y};
  float degrees = std::atan2(_direction.y, _direction.x) * 180.0f / 3.14159265f;
  for (const auto& child : children()) {
    auto* sprite = dynamic_cast<Sprite*>(child.get());
    if (!sprite)
      continue;
    // Example: a sprite laid out at (40, 0) stands at (0, 40) while facing (0, 1). Turning it by
    // (0, -1) restores (40, 0); without this a second call would add its turn to the first.
    Vector2 east = SpellWaveGeometry::turn(sprite->position(), inverse);
    sprite->set_position(SpellWaveGeometry::turn(east, _direction));
    sprite->set_rotation_degrees(degrees);
  }
}

Vector2 AreaSpellEffect::world_centre(const HitCircle& c) const {
  return global_position() + SpellWaveGeometry::turn(c.centre, _direction);
}

std::vector<EnemyBody*> AreaSpellEffect::overlapping_bodies(bool enemies_only) const {
  std::vector<EnemyBody*> found;
  if (!screen())
    return found;
  for (Node* n : screen()->nodes_in_group(EnemyBody::PHYSICS_BODIES)) {
    auto* body = dynamic_cast<EnemyBody*>(n);
    if (!body || n->is_queued_for_deletion())
      continue;
    if (enemies_only && !CombatSystem::is_valid_enemy_target(body))
      continue;
    Vector2 at = body->body_position();
    for (const HitCircle& c : _circles) {
      if (length(at - world_centre(c)) <= c.radius) {
        // A body on the rim counts as inside. Leaving the loop at the first match keeps a body
        // under two overlapping circles from being listed, and so struck, twice.
        found.push_back(body);
        break;
      }
    }
  }
  return found;
}

int AreaSpellEffect::damage_step(bool with_numbers) {
  int struck = 0;
  // Walks a list made beforehand, so a body that leaves the group when struck does not disturb the
  // loop.
  for (EnemyBody* body : overlapping_bodies()) {
    strike(*body, with_numbers);
    ++struck;
  }
  return struck;
}

void AreaSpellEffect::strike(EnemyBody& body, bool with_number) {
  body.take_damage(_damage);
  if (!with_number || !_label_scene || !screen())
    return;
  // The number starts 25 above the body and up to 10 to either side, so repeated hits do not all
  // cover each other.
  Vector2 at =
      body.body_position() + Vector2{static_cast<float>(Rng::randf_range(-10, 10)), -25.0f};
  DamageLabels::spawn_text(screen()->current_scene(), std::to_string(_damage), NUMBER_COLOR, at,
                           _label_scene);
}

int AreaSpellEffect::play_animations() {
  int started = 0;
  for (const auto& child : children()) {
    if (auto* anim = dynamic_cast<AnimatedSprite*>(child.get()); anim && anim->play("default"))
      ++started;
  }
  return started;
}

AnimatedSprite* AreaSpellEffect::first_animation() const {
  for (const auto& child : children()) {
    if (auto* anim = dynamic_cast<AnimatedSprite*>(child.get()); anim && anim->has_clip("default"))
      return anim;
  }
  return nullptr;
}

void AreaSpellEffect::remove_after(double seconds) {
  if (!screen())
    return;
  screen()->after(seconds, lifetime(), [this] { queue_free(); });
}

} // namespace kasdor
