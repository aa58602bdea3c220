#include "client/scenes/training_portal_area.hpp"

namespace kasdor {

TrainingPortalArea::TrainingPortalArea(const TrainingPortal& portal)
    : FloorArea(portal.name.empty() ? "TrainingPortal" : portal.name, portal.position,
                portal.shapes),
      _is_entrance(portal.is_entrance) {}

void TrainingPortalArea::on_enter_tree() { add_to_group("training_portals"); }

} // namespace kasdor
