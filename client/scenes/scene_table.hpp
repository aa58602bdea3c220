#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/node.hpp"

namespace kasdor {

class Screen;

// The scenes the client changes to, by name, each with the function that builds it. Parts that
// change scenes name them here instead of knowing the scene classes.
class SceneTable {
public:
  static constexpr std::string_view LAUNCHER = "client/ui/launcher";
  static constexpr std::string_view PLAYER = "client/scenes/char";

  using Builder = std::function<std::shared_ptr<Node>()>;

  void set(std::string_view name, Builder builder);
  bool has(std::string_view name) const;
  // A new instance of the named scene; null when the name is unknown.
  std::shared_ptr<Node> build(std::string_view name) const;
  // Replaces the screen's current scene with a new instance; false (and an error line) when
  // the name is unknown.
  bool change_to(Screen& screen, std::string_view name) const;

private:
  std::map<std::string, Builder, std::less<>> _builders;
};

} // namespace kasdor
