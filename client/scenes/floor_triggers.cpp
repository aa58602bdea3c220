/*
 * Stairs and training portals as areas the player can walk into or click. `StairsTrigger` compares
 * the player bodies inside it with those of the last physics step and sends its transition id for
 * the newly arrived. The request goes through one function shared by all stairs, set with
 * `set_requester`.
 */
#include "client/scenes/floor_triggers.hpp"

#include <algorithm>

#include "engine/screen.hpp"

namespace kasdor {

namespace {
// A local static is constructed on first use, so it is ready however early `set_requester` is
// called.
StairsTrigger::Requester& requester() {
  static StairsTrigger::Requester r;
  return r;
}
} // namespace

FloorArea::FloorArea(std::string name, Vector2 position, std::vector<RectShape> shapes)
    : Visual(std::move(name)), _shapes(std::move(shapes)) {
  set_position(position);
}

// The offset is taken as the top-left corner here, and the right and bottom edges are outside:
// offset 10 and size 16 from an origin of 0 cover 10 up to, but not including, 26.
bool FloorArea::contains_global(Vector2 point) const {
  const Vector2 origin = global_position();
  for (const RectShape& s : _shapes) {
    const float x0 = origin.x + s.offset.x, y0 = origin.y + s.offset.y;
    if (point.x >= x0 && point.x < x0 + s.size.x && point.y >= y0 && point.y < y0 + s.size.y)
      return true;
  }
  return false;
}

void StairsTrigger::set_requester(Requester r) { requester() = std::move(r); }

StairsTrigger::StairsTrigger(const TriggerArea& area)
    : FloorArea(area.name.empty() ? "entrada_subsolo" : area.name, area.position, area.shapes),
      _transition_id(area.transition_id.value_or("overworld_to_subsolo_1")) {}

void StairsTrigger::on_enter_tree() { add_to_group("map_stairs"); }

void StairsTrigger::physics_process(double) {
  if (!screen())
    return;
  // These pointers serve for comparison and are not followed, so one left from a body that is gone
  // does no harm here.
  std::vector<const void*> now_inside;
  std::vector<Visual*> entered;
  for (Node* n : screen()->nodes_in_group("player")) {
    auto* body = dynamic_cast<Visual*>(n);
    if (!body || !contains_global(body->global_position()))
      continue;
    now_inside.push_back(body);
    if (std::find(_inside.begin(), _inside.end(), body) == _inside.end())
      entered.push_back(body);
  }
  // Stored before the requests go out, so a body that stays inside asks once and must leave before
  // it can ask again.
  _inside = std::move(now_inside);
  for (std::size_t i = 0; i < entered.size(); ++i) {
    if (requester())
      requester()(_transition_id);
  }
}

TrainingPortalArea::TrainingPortalArea(const TrainingPortal& portal)
    : FloorArea(portal.name.empty() ? "TrainingPortal" : portal.name, portal.position,
                portal.shapes),
      _is_entrance(portal.is_entrance) {}

void TrainingPortalArea::on_enter_tree() { add_to_group("training_portals"); }

} // namespace kasdor
