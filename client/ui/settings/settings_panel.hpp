#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "client/ui/kit/hud_panel.hpp"
#include "client/ui/settings/settings_ports.hpp"
#include "engine/control.hpp"
#include "engine/panel.hpp"
#include "engine/tab_container.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class ConfigTab;
class DraggableHudButton;
class FriendsTab;
class GuildTab;
class HotkeysTab;
class HuntHelperTab;
class NetworkClient;
class NetworkSession;
class OutfitTab;
class RankingsTab;
class ShopTab;
class StatsManager;
class TargetingManager;

// The game screen's all-in-one menu: the gear button opens and closes one 260 by 160 panel
// with eight tabs. The panel itself ignores the pointer; what shows is a separate panel it adds
// beside itself at the end of its first frame. Each opening closes the other panels, mirrors
// the other components' settings into the controls (no handler fires, nothing is saved) and
// asks the server for the ranking, the friend list and the guild, in that order. Replies and
// pushes update the tabs also while the panel is hidden.
class SettingsPanel : public Control, public HudPanel {
public:
  static constexpr Vector2 PANEL_SIZE{260, 160};
  static constexpr Vector2 TABS_POSITION{4, 4};
  static constexpr Vector2 TABS_SIZE{252, 152};
  static constexpr int TAB_TITLE_FONT_SIZE = 6;
  // Keeps every tab's rows clear of the tab bar and of the frame.
  static constexpr float TAB_PAGE_MARGIN = 3;
  static constexpr std::array<const char*, 8> TAB_TITLES = {
      "Config", "Hotkeys", "Outfit", "Rankings", "Friends", "Guild", "Shop", "Hunt Helper"};

  // Set before the panel enters the scene (chat_panel may come just after). Any of them may be
  // missing or gone: its controls then do nothing and the mirror leaves them as they are.
  struct Collaborators {
    std::shared_ptr<SettingsTouchpadPort> touch_joystick;
    std::shared_ptr<SettingsMinimapPort> minimap;
    std::shared_ptr<SettingsHotkeyBarPort> hotkey_bar;
    std::weak_ptr<Node> gear_button;       // a Button
    std::weak_ptr<Node> targeting_manager; // a TargetingManager
    std::weak_ptr<Node> stats_manager;     // a StatsManager
    // The player scene's; empty when there is no player scene.
    std::function<void()> close_all_ui_panels;
    std::function<void(float)> apply_ui_panels_opacity;
    std::shared_ptr<SettingsChatPort> chat_panel;
  };

  struct Options {
    // The link requests go through; empty: the session's.
    std::weak_ptr<NetworkClient> client;
    // Names the own character and keeps the hunt-helper state of the sign-in; by default
    // NetworkSession::instance().
    NetworkSession* session = nullptr;
    // Empty: SettingsPanelConfig::default_path().
    std::filesystem::path save_path;
  };

  SettingsPanel();
  explicit SettingsPanel(Options options);
  ~SettingsPanel() override;

  Collaborators collaborators;

  // HudPanel.
  void close() override;
  void set_ui_opacity(float alpha) override;

  void toggle();
  bool is_open() const;
  // The mirror of the component settings into the controls (every opening).
  void mirror();
  // Writes the file: at the end of a gear drag and at each opacity change.
  void save_settings();
  void load_settings();
  std::filesystem::path save_path() const;

  float _opacidade_botoes = 1.0f;
  float _opacidade_ui = 1.0f;
  void set_button_opacity(float alpha);
  void set_panel_opacity(float alpha);

  // Null before the first frame's end only for the attachment; built at start-up.
  Panel* panel() const { return _panel.get(); }
  TabContainer* tabs() const { return _tabs; }
  ConfigTab& config_tab() const { return *_config; }
  HotkeysTab& hotkeys_tab() const { return *_hotkeys; }
  OutfitTab& outfit_tab() const { return *_outfit; }
  RankingsTab& rankings_tab() const { return *_rankings; }
  FriendsTab& friends_tab() const { return *_friends; }
  GuildTab& guild_tab() const { return *_guild; }
  ShopTab& shop_tab() const { return *_shop; }
  HuntHelperTab& hunt_helper_tab() const { return *_hunt_helper; }
  DraggableHudButton* gear_gesture() const { return _gear_gesture.get(); }

  // What the tabs use.
  NetworkClient* client() const;
  NetworkSession* session() const;
  std::string own_character_name() const;
  Button* gear() const;
  TargetingManager* targeting() const;
  StatsManager* stats() const;
  SettingsTouchpadPort* touchpad() const;
  SettingsMinimapPort* minimap() const;
  SettingsHotkeyBarPort* hotkey_bar() const;
  SettingsChatPort* chat() const;
  bool has_player() const;
  void apply_ui_panels_opacity(float alpha) const;
  // The tab page named `title` (a vertical list).
  VBox& tab(const char* title) const;

protected:
  void on_ready() override;

private:
  void start_up();
  void connect_link();
  void build_panel();
  void apply_first_opacities();

  Options _options;
  bool _started = false;
  std::shared_ptr<Panel> _panel;
  TabContainer* _tabs = nullptr;
  std::unique_ptr<DraggableHudButton> _gear_gesture;
  std::unique_ptr<ConfigTab> _config;
  std::unique_ptr<HotkeysTab> _hotkeys;
  std::unique_ptr<OutfitTab> _outfit;
  std::unique_ptr<RankingsTab> _rankings;
  std::unique_ptr<FriendsTab> _friends;
  std::unique_ptr<GuildTab> _guild;
  std::unique_ptr<ShopTab> _shop;
  std::unique_ptr<HuntHelperTab> _hunt_helper;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
