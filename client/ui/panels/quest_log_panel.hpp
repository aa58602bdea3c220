#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "client/ui/kit/hud_panel.hpp"
#include "engine/control.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class DraggableHudButton;
class NetworkClient;
class Panel;
class PlayerScene;
class TabContainer;
class VBox;

// The player's quests in two tabs, "In Progress" and "Completed", asked afresh from the game
// server at every opening. The HUD's MissionsButton opens and closes it; a drag of that button
// moves it, and its place is kept in quest_log_panel.cfg. Opening it closes every other panel.
// The component itself takes no pointer input; the panel inside it does.
class QuestLogPanel : public Control, public HudPanel {
public:
  static constexpr const char* SECTION = "geral";
  static constexpr Vector2 PANEL_SIZE{220, 180};
  static constexpr float LIMIAR_ARRASTO = 4.0f;
  static constexpr int BUTTON_FONT_SIZE = 6;
  // QuestSystem.QuestState on the wire.
  enum QuestState : std::int64_t {
    NOT_STARTED = 0,
    STARTED = 1,
    COMPLETED = 2,
    REWARD_COLLECTED = 3
  };

  // quest_log_panel.cfg in the client's data folder.
  static std::filesystem::path default_save_path();
  static std::string state_text(std::int64_t state);
  // The first line of a row: the name, with " [Main Quest]" for a main quest.
  static std::string name_line(const std::string& name, bool is_main_quest);

  explicit QuestLogPanel(std::filesystem::path save_path = default_save_path());
  ~QuestLogPanel() override;

  // Set before the component enters the tree.
  Button* toggle_button = nullptr;
  PlayerScene* player = nullptr;
  // The link the list requests go through and whose answers fill the tabs.
  NetworkClient* client = nullptr;

  void close() override;
  void set_ui_opacity(float alpha) override;
  // What a click on the toggle button does.
  void toggle();
  void _on_quest_action_result(const Dictionary& result);

  bool is_shown() const;
  Panel* panel() const { return _panel; }
  TabContainer* tabs() const { return _tabs; }
  VBox* in_progress_list() const { return _in_progress; }
  VBox* completed_list() const { return _completed; }
  // Rows (not separators) of a list.
  static std::size_t row_count(const VBox& list);
  const std::filesystem::path& save_path() const { return _save_path; }
  // Writes both keys of the toggle button's position; false when the write failed.
  bool save_button_position() const;

protected:
  void on_ready() override;

private:
  void build_panel();
  void load_button_position();
  void fill(VBox& list, const Array& quests, bool completed_tab);

  std::filesystem::path _save_path;
  Panel* _panel = nullptr;
  TabContainer* _tabs = nullptr;
  VBox* _in_progress = nullptr;
  VBox* _completed = nullptr;
  std::unique_ptr<DraggableHudButton> _drag;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
