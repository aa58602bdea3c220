/*
 * Makes a training portal findable by group and gives it a click area for each of its rectangles.
 */
#include "client/scenes/training_portal_area.hpp"

#include "client/scenes/click_layer.hpp"
#include "engine/click_area.hpp"

namespace kasdor {

TrainingPortalArea::TrainingPortalArea(const TrainingPortal& portal)
    : FloorArea(portal.name.empty() ? "TrainingPortal" : portal.name, portal.position,
                portal.shapes),
      _is_entrance(portal.is_entrance) {}

void TrainingPortalArea::on_enter_tree() { add_to_group("training_portals"); }

void TrainingPortalArea::on_ready() {
  for (const RectShape& s : shapes()) {
    auto& area = add<ClickArea>("ClickArea");
    area.set_collision_layer(CLICK_LAYER);
    // The area is a child of the portal, so its rectangle is given relative to the portal's
    // position, not in world coordinates.
    area.set_rect(local_rect(s));
  }
}

} // namespace kasdor
