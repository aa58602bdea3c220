/*
 * Puts shots and spell pictures into the current scene, which is looked up through the anchor at
 * each call; without a screen or scene nothing is played. Single-target spells fly from caster to
 * target, other placements appear at the payload's position. The shots carry a damage of 0, as
 * they are only pictures.
 */
#include "client/effects/floor_effects_player.hpp"

#include "client/effects/area_spell_effect.hpp"
#include "client/effects/attack_projectile.hpp"
#include "client/effects/spell_effect_scenes.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"
#include "shared/data/spell_data.hpp"

namespace kasdor {
namespace {

std::shared_ptr<Visual> shared_visual(Visual& v) {
  return std::static_pointer_cast<Visual>(v.shared());
}

} // namespace

Node* FloorEffectsPlayer::floor() const {
  Screen* s = _anchor.screen();
  return s ? s->current_scene() : nullptr;
}

void FloorEffectsPlayer::play_projectile(Visual& attacker, Visual& target, bool wand) {
  Node* at = floor();
  if (!at)
    return;
  auto shot = std::make_shared<AttackProjectile>();
  shot->set_z_index(EFFECT_Z);
  // The order matters: setup removes a shot that has no screen and takes its current position as
  // the start, so it is added, then placed, then set up.
  at->add_child(shot);
  shot->set_global_position(attacker.global_position());
  if (wand)
    shot->setup(0, shared_visual(target), AttackProjectile::WAND_COLOR,
                AttackProjectile::Shape::ORB);
  else
    shot->setup(0, shared_visual(target), AttackProjectile::DISTANCE_COLOR,
                AttackProjectile::Shape::ARROW);
}

void FloorEffectsPlayer::play_spell_effect(const SpellData& spell, const Dictionary& payload,
                                           Visual* caster, Visual* target) {
  Node* at = floor();
  if (!at)
    return;
  std::shared_ptr<Visual> effect = SpellEffectScenes::instantiate(spell.effect_scene_path);
  if (!effect)
    return;
  effect->set_z_index(EFFECT_Z);
  if (spell.placement == SpellData::Placement::SINGLE_TARGET) {
    auto* shot = dynamic_cast<AttackProjectile*>(effect.get());
    // Checked before add_child, so an effect that is no projectile, or one lacking either end, is
    // dropped without entering the scene.
    if (!shot || !caster || !target)
      return;
    at->add_child(effect);
    shot->set_global_position(caster->global_position());
    shot->setup(0, shared_visual(*target), AttackProjectile::DISTANCE_COLOR,
                AttackProjectile::Shape::ARROW);
    return;
  }
  // A position that is missing or not finite shows nothing rather than an effect at the origin.
  auto position = readers::opt_finite_vector2(payload, "position");
  if (!position)
    return;
  at->add_child(effect);
  effect->set_global_position(*position);
  // The effect is already in the scene, but its strike waits for later physics steps and reads the
  // direction then. A payload without a direction falls back to east.
  if (auto* area = dynamic_cast<AreaSpellEffect*>(effect.get()); area && spell.directional_wave)
    area->set_direction(readers::read_vector2(payload, "direction", {1, 0}));
}

} // namespace kasdor
