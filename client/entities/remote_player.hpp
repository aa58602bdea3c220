/*
 * Declares a puppet that server updates drive: setup() creates the child nodes, the setters change
 * them, and process() walks the queued steps. The accessors that return a reference to a node
 * dereference pointers that are null until setup() has run, so they may only be called after it.
 * Being targeted changes just a flag, which draw() turns into a red frame.
 */
#pragma once

#include <string>

#include "client/entities/puppet_looks.hpp"
#include "client/entities/puppet_step_queue.hpp"
#include "client/entities/remote_entity.hpp"

namespace kasdor {

class AnimatedSprite;
class GuildShieldIndicator;
class Label;
class PartyShieldIndicator;
class Shape;
class Sprite;
class StateDot;

// The puppet of another player: the look of its vocation or outfit, "name [Lv n]", a bar, the
// six overhead states, its steps, and a death clip that stays until the server moves it. Never
// culled; its attacks are not shown.
class RemotePlayer : public RemoteEntity {
public:
  static constexpr Vector2 BASE_SPRITE_POSITION{-3, -22};
  static constexpr Vector2 SPRITE_SCALE{0.7444445f, 0.7593824f};
  static constexpr float HP_BAR_WIDTH = 24.0f;
  static constexpr float HP_BAR_HEIGHT = 3.0f;
  // The x value is minus half of HP_BAR_WIDTH, so a full bar runs from -12 to 12, centred on the
  // puppet. Change the two together.
  static constexpr Vector2 HP_BAR_OFFSET{-12, -28};

  RemotePlayer();
  void setup(const Dictionary& payload) override;
  void move_to(const Dictionary& payload) override;
  void set_hp(double hp, double max_hp) override;
  void play_death_animation() override;
  void set_combat_state(std::int64_t state) override;
  void set_pz_state(bool in_pz) override;
  void set_login_protect_state(bool is_protected) override;
  void set_party_state(bool in_party, bool is_leader, bool shared_exp) override;
  void set_guild_state(bool in_guild, const std::string& abbreviation, Color shield_color) override;
  void set_supporter_state(bool is_supporter) override;
  void set_outfit(std::int64_t outfit) override;
  // TargetRegistry::toggle_target() calls this pair when the target moves from one puppet to
  // another.
  void mark_target_indicator() override { _under_attack = true; }
  void clear_target_indicator() override { _under_attack = false; }

  // setup() writes the name and level into the label once; assigning these fields later does not
  // change the shown text.
  std::string character_name;
  std::int64_t level = 1;
  std::int64_t vocation = 0;

  double hp() const { return _hp; }
  double max_hp() const { return _max_hp; }
  std::int64_t outfit() const { return _outfit; }
  const std::string& facing() const { return _facing.facing; }
  bool under_attack() const { return _under_attack; }
  AnimatedSprite& sprite() const { return *_sprite; }
  Label& name_label() const { return *_name; }
  Shape& bar_fill() const { return *_fill; }
  // The fill's present width, from 0 to HP_BAR_WIDTH.
  float bar_width() const { return _bar_width; }
  Sprite& skull() const { return *_skull; }
  StateDot& pz_dot() const { return *_pz; }
  StateDot& login_dot() const { return *_login; }
  PartyShieldIndicator& party_shield() const { return *_party; }
  GuildShieldIndicator& guild_shield() const { return *_guild; }

  void draw(Painter& p) override;

protected:
  void process(double delta) override;

private:
  // Changes only the frames and the sprite's position; the caller chooses the clip to play
  // afterwards.
  void apply_look(std::int64_t look_id);

  AnimatedSprite* _sprite = nullptr;
  Label* _name = nullptr;
  Shape* _fill = nullptr;
  Sprite* _skull = nullptr;
  StateDot* _pz = nullptr;
  StateDot* _login = nullptr;
  PartyShieldIndicator* _party = nullptr;
  GuildShieldIndicator* _guild = nullptr;
  double _hp = 1.0, _max_hp = 1.0;
  float _bar_width = 0;
  // Stays -1 when the payload names no outfit.
  std::int64_t _outfit = -1;
  PuppetLooks::PlayerFacing _facing;
  bool _under_attack = false;
  // Its callbacks capture this puppet's address, so the puppet must not be copied or moved.
  PuppetStepQueue _steps;
};

} // namespace kasdor
