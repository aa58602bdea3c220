/*
 * Turns server answers and pushes into changes of the player's scene. on_start_up() is called once
 * per start-up step and connects the handlers belonging to that step. Many handlers only store a
 * figure in OwnCharacter, whose changed signal comes back through follow_own_character() to the
 * matching _update_ method, so the HUD is redrawn from the stored state; others act directly on
 * the stats, the backpack, the walker or an icon. Most reads of a figure pass the current value as
 * default, so a key absent from a payload leaves that figure alone.
 */
#include "client/player/player_results_component.hpp"

#include <cmath>
#include <cstdio>

#include "client/managers/equipment_manager.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/markers/floating_labels.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/network/network_client.hpp"
#include "client/player/death_screen.hpp"
#include "client/player/player_results_ports.hpp"
#include "client/player/player_scene_relay.hpp"
#include "client/player/targeting_manager.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/slider.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/systems/stamina_system.hpp"

namespace kasdor {

using namespace readers;
using Step = PlayerSceneComponent::Step;
using Field = OwnCharacter::Field;

namespace {

constexpr Color WHITE{1, 1, 1, 1};

// The HUD training line when the HUD did not place one: under the vocation line.
constexpr Rect2 TRAINING_HUD_RECT{4, 14, 120, 10};

// Null when the scene has no canvas layer, when no child has the name, or when the child is of
// another type; callers test the result and skip the update.
template <typename T> T* hud_node(PlayerScene& scene, const char* name) {
  return scene.canvas_layer ? dynamic_cast<T*>(scene.canvas_layer->find_child(name, false))
                            : nullptr;
}

// The status screen's lines, wherever the HUD put the screen.
template <typename T> T* status_node(PlayerScene& scene, const char* name) {
  Node* screen = scene.find_child("StatusScreen", true);
  return screen ? dynamic_cast<T*>(screen->find_child(name, true)) : nullptr;
}

} // namespace

// Leaves the walker null on purpose: the first start-up step then builds a SceneWalker, which
// needs the scene.
PlayerResultsComponent::PlayerResultsComponent()
    : PlayerResultsComponent(std::make_shared<MapManagerFloorSwitch>(), nullptr) {}

// A null floor port is replaced at once, so *_floors can be dereferenced without a test later.
PlayerResultsComponent::PlayerResultsComponent(std::shared_ptr<FloorSwitchPort> floors,
                                               std::shared_ptr<PlayerWalkerPort> walker)
    : _floors(floors ? std::move(floors) : std::make_shared<MapManagerFloorSwitch>()),
      _walker(std::move(walker)) {}

// Defined here, where DeathScreen is a complete type, because destroying the owned death screen
// needs its full definition.
PlayerResultsComponent::~PlayerResultsComponent() = default;

// Null is ignored, so a walker once set is never lost. It may be called after start-up too: the
// death screen gets the walker through a lambda that reads _walker at each use.
void PlayerResultsComponent::set_walker(std::shared_ptr<PlayerWalkerPort> walker) {
  if (walker)
    _walker = std::move(walker);
}

// Used by the handlers of pushes that name an entity, which drop those meant for another one. A
// missing entity_id reads as -1.
bool PlayerResultsComponent::is_own(const Dictionary& payload) const {
  return read_int(payload, "entity_id", -1) == PlayerSceneRelay::own_entity_id();
}

void PlayerResultsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  // Whichever step comes first sets up the scene, walker and death screen; later steps find _scene
  // set and only connect. The walker must exist before the move handlers are connected, since they
  // use it without a test.
  if (!_scene) {
    _scene = &scene;
    if (!_walker)
      _walker = std::make_shared<SceneWalker>(scene);
    _death = std::make_unique<DeathScreen>(scene, *_floors,
                                           [this]() -> PlayerWalkerPort& { return *_walker; });
  }
  // Connections end with the scene's lifetime token. The handlers capture this, so the component
  // has to last at least as long as that token.
  const LifetimeToken life = scene.lifetime();
  using D = const Dictionary&;
  switch (step) {
  case Step::CONNECT_STATS:
    if (scene.stats_manager)
      scene.stats_manager->player_died.connect(life, [this] { die(); });
    break;
  case Step::CONNECT_BUTTONS:
    if (auto* pk = hud_node<Button>(scene, "PkModeButton"))
      pk->pressed.connect(life, [this] { _on_pk_mode_button_pressed(); });
    break;
  case Step::CONNECT_TARGETING:
    if (scene.targeting_manager)
      scene.targeting_manager->path_found.connect(
          life, [this](const SharedTilePath& path) { _on_path_found(path); });
    break;
  case Step::CONNECT_RESULTS:
    if (!client)
      break;
    client->attack_result_received.connect(life, [this](D r) { _on_attack_result(r); });
    client->pickup_result_received.connect(life, [this](D r) { _on_pickup_result(r); });
    client->monster_attack_received.connect(life, [this](D r) { _on_monster_attack(r); });
    client->market_data_received.connect(life, [this](D r) { _on_market_data(r); });
    // Guild answers end up in the coin handler because the coin balance is all that is taken from
    // them here.
    client->create_guild_result_received.connect(life, [this](D r) { _on_coin_result(r); });
    client->guild_info_result_received.connect(life, [this](D r) { _on_coin_result(r); });
    break;
  case Step::CONNECT_NPC_PANELS:
    if (client)
      client->training_update_received.connect(life, [this](D r) { _on_training_update(r); });
    break;
  case Step::CONNECT_PUSHES:
    // Connected before the client test, so the HUD follows OwnCharacter even when there is no
    // network client.
    scene.own_character().changed.connect(life, [this](Field f) { follow_own_character(f); });
    if (!client)
      break;
    client->stamina_update_received.connect(life, [this](D r) { _on_stamina_update(r); });
    client->player_state_update_received.connect(life, [this](D r) { _on_player_state_update(r); });
    client->player_pz_state_received.connect(life, [this](D r) { _on_player_pz_state(r); });
    client->player_login_protect_state_received.connect(
        life, [this](D r) { _on_player_login_protect_state(r); });
    client->player_party_state_received.connect(life, [this](D r) { _on_player_party_state(r); });
    client->player_guild_state_received.connect(life, [this](D r) { _on_player_guild_state(r); });
    client->shop_purchase_result_received.connect(life,
                                                  [this](D r) { _on_shop_purchase_result(r); });
    client->hunt_helper_purchase_result_received.connect(life, [this](D r) { _on_coin_result(r); });
    client->player_supporter_state_received.connect(life,
                                                    [this](D r) { _on_player_supporter_state(r); });
    client->pvp_attack_result_received.connect(life, [this](D r) { _on_pvp_attack_result(r); });
    client->ally_heal_result_received.connect(life, [this](D r) { _on_ally_heal_result(r); });
    client->move_result_received.connect(life, [this](D r) { _on_move_result(r); });
    client->move_unreachable_received.connect(life, [this](D r) { _on_move_unreachable(r); });
    break;
  case Step::FILL_HUD:
    // The HUD line of the training time, when the HUD has none of its own.
    if (scene.canvas_layer && !hud_node<Label>(scene, "TrainingHudLabel")) {
      auto& label = scene.canvas_layer->add<Label>(std::string(), "TrainingHudLabel");
      label.set_rect(TRAINING_HUD_RECT);
      label.set_font_size(7);
      label.set_outline(2, {0, 0, 0, 1});
      label.set_font_color({0.6f, 1.0f, 0.6f, 1});
      // Hidden until _update_training_time_label() finds training time left.
      label.hide();
    }
    break;
  default:
    break;
  }
}

// Reached through OwnCharacter's changed signal. A new HUD element that mirrors a stored figure
// needs a case here; fields without one are ignored.
void PlayerResultsComponent::follow_own_character(Field field) {
  switch (field) {
  case Field::STAMINA:
    _update_stamina_bar();
    break;
  case Field::TRAINING:
    _update_training_time_label();
    break;
  case Field::PK_MODE:
    _update_pk_mode_button();
    break;
  case Field::COMBAT_STATE:
    _update_own_skull_indicator();
    break;
  case Field::IN_PZ:
    _update_own_pz_indicator();
    break;
  case Field::LOGIN_PROTECT:
    _update_own_login_protect_indicator();
    break;
  default:
    break;
  }
}

// The scene argument is not used: the label is placed by the scene stored at start-up, so before
// that nothing is shown.
void PlayerResultsComponent::show_xp_gain(PlayerScene&, double amount) {
  _show_xp_gain_label(amount);
}

// --- own attacks, pickups, hits -----------------------------------------------------------------

void PlayerResultsComponent::_on_attack_result(const Dictionary& result) {
  if (!_scene)
    return;
  PlayerScene& scene = *_scene;
  // A missing "ok" counts as a failure, and nothing is applied from a failed attack.
  if (!read_bool(result, "ok", false)) {
    Log::info("Ataque falhou: " + read_string(result, "reason", "unknown"));
    return;
  }
  if (const Variant* equipment = result.find("equipment");
      equipment && equipment->is_dictionary() && scene.equipment_manager) {
    // Handled before the "died" test, so equipment sent with any successful hit is taken over, not
    // just with a killing one. The bonuses are recalculated from the new set before the UI is
    // redrawn.
    scene.equipment_manager->set_equipment(equipment->as_dictionary());
    scene.equipment_manager->_recalculate_bonuses();
    scene.equipment_manager->update_ui();
  }
  // Everything below is the reward of a kill: experience, wallet progress, the floating label and
  // quest events.
  if (!read_bool(result, "died", false))
    return;
  if (StatsManager* stats = scene.stats_manager)
    stats->apply_authoritative_xp(
        read_real(result, "new_xp", stats->xp()), read_real(result, "new_max_xp", stats->max_xp()),
        read_int(result, "new_level", stats->level()), read_bool(result, "leveled_up", false));
  // The gain is a separate key from the new total: the total goes to the stats, the gain feeds the
  // wallet's progress and the label. Missing, it is 0 and no label appears.
  const double gained = read_real(result, "xp_gained", 0.0);
  if (scene.gold_wallet)
    scene.gold_wallet->gain_xp_progress(gained);
  _show_xp_gain_label(gained);
  if (result.has("quest_events"))
    scene._apply_quest_events(read_array(result, "quest_events"));
}

void PlayerResultsComponent::_show_xp_gain_label(double amount) {
  // The finite test is needed beside the comparison, because NaN <= 0 is false and would let NaN
  // through to the rounding.
  if (!_scene || !std::isfinite(amount) || amount <= 0)
    return;
  char text[48];
  // Halves round away from zero, so 12.5 is shown as "+13 XP".
  std::snprintf(text, sizeof text, "+%lld XP",
                static_cast<long long>(whole_numbers::round_half_away(amount)));
  const Vector2 at = _scene->global_position();
  DamageLabels::spawn_text(_scene, text, XP_GAIN_COLOR,
                           {at.x + XP_GAIN_OFFSET.x, at.y + XP_GAIN_OFFSET.y},
                           _scene->damage_label_scene);
}

void PlayerResultsComponent::_on_pickup_result(const Dictionary& result) {
  if (!_scene)
    return;
  PlayerScene& scene = *_scene;
  if (!read_bool(result, "ok", false)) {
    const std::string reason = read_string(result, "reason", "unknown");
    // The one refusal the player is told about on screen; the others are only logged.
    if (reason == "inventory_full")
      scene._show_level_notification("Backpack is full");
    Log::info("Pickup falhou: " + reason);
    return;
  }
  const std::int64_t gained = read_int(result, "gold_gained", 0);
  // The gain goes to the scene as a difference, while "gold" is a total that replaces the stored
  // bank gold. Without a positive gain neither is touched.
  if (gained > 0) {
    scene.gain_gold(gained);
    OwnCharacter& own = scene.own_character();
    own.set_bank_gold(read_int(result, "gold", own.bank_gold()));
  }
  // A missing or non-array "items" keeps the backpack as it is; an array replaces it as a whole
  // rather than adding to it.
  if (const Variant* items = result.find("items"); items && items->is_array())
    PlayerSceneRelay::replace_backpack(scene, items->as_array());
  const std::string message = read_string(result, "message");
  if (!message.empty())
    scene._show_level_notification(message);
}

void PlayerResultsComponent::_on_monster_attack(const Dictionary& result) {
  if (!_scene || !_scene->stats_manager)
    return;
  StatsManager& stats = *_scene->stats_manager;
  // The hit points come from the server as new totals and are not worked out from the damage,
  // which is passed along as a figure of its own.
  stats.apply_authoritative_damage(read_real(result, "player_hp", stats.hp()),
                                   read_real(result, "player_max_hp", stats.max_hp()),
                                   read_int(result, "damage", 0), _scene->damage_label_scene);
}

void PlayerResultsComponent::_on_pvp_attack_result(const Dictionary& result) {
  if (!_scene || !_scene->stats_manager)
    return;
  StatsManager& stats = *_scene->stats_manager;
  // Same path as a monster's hit, but this payload names its totals "hp" and "max_hp" instead of
  // "player_hp" and "player_max_hp".
  stats.apply_authoritative_damage(read_real(result, "hp", stats.hp()),
                                   read_real(result, "max_hp", stats.max_hp()),
                                   read_int(result, "damage", 0), _scene->damage_label_scene);
}

void PlayerResultsComponent::_on_ally_heal_result(const Dictionary& result) {
  if (!_scene)
    return;
  // The heal sets the new total from "hp"; "healed" is used in the message alone, which is shown
  // even without a stats manager.
  if (StatsManager* stats = _scene->stats_manager)
    stats->apply_authoritative_heal(read_real(result, "hp", stats->hp()));
  char text[160];
  // snprintf cuts a very long healer name at the buffer's end. The temporary string behind c_str()
  // lives until the call has returned.
  std::snprintf(text, sizeof text, "%s healed you for +%lld HP!",
                read_string(result, "healer_name", "?").c_str(),
                static_cast<long long>(read_int(result, "healed", 0)));
  _scene->_show_level_notification(text);
}

// --- movement -----------------------------------------------------------------------------------

void PlayerResultsComponent::hide_click_indicator() {
  // Does nothing before start-up or when the scene has no indicator.
  if (ClickIndicator* indicator = _scene ? _scene->click_indicator() : nullptr)
    indicator->hide();
}

void PlayerResultsComponent::_on_path_found(const SharedTilePath& path) {
  if (!_scene)
    return;
  PlayerScene& scene = *_scene;
  // Done before the empty test: a new path request gives up the pending loot even when no way was
  // found.
  scene.target_loot.reset();
  if (!path || path->empty())
    return;
  // Copied before the erase, because a path of a single point is empty afterwards and back() would
  // then be invalid. For points A, B, C the walker gets B, C and the destination C.
  const Vector2 destination = path->back();
  // In place: the path overlay holds the same list.
  path->erase(path->begin());
  _walker->take_path(path, destination);
  scene.is_moving_to_target = true;
  if (ClickIndicator* indicator = scene.click_indicator()) {
    indicator->set_global_position(destination);
    indicator->show();
  }
}

void PlayerResultsComponent::_on_move_result(const Dictionary& result) {
  // Here a missing "ok" counts as success, unlike in the other results, so a plain confirmation
  // does not interrupt the walk.
  if (read_bool(result, "ok", true))
    return;
  _walker->clear_path();
  hide_click_indicator();
}

void PlayerResultsComponent::_on_move_unreachable(const Dictionary&) {
  if (!_scene)
    return;
  // Stops the walk as a refused move does, and adds a message at the player's position.
  _walker->clear_path();
  hide_click_indicator();
  const Vector2 at = _scene->global_position();
  MessageLabels::spawn_text(_scene, "There is no way.", WHITE,
                            {at.x + NO_WAY_OFFSET.x, at.y + NO_WAY_OFFSET.y});
}

// --- stamina and training -----------------------------------------------------------------------

std::string PlayerResultsComponent::stamina_text(double stamina_minutes, double bonus_minutes) {
  // The sum is cut to whole minutes, not rounded, and never falls below zero. 2490.7 minutes with
  // a bonus of 30.5 make 2521.2, cut to 2521 and shown as "42:01".
  const std::int64_t total =
      std::max<std::int64_t>(0, whole_numbers::truncate(stamina_minutes + bonus_minutes));
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(total / 60),
                static_cast<long long>(total % 60));
  return text;
}

std::string PlayerResultsComponent::training_text(std::int64_t seconds) {
  // Zero and negative times share this text, so the division below sees positive seconds only.
  if (seconds <= 0)
    return "No training hours.";
  char text[64];
  // Leftover seconds are dropped: 3725 gives "01h 02m", and 59 gives "00h 00m". Two digits are the
  // minimum, so 100 hours are shown in full.
  std::snprintf(text, sizeof text, "Training Time: %02lldh %02lldm",
                static_cast<long long>(seconds / 3600),
                static_cast<long long>((seconds % 3600) / 60));
  return text;
}

void PlayerResultsComponent::_on_stamina_update(const Dictionary& payload) {
  if (!_scene)
    return;
  OwnCharacter& own = _scene->own_character();
  // Either figure may come alone; the other is written back unchanged. The bar is redrawn through
  // the changed signal, not from here.
  own.set_stamina(read_real(payload, "stamina_minutes", own.stamina_minutes()),
                  read_real(payload, "bonus_stamina_minutes", own.bonus_stamina_minutes()));
}

void PlayerResultsComponent::_update_stamina_bar() {
  if (!_scene)
    return;
  PlayerScene& scene = *_scene;
  const OwnCharacter& own = scene.own_character();
  const bool bonus = own.bonus_stamina_minutes() > 0.0;
  if (auto* bar = status_node<ProgressBar>(scene, "StaminaBarProgress")) {
    // The scale reaches to twice the normal maximum to leave room for the bonus on top. Full
    // stamina without a bonus therefore fills half of the bar.
    bar->set_range(0, 2 * StaminaSystem::MAX_STAMINA_MINUTES);
    bar->set_value(own.stamina_minutes() + own.bonus_stamina_minutes());
    Color tint = bonus ? STAMINA_BONUS_TINT : WHITE;
    // Only the colour changes; the alpha set elsewhere on the bar is kept.
    tint.a = bar->modulate().a;
    bar->set_modulate(tint);
  }
  if (auto* label = status_node<Label>(scene, "StaminaLabel"))
    label->set_text(stamina_text(own.stamina_minutes(), own.bonus_stamina_minutes()));
}

void PlayerResultsComponent::_on_training_update(const Dictionary& payload) {
  if (!_scene)
    return;
  OwnCharacter& own = _scene->own_character();
  // Stores the time and leaves both labels to _update_training_time_label().
  own.set_training_seconds(read_int(payload, "training_seconds", own.training_seconds()));
}

void PlayerResultsComponent::_update_training_time_label() {
  if (!_scene)
    return;
  const std::int64_t seconds = _scene->own_character().training_seconds();
  const std::string text = training_text(seconds);
  if (auto* line = status_node<Label>(*_scene, "TrainingTimeLabel"))
    line->set_text(text);
  if (auto* hud = hud_node<Label>(*_scene, "TrainingHudLabel")) {
    hud->set_text(text);
    // The HUD line disappears when the time runs out, while the status screen keeps its line and
    // then reads "No training hours."
    hud->set_visible(seconds > 0);
  }
}

// --- own states ---------------------------------------------------------------------------------

void PlayerResultsComponent::_on_player_state_update(const Dictionary& payload) {
  if (!_scene || !is_own(payload))
    return;
  OwnCharacter& own = _scene->own_character();
  // The skull icon follows through the changed signal and _update_own_skull_indicator().
  own.set_combat_state(read_int(payload, "combat_state", own.combat_state()));
}

void PlayerResultsComponent::_update_own_skull_indicator() {
  if (!_scene || !_scene->own_skull_icon)
    return;
  const int state = static_cast<int>(_scene->own_character().combat_state());
  // Visibility and tint both derive from the stored combat state, so they are set together on each
  // change.
  _scene->own_skull_icon->set_visible(SkullIndicator::should_show(state));
  _scene->own_skull_icon->set_self_modulate(SkullIndicator::tint_for(state));
}

void PlayerResultsComponent::_on_player_pz_state(const Dictionary& payload) {
  if (!_scene || !is_own(payload))
    return;
  OwnCharacter& own = _scene->own_character();
  // Without "in_pz" the stored flag is written back, so an incomplete push does not flip the icon.
  own.set_in_pz(read_bool(payload, "in_pz", own.in_pz()));
}

void PlayerResultsComponent::_update_own_pz_indicator() {
  if (_scene && _scene->own_pz_icon)
    _scene->own_pz_icon->set_visible(_scene->own_character().in_pz());
}

void PlayerResultsComponent::_on_player_login_protect_state(const Dictionary& payload) {
  if (!_scene || !is_own(payload))
    return;
  OwnCharacter& own = _scene->own_character();
  // The payload calls the flag "protected"; it is stored as in_login_protect and reaches the icon
  // from there.
  own.set_in_login_protect(read_bool(payload, "protected", own.in_login_protect()));
}

void PlayerResultsComponent::_update_own_login_protect_indicator() {
  if (_scene && _scene->own_login_protect_icon)
    _scene->own_login_protect_icon->set_visible(_scene->own_character().in_login_protect());
}

void PlayerResultsComponent::_on_player_party_state(const Dictionary& payload) {
  if (!_scene || !is_own(payload))
    return;
  // The cast gives null both for an icon that is not set and for one of another type.
  auto* shield = dynamic_cast<PartyShieldIndicator*>(_scene->own_party_shield_icon);
  if (!shield)
    return;
  // Party state is not kept in OwnCharacter: it goes straight to the icon. A missing key therefore
  // means false here, not the previous value, so a push has to carry the full state.
  const bool in_party = read_bool(payload, "in_party", false);
  shield->set_visible(PartyShieldIndicator::should_show(in_party));
  shield->set_tint(PartyShieldIndicator::tint_for(read_bool(payload, "is_leader", false),
                                                  read_bool(payload, "shared_exp_enabled", false)));
}

void PlayerResultsComponent::_on_player_guild_state(const Dictionary& payload) {
  if (!_scene || !is_own(payload))
    return;
  auto* tag = dynamic_cast<GuildShieldIndicator*>(_scene->own_guild_shield_icon);
  if (!tag)
    return;
  // Also written straight to the icon, with false, an empty abbreviation and white standing in for
  // missing keys.
  tag->set_state(read_bool(payload, "in_guild", false), read_string(payload, "abbreviation"),
                 read_color(payload, "shield_color", WHITE));
}

void PlayerResultsComponent::_on_player_supporter_state(const Dictionary& payload) {
  if (!_scene || !is_own(payload))
    return;
  OwnCharacter& own = _scene->own_character();
  const bool supporter = read_bool(payload, "is_supporter", false);
  // This push carries no remaining time: the known seconds are kept while the status holds and set
  // to 0 when it ends.
  own.set_supporter(supporter, supporter ? own.supporter_seconds_left() : 0);
}

// --- economy figures ----------------------------------------------------------------------------

void PlayerResultsComponent::_on_market_data(const Dictionary& payload) {
  if (!_scene)
    return;
  // Set only when the key holds a readable number, so market data without "gold" leaves the bank
  // gold alone.
  if (auto gold = opt_int(payload, "gold"))
    _scene->own_character().set_bank_gold(*gold);
  if (const Variant* items = payload.find("items"); items && items->is_array())
    PlayerSceneRelay::replace_backpack(*_scene, items->as_array());
}

void PlayerResultsComponent::_on_coin_result(const Dictionary& result) {
  // Shared by the guild and hunt helper answers. Only a successful one may change the balance; a
  // refusal, or an answer without "ok", is ignored.
  if (!_scene || !read_bool(result, "ok", false))
    return;
  OwnCharacter& own = _scene->own_character();
  own.set_kasdor_coins(read_int(result, "kasdor_coins", own.kasdor_coins()));
}

void PlayerResultsComponent::_on_shop_purchase_result(const Dictionary& result) {
  if (!_scene || !read_bool(result, "ok", false))
    return;
  OwnCharacter& own = _scene->own_character();
  own.set_kasdor_coins(read_int(result, "kasdor_coins", own.kasdor_coins()));
  // A successful purchase always turns the supporter status on. The remaining time is taken as a
  // new total, not added to the old one.
  own.set_supporter(true, read_int(result, "supporter_seconds_left", own.supporter_seconds_left()));
}

// --- PK mode ------------------------------------------------------------------------------------

void PlayerResultsComponent::_on_pk_mode_button_pressed() {
  // One toggle at a time: a second press before the answer would flip the server twice.
  if (!_scene || *_pk_pending)
    return;
  toggle_pk_mode();
}

Task PlayerResultsComponent::toggle_pk_mode() {
  NetworkClient* client = _scene->network_client();
  if (!client)
    co_return;
  // Cleared however the wait ends, also when it is dropped with the scene.
  struct Pending {
    // The flag is shared, so clearing it stays valid even if the coroutine's frame is destroyed
    // after the component. The destructor runs on success, on a refusal and on a dropped wait
    // alike; without it the button could stay blocked.
    std::shared_ptr<bool> flag;
    ~Pending() { *flag = false; }
  } pending{_pk_pending};
  *pending.flag = true;
  client->send_pk_mode_toggle_request();
  // Nothing is switched ahead of the answer: the button keeps its tint until the server confirms,
  // and a refusal needs no undoing.
  auto [result] = co_await next(*_scene, client->pk_mode_toggle_result_received);
  if (!read_bool(result, "ok", false)) {
    Log::info("PK Mode: pedido rejeitado (" + read_string(result, "reason", "unknown") + ")");
    co_return;
  }
  OwnCharacter& own = _scene->own_character();
  // The server's "enabled" decides the new mode rather than a local flip. The button tint follows
  // through the changed signal.
  own.set_pk_mode_enabled(read_bool(result, "enabled", own.pk_mode_enabled()));
}

void PlayerResultsComponent::_update_pk_mode_button() {
  if (!_scene)
    return;
  auto* button = hud_node<Button>(*_scene, "PkModeButton");
  if (!button)
    return;
  Color tint = _scene->own_character().pk_mode_enabled() ? PK_ON_TINT : WHITE;
  tint.a = button->modulate().a; // the button opacity setting stays
  button->set_modulate(tint);
}

// --- death --------------------------------------------------------------------------------------

void PlayerResultsComponent::die() {
  // Null until the first start-up step has run; before that a death is ignored.
  if (_death)
    _death->die();
}

} // namespace kasdor
