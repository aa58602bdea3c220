#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/player/combat_body.hpp"
#include "client/player/player_scene.hpp"
#include "engine/task.hpp"

namespace kasdor {

class DeathScreen;
class FloorSwitchPort;
class PlayerWalkerPort;

// The local player's answers from the server that are neither puppets nor panels: the own
// attack, pickup and move results, the hits and heals others deal, the pushes of stamina,
// training time and the own states (combat, protection zone, login protection, party, guild,
// supporter), the coin and gold figures of economy results, the PK mode button, the own
// overhead indicators and the death sequence. The server decides all of it; this copies what
// the results carry into the stats mirror, the item nodes, the wallet and the HUD.
class PlayerResultsComponent : public PlayerSceneComponent {
public:
  static constexpr Color XP_GAIN_COLOR{1.0f, 0.85f, 0.2f, 1};
  static constexpr Vector2 XP_GAIN_OFFSET{-10, -40};
  static constexpr Vector2 NO_WAY_OFFSET{0, -65};
  static constexpr Color PK_ON_TINT{1.0f, 0.4f, 0.4f, 1};
  static constexpr Color STAMINA_BONUS_TINT{1.0f, 1.0f, 0.0f, 1};

  // The floor switcher and the walker default to the process's MapManager and the scene's body.
  PlayerResultsComponent();
  PlayerResultsComponent(std::shared_ptr<FloorSwitchPort> floors,
                         std::shared_ptr<PlayerWalkerPort> walker);
  ~PlayerResultsComponent() override;

  // The walker once the scene has one (the combat state machine).
  void set_walker(std::shared_ptr<PlayerWalkerPort> walker);
  FloorSwitchPort& floors() { return *_floors; }

  // PlayerSceneComponent
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  void show_xp_gain(PlayerScene& scene, double amount) override;

  // Handlers.
  void _on_attack_result(const Dictionary& result);
  void _on_pickup_result(const Dictionary& result);
  void _on_monster_attack(const Dictionary& result);
  void _on_pvp_attack_result(const Dictionary& result);
  void _on_ally_heal_result(const Dictionary& result);
  // Click targeting's path: tile centres from the tile stood on to the destination.
  void _on_path_found(const SharedTilePath& path);
  void _on_move_result(const Dictionary& result);
  void _on_move_unreachable(const Dictionary& result);
  void _on_stamina_update(const Dictionary& payload);
  void _on_training_update(const Dictionary& payload);
  void _on_player_state_update(const Dictionary& payload);
  void _on_player_pz_state(const Dictionary& payload);
  void _on_player_login_protect_state(const Dictionary& payload);
  void _on_player_party_state(const Dictionary& payload);
  void _on_player_guild_state(const Dictionary& payload);
  void _on_player_supporter_state(const Dictionary& payload);
  void _on_market_data(const Dictionary& payload);
  // "create_guild_result", "guild_info_result", "hunt_helper_purchase_result".
  void _on_coin_result(const Dictionary& result);
  void _on_shop_purchase_result(const Dictionary& result);
  void _on_pk_mode_button_pressed();
  void die();

  // What follows the own character's stamina, training time, PK mode, combat state, protection
  // zone and login protection.
  void _update_stamina_bar();
  void _update_training_time_label();
  void _update_pk_mode_button();
  void _update_own_skull_indicator();
  void _update_own_pz_indicator();
  void _update_own_login_protect_indicator();
  void _show_xp_gain_label(double amount);

  bool pk_toggle_pending() const { return *_pk_pending; }
  DeathScreen* death_screen() const { return _death.get(); }

  // "%02d:%02d" of the stamina and bonus together, cut to whole minutes.
  static std::string stamina_text(double stamina_minutes, double bonus_minutes);
  // "No training hours." or "Training Time: %02dh %02dm".
  static std::string training_text(std::int64_t seconds);

private:
  Task toggle_pk_mode();
  void follow_own_character(OwnCharacter::Field field);
  bool is_own(const Dictionary& payload) const;
  void hide_click_indicator();

  PlayerScene* _scene = nullptr;
  std::shared_ptr<FloorSwitchPort> _floors;
  std::shared_ptr<PlayerWalkerPort> _walker;
  std::unique_ptr<DeathScreen> _death;
  // Shared with the toggle's wait, which may end after this component.
  std::shared_ptr<bool> _pk_pending = std::make_shared<bool>(false);
};

} // namespace kasdor
