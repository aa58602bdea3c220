#pragma once

#include <string>
#include <vector>

#include "client/markers/floating_labels.hpp"
#include "engine/visual.hpp"

namespace kasdor {

class AnimatedSprite;
class EnemyBody;

// The common part of the spells that play where they land or around their caster: the hit
// circles (laid out facing east, turned with a directional wave), the amount and the scene of
// the floating number, and the damage step. Each behaviour runs its own timing from the moment
// it enters the scene.
class AreaSpellEffect : public Visual {
public:
  static constexpr Color NUMBER_COLOR{1.0f, 0.6f, 0.0f, 1};
  // Frames of the fixed 60 Hz step waited before the damage step, so overlaps are known.
  static constexpr int SETTLE_PHYSICS_FRAMES = 2;

  struct HitCircle {
    Vector2 centre; // offset from the effect, facing east
    float radius = 0;
  };

  using Visual::Visual;

  // Only stores the amount and the number scene; the timing starts on entering the scene.
  void setup_and_cast(int dmg, LabelScene label_scene);
  int damage() const { return _damage; }
  bool has_label_scene() const { return static_cast<bool>(_label_scene); }

  // One of the four unit directions (east when unset); sprites and hit circles turn with it.
  void set_direction(Vector2 direction);
  Vector2 direction() const { return _direction; }
  void add_hit_circle(Vector2 centre, float radius) { _circles.push_back({centre, radius}); }
  const std::vector<HitCircle>& hit_circles() const { return _circles; }
  // A hit circle's centre in the world, turned to the direction.
  Vector2 world_centre(const HitCircle& c) const;

  // The bodies whose position lies inside a hit circle now; only the valid enemy targets when
  // asked.
  std::vector<EnemyBody*> overlapping_bodies(bool enemies_only = true) const;
  // Strikes every overlapping valid target; returns how many were struck.
  int damage_step(bool with_numbers = true);

protected:
  // Strikes one body with the stored amount, with its floating number when asked and set.
  void strike(EnemyBody& body, bool with_number);
  // Plays "default" on every sprite-animation child; returns how many started.
  int play_animations();
  AnimatedSprite* first_animation() const;
  // Frees the effect `seconds` from now (nothing if it is gone by then).
  void remove_after(double seconds);

private:
  int _damage = 0;
  LabelScene _label_scene;
  Vector2 _direction{1, 0};
  std::vector<HitCircle> _circles;
};

} // namespace kasdor
