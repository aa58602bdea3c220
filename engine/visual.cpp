/*
 * Works out where a drawn node sits on its canvas and whether it shows, by walking parent links
 * upward. Nothing is cached: a position is rebuilt from the ancestors on each call, so moving a
 * parent needs no notification. Plain nodes in between are passed over.
 */
#include "engine/visual.hpp"

#include "engine/screen.hpp"

namespace kasdor {

void Visual::set_visible(bool v) {
  if (_visible == v)
    return;
  _visible = v;
  visibility_changed.emit();
}

bool Visual::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* v = dynamic_cast<const Visual*>(n); v && !v->visible())
      return false;
    if (auto* l = dynamic_cast<const Layer*>(n); l && !l->visible())
      return false;
  }
  return true;
}

Transform2 Visual::space_transform() const {
  // Collect the visual ancestors up to a layer or the root.
  std::vector<const Visual*> chain;
  for (const Node* n = this; n; n = n->parent()) {
    if (dynamic_cast<const Layer*>(n))
      break;
    if (auto* v = dynamic_cast<const Visual*>(n))
      chain.push_back(v);
  }
  Transform2 t;
  if (Layer* l = layer())
    t.origin = l->offset();
  // Runs from the outermost ancestor down to this node, since a position is relative to the visual
  // above it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    t = t.then((*it)->position(), (*it)->scale());
  }
  return t;
}

Vector2 Visual::global_position() const { return space_transform().origin; }

void Visual::set_global_position(Vector2 p) {
  Transform2 t;
  if (Layer* l = layer())
    t.origin = l->offset();
  for (Node* n = parent(); n && !dynamic_cast<Layer*>(n); n = n->parent()) {
    if (auto* pv = dynamic_cast<const Visual*>(n)) {
      // This transform already contains the layer offset, so it replaces t.
      t = pv->space_transform();
      break;
    }
  }
  set_position(t.inverse(p));
}

Layer* Visual::layer() const {
  for (Node* n = parent(); n; n = n->parent()) {
    if (auto* l = dynamic_cast<Layer*>(n))
      return l;
  }
  return nullptr;
}

void Camera::make_current() {
  if (Screen* s = screen()) {
    for (Node* n : s->all_nodes()) {
      if (auto* c = dynamic_cast<Camera*>(n))
        c->_current = false;
    }
  }
  // Set after the loop, which clears this camera's flag too when it is on the screen.
  _current = true;
}

} // namespace kasdor
