/*
 * Runs the settings window from one node that is itself unseen: start-up reads the saved settings,
 * subscribes to the link, builds the hidden window with its tabs and only then queues its
 * attachment to the scene. The tabs hold a reference back to the panel and ask it for the link,
 * the session and the HUD pieces, which are looked up again on each call because they can vanish
 * while the panel lives. Server results flow the other way, from the link's signals through small
 * lambdas into the tab concerned. The two opacity fields are the shared state: loading fills them,
 * the setters change and save them.
 */
#include "client/ui/settings/settings_panel.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/draggable_hud_button.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/settings/config_tab.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/guild_tab.hpp"
#include "client/ui/settings/hotkeys_tab.hpp"
#include "client/ui/settings/hunt_helper_tab.hpp"
#include "client/ui/settings/outfit_tab.hpp"
#include "client/ui/settings/rankings_tab.hpp"
#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel_config.hpp"
#include "client/ui/settings/shop_tab.hpp"
#include "engine/screen.hpp"

namespace kasdor {

namespace {

// Gives null for a node that is gone, freed, waiting for deletion or of another type than T. The
// lock ends on return, so the raw pointer is for use at once and should not be stored.
template <typename T> T* live_node(const std::weak_ptr<Node>& weak) {
  std::shared_ptr<Node> n = weak.lock();
  if (!n || n->is_freed() || n->is_queued_for_deletion())
    return nullptr;
  return dynamic_cast<T*>(n.get());
}

// A port can outlive the HUD piece behind it, so holding the port is not enough: alive() is asked
// on each lookup.
template <typename P> P* live_port(const std::shared_ptr<P>& port) {
  return port && port->alive() ? port.get() : nullptr;
}

} // namespace

SettingsPanel::SettingsPanel() : SettingsPanel(Options{}) {}

SettingsPanel::SettingsPanel(Options options)
    : Control("SettingsPanel"), _options(std::move(options)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

// The shown frame is a child of the same layer and goes with it.
SettingsPanel::~SettingsPanel() = default;

NetworkSession* SettingsPanel::session() const {
  return _options.session ? _options.session : NetworkSession::instance();
}

// The link given in the options wins while it lives. A weak pointer that was never set also counts
// as expired, so both cases fall back to the session's link, and to null without a session.
// Callers have to check the result.
NetworkClient* SettingsPanel::client() const {
  if (!_options.client.expired())
    return _options.client.lock().get();
  NetworkSession* s = session();
  return s ? s->client.get() : nullptr;
}

std::string SettingsPanel::own_character_name() const {
  NetworkSession* s = session();
  return s ? s->selected_character_name : std::string{};
}

Button* SettingsPanel::gear() const { return live_node<Button>(collaborators.gear_button); }
TargetingManager* SettingsPanel::targeting() const {
  return live_node<TargetingManager>(collaborators.targeting_manager);
}
StatsManager* SettingsPanel::stats() const {
  return live_node<StatsManager>(collaborators.stats_manager);
}
SettingsTouchpadPort* SettingsPanel::touchpad() const {
  return live_port(collaborators.touch_joystick);
}
SettingsMinimapPort* SettingsPanel::minimap() const { return live_port(collaborators.minimap); }
SettingsHotkeyBarPort* SettingsPanel::hotkey_bar() const {
  return live_port(collaborators.hotkey_bar);
}
SettingsChatPort* SettingsPanel::chat() const { return live_port(collaborators.chat_panel); }
// The close callback stands in for the player scene itself: if it is set, there is one.
bool SettingsPanel::has_player() const {
  return static_cast<bool>(collaborators.close_all_ui_panels);
}
void SettingsPanel::apply_ui_panels_opacity(float alpha) const {
  if (collaborators.apply_ui_panels_opacity)
    collaborators.apply_ui_panels_opacity(alpha);
}

std::filesystem::path SettingsPanel::save_path() const {
  return _options.save_path.empty() ? SettingsPanelConfig::default_path() : _options.save_path;
}

// The title must be one of TAB_TITLES and the window must be built, since the result of the search
// is used without a check. The cast holds because build_panel makes each page a VBox.
VBox& SettingsPanel::tab(const char* title) const {
  return *static_cast<VBox*>(_tabs->find_child(title, false));
}

// A second call does nothing; otherwise it would build another window and connect the link's
// signals twice.
void SettingsPanel::on_ready() {
  if (_started)
    return;
  _started = true;
  start_up();
}

// The order counts: the opacities are loaded before the tabs are constructed, and the hunt-helper
// state can be applied only once build_panel has made its tab.
void SettingsPanel::start_up() {
  if (Button* g = gear()) {
    ButtonThemeUtils::apply_to(*g);
    // The first callback opens or closes the window, the second stores the gear's new place.
    _gear_gesture = std::make_unique<DraggableHudButton>(
        *g, [this] { toggle(); }, [this] { save_settings(); });
  }
  load_settings();
  connect_link();
  build_panel();
  // This state came with the sign-in, before the tab existed to hear of it, so it is taken from
  // the session's copy.
  if (NetworkSession* s = session(); s && s->has_hunt_helper_state)
    _hunt_helper->apply_state(s->hunt_helper_state);
  Screen* sc = screen();
  if (!sc)
    return;
  // The token drops the call if the panel dies first, as the lambda uses `this`. The parent is
  // looked up when the call runs because the panel may have been detached by then.
  sc->call_deferred(LifetimeToken(_life), [this] {
    if (parent())
      parent()->add_child(_panel);
  });
  // Queued after the attachment, so that the window's buttons already belong to the scene when the
  // opacity is applied to its tree.
  sc->call_deferred(LifetimeToken(_life), [this] { apply_first_opacities(); });
}

void SettingsPanel::apply_first_opacities() {
  if (!is_inside_tree() || is_queued_for_deletion())
    return;
  Screen* sc = screen();
  ButtonThemeUtils::apply_opacity_to_tree(sc ? sc->current_scene() : nullptr, _opacidade_botoes);
  if (has_player())
    apply_ui_panels_opacity(_opacidade_ui);
}

// Runs before build_panel, while the tab pointers are still null. That works because each lambda
// reads its pointer only when a signal fires.
void SettingsPanel::connect_link() {
  NetworkClient* c = client();
  if (!c)
    return;
  // `_life` is the last member declared and so the first destroyed: the connections lapse before
  // the tabs they call into are gone.
  LifetimeToken life(_life);
  c->ranking_result_received.connect(
      life, [this](const Dictionary& d) { _rankings->on_ranking_result(d); });
  c->friend_list_update_received.connect(
      life, [this](const Dictionary& d) { _friends->on_friend_list_update(d); });
  c->friend_error_received.connect(life,
                                   [this](const Dictionary& d) { _friends->on_friend_error(d); });
  c->friend_status_update_received.connect(
      life, [this](const Dictionary& d) { _friends->on_friend_status_update(d); });
  c->create_guild_result_received.connect(
      life, [this](const Dictionary& d) { _guild->on_create_guild_result(d); });
  // The reply to a request and the server's own push share one handler, so a new guild state is
  // treated alike however it came.
  c->guild_info_result_received.connect(life,
                                        [this](const Dictionary& d) { _guild->on_guild_state(d); });
  c->guild_update_received.connect(life,
                                   [this](const Dictionary& d) { _guild->on_guild_state(d); });
  c->guild_error_received.connect(life, [this](const Dictionary& d) { _guild->on_guild_error(d); });
  c->shop_purchase_result_received.connect(
      life, [this](const Dictionary& d) { _shop->on_shop_purchase_result(d); });
  c->hunt_helper_update_received.connect(
      life, [this](const Dictionary& d) { _hunt_helper->on_hunt_helper_update(d); });
  c->hunt_helper_purchase_result_received.connect(
      life, [this](const Dictionary& d) { _hunt_helper->on_purchase_result(d); });
  c->party_update_received.connect(
      life, [this](const Dictionary& d) { _hunt_helper->on_party_update(d); });
}

void SettingsPanel::build_panel() {
  _panel = std::make_shared<Panel>("SettingsWindow");
  _panel->set_theme(SharedTheme::load());
  _panel->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
  // With all anchors at the centre, the offsets are half the size to each side: -130, -80, 130, 80
  // for a 260 by 160 window.
  _panel->set_offsets(-PANEL_SIZE.x / 2, -PANEL_SIZE.y / 2, PANEL_SIZE.x / 2, PANEL_SIZE.y / 2);
  _panel->hide();
  auto tabs = std::make_shared<TabContainer>("Tabs");
  tabs->set_rect({TABS_POSITION.x, TABS_POSITION.y, TABS_SIZE.x, TABS_SIZE.y});
  tabs->set_font_size(TAB_TITLE_FONT_SIZE);
  tabs->set_page_margin(TAB_PAGE_MARGIN);
  // Only an observer: the window owns the tab container, and `_panel` keeps the window alive even
  // while it has no parent.
  _tabs = tabs.get();
  for (const char* title : TAB_TITLES) {
    auto page = std::make_shared<VBox>(title);
    page->set_separation(2);
    tabs->add_child(page);
  }
  _panel->add_child(tabs);

  // Each title here must match an entry of TAB_TITLES, and the loop above must have run, because
  // tab() finds the page by its name.
  _config = std::make_unique<ConfigTab>(*this, tab("Config"));
  _hotkeys = std::make_unique<HotkeysTab>(*this, tab("Hotkeys"));
  _outfit = std::make_unique<OutfitTab>(*this, tab("Outfit"));
  _rankings = std::make_unique<RankingsTab>(*this, tab("Rankings"));
  _friends = std::make_unique<FriendsTab>(*this, tab("Friends"));
  _guild = std::make_unique<GuildTab>(*this, tab("Guild"));
  _shop = std::make_unique<ShopTab>(*this, tab("Shop"));
  _hunt_helper = std::make_unique<HuntHelperTab>(*this, tab("Hunt Helper"));
}

// Without a readable file the gear stays where the scene put it and both opacities stay at 1.
void SettingsPanel::load_settings() {
  std::optional<SettingsPanelConfig> c = SettingsPanelConfig::load(save_path());
  if (!c)
    return;
  if (Button* g = gear()) {
    Vector2 at = g->position();
    // Each coordinate falls back on its own: with the gear at (5, 7) and only gear_x = 40 stored,
    // the place asked for is (40, 7).
    DraggableHudButton::place(*g, {c->gear_x.value_or(at.x), c->gear_y.value_or(at.y)});
  }
  _opacidade_botoes = c->opacidade_botoes;
  _opacidade_ui = c->opacidade_ui;
  ButtonThemeUtils::set_global_opacity(_opacidade_botoes);
}

// Without a live gear button both coordinates stay unset and the file is written without them.
void SettingsPanel::save_settings() {
  SettingsPanelConfig c;
  if (Button* g = gear()) {
    c.gear_x = g->position().x;
    c.gear_y = g->position().y;
  }
  c.opacidade_botoes = _opacidade_botoes;
  c.opacidade_ui = _opacidade_ui;
  c.save(save_path());
}

// The value is taken as given; the limits are applied when the file is read back.
void SettingsPanel::set_button_opacity(float alpha) {
  _opacidade_botoes = alpha;
  Screen* sc = screen();
  ButtonThemeUtils::apply_opacity_to_tree(sc ? sc->current_scene() : nullptr, _opacidade_botoes);
  // The panel is a child of the scene once attached; before that, its buttons still follow.
  if (_panel && !_panel->parent())
    ButtonThemeUtils::apply_opacity_to_tree(_panel.get(), _opacidade_botoes);
  save_settings();
}

// Without a player scene the value is still kept and saved; only applying it is skipped.
void SettingsPanel::set_panel_opacity(float alpha) {
  _opacidade_ui = alpha;
  if (has_player())
    apply_ui_panels_opacity(_opacidade_ui);
  save_settings();
}

bool SettingsPanel::is_open() const { return _panel && _panel->visible(); }

void SettingsPanel::close() {
  if (_panel)
    _panel->hide();
}

// Replaces just the alpha of the window's tint and keeps its colours. Unlike set_panel_opacity it
// neither remembers nor saves the value.
void SettingsPanel::set_ui_opacity(float alpha) {
  if (!_panel)
    return;
  Color m = _panel->modulate();
  m.a = alpha;
  _panel->set_modulate(m);
}

void SettingsPanel::toggle() {
  if (!_panel)
    return;
  if (_panel->visible()) {
    _panel->hide();
    return;
  }
  // Must come before show(): this window is itself among the scene's closable panels, so closing
  // them afterwards would hide it again.
  if (collaborators.close_all_ui_panels)
    collaborators.close_all_ui_panels();
  mirror();
  // Nothing waits for the answers. The window opens with what the tabs already hold, and the
  // replies fill them in through the connections made in connect_link.
  if (NetworkClient* c = client()) {
    c->send_ranking_request();
    c->send_friend_list_request();
    c->send_guild_info_request();
  }
  _panel->show();
}

// Needs the tabs to be built. Without a stats manager the outfit preview keeps what it last
// showed.
void SettingsPanel::mirror() {
  _config->mirror();
  _hotkeys->_refresh_hotkeys_tab();
  if (StatsManager* s = stats())
    _outfit->_refresh_outfit_preview(s->current_outfit());
}

} // namespace kasdor
