/*
 * Maps scene names to builder functions and swaps the screen's scene by name.
 */
#include "client/scenes/scene_table.hpp"

#include "engine/screen.hpp"
#include "platform/log.hpp"

namespace kasdor {

void SceneTable::set(std::string_view name, Builder builder) {
  _builders[std::string(name)] = std::move(builder);
}

bool SceneTable::has(std::string_view name) const {
  return _builders.find(name) != _builders.end();
}

std::shared_ptr<Node> SceneTable::build(std::string_view name) const {
  auto it = _builders.find(name);
  // A name registered with an empty builder counts as unknown here, though `has` still returns
  // true for it.
  if (it == _builders.end() || !it->second)
    return nullptr;
  return it->second();
}

bool SceneTable::change_to(Screen& screen, std::string_view name) const {
  // The new scene is built before the screen is touched, so a failed lookup leaves the current one
  // showing.
  std::shared_ptr<Node> scene = build(name);
  if (!scene) {
    Log::error("SceneTable: no scene named '" + std::string(name) + "'");
    return false;
  }
  screen.change_scene(std::move(scene));
  return true;
}

} // namespace kasdor
