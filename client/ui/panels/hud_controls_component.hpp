#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "client/player/player_scene.hpp"

namespace kasdor {

class MapManager;
class Minimap;
class NetworkSession;
class PlayerInfoPanel;
class QuestLogPanel;
class TouchJoystick;

// The HUD controls built in code at the scene's HUD step: the touch joystick and the minimap on
// the HUD layer, the quest log (on the scene's MissionsButton) and the player info popup on the
// top interface layer. The quest log and the popup are closable panels of the scene; the popup
// opens on the players click targeting asks to inspect, and its "Trade" asks the scene's
// TradeRequesterSource.
class HudControlsComponent : public PlayerSceneComponent {
public:
  struct Options {
    // Folder of the four settings files; empty: the client's data folder.
    std::filesystem::path data_dir;
    // Whether this is a phone or tablet (the joystick); by default what the system says.
    std::optional<bool> mobile;
    // What the minimap follows; by default the process-wide ones.
    MapManager* map_manager = nullptr;
    NetworkSession* session = nullptr;
  };

  HudControlsComponent();
  explicit HudControlsComponent(Options options);
  ~HudControlsComponent() override;

  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  // Click targeting's player_inspect_requested: the popup about that player.
  void _on_player_inspect_requested(Node& node);

  TouchJoystick* touch_joystick() const { return _joystick; }
  Minimap* minimap() const { return _minimap; }
  QuestLogPanel* quest_log_panel() const { return _quest_log; }
  PlayerInfoPanel* player_info_panel() const { return _player_info; }

private:
  void build(PlayerScene& scene, NetworkClient* client);
  void find_trade_requester(PlayerScene& scene);
  std::filesystem::path file(const char* name) const;

  Options _options;
  TouchJoystick* _joystick = nullptr;
  Minimap* _minimap = nullptr;
  QuestLogPanel* _quest_log = nullptr;
  PlayerInfoPanel* _player_info = nullptr;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
