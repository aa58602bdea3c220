/*
 * Counts physics steps after entering the tree, strikes on the second, and leaves with its
 * animation or by a timer.
 */
#include "client/effects/exori_spell.hpp"

#include <string>

#include "engine/sprite.hpp"
#include "platform/log.hpp"

namespace kasdor {

void ExoriSpell::physics_process(double /*delta*/) {
  if (!_started || is_queued_for_deletion() || ++_frames != SETTLE_PHYSICS_FRAMES)
    return;
  // Counts all bodies in the circles, while damage_step searches again for valid targets, so fewer
  // may be struck.
  _detected = static_cast<int>(overlapping_bodies(false).size());
  Log::info("Monomstros detectados pelo Exori: " + std::to_string(_detected));
  damage_step();
  if (AnimatedSprite* anim = first_animation()) {
    // Connected before playing, so the end cannot be missed.
    anim->animation_finished.connect(lifetime(), [this](const std::string&) { queue_free(); });
    play_animations();
    return;
  }
  remove_after(FALLBACK_SECONDS);
}

} // namespace kasdor
