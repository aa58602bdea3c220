/*
 * Strikes a valid enemy once for each time it comes into the area, by comparing the bodies that
 * overlap in this physics step with those of the step before.
 */
#include "client/effects/gfb_spell.hpp"

#include <string>

#include "client/effects/enemy_body.hpp"
#include "platform/log.hpp"

namespace kasdor {

void GfbSpell::on_enter_tree() {
  if (_started)
    return;
  _started = true;
  play_animations();
  remove_after(LIFETIME_SECONDS);
}

void GfbSpell::physics_process(double /*delta*/) {
  if (!_started || is_queued_for_deletion())
    return;
  std::unordered_set<const EnemyBody*> now;
  for (EnemyBody* body : overlapping_bodies(false)) {
    now.insert(body);
    if (_inside.count(body))
      continue;
    ++_entries;
    Log::debug("DEBUG GFB: Algo entrou na área da GFB: " + body->body_name());
    if (!CombatSystem::is_valid_enemy_target(body)) {
      Log::debug("DEBUG GFB: " + body->body_name() +
                 " não é um inimigo válido ou não está no grupo 'enemies'");
      continue;
    }
    Log::debug("DEBUG GFB: É um inimigo! Aplicando dano de " + std::to_string(damage()));
    strike(*body, false);
  }
  // A body that has left drops out of the set, so coming back counts as a new entry; one that was
  // turned down stays in it and is not checked or logged again every step.
  _inside = std::move(now);
}

} // namespace kasdor
