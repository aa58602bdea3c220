/*
 * Plays the first child sprite that has a "default" clip and frees the node when that sprite
 * finishes an animation.
 */
#include "client/effects/level_up_burst.hpp"

#include "engine/screen.hpp"
#include "engine/sprite.hpp"

namespace kasdor {

void LevelUpBurst::on_enter_tree() {
  if (_started)
    return;
  _started = true;
  for (const auto& child : children()) {
    auto* anim = dynamic_cast<AnimatedSprite*>(child.get());
    if (!anim || !anim->has_clip("default"))
      continue;
    anim->animation_finished.connect(lifetime(), [this](const std::string&) { queue_free(); });
    anim->play("default");
    return;
  }
  // Reached only when no child has the clip, so the timer never cuts a playing animation short.
  screen()->after(FALLBACK_SECONDS, lifetime(), [this] { queue_free(); });
}

} // namespace kasdor
