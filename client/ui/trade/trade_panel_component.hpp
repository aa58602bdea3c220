#pragma once

#include <memory>

#include "client/player/player_scene.hpp"

namespace kasdor {

class TradePanel;

// Puts the one trade panel of the game screen into the player scene's top interface layer,
// with the scene, its backpack and its tooltip, makes it one of the HUD's closable panels and
// hands it to the player information popup, whose "Trade" asks it for the request.
class TradePanelComponent : public PlayerSceneComponent {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  // Null until the HUD was built (and when the scene has no top layer).
  TradePanel* panel() const { return _panel; }

private:
  void build(PlayerScene& scene, NetworkClient* client);
  // The popup may be built after the panel in the same step: tried again at the later steps.
  void hand_to_player_info(PlayerScene& scene);

  TradePanel* _panel = nullptr;
  bool _handed = false;
};

// The game screen's factory (PlayerSceneSetup::default_components).
std::shared_ptr<PlayerSceneComponent> make_trade_panel_component();

} // namespace kasdor
