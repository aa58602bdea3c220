#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/scenes/floor_area.hpp"

namespace kasdor {

// The stairs: when the local player's body (group "player") enters, the floor change of its
// transition id is asked for. Other bodies are ignored.
class StairsTrigger : public FloorArea {
public:
  // Where the request goes; the map manager installs itself here.
  using Requester = std::function<void(const std::string& transition_id)>;
  static void set_requester(Requester requester);

  StairsTrigger(const TriggerArea& area);
  const std::string& transition_id() const { return _transition_id; }

protected:
  void on_enter_tree() override;
  void physics_process(double delta) override;

private:
  std::string _transition_id;
  std::vector<const void*> _inside; // the player bodies inside at the last check
};

} // namespace kasdor
