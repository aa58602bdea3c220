// The player scene: its children, its start-up and the adoption of the spawn, its keys and the
// walk to a loot bag, the look and the HUD notice, the closable panels and the motion port. The
// spells are in player_scene_spells.cpp.
#include "client/player/player_scene.hpp"

#include <cmath>
#include <optional>

#include "client/audio/audio_manager.hpp"
#include "client/effects/blood_splat.hpp"
#include "client/entities/puppet_looks.hpp"
#include "client/entities/remote_entity.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/managers/gold_wallet.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/markers/click_indicator.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_scene_body.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/kit/hud_panel.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/sprite.hpp"
#include "engine/tween.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/loot_system.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

using namespace readers;
using Step = PlayerSceneComponent::Step;
using Field = OwnCharacter::Field;

namespace {

constexpr Color WHITE{1, 1, 1, 1};

// The HUD layer's own nodes: the notice a band across the upper third, the vocation line under
// the top-left corner, the chase button in the bottom-right corner.
constexpr float NOTICE_TOP = 34, NOTICE_HEIGHT = 14, NOTICE_MARGIN = 20;
constexpr Vector2 VOCATION_LABEL_POS{4, 4};
constexpr Vector2 CHASE_BUTTON_SIZE{44, 12};
constexpr float CHASE_BUTTON_MARGIN = 4;

} // namespace

// The node while it exists and is not on its way out.
Node* PlayerScene::live(const std::weak_ptr<Node>& node) {
  // The local shared_ptr ends with this call, so the raw pointer is good only while something else
  // owns the node. Use it at once and do not store it.
  std::shared_ptr<Node> n = node.lock();
  return n && !n->is_freed() && !n->is_queued_for_deletion() ? n.get() : nullptr;
}

// The id an entity puppet carries; nothing for any other node or a puppet without one.
std::optional<std::int64_t> PlayerScene::entity_id_of(const Node* node) {
  auto* entity = dynamic_cast<const RemoteEntity*>(node);
  if (!entity || entity->entity_id < 0)
    return std::nullopt;
  return entity->entity_id;
}

PlayerScene::PlayerScene() : PlayerScene(Options{}) {}

// The initializers depend on the order of the members in the class: session() reads _options, so
// _options must be declared before _own. build_children runs last because the state machine and
// click targeting are constructed with a reference to _body.
PlayerScene::PlayerScene(Options options)
    : Visual("Player"), _options(std::move(options)),
      _own(session() ? session()->own_character : std::make_shared<OwnCharacter>()),
      _body(std::make_unique<PlayerSceneBody>(*this)) {
  for (auto& c : _options.components)
    add_component(std::move(c));
  // The entries are null after the moves; clearing them leaves _components as the one list of
  // components.
  _options.components.clear();
  build_children();
}

// Members are destroyed before the Visual base that holds the child nodes, so without these
// removals both nodes would outlive _body.
PlayerScene::~PlayerScene() {
  // The children that read the scene through _body go while it still exists.
  if (combat_state_machine)
    remove_child(*combat_state_machine);
  if (targeting_manager)
    remove_child(*targeting_manager);
}

CombatBody& PlayerScene::combat_body() { return *_body; }

std::shared_ptr<PlayerScene> PlayerScene::create() { return create(Options{}); }

std::shared_ptr<PlayerScene> PlayerScene::create(Options options) {
  return std::make_shared<PlayerScene>(std::move(options));
}

// A null component is dropped here, which is why the loops over _components call through its
// entries without a check.
void PlayerScene::add_component(std::shared_ptr<PlayerSceneComponent> component) {
  if (component)
    _components.push_back(std::move(component));
}

NetworkSession* PlayerScene::session() const {
  return _options.session ? _options.session : NetworkSession::instance();
}

// The link given in the options wins over the session's. It is resolved again at each call, so a
// link replaced in the session is used for later sends, while the handlers connected in start_up
// stay with the link of that time.
NetworkClient* PlayerScene::network_client() const {
  if (_options.client)
    return _options.client.get();
  NetworkSession* s = session();
  return s ? s->client.get() : nullptr;
}

// The stats mirror is made first because the inventory and equipment nodes are handed its pointer.
void PlayerScene::build_children() {
  damage_label_scene = DamageLabels::make_label;
  stats_manager = &add<StatsManager>();
  stats_manager->blood_splat_scene = [] { return std::make_shared<BloodSplat>(); };
  inventory_manager = &add<InventoryManager>();
  inventory_manager->set_stats_manager(stats_manager);
  equipment_manager = &add<EquipmentManager>();
  equipment_manager->set_stats_manager(stats_manager);
  gold_wallet = &add<GoldWallet>();

  texture = &add<AnimatedSprite>(std::string{}, "Texture");
  texture->set_scale(RemotePlayer::SPRITE_SCALE);
  texture->set_position(BASE_SPRITE_POSITION);

  audio_manager = &add<AudioManager>();
  combat_state_machine = &add<CombatStateMachine>(*_body);
  targeting_manager = &add<TargetingManager>(
      *_body, _options.targeting_debug_path.empty() ? TargetingManager::default_debug_save_path()
                                                    : _options.targeting_debug_path);

  camera = &add<Camera>("Camera2D");

  canvas_layer = &add<Layer>(1, "CanvasLayer");
  auto& notice = canvas_layer->add<Label>(std::string{}, "LevelUpNotificationLabel");
  notice.set_anchors(0, 0, 1, 0);
  // Stretched between the left and right edges: 20 in from either side, from 34 to 48 below the
  // top.
  notice.set_offsets(NOTICE_MARGIN, NOTICE_TOP, -NOTICE_MARGIN, NOTICE_TOP + NOTICE_HEIGHT);
  notice.set_h_align(HAlign::CENTER);
  notice.set_v_align(VAlign::CENTER);
  notice.set_font_size(10);
  notice.set_font_color({1, 0.85f, 0.2f, 1});
  notice.set_outline(2, {0, 0, 0, 1});
  // The band stays laid out across the screen even while transparent, so it must not take mouse
  // input.
  notice.set_mouse_filter(Control::MouseFilter::IGNORE);
  // Starts fully transparent; _show_level_notification works on the alpha alone and never shows or
  // hides the node.
  notice.set_modulate({1, 1, 1, 0});

  auto& vocation = canvas_layer->add<Label>(std::string{}, "VocationLabel");
  vocation.set_position(VOCATION_LABEL_POS);
  vocation.set_size({120, 10});
  vocation.set_font_size(8);
  vocation.set_font_color(WHITE);
  vocation.set_outline(2, {0, 0, 0, 1});
  vocation.set_mouse_filter(Control::MouseFilter::IGNORE);

  auto& chase = canvas_layer->add<Button>("Chase", "ChaseModeButton");
  chase.set_anchors(1, 1, 1, 1);
  // Offsets from the bottom-right corner: left -4 - 44 = -48, top -4 - 12 = -16, right and bottom
  // -4, which gives the 44 by 12 button a gap of 4 to both edges.
  chase.set_offsets(-CHASE_BUTTON_MARGIN - CHASE_BUTTON_SIZE.x,
                    -CHASE_BUTTON_MARGIN - CHASE_BUTTON_SIZE.y, -CHASE_BUTTON_MARGIN,
                    -CHASE_BUTTON_MARGIN);
  chase.set_font_size(8);
}

// Only a floor that contains this scene is searched, so the result is null while the scene is
// outside the current floor, even if that floor has an indicator.
ClickIndicator* PlayerScene::click_indicator() const {
  Screen* s = screen();
  Node* floor = s ? s->current_scene() : nullptr;
  if (!floor || !floor->is_ancestor_of(*this))
    return nullptr;
  return dynamic_cast<ClickIndicator*>(floor->find_child("ClickIndicator"));
}

Button* PlayerScene::chase_mode_button() const {
  return get_node_as<Button>("CanvasLayer/ChaseModeButton");
}
// build_children adds no such node, so this stays null until something else puts a "StatusButton"
// into the layer.
Button* PlayerScene::status_button() const {
  return get_node_as<Button>("CanvasLayer/StatusButton");
}
Label* PlayerScene::level_up_notification_label() const {
  return get_node_as<Label>("CanvasLayer/LevelUpNotificationLabel");
}
Label* PlayerScene::vocation_label() const {
  return get_node_as<Label>("CanvasLayer/VocationLabel");
}

double PlayerScene::speed() const {
  return stats_manager ? stats_manager->speed() : VocationData::BASE_SPEED;
}

// The list is walked in place, so no component may be added from within on_start_up: a push_back
// could invalidate the iteration.
void PlayerScene::run_step(Step step) {
  NetworkClient* client = network_client();
  for (const auto& c : _components)
    c->on_start_up(*this, step, client);
}

void PlayerScene::_apply_quest_events(const Array& events) {
  // A copy: a component may be added while the list is walked.
  auto components = _components;
  for (const auto& c : components)
    c->apply_quest_events(*this, events);
}

// Called for every announced field but acts on GUILD only. The cast of a null icon gives null, so
// a scene whose HUD has no shield is simply skipped.
void PlayerScene::follow_own_guild_state(Field field) {
  if (field != Field::GUILD)
    return;
  const OwnCharacter& own = own_character();
  if (auto* shield = dynamic_cast<GuildShieldIndicator*>(own_guild_shield_icon))
    shield->set_state(own.local_spawn_in_guild, own.local_spawn_guild_abbreviation,
                      own.local_spawn_guild_shield_color);
}

// Guards against a second ready call, which would connect every handler twice. The flag is set
// before start_up, so a call made during the start-up is turned away too.
void PlayerScene::on_ready() {
  if (_started)
    return;
  _started = true;
  start_up();
}

// The numbers are those of PlayerSceneComponent::Step; 1, 4, 5, 13 and 14 are the scene's own work
// and call no component. Where a step has both, the scene connects its own handlers before the
// components do. The connections are bound to this scene's lifetime, since the session's own
// character and the link can outlive it.
void PlayerScene::start_up() {
  NetworkClient* client = network_client();
  const LifetimeToken life = lifetime();

  // 1
  set_z_index(BODY_Z);

  // 2
  if (inventory_manager) {
    inventory_manager->click_sound_requested.connect(life, [this] {
      if (audio_manager)
        audio_manager->play_ui_click();
    });
    inventory_manager->equipment_used.connect(life,
                                              [this](const Dictionary& item, std::int64_t index) {
                                                if (equipment_manager)
                                                  equipment_manager->equip_item(item, index);
                                              });
  }
  if (equipment_manager) {
    // The equipment node takes an owning pointer, so the choice made by network_client() is
    // repeated here on the shared_ptrs: the link from the options first, then the session's.
    std::shared_ptr<NetworkClient> owned = _options.client;
    if (!owned && session())
      owned = session()->client;
    equipment_manager->set_client(owned);
    // attack_speed is a copy that changes only through this signal. It is connected before
    // adopt_spawn recalculates the bonuses, so the spawn's weapon can reach it.
    equipment_manager->bonuses_recalculated.connect(
        life, [this](const EquipmentBonuses& b) { attack_speed = b.attack_speed; });
  }
  run_step(Step::CONNECT_INVENTORY);

  // 3
  if (stats_manager) {
    stats_manager->vocation_changed.connect(life, [this](std::int64_t) {
      apply_vocation_line();
      apply_look();
    });
    stats_manager->outfit_changed.connect(life, [this](std::int64_t) { apply_look(); });
  }
  run_step(Step::CONNECT_STATS);

  // 4
  if (client)
    client->outfit_result_received.connect(life,
                                           [this](const Dictionary& r) { _on_outfit_result(r); });

  // 5
  apply_vocation_line();
  // The first look, from what the stats mirror holds before the spawn is adopted; the handlers of
  // step 3 redraw it afterwards.
  apply_look();

  // 6
  run_step(Step::BUILD_HUD);

  // 7
  if (Button* chase = chase_mode_button())
    chase->pressed.connect(life, [this] { _on_chase_mode_button_pressed(); });
  run_step(Step::CONNECT_BUTTONS);

  // 8
  run_step(Step::CONNECT_HOTKEYS);

  // 9
  if (targeting_manager)
    targeting_manager->loot_selected.connect(life,
                                             [this](Node& bag) { target_loot = bag.shared(); });
  run_step(Step::CONNECT_TARGETING);

  // 10
  if (client)
    client->spell_result_received.connect(life,
                                          [this](const Dictionary& r) { _on_spell_result(r); });
  run_step(Step::CONNECT_RESULTS);

  // 11
  run_step(Step::CONNECT_NPC_PANELS);

  // 12
  if (client && stats_manager) {
    client->stats_update_received.connect(
        life, [this](const Dictionary& p) { stats_manager->apply_authoritative_stats(p); });
    client->skills_update_received.connect(
        life, [this](const Dictionary& p) { stats_manager->apply_authoritative_skills(p); });
  }
  run_step(Step::CONNECT_PUSHES);

  // 13
  set_position(MovementSystem::snap_to_tile_center(position()));
  // Taken after the snap, so it is a tile centre and not the raw position the scene entered with.
  initial_position = position();

  // 14
  if (ClickIndicator* indicator = click_indicator())
    indicator->hide();

  // 15
  run_step(Step::SUMMARY_LABELS);

  // 16
  own_character().changed.connect(life, [this](Field f) { follow_own_guild_state(f); });
  if (stats_manager)
    stats_manager->update_all_ui();
  update_chase_tint();
  add_to_group("player");
  run_step(Step::FILL_HUD);
  // Must stay last: announce_all reaches only handlers that are already connected, and the guild
  // shield and the other HUD nodes have to exist by then.
  adopt_spawn();
}

// Copies the spawn kept in the own character into the scene's nodes. Without a session it returns
// before _adopting is set, so the flag cannot stay on. Items and equipment are both in place
// before either node redraws.
void PlayerScene::adopt_spawn() {
  if (!session())
    return;
  const OwnCharacter& own = own_character();
  _adopting = true;

  // 1
  if (inventory_manager)
    inventory_manager->set_items(own.local_spawn_items);
  if (equipment_manager) {
    equipment_manager->set_equipment(own.local_spawn_equipment);
    equipment_manager->_recalculate_bonuses();
  }
  if (inventory_manager)
    inventory_manager->update_ui();
  if (equipment_manager)
    equipment_manager->update_ui();

  // 2, 3
  if (stats_manager) {
    // An empty dictionary is skipped, so the mirror keeps the values it has.
    if (!own.local_spawn_stats.empty())
      stats_manager->apply_authoritative_stats(own.local_spawn_stats);
    // This call is also the handler of the skills push and so takes a whole payload; the bare
    // skills are wrapped under "skills" for it.
    if (!own.local_spawn_skills.empty())
      stats_manager->apply_authoritative_skills(Dictionary{{"skills", own.local_spawn_skills}});
  }

  // 4 to 13: the gold, coins, supporter state, guild tag (the own shield here, the chat's guild
  // tab), quests, stamina, training time, PK mode, combat state, protection zone and login
  // protection, each to whatever follows it.
  own_character().announce_all();

  // Cleared only after announce_all, so level and skill notices stay silent in the handlers that
  // run during it as well.
  _adopting = false;
}

// The press is kept as a flag, not a count: two presses between two physics updates toggle the
// mode once.
void PlayerScene::input(InputEvent& event) {
  // Kept for the next physics update, so a tap between two updates is not lost.
  if (Screen* s = screen(); s && s->input_map().event_is_action_pressed(event, "toggle_chase"))
    _chase_toggle_pending = true;
}

void PlayerScene::physics_process(double /*delta*/) {
  // The death sequence stops the fixed update until the fade back has ended.
  if (_is_dying)
    return;
  // Placed after the death check, so a press made during the death sequence stays pending and is
  // carried out by the first update after it.
  if (_chase_toggle_pending) {
    _chase_toggle_pending = false;
    _on_chase_mode_button_pressed();
  }
  update_loot_target();
}

// Polled at every physics update. It does not move the body; it only watches the distance to the
// selected bag and sends the pickup once the bag is in reach. The target is held weakly, so a bag
// that disappears on the way just clears it.
void PlayerScene::update_loot_target() {
  Node* bag = live(target_loot);
  if (!bag) {
    target_loot.reset();
    return;
  }
  auto* bag_body = dynamic_cast<Visual*>(bag);
  if (!bag_body)
    return;
  // Both positions are global, since the bag and the player may have different parents. An offset
  // of (30, 40) gives a distance of 50.
  const Vector2 d = bag_body->global_position() - global_position();
  const double distance =
      std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
  if (!LootSystem::can_pickup(distance, LootSystem::CLICK_PICKUP_RANGE))
    return;
  // The current position goes out ahead of the pickup request, so the link carries where the body
  // stands before the request that depends on it.
  if (auto id = entity_id_of(bag)) {
    if (NetworkClient* client = network_client()) {
      client->send_move_request(position());
      client->send_pickup_request(*id);
    }
  }
  // Cleared without waiting for an answer, and also when no id or link was found. Otherwise the
  // requests would be repeated at every physics update while the bag is in reach.
  target_loot.reset();
}

// Shared by the button and the hotkey. The mode is local to the client; nothing is sent to the
// server here.
void PlayerScene::_on_chase_mode_button_pressed() {
  chase_mode = !chase_mode;
  update_chase_tint();
  Log::info(std::string("Modo de Perseguição: ") + (chase_mode ? "LIGADO" : "DESLIGADO"));
}

// Also called once in start_up to show the initial mode. A missing button costs only the tint, as
// chase_mode has already changed by then.
void PlayerScene::update_chase_tint() {
  Button* button = chase_mode_button();
  if (!button) {
    Log::warn("Aviso: O nó 'ChaseModeButton' não foi encontrado. A UI não será atualizada.");
    return;
  }
  button->set_modulate(chase_mode ? CHASE_ON_TINT : WHITE);
}

void PlayerScene::apply_vocation_line() {
  Label* line = vocation_label();
  if (!line || !stats_manager)
    return;
  line->set_text("Vocation: " +
                 std::string(VocationData::display_name(stats_manager->current_vocation())));
}

// Runs for a change of vocation as well as of outfit, because the look id is worked out from both.
void PlayerScene::apply_look() {
  if (!texture || !stats_manager)
    return;
  const std::int64_t id =
      PuppetLooks::look_id(stats_manager->current_vocation(), stats_manager->current_outfit());
  // Read before set_frames replaces the clips, so a character that changes its look while walking
  // goes on with the same clip. "idle_down" is the fallback when nothing was playing or the new
  // frames lack that clip.
  const std::string playing = texture->clip();
  const PuppetLooks::Vocation look = PuppetLooks::vocation(id);
  texture->set_frames(SpriteFrames::load(look.frames));
  // Added to the base position and not to the current one, so repeated calls do not shift the
  // sprite further each time.
  texture->set_position(BASE_SPRITE_POSITION + look.offset);
  if (!playing.empty() && texture->has_clip(playing))
    texture->play(playing);
  else
    texture->play("idle_down");
}

// A new notice replaces the running one at once; notices are not queued.
void PlayerScene::_show_level_notification(const std::string& text) {
  Label* label = level_up_notification_label();
  if (!label)
    return;
  // Dropping the token stops the running fade.
  _notice_owner.reset();
  label->set_text(text);
  // The alpha is reset before the screen is looked up, so without a screen the text is set but
  // stays invisible.
  Color c = label->modulate();
  c.a = 0;
  label->set_modulate(c);
  Screen* s = screen();
  if (!s)
    return;
  // Only the lifetime of this object matters, not its value: the tween holds a token to it and
  // ends when it is dropped.
  _notice_owner = std::make_shared<const int>(0);
  Tween& t = s->create_tween(LifetimeToken(_notice_owner));
  // The fade's token belongs to the scene, not to the label, so the label's own lifetime is
  // checked before each write.
  auto set_alpha = [label, life = label->lifetime()](float a) {
    if (life.expired())
      return;
    Color m = label->modulate();
    m.a = a;
    label->set_modulate(m);
  };
  // Three parts in a row: 0.25 s in, 1.5 s held as a tween from 1 to 1, 0.6 s out, 2.35 s in all.
  t.tween_float(0, 1, NOTICE_FADE_IN_SEC, set_alpha)
      .chain()
      .tween_float(1, 1, NOTICE_HOLD_SEC, set_alpha)
      .chain()
      .tween_float(1, 0, NOTICE_FADE_OUT_SEC, set_alpha);
}

void PlayerScene::_on_outfit_result(const Dictionary& result) {
  if (!read_bool(result, "ok") || !stats_manager)
    return;
  // An accepted result without an "outfit" keeps the current one. The sprite is redrawn by the
  // outfit_changed handler, not here.
  stats_manager->set_outfit(read_int(result, "outfit", stats_manager->current_outfit()));
}

void PlayerScene::gain_gold(std::int64_t amount) {
  if (gold_wallet)
    gold_wallet->gain_gold(amount);
}

namespace {
// A HudPanel closes through its own call; any other panel is hidden.
void close_panel(Control& panel) {
  if (auto* hud_panel = dynamic_cast<HudPanel*>(&panel))
    hud_panel->close();
  else
    panel.hide();
}
} // namespace

// The address alone does not identify a panel: once one is freed, a new panel may get the same
// address. An entry therefore counts as a duplicate only while its lifetime token is still valid.
void PlayerScene::add_ui_panel(Control& panel, Control* frame, Control* toggle) {
  for (const UiPanel& p : _ui_panels)
    if (p.control == &panel && !p.life.expired())
      return;
  _ui_panels.push_back({&panel, panel.lifetime()});
  LifetimeToken life = panel.lifetime();
  // The window stack may call this closer long after the panel is gone, so the token is checked
  // before the captured reference is touched.
  _windows.add(
      frame ? *frame : panel,
      [&panel, life] {
        if (!life.expired())
          close_panel(panel);
      },
      frame ? toggle : nullptr);
}

// Drops the entries of freed panels first, then copies the rest in their order. The pointers hold
// only as long as the panels do, so ask again instead of keeping the result.
std::vector<Control*> PlayerScene::ui_panels() {
  std::erase_if(_ui_panels, [](const UiPanel& p) { return p.life.expired(); });
  std::vector<Control*> out;
  for (const UiPanel& p : _ui_panels)
    out.push_back(p.control);
  return out;
}

void PlayerScene::close_all_ui_panels() {
  // A copy: closing a panel may open or add another.
  for (Control* c : ui_panels())
    close_panel(*c);
}

// Reaches the panels added so far; one added later keeps its own alpha until the next call.
void PlayerScene::apply_ui_panels_opacity(float alpha) {
  for (Control* c : ui_panels()) {
    if (auto* panel = dynamic_cast<HudPanel*>(c)) {
      panel->set_ui_opacity(alpha);
    } else {
      // Only the alpha is replaced, so a tint already on the control is kept.
      Color m = c->modulate();
      m.a = alpha;
      c->set_modulate(m);
    }
  }
}

// Without a state machine release_previous_tile has no effect, and the body is put on the centre
// of the tile that holds the position.
void PlayerScene::snap_to_position(Vector2 position, bool release_previous_tile) {
  if (combat_state_machine)
    combat_state_machine->snap_to_position(position, release_previous_tile);
  else
    set_position(MovementSystem::snap_to_tile_center(position));
}

// Unlike snap_to_position this has no fallback to the body: without a state machine the position
// is ignored.
void PlayerScene::reconcile_server_position(Vector2 position) {
  if (combat_state_machine)
    combat_state_machine->reconcile_server_position(position);
}

void PlayerScene::stop_for_floor_change() {
  if (combat_state_machine)
    combat_state_machine->stop_for_floor_change();
}

} // namespace kasdor
