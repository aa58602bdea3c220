#pragma once

#include <memory>

#include "client/player/player_scene.hpp"
#include "client/ui/npc/npc_panels.hpp"

namespace kasdor {

class FloorSwitchPort;

// Plugs the NPC panels into the player scene: builds them in the HUD layer as closable panels of
// the scene, wires them to the link at the scene's NPC-panel step, answers their questions from
// the own character and keeps the quest tracker in line with its active quests.
class NpcPanelsComponent : public PlayerSceneComponent, public NpcPanelsHost {
public:
  // The floor switcher defaults to the process's MapManager.
  explicit NpcPanelsComponent(std::shared_ptr<FloorSwitchPort> floors = nullptr);
  ~NpcPanelsComponent() override;

  // Null before the scene built its HUD.
  NpcPanels* panels() const { return _panels; }
  // The merchant and depot panels the merchant and depot NPCs open (the item panels'); without
  // them those NPCs open nothing. Effective once the panels are built (from CONNECT_BUTTONS on).
  void use_merchant(NpcPanels::MerchantHooks hooks);
  void use_depot(std::function<void(std::int64_t npc_id)> open);

  // PlayerSceneComponent
  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;
  void apply_quest_events(PlayerScene& scene, const Array& events) override;

  // NpcPanelsHost
  NetworkClient* network() override;
  std::int64_t gold_in_hand() override;
  void set_gold_in_hand(std::int64_t gold) override;
  std::int64_t gold_in_bank() override;
  void set_gold_in_bank(std::int64_t gold) override;
  std::int64_t training_seconds() override;
  void set_training_seconds(std::int64_t seconds) override;
  Dictionary active_quests() override;
  void set_active_quests(Dictionary quests) override;
  std::int64_t current_vocation() override;
  void close_all_ui_panels() override;
  void replace_backpack(const Array& items) override;
  Label* quest_tracker_label() override;
  std::string current_map_id() override;
  void switch_floor(const std::string& map_id, Vector2 position) override;

private:
  PlayerScene* _scene = nullptr;
  NpcPanels* _panels = nullptr;
  std::shared_ptr<FloorSwitchPort> _floors;
};

} // namespace kasdor
