/*
 * Carries a click from input to a single outcome: unhandled_input or an outside tap calls
 * handle_tap, which takes the pointer's world position to resolve_click, and that asks node_at
 * what lies there. The first matching case emits its signal, and anything else becomes a walk with
 * a path search. Apart from clicks, process refreshes the debug overlays and the cursor each frame
 * on the desktop. The debug switches are read in on_ready and written only when save_debug_config
 * is called.
 */
#include "client/player/targeting_manager.hpp"

#include <utility>

#include "client/entities/target_registry.hpp"
#include "client/markers/debug_move_line.hpp"
#include "client/markers/sqm_selecionado.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/scenes/click_layer.hpp"
#include "engine/click_area.hpp"
#include "engine/input_map.hpp"
#include "engine/screen.hpp"
#include "platform/data_dir.hpp"
#include "platform/settings_file.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

std::filesystem::path TargetingManager::default_debug_save_path() {
  return DataDir::current() / "targeting_debug.cfg";
}

TargetingManager::TargetingManager(CombatBody& body, std::filesystem::path debug_save_path,
                                   std::string name)
    : Node(std::move(name)), mobile(Screen::is_mobile()), apply_cursor(apply_system_cursor),
      _body(body), _save_path(std::move(debug_save_path)) {}

TargetingManager::~TargetingManager() = default;

void TargetingManager::on_ready() {
  load_debug_config();
  _line = std::make_shared<DebugMoveLine>();
  if (Screen* s = screen()) {
    // The line joins the body one frame later, and only if it has no parent by then, so it is not
    // added twice.
    s->wait_frames(*this, 1, [this] {
      if (_line && !_line->parent())
        _body.body().add_child(_line);
    });
  }
}

void TargetingManager::load_debug_config() {
  const std::optional<SettingsFile> file = SettingsFile::load(_save_path);
  // Without a readable file the switches keep their present values; a key missing from the file
  // reads as false.
  if (!file)
    return;
  debug_line_enabled = file->get_bool(SECTION, "debug_line_enabled", false);
  debug_tile_highlight_enabled = file->get_bool(SECTION, "debug_tile_highlight_enabled", false);
}

bool TargetingManager::save_debug_config() {
  // The file is built from nothing, so a new switch must be added both here and in
  // load_debug_config to survive a restart.
  SettingsFile file;
  file.set_bool(SECTION, "debug_line_enabled", debug_line_enabled);
  file.set_bool(SECTION, "debug_tile_highlight_enabled", debug_tile_highlight_enabled);
  return file.save(_save_path);
}

Vector2 TargetingManager::pointer_world_position() const {
  // The replaceable source wins over the screen. With neither, the world origin is returned.
  if (pointer_world)
    return pointer_world();
  const Screen* s = screen();
  return s ? s->canvas_to_world(s->pointer_position()) : Vector2{0, 0};
}

Node* TargetingManager::node_at(Vector2 world_pos) const {
  const Screen* s = screen();
  if (!s)
    return nullptr;
  const std::vector<ClickArea*> hits = click_areas_at(*s, world_pos, CLICK_LAYER);
  if (hits.empty())
    return nullptr;
  // Where areas overlap, the first hit decides, so the order given by click_areas_at matters.
  ClickArea* hit = hits.front();
  if (Node* owner = hit->owner())
    return owner;
  return hit;
}

// The tests run in the same order as in resolve_click, so a node in several groups shows the
// cursor of the outcome it would get.
CursorShape TargetingManager::cursor_for(Vector2 world_pos) const {
  const Node* node = node_at(world_pos);
  if (!node)
    return CursorShape::ARROW;
  if (TargetRegistry::is_targetable(node))
    return CursorShape::CROSSHAIR;
  if (node->is_in_group("npcs"))
    return CursorShape::HELP;
  if (node->is_in_group("loot"))
    return CursorShape::POINTING_HAND;
  return CursorShape::ARROW;
}

void TargetingManager::process(double /*delta*/) {
  if (mobile)
    return;
  if (SQMSelecionado* highlight = _body.tile_highlight())
    highlight->enabled = debug_tile_highlight_enabled;
  if (_line)
    _line->set_visible(debug_line_enabled && !_line->current_path().empty());
  const CursorShape shape = cursor_for(pointer_world_position());
  // The cursor is applied only on a change. As the stored shape starts as ARROW, nothing is
  // applied until another shape is needed.
  if (shape != _cursor) {
    _cursor = shape;
    if (apply_cursor)
      apply_cursor(shape);
  }
}

void TargetingManager::unhandled_input(InputEvent& event) {
  if (mobile || !screen())
    return;
  if (!screen()->input_map().event_is_action_pressed(event, "click"))
    return;
  // Touch devices never get this far; their taps enter through handle_tap.
  event.handled = true;
  handle_tap();
}

void TargetingManager::handle_tap() { resolve_click(pointer_world_position()); }

void TargetingManager::resolve_click(Vector2 world_pos) {
  // The name must be a copy. Arming the armed spell again clears it, and a reference to the
  // scene's string would then hand cast_spell an empty name.
  if (const std::string armed = _body.armed_spell_name(); !armed.empty()) {
    _body.set_armed_spell(armed);
    _body.cast_spell(armed, world_pos);
    hide_click_indicator();
    return;
  }
  Node* node = node_at(world_pos);
  // Must come before the targetable test: with PK mode off a player is inspected, with it on the
  // click falls through and may select them as a target.
  if (node && node->is_in_group("pvp_targets") && !_body.pk_mode_enabled()) {
    player_inspect_requested.emit(*node);
    hide_click_indicator();
    return;
  }
  if (node && TargetRegistry::is_targetable(node)) {
    target_selected.emit(*node);
    hide_click_indicator();
    return;
  }
  if (node && node->is_in_group("npcs")) {
    npc_selected.emit(*node);
    hide_click_indicator();
    return;
  }
  if (node && node->is_in_group("training_portals")) {
    portal_selected.emit(*node);
    hide_click_indicator();
    return;
  }
  // Whatever matched no case counts as ground, and only loot is passed on as a node.
  walk_to(world_pos, node && node->is_in_group("loot") ? node : nullptr);
}

void TargetingManager::walk_to(Vector2 world_pos, Node* loot) {
  CombatStateMachine* machine = _body.combat_state_machine();
  const Vector2 start = machine ? machine->path_origin_position() : _body.body().global_position();
  Vector2 goal = world_pos;
  // A bag is approached at its own position, so a click on its edge still leads to the bag.
  if (auto* bag = dynamic_cast<Visual*>(loot))
    goal = bag->global_position();
  const OccupancyMap puppets = machine ? machine->puppet_blocked_tiles() : OccupancyMap{};
  auto path = std::make_shared<TilePath>(MovementSystem::find_path(start, goal, nullptr, puppets));
  // Through the puppets when they wall the goal in: the server plans around them itself.
  if (path->size() <= 1)
    *path = MovementSystem::find_path(start, goal);
  // Keeps the bag alive across the path handler, which may drop the loot target it replaces.
  const std::shared_ptr<Node> keep = loot ? loot->shared() : nullptr;
  // The path must be announced before the loot, because its handler may clear the loot target and
  // would otherwise wipe the new one. It is emitted even when the search found no way.
  path_found.emit(path);
  if (keep && !keep->is_freed())
    loot_selected.emit(*keep);
  if (_line)
    _line->path_points = path;
}

void TargetingManager::hide_click_indicator() {
  if (Visual* indicator = _body.click_indicator())
    indicator->hide();
}

} // namespace kasdor
