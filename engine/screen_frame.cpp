// One frame of the screen: fixed-rate and per-frame processing, frame callbacks, layout.
#include "engine/screen.hpp"

#include <cmath>

#include "engine/control.hpp"

namespace kasdor {

namespace {
// Advances the tree by one frame and places its controls. step takes one snapshot of the nodes for
// both the fixed-rate and the per-frame pass, then drives _callbacks, where the timer, tween, wait
// and deferred methods below register their work. Queued frees come after all of these, and a last
// layout leaves positions current for input and drawing between frames.
constexpr int MAX_PHYSICS_STEPS = 8;
} // namespace

void Screen::step(double delta) {
  // A NaN let through would stay in _time and _physics_owed for good. With 0 the frame still
  // counts and its callbacks still run.
  if (!std::isfinite(delta) || delta < 0)
    delta = 0;
  ++_frame;
  _time += delta;
  _recent_frames.push_back(_time);
  // The small slack drops an entry exactly one second old despite rounding, so steady 60 Hz steps
  // leave 60 entries.
  std::erase_if(_recent_frames, [&](double t) { return t <= _time - 1.0 + 1e-9; });
  layout();
  // A node added by a callback is not in this list and gets its first call in the next step.
  std::vector<std::shared_ptr<Node>> nodes = tree_snapshot();
  _physics_owed += delta;
  int steps = 0;
  // A delta of 0.04 runs two steps and carries about 0.0067 s over. The slack keeps a sum that
  // rounds just below 1/60 from losing its step.
  while (_physics_owed + 1e-9 >= FRAME_SECONDS && steps < MAX_PHYSICS_STEPS) {
    _physics_owed -= FRAME_SECONDS;
    ++steps;
    for (auto& n : nodes) {
      // Checked for each call, since a callback before it may have removed or freed this node.
      if (n->is_inside_tree() && !n->is_freed() && n->can_process()) {
        n->physics_process(FRAME_SECONDS);
      }
    }
  }
  // A delta of 0.5 s owes 30 steps: 8 run, the rest are forgotten.
  if (steps == MAX_PHYSICS_STEPS)
    _physics_owed = 0; // drop a backlog rather than spiral
  for (auto& n : nodes) {
    if (n->is_inside_tree() && !n->is_freed() && n->can_process())
      n->process(delta);
  }
  _callbacks.run_timers(delta, _paused);
  _callbacks.run_tweens(delta, _paused);
  // Waits and deferred calls are not told about the pause, unlike timers and tweens.
  _callbacks.run_waits();
  update_tooltip(delta);
  _callbacks.run_deferred();
  // Runs after the deferred calls, so a node they queue goes in this same frame.
  Node::flush_queued_frees();
  layout();
}

void Screen::layout() {
  Rect2 canvas{0, 0, canvas_size().x, canvas_size().y};
  for (Node* n : all_nodes()) {
    auto* c = dynamic_cast<Control*>(n);
    if (!c || dynamic_cast<Control*>(c->parent()))
      continue;
    // Outermost controls of a layer, or right under the root, are laid out on the canvas.
    bool on_canvas = c->layer() != nullptr || c->parent() == _root.get();
    // A control under some other world node gets null instead of the canvas rectangle.
    c->update_layout(on_canvas ? &canvas : nullptr);
  }
}

Screen::TimerId Screen::after(double seconds, LifetimeToken owner, std::function<void()> fn) {
  return _callbacks.after(seconds, std::move(owner), std::move(fn));
}

Screen::TimerId Screen::every(double seconds, LifetimeToken owner, std::function<void()> fn) {
  return _callbacks.every(seconds, std::move(owner), std::move(fn));
}

bool Screen::cancel_timer(TimerId id) { return _callbacks.cancel_timer(id); }

void Screen::set_timer_process_always(TimerId id, bool on) {
  _callbacks.set_timer_process_always(id, on);
}

Tween& Screen::create_tween(LifetimeToken owner) {
  return _callbacks.create_tween(std::move(owner));
}

void Screen::wait_frames(Node& node, int frames, std::function<void()> fn) {
  _callbacks.wait_frames(node, frames, std::move(fn));
}

void Screen::call_deferred(LifetimeToken owner, std::function<void()> fn) {
  _callbacks.call_deferred(std::move(owner), std::move(fn));
}

} // namespace kasdor
