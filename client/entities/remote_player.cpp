/*
 * Turns server updates into the looks of a player puppet. setup() builds the child nodes and then
 * passes the payload's states through the same setters that later updates use. Movement runs
 * through the step queue: move_to() pushes a step, process() advances the position while the queue
 * walks, and the queue's callbacks switch the clip. The setters use the child pointers unchecked,
 * so setup() has to run before them.
 */
#include "client/entities/remote_player.hpp"

#include <algorithm>
#include <cstdio>

#include "client/markers/floating_labels.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/scenes/click_layer.hpp"
#include "engine/click_area.hpp"
#include "engine/label.hpp"
#include "engine/painter.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "platform/readers.hpp"
#include "platform/rng.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

using namespace readers;

namespace {
constexpr float OVERHEAD_Y = -34;
constexpr float GUILD_Y = -52;

// The buffer needs at most 27 bytes: 5 for " [Lv ", 20 for the longest 64-bit number with its
// sign, the bracket and the final null.
std::string name_text(const std::string& name, std::int64_t level) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " [Lv %lld]", static_cast<long long>(level));
  return name + buf;
}
} // namespace

RemotePlayer::RemotePlayer() : RemoteEntity(Kind::PLAYER, "RemotePlayer") {
  // Both callbacks use _sprite, which is null until setup() has run, so no step may be pushed
  // before that.
  _steps.on_step_started = [this](Vector2 direction, double) {
    // The facing is kept after the step ends, so the idle clip looks the way the puppet last
    // walked.
    _facing = PuppetLooks::player_facing(direction, _facing);
    _sprite->set_flip_h(_facing.mirrored);
    _sprite->play("walk_" + _facing.facing);
  };
  _steps.on_idle = [this] { _sprite->play("idle_" + _facing.facing); };
}

void RemotePlayer::setup(const Dictionary& payload) {
  entity_id = read_int(payload, "entity_id", -1);
  set_position(MovementSystem::snap_to_tile_center(read_vector2(payload, "position")));
  // Read before "hp", because it is the fallback when the payload has no "hp".
  _max_hp = read_real(payload, "max_hp", 1.0);
  character_name = read_string(payload, "character_name");
  level = read_int(payload, "level", 1);
  vocation = read_int(payload, "vocation", VocationData::KNIGHT);
  _outfit = read_int(payload, "outfit", -1);

  _sprite = &add<AnimatedSprite>(std::string{}, "AnimatedSprite");
  _sprite->set_scale(SPRITE_SCALE);
  apply_look(PuppetLooks::look_id(vocation, _outfit));
  _sprite->play("idle_down");

  _name = &add<Label>(name_text(character_name, level), "NameLabel");
  _name->set_font_size(8);
  _name->set_font_color({1, 1, 1, 1});
  _name->set_outline(2, {0, 0, 0, 1});
  _name->set_h_align(HAlign::CENTER);
  _name->set_v_align(VAlign::CENTER);
  _name->set_position({-20, -40});
  _name->set_size({40, 12});

  std::shared_ptr<Sprite> skull = SkullIndicator::make(OVERHEAD_Y);
  // The child list keeps the node alive; this raw pointer is only for the setters and is valid as
  // long as the node stays a child.
  _skull = skull.get();
  add_child(skull);
  std::shared_ptr<StateDot> pz = PZIndicator::make(OVERHEAD_Y);
  _pz = pz.get();
  add_child(pz);
  std::shared_ptr<StateDot> login = LoginProtectIndicator::make(OVERHEAD_Y);
  _login = login.get();
  add_child(login);
  std::shared_ptr<PartyShieldIndicator> party = PartyShieldIndicator::make(OVERHEAD_Y);
  _party = party.get();
  add_child(party);
  _party->follow_label(*_name);
  std::shared_ptr<GuildShieldIndicator> guild = GuildShieldIndicator::make(GUILD_Y);
  _guild = guild.get();
  add_child(guild);

  // This group is what makes TargetRegistry::is_targetable() accept the puppet.
  add_to_group("pvp_targets");
  auto& area = add<ClickArea>("ClickArea");
  area.set_collision_layer(CLICK_LAYER);
  area.set_collision_mask(0);
  area.set_owner(*this);
  area.set_rect({-16, -16, 32, 32});

  // The states come after all the indicators and the name label, since these setters write
  // straight to those nodes.
  set_combat_state(read_int(payload, "combat_state", 0));
  set_pz_state(read_bool(payload, "in_pz"));
  set_login_protect_state(read_bool(payload, "login_protected"));
  set_party_state(read_bool(payload, "in_party"), read_bool(payload, "is_leader"),
                  read_bool(payload, "shared_exp_enabled"));
  set_guild_state(read_bool(payload, "in_guild"), read_string(payload, "guild_abbreviation"),
                  read_color(payload, "guild_shield_color", {1, 1, 1, 1}));
  set_supporter_state(read_bool(payload, "is_supporter"));

  auto& back = add<Shape>(Shape::Kind::RECT, "HPBarBackground");
  back.set_rect({HP_BAR_OFFSET.x, HP_BAR_OFFSET.y, HP_BAR_WIDTH, HP_BAR_HEIGHT});
  back.set_fill({0.2f, 0.2f, 0.2f, 1});
  _fill = &add<Shape>(Shape::Kind::RECT, "HPBarFill");
  _fill->set_fill({0.1f, 0.8f, 0.1f, 1});
  // Storing _hp before the call makes the change in set_hp() zero, so the bar gets its first width
  // without a floating label.
  _hp = read_real(payload, "hp", _max_hp);
  set_hp(_hp, _max_hp);
}

void RemotePlayer::apply_look(std::int64_t look_id) {
  PuppetLooks::Vocation look = PuppetLooks::vocation(look_id);
  _sprite->set_frames(SpriteFrames::load(look.frames));
  // The position is worked out from the base each time, so the offsets of successive outfits do
  // not add up.
  _sprite->set_position(BASE_SPRITE_POSITION + look.offset);
}

void RemotePlayer::move_to(const Dictionary& payload) {
  // An update without a usable position is dropped, and the steps already queued go on.
  auto to = opt_finite_vector2(payload, "position");
  if (!to)
    return;
  double duration = read_real(payload, "duration", PuppetStepQueue::DEFAULT_STEP_SECONDS);
  _steps.push({*to, duration}, position());
}

void RemotePlayer::process(double delta) {
  if (_steps.walking())
    set_position(_steps.advance(delta, position()));
}

void RemotePlayer::set_hp(double hp, double max_hp) {
  // Taken before _hp is overwritten: going from 80 to 65 gives -15, which shows a damage label of
  // 15.
  double change = hp - _hp;
  _hp = hp;
  _max_hp = max_hp;
  // A maximum of zero or less gives an empty bar and avoids the division. Otherwise the clamp
  // keeps the fill inside the background: 65 of 100 is 15.6 wide, and 120 of 100 stays at 24.
  float ratio = max_hp > 0 ? static_cast<float>(std::clamp(hp / max_hp, 0.0, 1.0)) : 0.0f;
  _bar_width = HP_BAR_WIDTH * ratio;
  _fill->set_rect({HP_BAR_OFFSET.x, HP_BAR_OFFSET.y, _bar_width, HP_BAR_HEIGHT});
  if (change == 0)
    return;
  // The random sideways shift keeps labels from quick successive changes from all starting at the
  // same spot.
  float r = static_cast<float>(Rng::randf_range(-5.0, 5.0));
  if (change < 0) {
    DamageLabels::spawn(this, static_cast<int>(-change), {1, 1, 0, 1},
                        global_position() + Vector2{r, -20});
  } else {
    // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    DamageLabels::spawn_text(this, "+" + std::to_string(static_cast<long long>(change)),
                             {0, 1, 0, 1}, global_position() + Vector2{r, -35});
#pragma GCC diagnostic pop
  }
}

void RemotePlayer::play_death_animation() {
  // Emptied before the clip changes, so a waiting step cannot replace the death clip with a walk
  // clip. A later move_to() can still start a walk.
  _steps.clear();
  if (_sprite->has_clip("die"))
    _sprite->play("die");
}

// The one state value decides both whether the skull shows and its tint.
void RemotePlayer::set_combat_state(std::int64_t state) {
  int s = static_cast<int>(state);
  _skull->set_visible(SkullIndicator::should_show(s));
  _skull->set_self_modulate(SkullIndicator::tint_for(s));
}

void RemotePlayer::set_pz_state(bool in_pz) { _pz->set_visible(in_pz); }

void RemotePlayer::set_login_protect_state(bool is_protected) { _login->set_visible(is_protected); }

void RemotePlayer::set_party_state(bool in_party, bool is_leader, bool shared_exp) {
  _party->set_visible(PartyShieldIndicator::should_show(in_party));
  _party->set_tint(PartyShieldIndicator::tint_for(is_leader, shared_exp));
}

void RemotePlayer::set_guild_state(bool in_guild, const std::string& abbreviation,
                                   Color shield_color) {
  _guild->set_state(in_guild, abbreviation, shield_color);
}

void RemotePlayer::set_supporter_state(bool is_supporter) {
  _name->set_font_color(SupporterIndicator::name_color(is_supporter));
}

void RemotePlayer::set_outfit(std::int64_t outfit) {
  _outfit = outfit;
  // The clip and the mirroring are read before apply_look() swaps the frames and are put back
  // afterwards, so a change of outfit in mid-walk keeps the walk clip and its direction.
  std::string playing = _sprite->clip();
  bool flip = _sprite->flip_h();
  apply_look(PuppetLooks::look_id(vocation, _outfit));
  _sprite->set_flip_h(flip);
  // The check runs against the new frames; a clip they lack falls back to "idle_down".
  if (!playing.empty() && _sprite->has_clip(playing))
    _sprite->play(playing);
  else
    _sprite->play("idle_down");
}

void RemotePlayer::draw(Painter& p) {
  if (_under_attack)
    p.rect_outline({-12, -12, 24, 24}, {1, 0, 0, 1}, 3);
}

} // namespace kasdor
