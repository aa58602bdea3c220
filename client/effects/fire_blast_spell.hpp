#pragma once

#include "client/effects/area_spell_effect.hpp"

namespace kasdor {

// A wave or an explosion on its hit circles: every animation starts at once, the strike comes
// two physics frames later, and the effect leaves 1.2 s after the strike.
class FireBlastSpell : public AreaSpellEffect {
public:
  static constexpr double LINGER_SECONDS = 1.2;

  explicit FireBlastSpell(std::string name = "FireBlastSpell") : AreaSpellEffect(std::move(name)) {}
  bool struck() const { return _struck; }

protected:
  void on_enter_tree() override;
  void physics_process(double delta) override;

private:
  bool _started = false;
  bool _struck = false;
  int _frames = 0;
};

// The great explosion around its caster: the same timing as the blast.
class UltimateFireExplosion : public FireBlastSpell {
public:
  explicit UltimateFireExplosion(std::string name = "UltimateFireExplosion")
      : FireBlastSpell(std::move(name)) {}
};

} // namespace kasdor
