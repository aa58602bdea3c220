#pragma once

#include <memory>

#include "client/scenes/char/player_scene.hpp"

namespace kasdor {

class TradePanel;

// Puts the one trade panel of the game screen into the player scene's top interface layer,
// with the scene, its backpack and its tooltip, and makes it one of the HUD's closable panels.
class TradePanelComponent : public PlayerSceneComponent {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  // Null until the HUD was built (and when the scene has no top layer).
  TradePanel* panel() const { return _panel; }

private:
  TradePanel* _panel = nullptr;
};

} // namespace kasdor
