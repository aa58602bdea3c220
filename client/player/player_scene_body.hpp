#pragma once

#include "client/player/combat_body.hpp"

namespace kasdor {

class PlayerScene;

// The player scene as the combat state machine and click targeting see it. Kept apart from the
// scene because the scene's own fields carry the names this interface reads them by.
class PlayerSceneBody : public CombatBody {
public:
  explicit PlayerSceneBody(PlayerScene& scene) : _scene(scene) {}

  Visual& body() override;
  Node* target_mob() const override;
  void set_target_mob(Node* target) override;
  bool chase_mode() const override;
  double speed() const override;
  double attack_speed() const override;
  Variant equipped_item(std::string_view slot) const override;
  AnimatedSprite* sprite() override;
  Visual* click_indicator() override;
  SQMSelecionado* tile_highlight() override;
  bool is_dead() const override;
  void start_footsteps() override;
  void stop_footsteps() override;
  void play_attack_sound() override;
  const std::string& armed_spell_name() const override;
  void set_armed_spell(const std::string& spell_name) override;
  void cast_spell(const std::string& spell_name, Vector2 target_pos,
                  const std::string& target_name = {}) override;
  bool pk_mode_enabled() const override;
  CombatStateMachine* combat_state_machine() override;
  NetworkClient* network_client() const override;

private:
  PlayerScene& _scene;
};

} // namespace kasdor
