#pragma once

#include <memory>

#include "client/player/player_scene.hpp"
#include "client/ui/hud/panel_ports.hpp"

namespace kasdor {

class TradePanel;

// Puts the one trade panel of the game screen into the player scene's top interface layer,
// with the scene, its backpack and its tooltip, and adds it to the scene's closable panels. The
// player information popup finds it as the scene's TradeRequesterSource, whose "Trade" asks it
// for the request.
class TradePanelComponent : public PlayerSceneComponent, public TradeRequesterSource {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  // Null until the HUD was built (and when the scene has no top layer).
  TradePanel* panel() const { return _panel; }
  TradeRequester* trade_requester() const override;

private:
  void build(PlayerScene& scene, NetworkClient* client);

  TradePanel* _panel = nullptr;
};

} // namespace kasdor
