// Arming and casting spells: the request with the aim it remembers, and the result with its
// notices, sound, mana, heal, kill, quest events, effect on the floor and the countdown.
#include "client/player/player_scene.hpp"

#include <cstdio>

#include "client/audio/audio_manager.hpp"
#include "client/effects/area_spell_effect.hpp"
#include "client/effects/attack_projectile.hpp"
#include "client/effects/floor_effects_player.hpp"
#include "client/effects/spell_effect_scenes.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/combat_state_machine.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"
#include "shared/data/spell_data.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {

using namespace readers;

namespace {

// Stands in for the facing while the scene has no combat state machine.
constexpr Vector2 DEFAULT_FACING{0, 1};

// Looks the reason up row by row. One without a row is shown raw, so "silenced" would read "Spell
// failed: silenced".
std::string spell_failure_text(const std::string& reason) {
  struct Row {
    const char* reason;
    const char* text;
  };
  static constexpr Row ROWS[] = {
      {"wrong_vocation", "Your vocation can't use this spell!"},
      {"level_too_low", "Level too low for this spell!"},
      {"on_cooldown", "Spell is still on cooldown."},
      {"on_global_cooldown", "Wait to cast another spell."},
      {"insufficient_mana", "Insufficient mana!"},
      {"out_of_range", "Target out of range!"},
      {"no_line_of_sight", "No line of sight to target!"},
      {"player_not_found", "Player not found!"},
  };
  for (const Row& row : ROWS)
    if (reason == row.reason)
      return row.text;
  return "Spell failed: " + reason;
}

} // namespace

void PlayerScene::set_armed_spell(const std::string& spell_name) {
  // Works as a toggle. With "a" armed, a call with "a" leaves nothing armed, while "b" replaces
  // it. The signal fires in either case, so listeners must read the name to learn which happened.
  armed_spell_name = armed_spell_name == spell_name ? std::string() : spell_name;
  armed_spell_changed.emit();
}

Vector2 PlayerScene::facing_direction() const {
  return combat_state_machine ? combat_state_machine->get_facing_direction() : DEFAULT_FACING;
}

// Sends the request and stores its aim, because the effect is only drawn once the result arrives
// and _spawn_spell_effect reads the aim from these two fields. The target is stored weakly, so a
// pending cast does not keep a dead node alive.
void PlayerScene::cast_spell(const std::string& spell_name, Vector2 target_pos,
                             const std::string& target_name) {
  Node* target = live(target_mob);
  // -1 goes out when there is no live target or it has no entity id.
  const std::int64_t target_id = entity_id_of(target).value_or(-1);
  pending_target_position = target_pos;
  pending_target = target ? target->shared() : std::weak_ptr<Node>();
  if (NetworkClient* client = network_client())
    client->send_cast_spell_request(spell_name, target_id, target_pos, target_name,
                                    facing_direction());
}

void PlayerScene::_on_spell_result(const Dictionary& result) {
  if (!read_bool(result, "ok")) {
    const std::string reason = read_string(result, "reason", "unknown");
    _show_level_notification(spell_failure_text(reason));
    // Only the two cooldown refusals have a sound; the others show just the notice.
    if (reason == "on_cooldown" || reason == "on_global_cooldown")
      if (audio_manager)
        audio_manager->play_fail();
    return;
  }
  // 1
  if (audio_manager)
    audio_manager->play_spell();
  if (stats_manager) {
    // 2, 3
    stats_manager->apply_authoritative_mana(read_real(result, "mana", stats_manager->mp()));
    // There is no fallback for hp: a spell that sends none must not run the heal path at all.
    if (auto hp = opt_finite_real(result, "hp"))
      stats_manager->apply_authoritative_heal(*hp);
  }
  // 4
  if (result.has("healed_target_name")) {
    // A very long name is cut at 255 characters, and the text stays terminated.
    char buf[256];
    std::snprintf(buf, sizeof buf, "Healed %s for +%lld HP!",
                  read_string(result, "healed_target_name").c_str(),
                  static_cast<long long>(read_int(result, "healed_amount", 0)));
    _show_level_notification(buf);
  }
  // 5
  if (read_bool(result, "died")) {
    // These are new totals, each falling back to the present one, whereas xp_gained below is the
    // increase that the gold wallet and the components receive.
    if (stats_manager)
      stats_manager->apply_authoritative_xp(
          read_real(result, "new_xp", stats_manager->xp()),
          read_real(result, "new_max_xp", stats_manager->max_xp()),
          read_int(result, "new_level", stats_manager->level()),
          read_bool(result, "leveled_up", false));
    const double gained = read_real(result, "xp_gained", 0.0);
    if (gold_wallet)
      gold_wallet->gain_xp_progress(gained);
    for (const auto& c : _components)
      c->show_xp_gain(*this, gained);
    if (result.has("quest_events"))
      _apply_quest_events(read_array(result, "quest_events"));
  }
  // 6
  std::shared_ptr<const SpellData> spell =
      SpellSystem::instance().get_spell(read_string(result, "spell_name"));
  // An unknown spell name ends here with neither effect nor countdown. The mana, heal and kill
  // above are already applied by then, since they need no spell data.
  if (!spell)
    return;
  _spawn_spell_effect(*spell);
  // The countdown length comes from the local spell data, not from the result.
  for (const auto& c : _components)
    c->start_spell_cooldown(*this, spell->name, spell->cooldown);
}

// Builds the effect scene of the spell, places it by the spell's placement and, for an offensive
// area spell, starts it. Without a scene path, a floor or an instance nothing is drawn, and the
// caller still starts the cooldown.
void PlayerScene::_spawn_spell_effect(const SpellData& spell) {
  if (spell.effect_scene_path.empty())
    return;
  Screen* s = screen();
  Node* floor = s ? s->current_scene() : nullptr;
  if (!floor)
    return;
  std::shared_ptr<Visual> effect = SpellEffectScenes::instantiate(spell.effect_scene_path);
  if (!effect)
    return;
  effect->set_z_index(FloorEffectsPlayer::EFFECT_Z);
  switch (spell.placement) {
  // Uses the point remembered at the cast, so the effect lands there even if the target has since
  // moved.
  case SpellData::Placement::TARGET_POSITION:
    floor->add_child(effect);
    effect->set_global_position(pending_target_position);
    break;
  // The stored target is tested again, as it may have vanished between request and result. The
  // effect starts at the player, and a projectile is given the target to fly to.
  case SpellData::Placement::SINGLE_TARGET: {
    auto* target = dynamic_cast<Visual*>(live(pending_target));
    // A shot whose target has gone would stay on the floor for good: none is shown.
    if (!target)
      return;
    floor->add_child(effect);
    effect->set_global_position(global_position());
    if (auto* shot = dynamic_cast<AttackProjectile*>(effect.get()))
      shot->setup(0, std::static_pointer_cast<Visual>(target->shared()), SINGLE_TARGET_EFFECT_COLOR,
                  AttackProjectile::Shape::ARROW);
    break;
  }
  // Other placements start at the player. A directional wave is turned by the facing at the time
  // of the result, not of the cast, and this must happen before setup_and_cast below.
  default:
    floor->add_child(effect);
    effect->set_global_position(global_position());
    if (auto* area = dynamic_cast<AreaSpellEffect*>(effect.get()); area && spell.directional_wave)
      area->set_direction(facing_direction());
    break;
  }
  // Runs after every placement that did not return early, and skips effects that are not area
  // effects.
  if (auto* area = dynamic_cast<AreaSpellEffect*>(effect.get()); area && spell.is_offensive())
    area->setup_and_cast(static_cast<int>(spell.roll_damage(0, 0, 0)), damage_label_scene);
}

} // namespace kasdor
