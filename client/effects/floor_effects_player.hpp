#pragma once

#include "client/entities/world_ports.hpp"

namespace kasdor {

class Node;

// Plays the world view's shots and spell effects in the shown floor scene (the current scene of
// the anchor's screen), so they are freed with the floor on a floor change. A spell without a
// known scene shows nothing; nothing here ever deals damage.
class FloorEffectsPlayer : public WorldEffectsPort {
public:
  // Effects draw over the puppets.
  static constexpr int EFFECT_Z = 30;

  explicit FloorEffectsPlayer(Node& anchor) : _anchor(anchor) {}

  void play_projectile(Visual& attacker, Visual& target, bool wand) override;
  void play_spell_effect(const SpellData& spell, const Dictionary& payload, Visual* caster,
                         Visual* target) override;

  // The node effects go into: the anchor's current scene; nullptr outside a screen.
  Node* floor() const;

private:
  Node& _anchor;
};

} // namespace kasdor
