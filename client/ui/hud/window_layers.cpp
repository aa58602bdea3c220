/*
 * Keeps the drawing order of windows in step with the order they were opened, although they live
 * in different layers. A change in the window stack schedules one deferred restack, which sorts
 * the open windows into those drawn in the top layer and those left in their own, then moves nodes
 * to match. A node that leaves its parent has its old place recorded first, so a later restack can
 * put it back. Questions sit in a slot of their own that is kept after the windows placed in the
 * top layer.
 */
#include "client/ui/hud/window_layers.hpp"

#include <algorithm>
#include <map>

#include "client/ui/kit/window_stack.hpp"
#include "engine/control.hpp"
#include "engine/screen.hpp"

namespace kasdor {

namespace {

// The highest control of the group that `c` belongs to: what moves when the window moves.
Node& outermost(Control& c) {
  // Stops below the first parent that is not a Control, such as a layer or a plain slot node.
  Node* n = &c;
  while (dynamic_cast<Control*>(n->parent()))
    n = n->parent();
  return *n;
}

// The node itself counts, and a null or detached node gives null.
const Layer* layer_of(const Node* n) {
  for (; n; n = n->parent())
    if (auto* l = dynamic_cast<const Layer*>(n))
      return l;
  return nullptr;
}

// Each layer's place in the drawing order, back to front.
std::map<const Layer*, int> draw_ranks(const Screen& screen) {
  const std::vector<Layer*> layers = screen.layers_back_to_front();
  std::map<const Layer*, int> ranks;
  for (std::size_t i = 0; i < layers.size(); ++i)
    ranks[layers[i]] = static_cast<int>(i);
  return ranks;
}

// Puts `node` (a child of `parent`) right before `before`, or last when `before` is null.
void place_before(Node& parent, Node& node, const Node* before) {
  // Taking the node out shifts later siblings down by one, hence the decrement. With A, B, C, D,
  // moving A before D starts at target 3 and ends at 2, giving B, C, A, D.
  const int count = static_cast<int>(parent.child_count());
  int target = before ? before->index_in_parent() : count - 1;
  if (before && node.index_in_parent() < target)
    --target;
  parent.move_child(node, static_cast<std::size_t>(std::max(0, target)));
}

} // namespace

WindowLayers::WindowLayers(Layer& top, WindowStack& stack) : _top(top), _stack(stack) {
  // The slots are recorded before the question slot is added, so that slot is not taken for a
  // window's home. Slots added to the layer after this point are not recognised either.
  for (const auto& child : top.children())
    _slots.push_back(child.get());
  _questions = &top.add<Node>("QuestionSlot");
  _stack.changed.connect(LifetimeToken(_life), [this] { schedule(); });
}

// Several changes before the deferred call runs lead to a single restack. Without a screen the
// flag stays clear, so a later change can still schedule one.
void WindowLayers::schedule() {
  if (_pending)
    return;
  Screen* screen = _top.screen();
  if (!screen)
    return;
  _pending = true;
  screen->call_deferred(LifetimeToken(_life), [this] { restack(); });
}

void WindowLayers::add_question(Control& popup) {
  // Position and theme are read while the popup still has its old ancestors, because both can
  // depend on them. The theme is then pinned on the popup and the position set again after the
  // move.
  const Vector2 at = popup.global_position();
  if (!popup.own_theme())
    popup.set_theme(popup.theme_in_effect());
  _questions->add_child(popup.shared());
  popup.set_position(at);
  // Each time a question is shown it moves to the end, over the questions already there.
  popup.visibility_changed.connect(LifetimeToken(_life), [this, &popup] {
    if (popup.visible() && popup.parent() == _questions)
      place_before(*_questions, popup, nullptr);
  });
}

// The pointer goes into _away, so it must not be used after that list changes.
WindowLayers::Place* WindowLayers::away(const Node& node) {
  for (Place& p : _away)
    if (p.node.lock().get() == &node)
      return &p;
  return nullptr;
}

// Call this before the node is moved. A node already recorded keeps its first entry, so moving it
// again does not overwrite its real home. The next sibling is stored along with the index because
// the index alone goes stale when siblings come or go.
void WindowLayers::remember(Node& node) {
  std::erase_if(_away, [](const Place& p) { return p.node.expired(); });
  if (away(node) || !node.parent())
    return;
  Node& parent = *node.parent();
  const auto index = static_cast<std::size_t>(node.index_in_parent());
  Place p;
  p.node = node.weak_from_this();
  p.parent = parent.weak_from_this();
  if (index + 1 < parent.child_count())
    p.next = parent.child(index + 1)->weak_from_this();
  p.index = index;
  _away.push_back(std::move(p));
}

void WindowLayers::go_home(Node& node) {
  Place* p = away(node);
  if (!p)
    return;
  // Copied out first, since erasing the entry invalidates p. If the old parent is gone, the node
  // stays where it is.
  std::shared_ptr<Node> parent = p->parent.lock();
  std::shared_ptr<Node> next = p->next.lock();
  const std::size_t index = p->index;
  std::erase_if(_away, [&](const Place& q) { return q.node.lock().get() == &node; });
  if (!parent || parent->is_freed())
    return;
  if (node.parent() != parent.get())
    parent->add_child(node.shared());
  if (next && next->parent() == parent.get()) {
    place_before(*parent, node, next.get());
  } else {
    // The old neighbour has left, so the old index is used, limited to the last position: index 3
    // among three children becomes 2.
    parent->move_child(node, std::min(index, parent->child_count() - 1));
  }
}

Node* WindowLayers::top_child_of(Node& node) const {
  Node* n = &node;
  while (n && n->parent() != &_top)
    n = n->parent();
  return n;
}

bool WindowLayers::home_is_top(const Node& window_node) const {
  return std::find(_slots.begin(), _slots.end(), &window_node) != _slots.end();
}

// A window that has risen is ranked by the layer it came from; ranked by where it is now, it could
// never be found fit to return.
const Layer* WindowLayers::home_layer(const Node& node) {
  if (Place* p = away(node))
    return layer_of(p->parent.lock().get());
  return layer_of(&node);
}

void WindowLayers::restack() {
  _pending = false;
  Screen* screen = _top.screen();
  if (!screen)
    return;
  const std::map<const Layer*, int> ranks = draw_ranks(*screen);
  auto rank = [&](const Layer* l) {
    auto it = ranks.find(l);
    return it == ranks.end() ? -1 : it->second;
  };
  const int top_rank = rank(&_top);

  // Walk the open windows in the order opened: the top layer's come in their slots; another
  // layer's window rises when a window opened before it is drawn above its layer.
  std::vector<Node*> in_top;
  std::vector<Node*> risen;
  std::vector<Node*> at_home;
  // The highest rank used by the windows walked so far. With the top layer at rank 5, a rank 2
  // window opened after a slot window sees 2 < 5 and rises. Opened first, it compares with -1 and
  // stays at home.
  int highest = -1;
  for (const WindowStack::Window& w : _stack.open_windows()) {
    if (!w.frame->is_inside_tree())
      continue;
    Node& node = outermost(*w.frame);
    Node* slot = top_child_of(node);
    if (slot && home_is_top(*slot)) {
      // Windows that share a slot move together, at the place of the one opened first.
      if (std::find(in_top.begin(), in_top.end(), slot) == in_top.end())
        in_top.push_back(slot);
      highest = std::max(highest, top_rank);
      continue;
    }
    const int own = rank(home_layer(node));
    if (own < top_rank && own < highest) {
      in_top.push_back(&node);
      risen.push_back(&node);
      highest = std::max(highest, top_rank);
    } else {
      at_home.push_back(&node);
      highest = std::max(highest, own);
    }
  }

  // Toggles are left out of the return pass below, because the last loop decides their place.
  std::vector<std::shared_ptr<Node>> toggles;
  for (const WindowStack::Window& w : _stack.windows())
    if (w.toggle)
      toggles.push_back(w.toggle->shared());
  auto is_toggle = [&](const Node& n) {
    return std::any_of(toggles.begin(), toggles.end(),
                       [&](const std::shared_ptr<Node>& t) { return t.get() == &n; });
  };
  // What rose and need not any more goes back first, so that its own layer has it again.
  std::vector<std::shared_ptr<Node>> moved;
  // Copied first, since go_home erases from _away.
  for (const Place& p : _away)
    if (auto n = p.node.lock())
      moved.push_back(n);
  for (const std::shared_ptr<Node>& n : moved)
    if (!is_toggle(*n) && std::find(risen.begin(), risen.end(), n.get()) == risen.end())
      go_home(*n);

  for (Node* n : in_top) {
    if (n->parent() != &_top) {
      remember(*n);
      _top.add_child(n->shared());
    }
    // Each node lands just under the questions, so the window opened last ends up highest. Slots
    // A, B, C with C opened before A become B, C, A.
    place_before(_top, *n, _questions);
  }
  for (Node* n : at_home)
    if (Node* parent = n->parent())
      place_before(*parent, *n, nullptr);

  // Runs after the windows have settled: an open window's toggle goes right above it, and a closed
  // window's toggle returns home.
  for (const WindowStack::Window& w : _stack.windows()) {
    if (!w.toggle)
      continue;
    Node& toggle = *w.toggle;
    if (!w.frame->visible() || !w.frame->is_inside_tree()) {
      go_home(toggle);
      continue;
    }
    Node& over = outermost(*w.frame);
    Node* parent = over.parent();
    if (!parent)
      continue;
    if (toggle.parent() != parent) {
      remember(toggle);
      parent->add_child(toggle.shared());
    }
    // Read after the toggle may have joined this parent, so the index and child count are current.
    const int after = over.index_in_parent() + 1;
    place_before(*parent, toggle,
                 after < static_cast<int>(parent->child_count())
                     ? parent->child(static_cast<std::size_t>(after))
                     : nullptr);
  }
}

} // namespace kasdor
