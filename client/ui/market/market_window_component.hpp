#pragma once

#include <memory>

#include "client/player/player_scene.hpp"
#include "client/ui/hud/panel_ports.hpp"

namespace kasdor {

class MarketWindow;

// Puts the one market window of the game screen into the player scene's top interface layer,
// adds it to the scene's closable panels and opens it on a merchant's market (the scene's
// MarketOpener).
class MarketWindowComponent : public PlayerSceneComponent, public MarketOpener {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  void open_market_window(std::int64_t npc_id) override;
  // Null until the HUD was built (and when the scene has no top layer).
  MarketWindow* window() const { return _window; }

private:
  MarketWindow* _window = nullptr;
};

} // namespace kasdor
