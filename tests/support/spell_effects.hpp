#pragma once

#include "shared/systems/spell_system.hpp"
#include "shared/systems/spell_wave_geometry.hpp"

namespace kasdor {

// Points the effect loader at the source tree and reloads the spell table from it, so the wave
// spells carry their shipped circles whichever test touched the table first.
inline SpellSystem& spell_table_from_source_tree() {
  SpellWaveGeometry::set_resource_root(KASDOR_SOURCE_DIR);
  SpellSystem& spells = SpellSystem::instance();
  spells.register_default_spells();
  return spells;
}

} // namespace kasdor
