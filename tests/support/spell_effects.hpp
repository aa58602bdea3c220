#pragma once

#include "shared/data/resource_paths.hpp"
#include "shared/systems/spell_system.hpp"
#include "shared/systems/spell_wave_geometry.hpp"

namespace kasdor {

// Points the effect loader at the source tree and reloads the spell table from it, so the wave
// spells carry their shipped circles whichever test touched the table first.
inline SpellSystem& spell_table_from_source_tree() {
  ResourcePaths::set_root(KASDOR_SOURCE_DIR);
  SpellSystem& spells = SpellSystem::instance();
  spells.register_default_spells();
  return spells;
}

} // namespace kasdor
