// Input routing: nodes first, then the interface (focus, pointer capture, modals, hover), then
// what nobody handled, then a press to the click area under the pointer.
#include "engine/screen.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/click_area.hpp"
#include "engine/control.hpp"
#include "engine/visual.hpp"

namespace kasdor {

namespace {
// Turns SDL events into canvas-space events and offers each to one taker after another until it is
// handled. handle_sdl_event converts and dispatch routes, so code with its own events can enter at
// dispatch. Focus, capture and the modal list decide where an event goes, and handlers may change
// them on the way. Hovering and pressing share the hit test in control_at, so an open modal limits
// both.
bool inside(const Node& ancestor, const Node& n) {
  return &ancestor == &n || ancestor.is_ancestor_of(n);
}
} // namespace

void Screen::handle_sdl_event(const SDL_Event& e) {
  Transform2 t = canvas_transform();
  auto from_window = [&](float x, float y) {
    // Window units become pixels, then canvas units. If a 480x270 window has 960x540 pixels and
    // the canvas is 320x180, the pointer at (240, 135) is pixel (480, 270) and canvas point (160,
    // 90).
    const Vector2 ratio = pixels_per_window_unit();
    return t.inverse({x * ratio.x, y * ratio.y});
  };
  InputEvent ev;
  switch (e.type) {
  case SDL_QUIT:
    _quit = true;
    return;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    ev.kind = InputEvent::Kind::KEY;
    ev.pressed = e.type == SDL_KEYDOWN;
    ev.echo = e.key.repeat != 0;
    ev.keycode = e.key.keysym.sym;
    ev.scancode = e.key.keysym.scancode;
    ev.modifiers = e.key.keysym.mod;
    break;
  case SDL_TEXTINPUT:
    ev.kind = InputEvent::Kind::TEXT;
    ev.text = e.text.text;
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    ev.kind = InputEvent::Kind::MOUSE_BUTTON;
    ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
    ev.button = e.button.button;
    ev.position = from_window(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    break;
  case SDL_MOUSEMOTION: {
    ev.kind = InputEvent::Kind::MOUSE_MOTION;
    ev.position = from_window(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    // Both points are converted and then subtracted, which cancels the offset of the centred
    // canvas.
    Vector2 prev = from_window(static_cast<float>(e.motion.x - e.motion.xrel),
                               static_cast<float>(e.motion.y - e.motion.yrel));
    ev.relative = ev.position - prev;
    break;
  }
  case SDL_MOUSEWHEEL:
    ev.kind = InputEvent::Kind::MOUSE_WHEEL;
    // The wheel acts where the last mouse button or motion event was; before the first one that is
    // (-1, -1).
    ev.position = _pointer;
    ev.wheel = {e.wheel.preciseX, e.wheel.preciseY};
    break;
  case SDL_FINGERDOWN:
  case SDL_FINGERUP:
  case SDL_FINGERMOTION: {
    // SDL gives finger positions as fractions of the window, so they are multiplied by the pixel
    // size without the window ratio: x 0.5 of 960 is pixel 480. The motion is a distance, so it is
    // divided by the scale and takes no offset.
    Vector2 px = pixel_size();
    ev.kind = e.type == SDL_FINGERMOTION ? InputEvent::Kind::TOUCH_DRAG : InputEvent::Kind::TOUCH;
    ev.pressed = e.type != SDL_FINGERUP;
    ev.finger = static_cast<int>(e.tfinger.fingerId);
    ev.position = t.inverse({e.tfinger.x * px.x, e.tfinger.y * px.y});
    ev.relative = {e.tfinger.dx * px.x / t.scale.x, e.tfinger.dy * px.y / t.scale.y};
    break;
  }
  default:
    return;
  }
  dispatch(std::move(ev));
}

void Screen::dispatch(InputEvent e) {
  bool mouse = e.kind == InputEvent::Kind::MOUSE_BUTTON || e.kind == InputEvent::Kind::MOUSE_MOTION;
  if (mouse)
    _pointer = e.position;
  // Updated before anyone sees the event, so handlers asking is_action_pressed get the new state,
  // and an event handled early still counts.
  _input_map.update_from_event(e, _frame);
  // Controls added or moved since the last step need their rectangles before the hit tests below.
  layout();
  if (e.kind == InputEvent::Kind::MOUSE_MOTION)
    update_hover(e.position);

  // Walked backwards, so later siblings and children are asked before earlier ones and parents.
  // Both passes use this one list; a node added by a handler does not see the event.
  std::vector<std::shared_ptr<Node>> nodes = tree_snapshot();
  for (auto it = nodes.rbegin(); it != nodes.rend() && !e.handled; ++it) {
    if ((*it)->is_inside_tree() && !(*it)->is_freed() && (*it)->can_process())
      (*it)->input(e);
  }
  if (e.handled)
    return;
  deliver_gui(e);
  if (e.handled)
    return;
  for (auto it = nodes.rbegin(); it != nodes.rend() && !e.handled; ++it) {
    // Tested again because the input pass or a control may have removed or freed the node.
    if ((*it)->is_inside_tree() && !(*it)->is_freed() && (*it)->can_process()) {
      (*it)->unhandled_input(e);
    }
  }
  if (!e.handled && e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed)
    deliver_to_click_area(e);
}

void Screen::deliver_to_click_area(InputEvent& event) {
  Vector2 world = canvas_to_world(event.position);
  // Asks with every mask bit set. The first pickable area takes the press and those after it get
  // nothing; the event keeps its canvas position.
  for (ClickArea* area : click_areas_at(*this, world, ~std::uint32_t{0})) {
    if (!area->input_pickable())
      continue;
    // Keeps the area alive if a listener frees it during the emit.
    std::shared_ptr<Node> hold = area->shared();
    area->input_event.emit(event);
    return;
  }
}

// Hands the control a copy in its own coordinates: for a control at (100, 50) with scale 2, canvas
// (120, 70) becomes (10, 10). The copy's handled flag comes back as the result, so the caller has
// to mark the original event.
bool Screen::send_to_control(Control& c, InputEvent& event) {
  std::shared_ptr<Node> hold = c.shared();
  InputEvent local = event;
  Transform2 t = c.space_transform();
  local.position = t.inverse(event.position);
  local.relative = {event.relative.x / t.scale.x, event.relative.y / t.scale.y};
  local.handled = false;
  // Listeners come before the control's own gui_input and can consume the event. The control is
  // skipped if they took it out of the tree.
  c.gui_event.emit(local);
  bool consumed = local.handled;
  if (!consumed && c.is_inside_tree())
    consumed = c.gui_input(local);
  return consumed;
}

void Screen::deliver_gui(InputEvent& e) {
  if (e.kind == InputEvent::Kind::KEY || e.kind == InputEvent::Kind::TEXT) {
    if (_focus && _focus->is_visible_in_tree() && send_to_control(*_focus, e))
      e.handled = true;
    // Tab through a form when the focused control does not use the key itself.
    if (!e.handled && _focus && _input_map.event_is_action_pressed(e, "ui_focus_next")) {
      // Without a focused control this is not reached, and the key goes on to unhandled_input.
      focus_next();
      e.handled = true;
    }
    return;
  }
  if (e.kind != InputEvent::Kind::MOUSE_BUTTON && e.kind != InputEvent::Kind::MOUSE_MOTION &&
      e.kind != InputEvent::Kind::MOUSE_WHEEL) {
    // Touch events are not offered to controls here.
    return;
  }
  // A control that took a press keeps the pointer until the release (drags).
  if (_pointer_capture && e.kind != InputEvent::Kind::MOUSE_WHEEL &&
      !(e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed)) {
    // Motions and the release arrive even when the pointer has left the control. Capture is
    // cleared before sending, so the release handler already finds the pointer free.
    Control* c = _pointer_capture;
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && !e.pressed)
      _pointer_capture = nullptr;
    send_to_control(*c, e);
    e.handled = true;
    return;
  }
  Control* target = control_at(e.position);
  Control* modal = top_modal();
  // control_at searches just the modal's subtree while one is open, so a pointer outside it gives
  // a null target.
  if (modal && (!target || !inside(*modal, *target))) {
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed && _modals.back().close_on_outside) {
      Control* m = modal;
      // Taken off the list before hiding, so whatever reacts to the hide no longer finds it modal.
      pop_modal(*m);
      m->hide();
    }
    e.handled = true;
    return;
  }
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed) {
    // A press on a click-focusable control moves the focus there. Any other press drops it, unless
    // it lands inside the focused control's own subtree.
    if (target && target->focus_mode() == Control::FocusMode::CLICK) {
      set_focus(target);
    } else if (_focus && (!target || !inside(*_focus, *target))) {
      set_focus(nullptr);
    }
  }
  bool stopped = false;
  // Climbs from the hit control through its parents and ends at the first parent that is not a
  // Control.
  for (Control* c = target; c;) {
    bool consumed = send_to_control(*c, e);
    // The wheel goes up to whoever scrolls; other events stop at the first control that stops.
    bool stops = c->mouse_filter() == Control::MouseFilter::STOP;
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL && !consumed) {
      // Remembers that a stopping control was passed, so a wheel event nobody used is still marked
      // handled after the climb.
      stopped = stopped || stops;
      c = dynamic_cast<Control*>(c->parent());
      continue;
    }
    // Whoever consumed or stopped the press gets the capture, which may be a parent of the control
    // that was hit.
    if (consumed || stops) {
      e.handled = true;
      if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed)
        _pointer_capture = c;
      if (modal)
        e.handled = true;
      return;
    }
    c = dynamic_cast<Control*>(c->parent());
  }
  if (modal || stopped)
    e.handled = true;
}

// Searches depth first with the last child first, the reverse of drawing order, and tries the node
// itself after its children because they are drawn over it.
Control* Screen::pick(Node& node, Vector2 at, bool inside_layer) {
  if (auto* v = dynamic_cast<Visual*>(&node); v && !v->visible())
    return nullptr;
  auto* c = dynamic_cast<Control*>(&node);
  // Children of a clipping control cannot be hit outside it. Without clipping they can, even
  // beyond their parent's rectangle.
  if (c && c->clip_contents() && !c->has_point(c->space_transform().inverse(at)))
    return nullptr;
  const auto& kids = node.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (dynamic_cast<Layer*>(it->get()))
      continue;
    if (Control* r = pick(**it, at, inside_layer))
      return r;
  }
  // An IGNORE control is passed over, but its children were already asked above.
  if (c && c->mouse_filter() != Control::MouseFilter::IGNORE &&
      c->has_point(c->space_transform().inverse(at))) {
    return c;
  }
  return nullptr;
}

Control* Screen::control_at(Vector2 at) {
  if (Control* modal = top_modal())
    return pick(*modal, at, true);
  // Front to back: what is drawn on top is asked first.
  std::vector<Layer*> layers = layers_back_to_front();
  // This also reverses layers of equal number, so the later one in the tree is asked first, as it
  // is drawn on top.
  std::reverse(layers.begin(), layers.end());
  for (Layer* l : layers) {
    if (!l->visible())
      continue;
    const auto& kids = l->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if (dynamic_cast<Layer*>(it->get()))
        continue;
      if (Control* r = pick(**it, at, true))
        return r;
    }
  }
  // A control right under the root (a full-screen scene) sits below every layer.
  const auto& top = _root->children();
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    if (!dynamic_cast<Control*>(it->get()))
      continue;
    if (Control* r = pick(**it, at, false))
      return r;
  }
  return nullptr;
}

void Screen::update_hover(Vector2 at) {
  Control* now = control_at(at);
  if (now != _hover) {
    Control* old = _hover;
    // Stored before the notifications, so handlers that ask hovered_control see the new one. The
    // old control is told first.
    _hover = now;
    _hover_seconds = 0;
    _tooltip_text.clear();
    if (old) {
      old->on_hover_changed(false);
      old->mouse_exited.emit();
    }
    if (now) {
      now->on_hover_changed(true);
      now->mouse_entered.emit();
    }
  } else if (_tooltip_text.empty()) {
    // Motion over the same control restarts the delay, so the pointer has to rest. Once the
    // tooltip shows, motion leaves it up.
    _hover_seconds = 0;
  }
}

void Screen::update_tooltip(double delta) {
  if (!_hover || _hover->tooltip_text().empty() || !_hover->is_visible_in_tree()) {
    _tooltip_text.clear();
    return;
  }
  _hover_seconds += delta;
  if (_tooltip_text.empty() && _hover_seconds >= tooltip_delay) {
    // Text, pointer and rectangle are copied at this moment, so the tooltip stays in place while
    // the pointer moves within the control.
    _tooltip_text = _hover->tooltip_text();
    _tooltip_at = _pointer;
    _tooltip_control = _hover->global_rect();
  }
}

void Screen::set_focus(Control* control) {
  if (control == _focus)
    return;
  Control* old = _focus;
  // Changed before either control is told, so both see the new owner. Null just clears the focus.
  _focus = control;
  if (old) {
    old->on_focus_changed(false);
    old->focus_exited.emit();
  }
  if (control) {
    control->on_focus_changed(true);
    control->focus_entered.emit();
  }
}

void Screen::push_modal(Control& control, bool close_on_outside_press) {
  // Pushing a control again moves it to the top with the new flag instead of listing it twice.
  pop_modal(control);
  _modals.push_back({control.shared(), &control, close_on_outside_press});
  // Ends a drag in progress, whose motions would otherwise bypass the modal.
  _pointer_capture = nullptr;
}

void Screen::pop_modal(Control& control) {
  // Removes the entry without hiding the control; does nothing if it is not listed.
  std::erase_if(_modals, [&](const Modal& m) { return m.control == &control; });
}

void Screen::focus_next() {
  std::vector<Control*> focusable;
  for (Node* n : all_nodes()) {
    auto* c = dynamic_cast<Control*>(n);
    if (c && c->focus_mode() == Control::FocusMode::CLICK && c->is_visible_in_tree()) {
      focusable.push_back(c);
    }
  }
  if (focusable.empty())
    return;
  auto it = std::find(focusable.begin(), focusable.end(), _focus);
  // Wraps around: after the last of three comes the first. A focus that is null or not in the list
  // also starts at the first. The end test must precede the increment, as an end iterator cannot
  // be advanced.
  if (it == focusable.end() || ++it == focusable.end())
    it = focusable.begin();
  set_focus(*it);
}

Layer& Screen::popup_layer() {
  // The root owns the layer and this is a weak reference, so a layer that was freed or taken out
  // of the tree is replaced by a new one.
  if (auto l = _popup_layer.lock(); l && l->is_inside_tree())
    return *l;
  auto l = std::make_shared<Layer>(POPUP_LAYER, "PopupLayer");
  _root->add_child(l);
  _popup_layer = l;
  return *l;
}

Control* Screen::top_modal() const {
  for (auto it = _modals.rbegin(); it != _modals.rend(); ++it) {
    // expired() must be tested first, because the raw pointer is valid only while the node lives.
    // A hidden modal is skipped but stays listed, and counts again once visible.
    if (!it->node.expired() && it->control->is_visible_in_tree())
      return it->control;
  }
  return nullptr;
}

} // namespace kasdor
