#pragma once

#include <memory>

#include "client/player/player_scene.hpp"

namespace kasdor {

class MarketWindow;

// Puts the one market window of the game screen into the player scene's top interface layer and
// makes it one of the HUD's closable panels.
class MarketWindowComponent : public PlayerSceneComponent {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  // Null until the HUD was built (and when the scene has no top layer).
  MarketWindow* window() const { return _window; }

private:
  MarketWindow* _window = nullptr;
};

// The game screen's factory (PlayerSceneSetup::default_components).
std::shared_ptr<PlayerSceneComponent> make_market_window_component();

} // namespace kasdor
