/*
 * Drives a monster puppet from spawn to fade-out. The constructor builds the child nodes and wires
 * the callbacks; setup() must follow, as it loads the species' frames and sizes. Moves go into the
 * step queue, process() advances it each frame, and the queue's callbacks choose the walk and idle
 * clips. Those clips and the attack go through play_clip(), which the culled flag can silence.
 * Death stops the queue, plays "die" if there is one, then fades the node and frees it.
 */
#include "client/entities/remote_monster.hpp"

#include "client/entities/puppet_looks.hpp"
#include "client/entities/target_registry.hpp"
#include "client/markers/floating_labels.hpp"
#include "client/scenes/click_layer.hpp"
#include "engine/click_area.hpp"
#include "engine/label.hpp"
#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "engine/tween.hpp"
#include "platform/readers.hpp"
#include "platform/rng.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

using namespace readers;

namespace {
// The left edge stays at x = 0, so a smaller width empties the bar from the right.
Shape& bar_rect(Node& parent, std::string name, Color color, float width) {
  auto& s = parent.add<Shape>(Shape::Kind::RECT, std::move(name));
  s.set_rect({0, 0, width, RemoteMonster::HP_BAR_HEIGHT});
  s.set_fill(color);
  return s;
}
} // namespace

RemoteMonster::RemoteMonster() : RemoteEntity(Kind::MONSTER, "RemoteMonster") {
  _sprite = &add<AnimatedSprite>(std::string{}, "AnimatedSprite");
  auto& back = bar_rect(*this, "HPBarBackground", {0.2f, 0.2f, 0.2f, 0.9f}, HP_BAR_WIDTH);
  back.set_position({-HP_BAR_WIDTH / 2, -24});
  // The fill is a child of the background, so setup() places both by moving the background alone.
  _fill = &bar_rect(back, "HPBarFill", {0.85f, 0.15f, 0.15f, 1}, HP_BAR_WIDTH);
  _area = &add<ClickArea>("ClickArea");
  _area->set_collision_layer(CLICK_LAYER);
  _area->set_collision_mask(0);
  _steps.on_step_started = [this](Vector2 direction, double) {
    // The present flip is passed in as the earlier mirroring, so a very short sideways step does
    // not turn the sprite.
    PuppetLooks::MonsterWalk walk = PuppetLooks::monster_walk(direction, _sprite->flip_h());
    _sprite->set_flip_h(walk.mirrored);
    play_clip(walk.clip);
  };
  _steps.on_idle = [this] { play_clip("idle"); };
  _sprite->animation_finished.connect(lifetime(), [this](const std::string& clip) {
    if (clip == "attack")
      play_clip("idle");
  });
}

void RemoteMonster::setup(const Dictionary& payload) {
  entity_id = read_int(payload, "entity_id", -1);
  set_position(MovementSystem::snap_to_tile_center(read_vector2(payload, "position")));
  _max_hp = read_real(payload, "max_hp", 1.0);
  add_to_group("enemies");
  _species = read_string(payload, "species");
  PuppetLooks::Species look = PuppetLooks::species(_species);
  _indicator_scale = look.size_multiplier;
  _sprite->set_frames(SpriteFrames::load(look.frames));
  _sprite->set_scale({look.sprite_scale, look.sprite_scale});
  play_clip("idle");
  _area->set_scale({look.size_multiplier, look.size_multiplier});
  // From the foot of its tile up to its bar: a click on the drawn body reaches the monster.
  const float half_tile = static_cast<float>(TileGridConfig::TILE_SIZE) / 2;
  // The area's scale multiplies this rectangle, so the bar height is divided by it first. For
  // "slime_boss", -54 / 1.6 = -33.75, which the scale of 1.6 brings back to -54.
  const float top = look.bar_y / look.size_multiplier;
  _area->set_rect({-half_tile, top, 2 * half_tile, half_tile - top});
  _area->set_owner(*this); // once the puppet is shared: not from the constructor
  _fill->set_rect({0, 0, HP_BAR_WIDTH, HP_BAR_HEIGHT});
  get_node_as<Visual>("HPBarBackground")->set_position({-HP_BAR_WIDTH / 2, look.bar_y});
  // Stored before set_hp() so that the difference there is 0: a monster that spawns wounded shows
  // no damage number and no flash.
  _hp = read_real(payload, "hp", _max_hp);
  set_hp(_hp, _max_hp);
}

// A clip asked for while culled is dropped, not remembered. One the species lacks becomes "idle".
// The clip already playing is not restarted, so walking several tiles the same way does not jump
// back to the first frame at each step.
void RemoteMonster::play_clip(const std::string& clip) {
  if (_culled)
    return;
  const std::string& wanted = _sprite->has_clip(clip) ? clip : std::string("idle");
  if (_sprite->clip() == wanted && _sprite->is_playing())
    return;
  _sprite->play(wanted);
}

void RemoteMonster::move_to(const Dictionary& payload) {
  // Moves that arrive after death are ignored, or they would set the dying body walking again.
  if (_dying)
    return;
  auto to = opt_finite_vector2(payload, "position");
  if (!to)
    return;
  double duration = read_real(payload, "duration", PuppetStepQueue::DEFAULT_STEP_SECONDS);
  _steps.push({*to, duration}, position());
}

void RemoteMonster::process(double delta) {
  if (_steps.walking())
    set_position(_steps.advance(delta, position()));
}

// The damage is worked out from the last known hit points: going from 50 to 38 shows 12, while
// healing or no change only redraws the bar. The ratio is held between 0 and 1, and a maximum of 0
// or less gives an empty bar.
void RemoteMonster::set_hp(double hp, double max_hp) {
  double damage = _hp - hp;
  _hp = hp;
  _max_hp = max_hp;
  float ratio = max_hp > 0 ? static_cast<float>(std::clamp(hp / max_hp, 0.0, 1.0)) : 0.0f;
  _bar_width = HP_BAR_WIDTH * ratio;
  _fill->set_rect({0, 0, _bar_width, HP_BAR_HEIGHT});
  if (damage <= 0)
    return;
  float r = static_cast<float>(Rng::randf_range(-5.0, 5.0));
  DamageLabels::spawn(this, static_cast<int>(damage), DAMAGE_COLOR,
                      global_position() + Vector2{r, -20});
  _sprite->set_modulate(HIT_FLASH);
  if (Screen* s = screen()) {
    AnimatedSprite* sprite = _sprite;
    s->after(HIT_FLASH_DURATION_SEC, lifetime(), [sprite] { sprite->set_modulate({1, 1, 1, 1}); });
  }
}

bool RemoteMonster::set_culled(bool culled) {
  _culled = culled;
  if (culled)
    _sprite->pause();
  else
    _sprite->resume();
  return true;
}

void RemoteMonster::play_attack() {
  play_clip("attack");
  // Two lunges running together would both write the sprite's position. The old one is stopped,
  // and the new one starts from wherever the sprite is, so it does not jump.
  if (_lunge)
    _lunge->kill();
  _lunge = nullptr;
  Screen* s = screen();
  if (!s)
    return;
  float out = _sprite->flip_h() ? -ATTACK_LUNGE_DISTANCE : ATTACK_LUNGE_DISTANCE;
  AnimatedSprite* sprite = _sprite;
  auto set = [sprite](Vector2 p) { sprite->set_position(p); };
  Tween& t = s->create_tween(_sprite->lifetime());
  t.tween_vector2(_sprite->position(), {out, 0}, ATTACK_LUNGE_DURATION_SEC, set);
  t.chain().tween_vector2({out, 0}, {0, 0}, ATTACK_LUNGE_DURATION_SEC, set);
  t.finished.connect(lifetime(), [this, &t] {
    // Cleared only if this lunge is still the current one, so that a newer lunge is not forgotten.
    if (_lunge == &t)
      _lunge = nullptr;
  });
  _lunge = &t;
}

// Only the change into combat adds the "!" label; repeated calls with the same value do nothing.
// The label goes after a short time, while draw() shows the black frame for as long as the flag is
// set.
void RemoteMonster::set_combat_indicator(bool active) {
  if (_in_combat == active)
    return;
  _in_combat = active;
  if (!active)
    return;
  auto& alert = add<Label>("!", "DetectionAlert");
  alert.set_font_size(16);
  alert.set_font_color({1, 0.85f, 0, 1});
  alert.set_outline(3, {0, 0, 0, 1});
  alert.set_position({-4, -34});
  if (Screen* s = screen()) {
    Label* raw = &alert;
    s->after(DETECTION_ALERT_DURATION_SEC, alert.lifetime(), [raw] { raw->queue_free(); });
  }
}

void RemoteMonster::mark_target_indicator() { _under_attack = true; }
void RemoteMonster::clear_target_indicator() { _under_attack = false; }

bool RemoteMonster::play_death() {
  TargetRegistry::release_target(*this);
  _dying = true;
  // Emptying the queue does not call on_idle, so no "idle" clip gets in the way of the death.
  _steps.clear();
  if (_sprite->clip_frame_count("die") > 0 && is_inside_tree()) {
    // The signal also reports other clips, hence the check for "die". It is connected before the
    // clip starts.
    _sprite->animation_finished.connect(lifetime(), [this](const std::string& clip) {
      if (clip == "die" && is_inside_tree() && !is_queued_for_deletion())
        start_fade();
    });
    // Played directly, because play_clip() would drop it for a culled monster.
    _sprite->play("die");
  } else {
    start_fade();
  }
  return true;
}

// Without a screen there is no tween to wait for, so the node is freed at once.
void RemoteMonster::start_fade() {
  Screen* s = screen();
  if (!s) {
    queue_free();
    return;
  }
  Tween& t = s->create_tween(lifetime());
  t.tween_float(
      1.0f, 0.0f, DEATH_FADE_DURATION_SEC,
      [this](float a) {
        // Only the alpha is replaced, keeping the puppet's tint. The hit flash colours the sprite
        // instead, so the two do not overwrite each other.
        Color m = modulate();
        m.a = a;
        set_modulate(m);
      },
      Ease::LINEAR, DEATH_FADE_DELAY_SEC);
  t.chain().callback([this] {
    if (is_inside_tree())
      queue_free();
  });
}

void RemoteMonster::draw(Painter& p) {
  if (_in_combat) {
    float side = 28 * _indicator_scale;
    p.rect_outline({-side / 2, -side / 2, side, side}, {0, 0, 0, 1}, 2);
  }
  // The red frame is smaller and drawn last, so both stay visible together. At an indicator scale
  // of 1.6 the sides are 44.8 for the black one and 38.4 for the red.
  if (_under_attack) {
    float side = 24 * _indicator_scale;
    p.rect_outline({-side / 2, -side / 2, side, side}, {1, 0, 0, 1}, 3);
  }
}

} // namespace kasdor
