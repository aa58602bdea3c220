#pragma once

#include <unordered_set>

#include "client/effects/area_spell_effect.hpp"

namespace kasdor {

// The storm at the aimed point: its animations start at once, every body that comes into the
// area is struck as it enters (no floating number), and it leaves 1.2 s after it appeared.
class GfbSpell : public AreaSpellEffect {
public:
  static constexpr double LIFETIME_SECONDS = 1.2;

  explicit GfbSpell(std::string name = "GfbSpell") : AreaSpellEffect(std::move(name)) {}
  int entries() const { return _entries; }

protected:
  void on_enter_tree() override;
  void physics_process(double delta) override;

private:
  bool _started = false;
  int _entries = 0;
  std::unordered_set<const EnemyBody*> _inside;
};

} // namespace kasdor
