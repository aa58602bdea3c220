/*
 * Starts its animations on entering the tree, strikes once on the second physics step and then
 * sets its own removal.
 */
#include "client/effects/fire_blast_spell.hpp"

namespace kasdor {

void FireBlastSpell::on_enter_tree() {
  if (_started)
    return;
  _started = true;
  play_animations();
}

void FireBlastSpell::physics_process(double /*delta*/) {
  if (!_started || _struck || is_queued_for_deletion() || ++_frames != SETTLE_PHYSICS_FRAMES)
    return;
  _struck = true;
  damage_step();
  remove_after(LINGER_SECONDS);
}

} // namespace kasdor
