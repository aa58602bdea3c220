#pragma once

#include <string>

#include "client/entities/puppet_step_queue.hpp"
#include "client/entities/remote_entity.hpp"

namespace kasdor {

class AnimatedSprite;
class ClickArea;
class Shape;
class Tween;

// The puppet of a monster (the monster puppet scene): its species' sprite, a hit-point bar and a
// click area on the click layer. It walks the steps it is sent, shows damage, its chase and
// target marks, its attacks and its death; far away it pauses its clip.
class RemoteMonster : public RemoteEntity {
public:
  static constexpr float HP_BAR_WIDTH = 24.0f;
  static constexpr float HP_BAR_HEIGHT = 3.0f;
  static constexpr double HIT_FLASH_DURATION_SEC = 0.15;
  static constexpr double DEATH_FADE_DELAY_SEC = 0.2;
  static constexpr double DEATH_FADE_DURATION_SEC = 0.5;
  static constexpr float ATTACK_LUNGE_DISTANCE = 6.0f;
  static constexpr double ATTACK_LUNGE_DURATION_SEC = 0.1;
  static constexpr double DETECTION_ALERT_DURATION_SEC = 1.2;
  static constexpr Color HIT_FLASH{2.0f, 0.3f, 0.3f, 1};
  static constexpr Color DAMAGE_COLOR{1, 1, 0, 1};

  // Builds the scene: "AnimatedSprite", "HPBarBackground" with "HPBarFill", "ClickArea".
  RemoteMonster();

  void setup(const Dictionary& payload) override;
  void move_to(const Dictionary& payload) override;
  void set_hp(double hp, double max_hp) override;
  bool set_culled(bool culled) override;
  void play_attack() override;
  void set_combat_indicator(bool active) override;
  bool play_death() override;
  void mark_target_indicator() override;
  void clear_target_indicator() override;

  // Every clip change but the death's: nothing while culled; a missing clip plays "idle".
  void play_clip(const std::string& clip);

  double hp() const { return _hp; }
  double max_hp() const { return _max_hp; }
  bool in_combat() const { return _in_combat; }
  bool under_attack() const { return _under_attack; }
  bool culled() const { return _culled; }
  bool dying() const { return _dying; }
  float indicator_scale() const { return _indicator_scale; }
  const std::string& species() const { return _species; }
  AnimatedSprite& sprite() const { return *_sprite; }
  Shape& bar_fill() const { return *_fill; }
  float bar_width() const { return _bar_width; }
  ClickArea& click_area() const { return *_area; }
  const PuppetStepQueue& steps() const { return _steps; }

  void draw(Painter& p) override;

protected:
  void process(double delta) override;

private:
  void start_fade();

  AnimatedSprite* _sprite = nullptr;
  Shape* _fill = nullptr;
  ClickArea* _area = nullptr;
  std::string _species;
  double _hp = 1.0, _max_hp = 1.0;
  float _bar_width = 0;
  bool _in_combat = false;
  bool _under_attack = false;
  bool _culled = false;
  bool _dying = false;
  float _indicator_scale = 1.0f;
  PuppetStepQueue _steps;
  Tween* _lunge = nullptr;
};

} // namespace kasdor
