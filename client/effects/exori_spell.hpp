#pragma once

#include "client/effects/area_spell_effect.hpp"

namespace kasdor {

// The blade ring around its caster: once overlaps are known (two physics frames) it strikes,
// then plays its animation and leaves when it ends (after 1.0 s without one).
class ExoriSpell : public AreaSpellEffect {
public:
  static constexpr double FALLBACK_SECONDS = 1.0;

  explicit ExoriSpell(std::string name = "ExoriSpell") : AreaSpellEffect(std::move(name)) {}
  // Bodies found by the damage step (-1 before it ran).
  int bodies_detected() const { return _detected; }

protected:
  void on_enter_tree() override { _started = true; }
  void physics_process(double delta) override;

private:
  bool _started = false;
  int _frames = 0;
  int _detected = -1;
};

} // namespace kasdor
