#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_event.hpp"
#include "engine/signal.hpp"

namespace kasdor {

class Screen;

// A scene object: a name, a parent that owns it, ordered children, tags (groups) and the
// callbacks of the frame. Freeing is deferred: queue_free() takes effect at the end of the frame,
// so a node may free itself inside its own signal or timer callback.
class Node : public std::enable_shared_from_this<Node> {
public:
  // Whether the node keeps running while the screen is paused.
  enum class ProcessMode { INHERIT, PAUSABLE, ALWAYS };

  Node();
  explicit Node(std::string name);
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return _name; }
  void set_name(std::string name);
  Node* parent() const { return _parent; }
  const std::vector<std::shared_ptr<Node>>& children() const { return _children; }
  std::size_t child_count() const { return _children.size(); }
  Node* child(std::size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
  int index_in_parent() const;

  // Adds a child (taking it out of any former parent). Names are made unique among siblings.
  Node& add_child(std::shared_ptr<Node> child);
  template <typename T, typename... A> T& add(A&&... args) {
    auto n = std::make_shared<T>(std::forward<A>(args)...);
    T& ref = *n;
    add_child(std::move(n));
    return ref;
  }
  // Detaches a child and hands back ownership; nothing when it is not a child.
  std::shared_ptr<Node> remove_child(Node& child);
  void move_child(Node& child, std::size_t index);
  void reparent(Node& new_parent);
  std::shared_ptr<Node> shared() { return shared_from_this(); }

  // "A/B/C" from this node, ".." for the parent; nullptr when absent.
  Node* get_node(std::string_view path) const;
  template <typename T> T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  Node* find_child(std::string_view name, bool recursive = true) const;
  bool is_ancestor_of(const Node& other) const;
  std::string path() const;

  // Groups are tags; the screen lists their members in tree order.
  void add_to_group(std::string group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& groups() const { return _groups; }

  bool is_inside_tree() const { return _screen != nullptr; }
  Screen* screen() const { return _screen; }

  void queue_free();
  bool is_queued_for_deletion() const { return _queued_free; }
  // Expires when the node is freed: signals and timers bound to it drop their callbacks then.
  LifetimeToken lifetime() const { return _life; }
  bool is_freed() const { return !_life; }
  // Frees everything queued by queue_free() outside of a screen frame (the screen calls it at the
  // end of every frame).
  static void flush_queued_frees();

  ProcessMode process_mode() const { return _process_mode; }
  void set_process_mode(ProcessMode m) { _process_mode = m; }
  // Whether the node runs now, given the screen's pause state.
  bool can_process() const;

  // Runs `fn` at the end of the current frame unless this node is freed first.
  void call_deferred(std::function<void()> fn);

  Signal<> tree_entered;
  Signal<> tree_exiting;
  Signal<> ready;
  Signal<> renamed;

protected:
  // Called in tree order; ready once, after the children are ready, the first time in the tree.
  virtual void on_enter_tree() {}
  virtual void on_ready() {}
  virtual void on_exit_tree() {}
  // Every frame, with the frame's seconds.
  virtual void process(double /*delta*/) {}
  // At a fixed 60 Hz.
  virtual void physics_process(double /*delta*/) {}
  // Before the interface sees an event; set event handled through the screen to stop it.
  virtual void input(InputEvent& /*event*/) {}
  // After the interface (and the focused control) left it unhandled.
  virtual void unhandled_input(InputEvent& /*event*/) {}

private:
  friend class Screen;
  void enter_tree(Screen* screen);
  void exit_tree();
  void free_now();
  std::string unique_child_name(std::string wanted) const;

  std::string _name;
  Node* _parent = nullptr;
  std::vector<std::shared_ptr<Node>> _children;
  std::vector<std::string> _groups;
  Screen* _screen = nullptr;
  bool _ready_done = false;
  bool _queued_free = false;
  ProcessMode _process_mode = ProcessMode::INHERIT;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
