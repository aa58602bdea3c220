/*
 * Detects the step on which a player body enters the stairs and passes the transition id to the
 * shared requester. A body that remains inside does not ask again.
 */
#include "client/scenes/stairs_trigger.hpp"

#include <algorithm>

#include "engine/screen.hpp"

namespace kasdor {

namespace {
StairsTrigger::Requester& requester() {
  static StairsTrigger::Requester r;
  return r;
}
} // namespace

void StairsTrigger::set_requester(Requester r) { requester() = std::move(r); }

StairsTrigger::StairsTrigger(const TriggerArea& area)
    : FloorArea(area.name.empty() ? "entrada_subsolo" : area.name, area.position, area.shapes),
      _transition_id(area.transition_id.value_or("overworld_to_subsolo_1")) {}

void StairsTrigger::on_enter_tree() { add_to_group("map_stairs"); }

void StairsTrigger::physics_process(double) {
  if (!screen())
    return;
  std::vector<const void*> now_inside;
  std::vector<Visual*> entered;
  for (Node* n : screen()->nodes_in_group("player")) {
    auto* body = dynamic_cast<Visual*>(n);
    if (!body || !contains_global(body->global_position()))
      continue;
    now_inside.push_back(body);
    // `_inside` starts empty, so a body already standing on the stairs at the first check counts
    // as entering.
    if (std::find(_inside.begin(), _inside.end(), body) == _inside.end())
      entered.push_back(body);
  }
  _inside = std::move(now_inside);
  for (std::size_t i = 0; i < entered.size(); ++i) {
    // With no requester set the entry is still recorded, and setting one later does not replay it.
    if (requester())
      requester()(_transition_id);
  }
}

} // namespace kasdor
