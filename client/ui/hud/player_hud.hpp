#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_layout.hpp"

namespace kasdor {

class HudPanel;
class Label;
class Layer;
class NetworkSession;
class StatusScreen;

// The game screen's HUD on the player scene: the HUD nodes of the canvas, the status screen,
// the name and own indicators over the character, the top interface layer, the rule that one
// panel is open at a time with the panels' common opacity, the status screen's texts, the keys
// the scene handles itself (loot nearby, status screen, arming "Fire Storm"), the nearest
// enemy, the selections that click targeting makes, and the ping and frame-rate lines.
//
// The panels that later features build in code (settings, quest log, chat, trade, market,
// player info, party, guild, touch joystick, minimap) have their building step here, which
// makes nothing yet; a panel that is not there is skipped by closing and by the opacity.
class PlayerHud : public PlayerSceneComponent, public std::enable_shared_from_this<PlayerHud> {
public:
  static constexpr int TOP_UI_LAYER = 20;
  static constexpr Rect2 NAME_LABEL_BOX{-20, -55, 40, 12};
  static constexpr int NAME_FONT_SIZE = 8;
  static constexpr float OWN_INDICATOR_Y = -44;
  static constexpr float OWN_GUILD_TAG_Y = -67;
  static constexpr const char* KEY_SPELL = "Fire Storm";

  struct Options {
    // Where the character's name comes from; by default NetworkSession::instance().
    NetworkSession* session = nullptr;
  };

  PlayerHud();
  explicit PlayerHud(Options options);
  ~PlayerHud() override;

  // PlayerSceneComponent.
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  void refresh(PlayerScene& scene, Refresh what) override;
  void close_ui_panels(PlayerScene& scene) override;

  // Called by the settings panel with its "UI Opacity".
  void apply_ui_panels_opacity(float alpha);
  // The merchant panel's "Market" button.
  void open_market(std::int64_t npc_id);

  // The closest monster (and, in PK mode, other player); null when none.
  Node* find_nearest_enemy() const;
  void _tentar_atacar_mais_proximo();
  void _tentar_coletar_loot();

  void _on_target_selected(Node& node);
  void _on_loot_selected(Node& node);
  void _on_player_inspect_requested(Node& node);

  void _toggle_status_panel();
  void atualizar_tela_status();
  void _refresh_status_gold_label();
  void _refresh_status_kasdor_coins_label();
  void _refresh_status_supporter_label();
  void _update_overhead_name_label();
  void _update_overhead_name_color();
  void _on_ping_result(int rtt_ms);
  void update_fps_label();

  // The key handling of the scene: before the interface, and what the interface left.
  void handle_input(InputEvent& event);
  void handle_unhandled_input(InputEvent& event);

  PlayerScene* scene() const { return _scene; }
  const HudLayout::Nodes& hud() const { return _hud; }
  StatusScreen* status_screen() const { return _status_screen; }
  Layer* top_ui_layer() const { return _top_ui_layer; }
  Label* overhead_name_label() const { return _overhead_name_label; }
  bool status_visible() const;

  // What later features build in code; null until they exist.
  Node* touch_joystick = nullptr;
  Node* _minimap = nullptr;
  HudPanel* _settings_panel = nullptr;
  HudPanel* _quest_log_panel = nullptr;
  Node* _chat_panel = nullptr;
  HudPanel* _trade_panel = nullptr;
  HudPanel* _market_window = nullptr;
  // Opens the market window for a merchant's NPC id; set by the window's own feature.
  std::function<void(std::int64_t npc_id)> open_market_window;
  HudPanel* _player_info_panel = nullptr;
  Node* _party_panel = nullptr;
  Node* _guild_panel = nullptr;

private:
  void build_scene_nodes();
  void _setup_overhead_name_label();
  void _setup_own_skull_indicator();
  void _setup_own_pz_indicator();
  void _setup_own_login_protect_indicator();
  void _setup_own_party_shield_indicator();
  void _setup_own_guild_shield_indicator();
  void _setup_touch_joystick();
  void _setup_minimap();
  void _setup_top_ui_layer();
  void _setup_settings_panel();
  void _setup_quest_log_panel();
  void _setup_chat_panel();
  void _setup_trade_panel();
  void _setup_market_window();
  void _setup_player_info_panel();
  void _setup_party_panel();
  void _setup_guild_panel();
  void connect_buttons();
  void connect_targeting();
  // The scene's own panels that closing hides and the opacity fades.
  std::vector<Control*> scene_panels() const;
  std::vector<HudPanel*> built_panels() const;
  NetworkSession* session() const;

  Options _options;
  PlayerScene* _scene = nullptr;
  // The link outlives the scene: its handlers check that the scene is still there.
  LifetimeToken _scene_life;
  HudLayout::Nodes _hud;
  StatusScreen* _status_screen = nullptr;
  Layer* _top_ui_layer = nullptr;
  Label* _overhead_name_label = nullptr;
  // Connections end with the component.
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
