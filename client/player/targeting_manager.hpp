#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "client/managers/mouse_cursor.hpp"
#include "client/player/combat_body.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"

namespace kasdor {

class DebugMoveLine;

// Turns one click (desktop) or tap (touch) into exactly one outcome chosen by what lies under
// the pointer: cast the armed spell there, inspect another player, select a target, talk to an
// NPC, use a training portal, or walk (to a tile or to a ground bag). Each outcome is a signal
// the player scene handles. On the desktop it also sets the mouse cursor by what is under the
// pointer, and it owns the two debug overlay switches with their settings file.
class TargetingManager : public Node {
public:
  static constexpr const char* SECTION = "geral";

  // The settings file of the debug switches in the client's data folder.
  static std::filesystem::path default_debug_save_path();

  explicit TargetingManager(CombatBody& body,
                            std::filesystem::path debug_save_path = default_debug_save_path(),
                            std::string name = "TargetingManager");
  ~TargetingManager() override;

  Signal<Node&> target_selected;
  // Also emitted by others (the minimap) with paths of their own.
  Signal<const SharedTilePath&> path_found;
  Signal<Node&> loot_selected;
  Signal<Node&> npc_selected;
  Signal<Node&> portal_selected;
  Signal<Node&> player_inspect_requested;

  bool debug_line_enabled = false;
  bool debug_tile_highlight_enabled = false;
  const std::filesystem::path& debug_save_path() const { return _save_path; }
  // Writes both switches to the settings file, replacing it atomically; false on failure.
  bool save_debug_config();

  // Resolves a click at the current pointer position (the touch joystick's taps).
  void handle_tap();
  // Resolves a click at a world position.
  void resolve_click(Vector2 world_pos);
  // What the click layer holds at a world position: an area's owner, or the area; null.
  Node* node_at(Vector2 world_pos) const;
  // The cursor for what lies at a world position.
  CursorShape cursor_for(Vector2 world_pos) const;
  CursorShape current_cursor() const { return _cursor; }

  // A phone or tablet: no cursor, no `click` action, no debug overlays; taps only.
  bool mobile;
  // Applies a cursor shape; the system cursors by default (tests record instead).
  std::function<void(CursorShape)> apply_cursor;
  // The pointer in world space; the screen's pointer through the camera by default.
  std::function<Vector2()> pointer_world;

  DebugMoveLine* debug_path_line() const { return _line.get(); }

protected:
  void on_ready() override;
  void process(double delta) override;
  void unhandled_input(InputEvent& event) override;

private:
  void load_debug_config();
  void walk_to(Vector2 world_pos, Node* loot);
  void hide_click_indicator();
  Vector2 pointer_world_position() const;

  CombatBody& _body;
  std::filesystem::path _save_path;
  std::shared_ptr<DebugMoveLine> _line;
  CursorShape _cursor = CursorShape::ARROW;
};

} // namespace kasdor
