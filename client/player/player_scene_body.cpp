/*
 * Forwards the calls of the combat body interface to one PlayerScene, held by reference, and keeps
 * no state of its own. Every answer is therefore the scene's present value, and the scene must
 * outlive this object. Managers and screens that may be absent are checked here, so a caller gets
 * an empty result or no sound.
 */
#include "client/player/player_scene_body.hpp"

#include "client/audio/audio_manager.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/markers/sqm_selecionado.hpp"
#include "client/player/player_scene.hpp"
#include "engine/screen.hpp"

namespace kasdor {

Visual& PlayerSceneBody::body() { return _scene; }

Node* PlayerSceneBody::target_mob() const {
  // The scene holds its target weakly, and a node already freed or queued for deletion counts as
  // no target. The lock ends with this call, so the returned pointer keeps nothing alive: ask
  // again instead of storing it.
  std::shared_ptr<Node> t = _scene.target_mob.lock();
  return t && !t->is_freed() && !t->is_queued_for_deletion() ? t.get() : nullptr;
}

void PlayerSceneBody::set_target_mob(Node* target) {
  // Null clears the target.
  _scene.target_mob = target ? target->shared() : std::weak_ptr<Node>();
}

bool PlayerSceneBody::chase_mode() const { return _scene.chase_mode; }
double PlayerSceneBody::speed() const { return _scene.speed(); }
double PlayerSceneBody::attack_speed() const { return _scene.attack_speed; }

Variant PlayerSceneBody::equipped_item(std::string_view slot) const {
  if (!_scene.equipment_manager)
    return Variant();
  return _scene.equipment_manager->equipment().get(slot);
}

AnimatedSprite* PlayerSceneBody::sprite() { return _scene.texture; }
Visual* PlayerSceneBody::click_indicator() { return _scene.click_indicator(); }

SQMSelecionado* PlayerSceneBody::tile_highlight() {
  Screen* s = _scene.screen();
  Node* floor = s ? s->current_scene() : nullptr;
  // A current scene that does not contain the player gives null, so the marker of a foreign floor
  // is never handed out.
  if (!floor || !floor->is_ancestor_of(_scene))
    return nullptr;
  return dynamic_cast<SQMSelecionado*>(floor->find_child("SQMSelecionado"));
}

bool PlayerSceneBody::is_dead() const { return _scene._is_dying; }

void PlayerSceneBody::start_footsteps() {
  if (_scene.audio_manager)
    _scene.audio_manager->start_footsteps();
}
void PlayerSceneBody::stop_footsteps() {
  if (_scene.audio_manager)
    _scene.audio_manager->stop_footsteps();
}
void PlayerSceneBody::play_attack_sound() {
  if (_scene.audio_manager)
    _scene.audio_manager->play_attack();
}

const std::string& PlayerSceneBody::armed_spell_name() const { return _scene.armed_spell_name; }
void PlayerSceneBody::set_armed_spell(const std::string& spell_name) {
  // The scene toggles: passing the name that is already armed disarms it.
  _scene.set_armed_spell(spell_name);
}
void PlayerSceneBody::cast_spell(const std::string& spell_name, Vector2 target_pos,
                                 const std::string& target_name) {
  _scene.cast_spell(spell_name, target_pos, target_name);
}
bool PlayerSceneBody::pk_mode_enabled() const { return _scene.own_character().pk_mode_enabled(); }
CombatStateMachine* PlayerSceneBody::combat_state_machine() { return _scene.combat_state_machine; }
NetworkClient* PlayerSceneBody::network_client() const { return _scene.network_client(); }

} // namespace kasdor
