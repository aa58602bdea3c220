#pragma once

#include <filesystem>
#include <memory>

#include "client/player/player_scene.hpp"

namespace kasdor {

// Puts the hotkeys on the player scene: the nodes `SpellHotkeyBar`, `HotkeyManager`,
// `TooltipManager` and `UIController` (and the scene's pointers to them) at the first start-up
// step, the HUD buttons they use where the HUD lacks them, the fixed hotkeys' connections
// (the mana potion to the HUD's potion handler, Blade Storm to a cast at the body), and the
// countdowns after a successful cast or item use.
class HotkeysComponent : public PlayerSceneComponent {
public:
  struct Options {
    // Where spell_hotkeys.cfg lives; empty: the client's data folder.
    std::filesystem::path save_path;
  };

  HotkeysComponent();
  explicit HotkeysComponent(Options options);
  ~HotkeysComponent() override;

  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  void start_spell_cooldown(PlayerScene& scene, const std::string& spell_name,
                            double cooldown_sec) override;

private:
  void create_nodes(PlayerScene& scene);
  void connect_hotkeys(PlayerScene& scene);

  Options _options;
  LifetimeToken _scene_life;
  bool _created = false;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
