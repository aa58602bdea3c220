#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/visual.hpp"
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

// An area of rectangles relative to its position; a point is inside when any rectangle holds it.
class FloorArea : public Visual {
public:
  FloorArea(std::string name, Vector2 position, std::vector<RectShape> shapes);
  const std::vector<RectShape>& shapes() const { return _shapes; }
  bool contains_global(Vector2 point) const;

private:
  std::vector<RectShape> _shapes;
};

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
