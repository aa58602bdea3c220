#pragma once

#include "client/scenes/floor_area.hpp"

namespace kasdor {

// A clickable way into (entrance) or out of the training room. Each of its rectangles carries a
// click area on the click layer, owned by the portal, so that the click query yields the portal
// itself.
class TrainingPortalArea : public FloorArea {
public:
  explicit TrainingPortalArea(const TrainingPortal& portal);
  bool is_entrance() const { return _is_entrance; }

protected:
  void on_enter_tree() override;
  void on_ready() override;

private:
  bool _is_entrance;
};

} // namespace kasdor
