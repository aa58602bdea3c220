/*
 * Keeps the registered windows in opening order by stamping each opening from a rising counter.
 * add registers a frame and listens to its visibility, on_visibility sets the stamp or clears it
 * to 0, and open_windows sorts by it; top and close_top take the last entry.
 */
#include "client/ui/kit/window_stack.hpp"

#include <algorithm>

#include "engine/control.hpp"

namespace kasdor {

void WindowStack::prune() const {
  // Runs before frame pointers are handed out, so callers get none whose lifetime has expired.
  std::erase_if(_entries, [](const Entry& e) { return e.frame_life.expired(); });
}

void WindowStack::add(Control& frame, std::function<void()> close, Control* toggle) {
  prune();
  for (const Entry& e : _entries)
    if (e.window.frame == &frame)
      return;
  _entries.push_back({{&frame, std::move(close), toggle}, frame.lifetime(), 0});
  if (frame.visible())
    _entries.back().opened = ++_openings;
  frame.visibility_changed.connect(LifetimeToken(_life), [this, &frame] { on_visibility(frame); });
  changed.emit();
}

void WindowStack::on_visibility(Control& frame) {
  for (Entry& e : _entries) {
    if (e.window.frame != &frame || e.frame_life.expired())
      continue;
    // With A stamped 1 and B stamped 2, hiding A and showing it again gives it 3, which puts it on
    // top.
    e.opened = frame.visible() ? ++_openings : 0;
    changed.emit();
    return;
  }
}

std::vector<WindowStack::Window> WindowStack::open_windows() const {
  prune();
  std::vector<const Entry*> open;
  for (const Entry& e : _entries)
    if (e.opened != 0)
      open.push_back(&e);
  std::sort(open.begin(), open.end(),
            [](const Entry* a, const Entry* b) { return a->opened < b->opened; });
  std::vector<Window> out;
  for (const Entry* e : open)
    out.push_back(e->window);
  return out;
}

std::vector<WindowStack::Window> WindowStack::windows() const {
  prune();
  std::vector<Window> out;
  for (const Entry& e : _entries)
    out.push_back(e.window);
  return out;
}

Control* WindowStack::top() const {
  std::vector<Window> open = open_windows();
  return open.empty() ? nullptr : open.back().frame;
}

bool WindowStack::close_top() {
  std::vector<Window> open = open_windows();
  if (open.empty())
    return false;
  // Refers to the local copy, so it stays valid if closing changes _entries through a callback.
  const Window& w = open.back();
  if (w.close)
    w.close();
  else
    w.frame->hide();
  return true;
}

} // namespace kasdor
