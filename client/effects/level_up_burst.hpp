#pragma once

#include "engine/visual.hpp"

namespace kasdor {

// The level-up burst at the player: it leaves when its animation ends, or after 2.0 s when it
// has none.
class LevelUpBurst : public Visual {
public:
  static constexpr double FALLBACK_SECONDS = 2.0;

  explicit LevelUpBurst(std::string name = "LevelUp") : Visual(std::move(name)) {}

protected:
  void on_enter_tree() override;

private:
  bool _started = false;
};

} // namespace kasdor
