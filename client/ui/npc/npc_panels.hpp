#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/node.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class BankPanel;
class DialoguePanel;
class Label;
class NetworkClient;
class QuestPanel;
class TrainingPanel;
class VocationPanel;

// What the NPC panels need of the local player: the requests, the gold and training figures and
// the tracked quests they share with the results (the own character's, which tells whoever shows
// them when a setter changes one). The player scene answers through an adapter; tests answer
// with a fake.
class NpcPanelsHost {
public:
  virtual ~NpcPanelsHost() = default;
  virtual NetworkClient* network() = 0;
  virtual std::int64_t gold_in_hand() = 0; // bank_gold
  virtual void set_gold_in_hand(std::int64_t gold) = 0;
  virtual std::int64_t gold_in_bank() = 0; // bank_bank_gold
  virtual void set_gold_in_bank(std::int64_t gold) = 0;
  virtual std::int64_t training_seconds() = 0;
  virtual void set_training_seconds(std::int64_t seconds) = 0;
  virtual Dictionary active_quests() = 0;
  virtual void set_active_quests(Dictionary quests) = 0;
  virtual std::int64_t current_vocation() = 0;
  virtual void close_all_ui_panels() = 0;
  // Every backpack replacement also refreshes the potion count and tells the listeners.
  virtual void replace_backpack(const Array& items) = 0;
  // nullptr when the HUD has no tracker.
  virtual Label* quest_tracker_label() = 0;
  virtual std::string current_map_id() = 0;
  virtual void switch_floor(const std::string& map_id, Vector2 position) = 0;
};

// The NPC panels of the local player: the choice of panel by NPC type, the requests the bank,
// vocation master, training shop, quest giver and dialogue send, the routing of every
// "npc_interact_result" and "quest_action_result" into what is visible, the quest tracker and the
// training portals. A node of the player scene; its five panels live in the HUD layer. The panels
// send and forget: a reply goes to whatever is visible when it arrives.
class NpcPanels : public Node {
public:
  static constexpr std::int64_t NO_NPC = -1;

  // The merchant and depot panels belong to the item panels, which fill these in; left empty,
  // their NPCs open nothing.
  struct MerchantHooks {
    std::function<void(std::int64_t npc_id)> open;
    std::function<bool()> visible;
    std::function<void(bool success, const std::string& text)> on_trade_result;
    std::function<void(const Dictionary& catalog)> on_shop_catalog_received;
  };
  MerchantHooks merchant;
  std::function<void(std::int64_t npc_id)> open_depot;

  explicit NpcPanels(NpcPanelsHost& host);

  // Adds the five panels to `hud` (hidden) and wires their buttons; then the server signals.
  void build(Node& hud);
  void connect_network(NetworkClient& client);

  // Click targeting's announcements; nodes without the NPC (or portal) fields are ignored.
  void on_npc_selected(Node* npc);
  void on_portal_selected(Node* portal);
  void on_npc_interact_result(const Dictionary& result);
  void on_quest_action_result(const Dictionary& result);
  // "error_result": the portal's replies among them answer the portal requests in the order
  // they were sent; the others (chat lines, protocol errors) are not the portal's.
  void on_error_result(const Dictionary& result);
  // Kill, spell, NPC and pushed quest events.
  void apply_quest_events(const Array& events);
  void update_quest_tracker_label();
  // The stats mirror's vocation change, shown while the vocation panel is open.
  void on_vocation_changed();
  // Hides the five panels (the player scene's close-all).
  void close_all();

  // The buttons' handlers.
  void open_bank(std::int64_t npc_id);
  void open_vocation(std::int64_t npc_id);
  void open_training(std::int64_t npc_id);
  void open_quest_giver(std::int64_t npc_id);
  void open_dialogue(std::int64_t npc_id);
  void on_bank_deposit_pressed();
  void on_bank_deposit_all_pressed();
  void on_bank_withdraw_pressed();
  void on_bank_withdraw_all_pressed();
  void on_vocation_pressed(std::int64_t vocation);
  void on_training_buy_pressed();
  void on_quest_button_pressed(std::size_t row);
  void on_dialogue_topic_pressed(const std::string& topic);
  void on_dialogue_mission_pressed();
  void on_dialogue_accept_pressed();
  void on_dialogue_reward_pressed();

  BankPanel* bank_panel() const { return _bank; }
  VocationPanel* vocation_panel() const { return _vocation; }
  TrainingPanel* training_panel() const { return _training; }
  QuestPanel* quest_panel() const { return _quest; }
  DialoguePanel* dialogue_panel() const { return _dialogue; }

  std::int64_t bank_npc_id() const { return _bank_npc_id; }
  std::int64_t quest_giver_npc_id() const { return _quest_giver_npc_id; }
  const Array& quest_panel_quests() const { return _quest_panel_quests; }
  const std::string& mission_quest_id() const { return _dialogue_mission_quest_id; }

private:
  void send_npc(std::int64_t npc_id, const std::string& action, const Dictionary& params = {});
  void send_quest(const std::string& quest_id, const std::string& action);
  void bank_send(const std::string& action, std::int64_t amount);
  void write_bank_lines();
  void write_current_vocation();
  void rebuild_quest_rows();
  void apply_mission(const Dictionary& result);
  void show_refusal_everywhere(const std::string& text);

  NpcPanelsHost& _host;
  BankPanel* _bank = nullptr;
  VocationPanel* _vocation = nullptr;
  TrainingPanel* _training = nullptr;
  QuestPanel* _quest = nullptr;
  DialoguePanel* _dialogue = nullptr;

  std::int64_t _bank_npc_id = NO_NPC;
  std::int64_t _vocation_npc_id = NO_NPC;
  std::int64_t _training_npc_id = NO_NPC;
  std::int64_t _quest_giver_npc_id = NO_NPC;
  std::int64_t _dialogue_npc_id = NO_NPC;
  Array _quest_panel_quests;
  std::string _dialogue_mission_quest_id;
  std::string _dialogue_mission_quest_name;
  std::int64_t _dialogue_mission_reward_gold = 0;
  std::int64_t _dialogue_mission_reward_xp = 0;
  // The hours of the last training purchase sent: the purchase line names what was bought,
  // whatever the field holds by the time the answer comes.
  std::int64_t _last_hours_sent = 0;
  // Portal requests not yet answered, oldest first: whether each was the entrance.
  std::deque<bool> _pending_portals;
};

} // namespace kasdor
