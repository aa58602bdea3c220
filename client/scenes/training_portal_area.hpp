#pragma once

#include "client/scenes/floor_area.hpp"

namespace kasdor {

// A clickable way into (entrance) or out of the training room.
class TrainingPortalArea : public FloorArea {
public:
  static constexpr int CLICK_LAYER = 4;
  explicit TrainingPortalArea(const TrainingPortal& portal);
  bool is_entrance() const { return _is_entrance; }
  int collision_layer() const { return CLICK_LAYER; }
  int collision_mask() const { return 0; }
  // The click query reports the owner of an area it hits: the portal itself.
  TrainingPortalArea* owner() { return this; }

protected:
  void on_enter_tree() override;

private:
  bool _is_entrance;
};

} // namespace kasdor
