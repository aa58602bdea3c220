#pragma once

#include "engine/geometry.hpp"
#include "engine/node.hpp"

namespace kasdor {

class Painter;
class Layer;

// A node that is drawn: a position relative to its parent visual, a scale, visibility and a
// tint. The tint (`modulate`, alpha included) multiplies down the whole subtree, so lowering its
// alpha fades everything inside; `self_modulate` tints this node only.
//
// World nodes (outside any Layer) are drawn through the camera, ordered by z_index and, among
// the children of a y-sorting parent, by their y. Nodes inside a Layer are drawn in tree order.
class Visual : public Node {
public:
  using Node::Node;

  Vector2 position() const { return _position; }
  void set_position(Vector2 p) { _position = p; }
  Vector2 scale() const { return _scale; }
  void set_scale(Vector2 s) { _scale = s; }
  bool visible() const { return _visible; }
  void set_visible(bool v);
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  // Visible itself and every visual ancestor visible.
  bool is_visible_in_tree() const;

  Color modulate() const { return _modulate; }
  void set_modulate(Color c) { _modulate = c; }
  Color self_modulate() const { return _self_modulate; }
  void set_self_modulate(Color c) { _self_modulate = c; }

  int z_index() const { return _z_index; }
  void set_z_index(int z) { _z_index = z; }
  bool y_sort_enabled() const { return _y_sort; }
  void set_y_sort_enabled(bool on) { _y_sort = on; }

  // Position on the canvas (layer space, or world space for world nodes).
  Vector2 global_position() const;
  void set_global_position(Vector2 p);
  // Local-to-space transform (layer or world space, before the camera).
  Transform2 space_transform() const;
  // The layer this node is drawn in, nullptr in the world.
  Layer* layer() const;

  Signal<> visibility_changed;

  // Draws this node only, in local coordinates; children are drawn by the screen.
  virtual void draw(Painter& /*painter*/) {}

private:
  Vector2 _position{0, 0};
  Vector2 _scale{1, 1};
  bool _visible = true;
  Color _modulate;
  Color _self_modulate;
  int _z_index = 0;
  bool _y_sort = false;
};

// A screen layer: its subtree is drawn over the world (and over layers of lower numbers) in
// canvas coordinates, unaffected by the camera. Pointer input reaches higher layers first.
class Layer : public Node {
public:
  explicit Layer(int number = 1, std::string name = "Layer")
      : Node(std::move(name)), _number(number) {}
  int number() const { return _number; }
  void set_number(int n) { _number = n; }
  bool visible() const { return _visible; }
  void set_visible(bool v) { _visible = v; }
  Vector2 offset() const { return _offset; }
  void set_offset(Vector2 o) { _offset = o; }

private:
  int _number;
  bool _visible = true;
  Vector2 _offset{0, 0};
};

// The world view: the current camera's position is drawn at the canvas centre, with a zoom.
class Camera : public Visual {
public:
  using Visual::Visual;
  float zoom() const { return _zoom; }
  void set_zoom(float z) { _zoom = z > 0 ? z : 1.0f; }
  bool current() const { return _current; }
  void make_current();
  void set_current(bool on) { _current = on; }

private:
  float _zoom = 1.0f;
  bool _current = true;
};

} // namespace kasdor
