#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/visual.hpp"

namespace kasdor {

class Screen;

// A clickable rectangle of the world, on numbered layers (a bit mask: layer value 4 is bit 2)
// and owned by a node. Areas detect nothing themselves; whoever asks what lies under the pointer
// queries the layer and takes the owner of the area found. A pointer press the interface leaves
// unhandled is delivered to the topmost pickable area under the pointer, so a scene object can
// react to a press on itself (a right press on a bag).
class ClickArea : public Visual {
public:
  explicit ClickArea(std::string name = "ClickArea");

  // Local rectangle; centred 32 by 32 unless set.
  Rect2 rect() const { return _rect; }
  void set_rect(Rect2 r) { _rect = r; }
  std::uint32_t collision_layer() const { return _layer; }
  void set_collision_layer(std::uint32_t layer) { _layer = layer; }
  std::uint32_t collision_mask() const { return _mask; }
  void set_collision_mask(std::uint32_t mask) { _mask = mask; }
  bool input_pickable() const { return _pickable; }
  void set_input_pickable(bool on) { _pickable = on; }

  // The node that stands for this area; the parent when none was set. Null once it is gone.
  Node* owner() const;
  void set_owner(Node& owner) {
    _owner = owner.weak_from_this();
    _owner_set = true;
  }

  // The rectangle in world space (scales of the area and its parents applied).
  Rect2 world_rect() const;
  bool contains_world_point(Vector2 world) const;

  // A pointer press (any button) delivered to this area.
  Signal<InputEvent&> input_event;

private:
  Rect2 _rect{-16, -16, 32, 32};
  std::uint32_t _layer = 1;
  std::uint32_t _mask = 0;
  bool _pickable = true;
  std::weak_ptr<Node> _owner;
  bool _owner_set = false;
};

// The visible areas of `screen` on any layer of `layer_mask` that hold the world point, the
// one drawn on top first.
std::vector<ClickArea*> click_areas_at(const Screen& screen, Vector2 world,
                                       std::uint32_t layer_mask);

} // namespace kasdor
