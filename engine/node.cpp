/*
 * Keeps a tree in which parents own their children through shared pointers and children point back
 * with plain ones. add_child starts enter_tree down the new branch when the parent has a screen,
 * and remove_child runs exit_tree before it detaches. Freeing takes two steps: queue_free puts a
 * node in a queue common to all nodes, and flush_queued_frees detaches it and ends its lifetime
 * token. Callbacks may change the tree during these steps, so the code holds shared pointers and
 * walks over copies of child lists.
 */
#include "engine/node.hpp"

#include <algorithm>

#include "engine/screen.hpp"

namespace kasdor {

namespace {
// The queue holds shared pointers, so a queued node stays alive until the flush even if its parent
// lets go of it.
std::vector<std::shared_ptr<Node>>& free_queue() {
  static std::vector<std::shared_ptr<Node>> queue;
  return queue;
}
} // namespace

Node::Node() = default;
Node::Node(std::string name) : _name(std::move(name)) {}

// A child may outlive its parent when someone else holds it, so its back pointer is cleared
// instead of left dangling.
Node::~Node() {
  for (auto& c : _children)
    c->_parent = nullptr;
}

void Node::set_name(std::string name) {
  _name = _parent ? _parent->unique_child_name(std::move(name)) : std::move(name);
  renamed.emit();
}

int Node::index_in_parent() const {
  if (!_parent)
    return -1;
  const auto& sib = _parent->_children;
  for (std::size_t i = 0; i < sib.size(); ++i) {
    if (sib[i].get() == this)
      return static_cast<int>(i);
  }
  return -1;
}

std::string Node::unique_child_name(std::string wanted) const {
  if (wanted.empty())
    return wanted;
  auto taken = [&](const std::string& n) {
    return std::any_of(_children.begin(), _children.end(),
                       [&](const std::shared_ptr<Node>& c) { return c->_name == n; });
  };
  if (!taken(wanted))
    return wanted;
  // The number is appended to the whole wanted name: with "Row" and "Row2" taken, "Row" becomes
  // "Row3" and "Row2" becomes "Row22".
  for (int i = 2;; ++i) {
    std::string candidate = wanted + std::to_string(i);
    if (!taken(candidate))
      return candidate;
  }
}

Node& Node::add_child(std::shared_ptr<Node> child) {
  // Taking in itself or an ancestor would make a cycle of owners that never frees and parent walks
  // that never end.
  if (!child || child.get() == this || child->is_ancestor_of(*this))
    return *this;
  if (child->_parent)
    child->_parent->remove_child(*child);
  // The name is settled before the child joins the list, or it would clash with itself.
  child->_name = unique_child_name(child->_name);
  child->_parent = this;
  _children.push_back(child);
  // Comes last, so that the callbacks find the parent and the list already set. A freed child is
  // attached but does not enter the tree.
  if (_screen && !child->is_freed())
    child->enter_tree(_screen);
  return *this;
}

std::shared_ptr<Node> Node::remove_child(Node& child) {
  auto it = std::find_if(_children.begin(), _children.end(),
                         [&](const std::shared_ptr<Node>& c) { return c.get() == &child; });
  if (it == _children.end())
    return nullptr;
  // Keeps the child alive through its exit callbacks and the erase, and serves as the key for the
  // second search.
  std::shared_ptr<Node> owned = *it;
  if (owned->_screen)
    owned->exit_tree();
  // Look again: an exit callback may have changed the list.
  it = std::find(_children.begin(), _children.end(), owned);
  if (it != _children.end())
    _children.erase(it);
  owned->_parent = nullptr;
  return owned;
}

void Node::move_child(Node& child, std::size_t index) {
  auto it = std::find_if(_children.begin(), _children.end(),
                         [&](const std::shared_ptr<Node>& c) { return c.get() == &child; });
  if (it == _children.end())
    return;
  std::shared_ptr<Node> owned = *it;
  _children.erase(it);
  // The index counts positions after the removal, and one too large means the end: moving A to 1
  // in A, B, C gives B, A, C.
  index = std::min(index, _children.size());
  _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), owned);
}

void Node::reparent(Node& new_parent) {
  std::shared_ptr<Node> self = shared_from_this();
  new_parent.add_child(self);
}

Node* Node::get_node(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so a leading slash does not start at the root: "/A//B" is the same
    // as "A/B". An empty path gives this node.
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      cur = cur->_parent;
      continue;
    }
    const Node* next = nullptr;
    for (const auto& c : cur->_children) {
      if (c->_name == part) {
        next = c.get();
        break;
      }
    }
    cur = next;
  }
  return const_cast<Node*>(cur);
}

Node* Node::find_child(std::string_view name, bool recursive) const {
  for (const auto& c : _children) {
    if (c->_name == name)
      return c.get();
  }
  if (recursive) {
    // Descends only after all direct children failed to match, so a direct child wins over a
    // deeper node of the same name.
    for (const auto& c : _children) {
      if (Node* found = c->find_child(name, true))
        return found;
    }
  }
  return nullptr;
}

bool Node::is_ancestor_of(const Node& other) const {
  for (const Node* p = other._parent; p; p = p->_parent) {
    if (p == this)
      return true;
  }
  return false;
}

std::string Node::path() const {
  if (!_parent)
    return "/" + _name;
  return _parent->path() + "/" + _name;
}

void Node::add_to_group(std::string group) {
  if (!is_in_group(group))
    _groups.push_back(std::move(group));
}

void Node::remove_from_group(std::string_view group) {
  std::erase_if(_groups, [&](const std::string& g) { return g == group; });
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

void Node::queue_free() {
  if (_queued_free || is_freed())
    return;
  // The flag keeps a second call from queueing the node twice.
  _queued_free = true;
  free_queue().push_back(shared_from_this());
}

void Node::flush_queued_frees() {
  // Freeing may queue more (exit callbacks); loop until quiet.
  while (!free_queue().empty()) {
    // Swapping empties the queue first, so callbacks can add to it without disturbing the loop
    // over the batch.
    std::vector<std::shared_ptr<Node>> batch;
    batch.swap(free_queue());
    for (auto& n : batch) {
      if (n->is_freed())
        continue;
      if (n->_parent)
        n->_parent->remove_child(*n);
      n->free_now();
    }
  }
}

// Ends the lifetime tokens of the whole branch. The objects themselves last until their final
// shared pointer goes.
void Node::free_now() {
  _life.reset();
  for (auto& c : _children)
    c->free_now();
}

bool Node::can_process() const {
  if (!_screen || !_screen->paused())
    return true;
  // The nearest node that is not INHERIT decides, starting with this one; if all inherit, the
  // branch pauses.
  for (const Node* n = this; n; n = n->_parent) {
    if (n->_process_mode == ProcessMode::ALWAYS)
      return true;
    if (n->_process_mode == ProcessMode::PAUSABLE)
      return false;
  }
  return false;
}

void Node::call_deferred(std::function<void()> fn) {
  if (_screen) {
    _screen->call_deferred(lifetime(), std::move(fn));
  }
}

void Node::enter_tree(Screen* screen) {
  _screen = screen;
  std::shared_ptr<Node> hold = shared_from_this();
  on_enter_tree();
  tree_entered.emit();
  // Copy: a callback may add or remove children.
  std::vector<std::shared_ptr<Node>> kids = _children;
  for (auto& c : kids) {
    // An earlier callback may have moved this child away, or it may have entered already through
    // add_child; either way it must not enter here again.
    if (c->_parent == this && !c->_screen)
      c->enter_tree(screen);
  }
  // A callback may have taken the node out again, which clears _screen; ready then waits for the
  // next entry.
  if (!_ready_done && _screen) {
    _ready_done = true;
    on_ready();
    ready.emit();
  }
}

void Node::exit_tree() {
  std::shared_ptr<Node> hold = shared_from_this();
  tree_exiting.emit();
  std::vector<std::shared_ptr<Node>> kids = _children;
  for (auto& c : kids) {
    if (c->_screen)
      c->exit_tree();
  }
  // Runs after the children have left but before _screen is cleared, so the override can still
  // reach the screen.
  on_exit_tree();
  if (_screen)
    _screen->forget(*this);
  _screen = nullptr;
}

} // namespace kasdor
