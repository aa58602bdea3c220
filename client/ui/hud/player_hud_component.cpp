/*
 * Runs the player scene's own HUD: builds its nodes during the start-up steps, then keeps texts,
 * targets and overlapping lines in step with the scene. on_start_up drives the building and
 * connects signals; two small helper nodes added to the scene pass frames and key events back to
 * the component through weak pointers. Texts are written from the stats manager, the scene's own
 * character and the session. The build step has to run before the buttons are connected, because
 * it fills the node pointers which that step reads. Most handlers check for a missing scene, label
 * or screen and then do nothing.
 */
#include "client/ui/hud/player_hud_component.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "client/entities/remote_entity.hpp"
#include "client/entities/target_registry.hpp"
#include "client/managers/stats_manager.hpp"
#include "client/markers/guild_shield_indicator.hpp"
#include "client/markers/overhead_indicators.hpp"
#include "client/markers/party_shield_indicator.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/hud/panel_ports.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/ui/hud/status_texts.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"
#include "shared/systems/loot_system.hpp"

namespace kasdor {

namespace {

// Gives the node only while it is usable: one still held in memory but freed or queued for
// deletion counts as gone. The temporary owner ends on return, so the raw pointer is for immediate
// use and must not be stored.
Node* live(const std::weak_ptr<Node>& node) {
  std::shared_ptr<Node> n = node.lock();
  return n && !n->is_freed() && !n->is_queued_for_deletion() ? n.get() : nullptr;
}

// Straight-line distance between global positions, so nodes under different parents compare
// correctly. An offset of 3 by 4 gives 5.
double distance_between(const Visual& a, const Visual& b) {
  Vector2 d = a.global_position() - b.global_position();
  return std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
}

// A node that is not a RemoteEntity yields -1, which the loot pickup treats as having no id and
// skips.
std::int64_t entity_id_of(const Node& node) {
  auto* e = dynamic_cast<const RemoteEntity*>(&node);
  return e ? e->entity_id : -1;
}

// Runs the scene's frame and input for the HUD: the frame-rate line and the scene's own keys.
class PlayerHudNode : public Node {
public:
  // The component is held weakly, so a frame or key that arrives after it is gone does nothing.
  explicit PlayerHudNode(std::weak_ptr<PlayerHudComponent> hud)
      : Node("PlayerHud"), _hud(std::move(hud)) {}

protected:
  void process(double) override {
    if (auto h = _hud.lock()) {
      // The frame rate is written before the lines are measured, so the overlap test sees this
      // frame's text and not the previous one.
      h->update_fps_label();
      h->keep_hud_lines_whole();
    }
  }
  void input(InputEvent& e) override {
    if (auto h = _hud.lock())
      h->handle_input(e);
  }
  void unhandled_input(InputEvent& e) override {
    if (auto h = _hud.lock())
      h->handle_unhandled_input(e);
  }

private:
  std::weak_ptr<PlayerHudComponent> _hud;
};

// Escape closes the window opened last. The scene's first child hears the key after every
// other node of the scene, so whatever gives Escape a meaning of its own (a drop-down list, a
// text field, the hotkey dialog's key capture) has taken it first.
class WindowKeysNode : public Node {
public:
  explicit WindowKeysNode(std::weak_ptr<PlayerHudComponent> hud)
      : Node("WindowKeys"), _hud(std::move(hud)) {}

protected:
  void unhandled_input(InputEvent& e) override {
    auto h = _hud.lock();
    // Key repeats are ignored, so holding the key down closes one window and not the whole stack.
    if (!h || e.handled || e.echo || !screen() ||
        !screen()->input_map().event_is_action_pressed(e, "ui_cancel"))
      return;
    // The event is taken only when a window really closed; with none open it stays unhandled.
    if (h->close_top_window())
      e.handled = true;
  }

private:
  std::weak_ptr<PlayerHudComponent> _hud;
};

} // namespace

PlayerHudComponent::PlayerHudComponent() = default;
PlayerHudComponent::PlayerHudComponent(Options options) : _options(options) {}
PlayerHudComponent::~PlayerHudComponent() = default;

// Looked up on each call, so the default session may appear after the component is made. The
// result can be null, and callers have to allow for that.
NetworkSession* PlayerHudComponent::session() const {
  return _options.session ? _options.session : NetworkSession::instance();
}

// Called once per start-up step, and steps without a case are ignored. The scene pointer and its
// lifetime token are stored first because the step's own work and the handlers it connects rely on
// them.
void PlayerHudComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  _scene = &scene;
  _scene_life = scene.lifetime();
  switch (step) {
  case Step::CONNECT_STATS:
    // A level change that arrives before the name label exists is harmless: the update returns
    // early without a label, and building the label writes the current level.
    if (scene.stats_manager)
      scene.stats_manager->level_up_updated.connect(
          _life, [this](std::int64_t) { _update_overhead_name_label(); });
    break;
  case Step::BUILD_HUD:
    // The order matters here: the scene nodes provide the status screen that the top layer
    // renumbers at the end, and the name label must exist before the party shield can follow it.
    build_scene_nodes();
    _setup_overhead_name_label();
    _setup_own_skull_indicator();
    _setup_own_pz_indicator();
    _setup_own_login_protect_indicator();
    _setup_own_party_shield_indicator();
    _setup_own_guild_shield_indicator();
    // The touch joystick, the minimap and the panels between the top layer and the guild panel
    // are built by their own features' components, in the list's order.
    _setup_top_ui_layer();
    break;
  case Step::CONNECT_BUTTONS:
    connect_buttons();
    break;
  case Step::CONNECT_TARGETING:
    connect_targeting();
    break;
  case Step::CONNECT_PUSHES:
    // Without a client only the ping line goes without updates; the own character's changes are
    // still connected below. Both handlers test the lifetime token first, since they reach into
    // nodes that belong to the scene.
    if (client)
      client->ping_result_received.connect(_life, [this](int rtt) {
        if (!_scene_life.expired())
          _on_ping_result(rtt);
      });
    scene.own_character().changed.connect(_life, [this](OwnCharacter::Field f) {
      if (!_scene_life.expired())
        follow_own_character(f);
    });
    break;
  default:
    break;
  }
}

// Rewrites just the texts that depend on the changed field. Supporter status shows in two places,
// the status screen's line and the colour of the overhead name, so both are refreshed.
void PlayerHudComponent::follow_own_character(OwnCharacter::Field field) {
  switch (field) {
  case OwnCharacter::Field::BANK_GOLD:
    _refresh_status_gold_label();
    break;
  case OwnCharacter::Field::KASDOR_COINS:
    _refresh_status_kasdor_coins_label();
    break;
  case OwnCharacter::Field::SUPPORTER:
    _refresh_status_supporter_label();
    _update_overhead_name_color();
    break;
  default:
    break;
  }
}

void PlayerHudComponent::build_scene_nodes() {
  if (_scene->canvas_layer)
    _hud = HudLayout::build(*_scene->canvas_layer);
  // A status screen already in the scene is reused, so a second one is made only when none is
  // found. The raw pointer stays valid because the scene owns the node as its child.
  _status_screen = dynamic_cast<StatusScreen*>(_scene->find_child(StatusScreen::NAME, false));
  if (!_status_screen) {
    auto status = StatusScreen::make();
    _status_screen = status.get();
    _scene->add_child(status);
  }
  _scene->add_ui_panel(_status_screen->panel());
  // weak_from_this needs the component to be owned by a shared_ptr already; otherwise the helper
  // nodes get an empty pointer and never call back.
  _scene->add_child(std::make_shared<PlayerHudNode>(weak_from_this()));
  auto keys = std::make_shared<WindowKeysNode>(weak_from_this());
  // The reference is taken before the move, which leaves `keys` empty; the scene then keeps the
  // node alive. Moving it to index 0 is what makes it the last to hear an unhandled key.
  Node& added = *keys;
  _scene->add_child(std::move(keys));
  _scene->move_child(added, 0);
}

// The text is written last, once font size and outline are set, because the update measures the
// text to size the box.
void PlayerHudComponent::_setup_overhead_name_label() {
  auto label = std::make_shared<Label>(std::string{}, "OverheadNameLabel");
  label->set_rect(NAME_LABEL_BOX);
  label->set_font_size(NAME_FONT_SIZE);
  label->set_font_color({1, 1, 1, 1});
  label->set_outline(2, {0, 0, 0, 1});
  label->set_h_align(HAlign::CENTER);
  label->set_v_align(VAlign::CENTER);
  label->set_mouse_filter(Control::MouseFilter::IGNORE);
  _overhead_name_label = label.get();
  _scene->add_child(label);
  _update_overhead_name_label();
}

// The scene gets a raw pointer for showing and hiding the icon and also owns the node as a child,
// so the pointer lasts as long as the child does. The other own indicators follow the same
// pattern.
void PlayerHudComponent::_setup_own_skull_indicator() {
  auto icon = SkullIndicator::make(OWN_INDICATOR_Y);
  _scene->own_skull_icon = icon.get();
  _scene->add_child(icon);
}

void PlayerHudComponent::_setup_own_pz_indicator() {
  auto icon = PZIndicator::make(OWN_INDICATOR_Y);
  _scene->own_pz_icon = icon.get();
  _scene->add_child(icon);
}

void PlayerHudComponent::_setup_own_login_protect_indicator() {
  auto icon = LoginProtectIndicator::make(OWN_INDICATOR_Y);
  _scene->own_login_protect_icon = icon.get();
  _scene->add_child(icon);
}

void PlayerHudComponent::_setup_own_party_shield_indicator() {
  auto icon = PartyShieldIndicator::make(OWN_INDICATOR_Y);
  _scene->own_party_shield_icon = icon.get();
  _scene->add_child(icon);
  // The first placing beside the name happens here, because the label was written before this icon
  // existed. Later name changes repeat it from _update_overhead_name_label.
  if (_overhead_name_label)
    icon->follow_label(*_overhead_name_label);
}

void PlayerHudComponent::_setup_own_guild_shield_indicator() {
  auto icon = GuildShieldIndicator::make(OWN_GUILD_TAG_Y);
  _scene->own_guild_shield_icon = icon.get();
  _scene->add_child(icon);
}

void PlayerHudComponent::_setup_top_ui_layer() {
  auto layer = std::make_shared<Layer>(TOP_UI_LAYER, "TopUiLayer");
  _top_ui_layer = layer.get();
  _scene->add_child(layer);
  static constexpr const char* SLOT_NAMES[] = {"SettingsSlot", "QuestLogSlot",   "TradeSlot",
                                               "MarketSlot",   "PlayerInfoSlot", "PartySlot",
                                               "GuildSlot"};
  // Checks the number of names against the enumeration, but not their order. A new panel needs its
  // name at the same position as its enumerator, because the loop below pairs them by index.
  static_assert(std::size(SLOT_NAMES) == static_cast<std::size_t>(TopPanel::COUNT));
  for (int i = 0; i < static_cast<int>(TopPanel::COUNT); ++i)
    _top_ui_slots[i] = &layer->add<Node>(SLOT_NAMES[i]);
  _window_layers = std::make_unique<WindowLayers>(*layer, _scene->windows());
  if (_status_screen)
    _status_screen->set_number(TOP_UI_LAYER);
}

Node* PlayerHudComponent::top_ui_slot(TopPanel panel) const {
  // COUNT itself is out of range and gives null, as does a negative value.
  int i = static_cast<int>(panel);
  return i >= 0 && i < static_cast<int>(TopPanel::COUNT) ? _top_ui_slots[i] : nullptr;
}

void PlayerHudComponent::add_question(Control& popup) {
  if (_window_layers)
    _window_layers->add_question(popup);
}

// True only when a window was closed; the Escape handling uses this to decide whether the key was
// spent.
bool PlayerHudComponent::close_top_window() { return _scene && _scene->windows().close_top(); }

void PlayerHudComponent::connect_buttons() {
  if (_hud.status_button)
    _hud.status_button->pressed.connect(_life, [this] { _toggle_status_panel(); });
}

void PlayerHudComponent::connect_targeting() {
  TargetingManager* targeting = _scene->targeting_manager;
  if (!targeting)
    return;
  targeting->target_selected.connect(_life, [this](Node& n) { _on_target_selected(n); });
  targeting->loot_selected.connect(_life, [this](Node& n) { _on_loot_selected(n); });
}

void PlayerHudComponent::open_market(std::int64_t npc_id) {
  if (!_scene)
    return;
  // Closing comes first, since doing it after opening could close the market window again. The
  // other panels close even when no component offers a market.
  _scene->close_all_ui_panels();
  if (auto* market = _scene->find_component<MarketOpener>())
    market->open_market_window(npc_id);
}

Node* PlayerHudComponent::find_nearest_enemy() const {
  if (!_scene || !_scene->screen())
    return nullptr;
  // Monsters go into the list ahead of players, and the comparison below is strict, so at equal
  // distance the earlier one wins. Distances 30, 12, 12 pick the second candidate.
  std::vector<Node*> candidates = _scene->screen()->nodes_in_group("enemies");
  if (_scene->own_character().pk_mode_enabled()) {
    std::vector<Node*> players = _scene->screen()->nodes_in_group("pvp_targets");
    candidates.insert(candidates.end(), players.begin(), players.end());
  }
  Node* best = nullptr;
  double best_distance = 0;
  for (Node* n : candidates) {
    auto* v = dynamic_cast<Visual*>(n);
    if (!v || v->is_freed() || v->is_queued_for_deletion())
      continue;
    double d = distance_between(*v, *_scene);
    if (!best || d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

void PlayerHudComponent::_tentar_atacar_mais_proximo() {
  Node* nearest = find_nearest_enemy();
  // A missing scene already gives a null nearest, so the scene is not read in that case. Selecting
  // the current target again would go through the toggle and could drop it, hence the early
  // return.
  if (!nearest || nearest == live(_scene->target_mob))
    return;
  _on_target_selected(*nearest);
}

void PlayerHudComponent::_tentar_coletar_loot() {
  if (!_scene || !_scene->screen())
    return;
  NetworkClient* client = _scene->network_client();
  bool stopped = false;
  for (Node* n : _scene->screen()->nodes_in_group("loot")) {
    auto* bag = dynamic_cast<Visual*>(n);
    if (!bag || bag->is_queued_for_deletion())
      continue;
    std::int64_t id = entity_id_of(*bag);
    if (id < 0 ||
        !LootSystem::can_pickup(distance_between(*bag, *_scene), LootSystem::HOTKEY_PICKUP_RANGE))
      continue;
    // Checked only once a bag is within reach, so without one nothing is sent at all. Three bags
    // in reach send one move request followed by three pickup requests.
    if (!client)
      return;
    if (!stopped) {
      // Stops any walk the server still has for the player before picking up.
      client->send_move_request(_scene->position());
      stopped = true;
    }
    client->send_pickup_request(id);
  }
}

void PlayerHudComponent::_on_target_selected(Node& node) {
  if (!_scene)
    return;
  // The toggle decides whether the node is now the target. When it is switched off, the scene's
  // target is cleared only if it was this very node, so another target survives. A pending loot
  // target is dropped in either case.
  if (TargetRegistry::toggle_target(node)) {
    _scene->target_mob = node.shared();
  } else if (live(_scene->target_mob) == &node) {
    _scene->target_mob.reset();
  }
  _scene->target_loot.reset();
}

void PlayerHudComponent::_on_loot_selected(Node& node) {
  if (_scene)
    _scene->target_loot = node.shared();
}

bool PlayerHudComponent::status_visible() const {
  return _status_screen && _status_screen->panel().visible();
}

void PlayerHudComponent::_toggle_status_panel() {
  if (!_status_screen)
    return;
  // Read before the other panels are closed, because the status panel is registered among them and
  // its visibility may change. The figures are rewritten on opening only.
  bool opening = !_status_screen->panel().visible();
  if (opening && _scene)
    _scene->close_all_ui_panels();
  _status_screen->panel().set_visible(opening);
  if (opening)
    atualizar_tela_status();
}

void PlayerHudComponent::atualizar_tela_status() {
  if (!_scene || !_scene->stats_manager)
    return;
  StatsManager& stats = *_scene->stats_manager;
  Dictionary status = stats.get_status_data();
  // The mirror's own level stands in when the status data has no "Level". The HUD's level line is
  // written before the status screen is checked, so it stays current without that screen.
  std::int64_t level = readers::read_int(status, "Level", stats.level());
  if (_hud.level_label)
    _hud.level_label->set_text(StatusTexts::level_line(level));
  if (!_status_screen)
    return;
  // A label the screen does not have is skipped, so one missing row does not stop the rest.
  auto write = [this](const char* name, const std::string& text) {
    if (Label* l = _status_screen->content_label(name))
      l->set_text(text);
  };
  write("AttackLabel", StatusTexts::attack_line(readers::read_int(status, "Ataque")));
  write("DefenseLabel", StatusTexts::defense_line(readers::read_int(status, "Defesa")));
  write("SpeedLabel", StatusTexts::speed_line(readers::read_real(status, "Velocidade")));
  write("XpLabel", StatusTexts::xp_line(readers::read_string(status, "XP")));
  write("PvpKillsLabel", StatusTexts::pvp_kills_line(readers::read_string(status, "Kills PVP")));
  write("SkullTimerLabel",
        StatusTexts::skull_line(_scene->own_character().combat_state(), stats.skull_seconds));
  // Gold comes from the own character and not from the status data, so it has its own refresh,
  // shared with the bank gold change.
  _refresh_status_gold_label();
}

void PlayerHudComponent::_refresh_status_gold_label() {
  if (!_scene || !_status_screen)
    return;
  if (Label* l = _status_screen->content_label("GoldLabel"))
    l->set_text(StatusTexts::gold_line(_scene->own_character().bank_gold()));
}

void PlayerHudComponent::_refresh_status_kasdor_coins_label() {
  if (!_scene || !_status_screen)
    return;
  if (Label* l = _status_screen->content_label("KasdurCoinsLabel"))
    l->set_text(StatusTexts::kasdor_coins_line(_scene->own_character().kasdor_coins()));
}

void PlayerHudComponent::_refresh_status_supporter_label() {
  if (!_scene || !_status_screen)
    return;
  Label* l = _status_screen->content_label("SupporterLabel");
  if (!l)
    return;
  const OwnCharacter& own = _scene->own_character();
  auto line = StatusTexts::supporter_line(own.is_supporter(), own.supporter_seconds_left());
  l->set_text(line.text);
  l->set_font_color(line.color);
}

void PlayerHudComponent::_update_overhead_name_label() {
  if (!_overhead_name_label || !_scene)
    return;
  NetworkSession* s = session();
  std::string name = s ? s->selected_character_name : std::string{};
  std::int64_t level = _scene->stats_manager ? _scene->stats_manager->level() : 1;
  Label& label = *_overhead_name_label;
  label.set_text(name + " [Lv " + std::to_string(level) + "]");
  // A name wider than the box grows it evenly on both sides, so it stays centred on the body.
  Vector2 text = label.text_size();
  Vector2 size{std::max(NAME_LABEL_BOX.w, text.x), std::max(NAME_LABEL_BOX.h, text.y)};
  Vector2 centre{NAME_LABEL_BOX.x + NAME_LABEL_BOX.w / 2, NAME_LABEL_BOX.y + NAME_LABEL_BOX.h / 2};
  // The centre stays fixed while the size grows. With a box of x -20 and width 40, a text 60 wide
  // gives x -30 and width 60, still centred on 0.
  label.set_rect({centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y});
  if (auto* shield = dynamic_cast<PartyShieldIndicator*>(_scene->own_party_shield_icon))
    shield->follow_label(*_overhead_name_label);
}

void PlayerHudComponent::_update_overhead_name_color() {
  if (_overhead_name_label && _scene)
    _overhead_name_label->set_font_color(
        SupporterIndicator::name_color(_scene->own_character().is_supporter()));
}

void PlayerHudComponent::_on_ping_result(int rtt_ms) {
  if (_hud.ping_label)
    _hud.ping_label->set_text("Ping: " + std::to_string(rtt_ms) + " ms");
}

// Hides a HUD line that a window's edge cuts through, so no half-covered text shows. Lines fully
// covered or fully clear stay drawn. It works through the alpha of the label's own tint and leaves
// visibility alone, so a line hidden for other reasons is not brought back.
void PlayerHudComponent::keep_hud_lines_whole() {
  if (!_scene || !_scene->canvas_layer)
    return;
  std::vector<Rect2> windows;
  for (const WindowStack::Window& w : _scene->windows().open_windows())
    if (w.frame->is_visible_in_tree())
      windows.push_back(w.frame->global_rect());
  if (_window_layers)
    for (const auto& q : _window_layers->question_slot().children())
      if (auto* question = dynamic_cast<Control*>(q.get()); question && question->visible())
        windows.push_back(question->global_rect());
  // Mostly nothing is open: then only the lines hidden before come back, unmeasured.
  if (windows.empty()) {
    // The lines are held weakly, since a label may have been removed since it was hidden. Only
    // alpha is reset, which keeps the tint's colour.
    for (const std::weak_ptr<Node>& weak : _hidden_lines)
      if (auto* line = dynamic_cast<Label*>(weak.lock().get())) {
        Color tint = line->self_modulate();
        tint.a = 1.0f;
        line->set_self_modulate(tint);
      }
    _hidden_lines.clear();
    return;
  }
  _hidden_lines.clear();
  std::vector<const Control*> frames;
  // Takes the stack's full window list, not just the open ones used above, so labels inside a
  // closed window are left out as well.
  for (const WindowStack::Window& w : _scene->windows().windows())
    frames.push_back(w.frame);
  // The walk below stops at a frame, so it never reaches what lies inside one.
  auto in_a_window = [&](const Node& n) {
    return std::find(frames.begin(), frames.end(), &n) != frames.end();
  };
  std::vector<Label*> lines;
  std::vector<Node*> todo{_scene->canvas_layer};
  // Walks the canvas with an explicit stack. The visiting order does not matter, because lines are
  // collected first and measured afterwards.
  while (!todo.empty()) {
    Node* n = todo.back();
    todo.pop_back();
    if (in_a_window(*n))
      continue;
    if (auto* line = dynamic_cast<Label*>(n))
      lines.push_back(line);
    for (const auto& c : n->children())
      todo.push_back(c.get());
  }
  for (Label* line : lines) {
    bool cut = false;
    if (!line->text().empty()) {
      // The outline reaches a little beyond the glyphs.
      Rect2 text = line->text_rect();
      const Vector2 at = line->global_position();
      // Moves the text's rectangle to global coordinates and widens it on every side. With a reach
      // of 1, a text at x 10 and 30 wide becomes x 9 and 32 wide.
      text = {at.x + text.x - HUD_LINE_REACH, at.y + text.y - HUD_LINE_REACH,
              text.w + 2 * HUD_LINE_REACH, text.h + 2 * HUD_LINE_REACH};
      cut = std::any_of(windows.begin(), windows.end(),
                        [&](const Rect2& w) { return w.intersects(text) && !w.encloses(text); });
    }
    Color tint = line->self_modulate();
    // Written for each collected line, cut or not, so a line that a window has just uncovered
    // returns in the same pass.
    tint.a = cut ? 0.0f : 1.0f;
    line->set_self_modulate(tint);
    if (cut)
      _hidden_lines.push_back(line->weak_from_this());
  }
}

void PlayerHudComponent::update_fps_label() {
  if (_hud.fps_label && _scene && _scene->screen())
    _hud.fps_label->set_text("FPS: " + std::to_string(_scene->screen()->frames_per_second()));
}

void PlayerHudComponent::handle_input(InputEvent& event) {
  if (!_scene || !_scene->screen())
    return;
  // These keys act without marking the event handled, so the same press can still serve the
  // interface afterwards.
  const InputMap& map = _scene->screen()->input_map();
  if (map.event_is_action_pressed(event, "ui_accept") ||
      map.event_is_action_pressed(event, "ui_focus_next"))
    _tentar_coletar_loot();
  if (map.event_is_action_pressed(event, "ui_character_screen"))
    _toggle_status_panel();
  // Keeps the figures current while the screen is looked at.
  bool refreshing = event.kind == InputEvent::Kind::KEY ||
                    event.kind == InputEvent::Kind::MOUSE_BUTTON ||
                    event.kind == InputEvent::Kind::MOUSE_MOTION;
  if (refreshing && status_visible())
    atualizar_tela_status();
}

void PlayerHudComponent::handle_unhandled_input(InputEvent& event) {
  if (!_scene || !_scene->screen() || event.handled)
    return;
  // Only arms the spell on the scene; nothing is sent from here. A key already taken by the
  // interface, such as one typed into a text field, is stopped by the handled check above.
  if (_scene->screen()->input_map().event_is_action_pressed(event, "cast_spell_1"))
    _scene->set_armed_spell(KEY_SPELL);
}

} // namespace kasdor
