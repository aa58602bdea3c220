#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/player/player_scene.hpp"
#include "engine/label.hpp"
#include "engine/slider.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class StatsManager;
class StatusScreen;

// The player scene's HUD reactions to the stats mirror: the health, mana and experience bars
// and their summaries, the level line, the status screen's skill rows, the level and skill
// notices with the level-up effect, and the potions (backpack, the mana-potion hotkey and the
// server's "use_item_result"). A component of the player scene: it connects its handlers at
// the scene's start-up steps and reaches the rest of the scene only through its ports, which it
// takes from the scene unless they were given (a test drives it with a mirror and fakes).
class HudBarsComponent : public PlayerSceneComponent {
public:
  static constexpr const char* HEALTH_POTION = "Small Health Potion";
  static constexpr const char* MANA_POTION = "Small Mana Potion";

  // Nodes it writes; each may be null and is then skipped.
  struct Widgets {
    ProgressBar* hp_bar = nullptr;
    ProgressBar* mana_bar = nullptr;
    ProgressBar* xp_bar = nullptr;
    Label* level_label = nullptr;
    Label* hp_resumo = nullptr;
    Label* hp_resumo2 = nullptr;
    Label* mp_resumo = nullptr;
    Label* xp_resumo = nullptr;
    StatusScreen* status_screen = nullptr; // the skill rows
  };

  // What it asks of the rest of the scene; an unset port is skipped.
  struct Ports {
    std::function<void(const std::string&)> show_notice;
    // True while the scene adopts the spawn: rises are then not announced.
    std::function<bool()> adopting_spawn;
    std::function<void()> spawn_level_up_effect;
    std::function<void(const std::string&)> send_use_item;
    std::function<std::int64_t(const std::string&)> backpack_count;
    // The backpack becomes the list: redraw, refresh the potion counter, emit inventory_changed.
    std::function<void(const Array&)> replace_backpack;
    std::function<void()> play_potion_sound;
    std::function<void()> play_failure_sound;
    std::function<void(const std::string&)> start_item_cooldown;
  };

  // The level-up effect, one instance added to the floor at the player's position per level.
  using EffectScene = std::function<std::shared_ptr<Visual>()>;

  // For the player scene: the mirror, the widgets and the ports come from it at start-up.
  HudBarsComponent();
  HudBarsComponent(StatsManager& stats, Widgets widgets, Ports ports);
  ~HudBarsComponent() override;

  // The scene's level_up_particles_scene; by default a burst of gold sparks.
  EffectScene level_up_particles_scene;
  static std::shared_ptr<Visual> make_level_up_burst();

  // PlayerSceneComponent.
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;

  // Connects the mirror's signals (the scene's start-up does it once).
  void connect_stats();
  void connect_inventory(InventoryManager& inventory);
  void connect_client(NetworkClient& client);
  // Fills every bar and text from the mirror (end of the start-up).
  void configurar_barras_iniciais();

  void on_stats_updated();
  void on_health_updated(double new_hp);
  void on_mana_updated(double new_mp);
  void on_xp_updated(double new_xp, double new_max_xp);
  void on_level_up_updated(std::int64_t new_level);
  void on_skill_updated(const std::string& skill_name, double current_exp, double max_exp);
  void on_player_leveled_up(std::int64_t new_level);
  void on_skill_leveled_up(const std::string& skill_name, std::int64_t new_level);

  // The inventory node's `consumable_used`, with the item's record.
  void on_consumable_used(const Dictionary& item_data);
  void on_mana_potion_hotkey_used();
  void on_use_item_result(const Dictionary& result);

  Widgets& widgets() { return _w; }

  // "87 / 100": the whole parts of both.
  static std::string health_summary(double value, double max_value);
  // The percentage rounded to a whole number, 0 without a maximum: "50%".
  static std::string xp_summary(double xp, double max_xp);
  // The percentage cut to a whole number, 0 without a maximum: "66%".
  static std::string skill_percent(double current_exp, double max_exp);
  // The status screen's row prefix of a skill ("sword" -> "Melee"); empty without a row.
  static std::string skill_row(const std::string& skill_name);
  // "Sword skill advanced to level 11!"
  static std::string skill_notice(const std::string& skill_name, std::int64_t new_level);
  static std::string level_up_notice(std::int64_t new_level);

private:
  void bind_scene(PlayerScene& scene);
  void find_widgets(PlayerScene& scene);
  void spawn_level_up_effect(PlayerScene& scene);
  void write_health(double hp);
  void write_level(std::int64_t level);
  void send_potion(const std::string& name);
  bool announcing() const { return !(_ports.adopting_spawn && _ports.adopting_spawn()); }

  StatsManager* _stats = nullptr;
  Widgets _w;
  Ports _ports;
  bool _ports_given = false;
  // Set when bound to a scene: the link outlives it, so its results check it is still there.
  std::optional<LifetimeToken> _scene_life;
  // Connections end with the component.
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
