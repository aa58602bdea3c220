#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_layout.hpp"
#include "client/ui/hud/window_layers.hpp"

namespace kasdor {

class Label;
class Layer;
class NetworkSession;
class StatusScreen;

// The game screen's HUD on the player scene: the HUD nodes of the canvas, the status screen (a
// closable panel of the scene), the name and own indicators over the character, the top
// interface layer that the other features' panels go into, the status screen's texts, the keys
// the scene handles itself (loot nearby, status screen, arming "Fire Storm"), the nearest enemy,
// the target and loot selections that click targeting makes, and the ping and frame-rate lines.
class PlayerHudComponent : public PlayerSceneComponent,
                           public std::enable_shared_from_this<PlayerHudComponent> {
public:
  static constexpr int TOP_UI_LAYER = 20;
  static constexpr Rect2 NAME_LABEL_BOX{-20, -55, 40, 12};
  static constexpr int NAME_FONT_SIZE = 8;
  static constexpr float OWN_INDICATOR_Y = -44;
  static constexpr float OWN_GUILD_TAG_Y = -67;
  static constexpr const char* KEY_SPELL = "Fire Storm";
  // How far a HUD line's outline reaches beyond its glyphs, in canvas units.
  static constexpr float HUD_LINE_REACH = 1.0f;
  // The features' slots in the top layer. Their windows stack in the order the player opens
  // them (WindowLayers); the questions lie over all of them.
  enum class TopPanel { SETTINGS, QUEST_LOG, TRADE, MARKET, PLAYER_INFO, PARTY, GUILD, COUNT };

  struct Options {
    // Where the character's name comes from; by default NetworkSession::instance().
    NetworkSession* session = nullptr;
  };

  PlayerHudComponent();
  explicit PlayerHudComponent(Options options);
  ~PlayerHudComponent() override;

  // PlayerSceneComponent.
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;

  // The merchant panel's "Market" button: closes every panel, then opens the market window of
  // the scene's MarketOpener, when there is one.
  void open_market(std::int64_t npc_id);

  // The closest monster (and, in PK mode, other player); null when none.
  Node* find_nearest_enemy() const;
  void _tentar_atacar_mais_proximo();
  void _tentar_coletar_loot();

  void _on_target_selected(Node& node);
  void _on_loot_selected(Node& node);

  void _toggle_status_panel();
  void atualizar_tela_status();
  void _refresh_status_gold_label();
  void _refresh_status_kasdor_coins_label();
  void _refresh_status_supporter_label();
  void _update_overhead_name_label();
  void _update_overhead_name_color();
  void _on_ping_result(int rtt_ms);
  void update_fps_label();
  // A HUD line (ping, frame rate, notice, ...) that an open window covers only in part would
  // show cut at the window's edge, as if drawn over its frame: it waits whole under the window,
  // unseen, until the window closes. Every frame.
  void keep_hud_lines_whole();

  // The key handling of the scene: before the interface, and what the interface left.
  void handle_input(InputEvent& event);
  void handle_unhandled_input(InputEvent& event);

  PlayerScene* scene() const { return _scene; }
  const HudLayout::Nodes& hud() const { return _hud; }
  StatusScreen* status_screen() const { return _status_screen; }
  Layer* top_ui_layer() const { return _top_ui_layer; }
  // The place of one panel in the top layer (null before the layer is built).
  Node* top_ui_slot(TopPanel panel) const;
  // A question the player must answer (a trade request, a party or guild invitation): its popup
  // is drawn and clicked over every window, whatever was opened before it.
  void add_question(Control& popup);
  WindowLayers* window_layers() const { return _window_layers.get(); }
  // Escape: closes the window opened last; true when there was one.
  bool close_top_window();
  Label* overhead_name_label() const { return _overhead_name_label; }
  bool status_visible() const;

private:
  void build_scene_nodes();
  void _setup_overhead_name_label();
  void _setup_own_skull_indicator();
  void _setup_own_pz_indicator();
  void _setup_own_login_protect_indicator();
  void _setup_own_party_shield_indicator();
  void _setup_own_guild_shield_indicator();
  void _setup_top_ui_layer();
  // The status screen's gold, coin and supporter lines and the name's colour.
  void follow_own_character(OwnCharacter::Field field);
  void connect_buttons();
  void connect_targeting();
  NetworkSession* session() const;

  Options _options;
  PlayerScene* _scene = nullptr;
  // The link outlives the scene: its handlers check that the scene is still there.
  LifetimeToken _scene_life;
  HudLayout::Nodes _hud;
  StatusScreen* _status_screen = nullptr;
  Layer* _top_ui_layer = nullptr;
  Node* _top_ui_slots[static_cast<int>(TopPanel::COUNT)] = {};
  std::unique_ptr<WindowLayers> _window_layers;
  // The HUD lines keep_hud_lines_whole hid, to show again once nothing is open.
  std::vector<std::weak_ptr<Node>> _hidden_lines;
  Label* _overhead_name_label = nullptr;
  // Connections end with the component.
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
