#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/visual.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class AnimatedSprite;
class CombatStateMachine;
class NetworkClient;
class SQMSelecionado;
class WorldSync;

// A walked path: tile centres, the next one first. Shared, because the path overlay draws the
// very list the player walks and so shortens with every step taken.
using TilePath = std::vector<Vector2>;
using SharedTilePath = std::shared_ptr<TilePath>;

// What the combat state machine and click targeting need of the local player scene. The player
// scene implements it; tests use a small fake. Every lookup may answer "none" (a missing sprite,
// a floor without click indicator, no link yet), and the callers skip what is absent.
class CombatBody {
public:
  virtual ~CombatBody() = default;

  // The scene root the machine moves by setting its position (never by velocity).
  virtual Visual& body() = 0;

  // The current attack target (a monster or player puppet), or null. The machine clears it
  // with set_target_mob(nullptr) when the puppet has vanished.
  virtual Node* target_mob() const = 0;
  virtual void set_target_mob(Node* target) = 0;
  virtual bool chase_mode() const = 0;
  // World units per second (the stats mirror's speed, 32 without one).
  virtual double speed() const = 0;
  // Attacks per second of the equipped weapon (1.0 with none).
  virtual double attack_speed() const = 0;
  // The item in an equipment slot ("weapon", "ammo"), nil when empty.
  virtual Variant equipped_item(std::string_view slot) const = 0;

  // The child `Texture`: walk, idle and death clips. Null when missing.
  virtual AnimatedSprite* sprite() = 0;
  // The current floor's `ClickIndicator` and `SQMSelecionado`, null when the floor has none.
  virtual Visual* click_indicator() = 0;
  virtual SQMSelecionado* tile_highlight() = 0;

  // The death flag of the scene.
  virtual bool is_dead() const = 0;

  // Sounds (the scene's audio manager; nothing when it has none).
  virtual void start_footsteps() = 0;
  virtual void stop_footsteps() = 0;
  virtual void play_attack_sound() = 0;

  // Spell arming and casting, read by click targeting.
  virtual const std::string& armed_spell_name() const = 0;
  virtual void set_armed_spell(const std::string& spell_name) = 0;
  virtual void cast_spell(const std::string& spell_name, Vector2 target_pos,
                          const std::string& target_name = {}) = 0;
  virtual bool pk_mode_enabled() const = 0;

  // The scene's state machine, null before it is built.
  virtual CombatStateMachine* combat_state_machine() = 0;

  // These have working defaults that read the session singleton and the screen.
  // A one-line text field (chat, panel input) holds the keyboard focus.
  virtual bool text_input_has_focus() const;
  // The game-server link, null when there is none.
  virtual NetworkClient* network_client() const;
  // The session's active world view, null during a floor change or without a session.
  virtual const WorldSync* world_view() const;
};

} // namespace kasdor
