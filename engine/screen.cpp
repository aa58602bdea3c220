#include "engine/screen.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/audio.hpp"
#include "engine/control.hpp"
#include "engine/frame_limiter.hpp"
#include "engine/painter.hpp"
#include "engine/texture_cache.hpp"
#include "engine/tween.hpp"
#include "engine/visual.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace kasdor {

namespace {
constexpr int MAX_PHYSICS_STEPS = 8;
constexpr int MAX_DEFERRED_ROUNDS = 16;

void collect(Node& n, std::vector<Node*>& out) {
  out.push_back(&n);
  for (const auto& c : n.children())
    collect(*c, out);
}

void collect_shared(const std::shared_ptr<Node>& n, std::vector<std::shared_ptr<Node>>& out) {
  out.push_back(n);
  for (const auto& c : n->children())
    collect_shared(c, out);
}

bool inside(const Node& ancestor, const Node& n) {
  return &ancestor == &n || ancestor.is_ancestor_of(n);
}
} // namespace

class ScreenRoot : public Node {
public:
  ScreenRoot() : Node("root") {}
};

Screen::Screen(const Options& options) : _options(options), _root(std::make_shared<ScreenRoot>()) {}

std::unique_ptr<Screen> Screen::create(const Options& options) {
  std::unique_ptr<Screen> s(new Screen(options));
  if (!s->init())
    return nullptr;
  return s;
}

bool Screen::init() {
  _options.canvas_width = std::max(1, _options.canvas_width);
  _options.canvas_height = std::max(1, _options.canvas_height);
  _options.pixel_width = std::max(1, _options.pixel_width);
  _options.pixel_height = std::max(1, _options.pixel_height);
  if (_options.assets_dir.empty()) {
    const char* env = std::getenv("KASDOR_ASSETS_DIR");
    _options.assets_dir = env && *env ? env : "assets";
  }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::error(std::string("Screen: TTF_Init failed: ") + TTF_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  if (_options.headless) {
    _surface = SDL_CreateRGBSurfaceWithFormat(0, _options.pixel_width, _options.pixel_height, 32,
                                              SDL_PIXELFORMAT_RGBA32);
    if (!_surface)
      return false;
    _renderer = SDL_CreateSoftwareRenderer(_surface);
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      Log::error(std::string("Screen: SDL_Init failed: ") + SDL_GetError());
      return false;
    }
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, _options.pixel_width, _options.pixel_height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
      Log::error(std::string("Screen: the window did not open: ") + SDL_GetError());
      return false;
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (!_renderer)
      _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    SDL_StartTextInput();
  }
  if (!_renderer) {
    Log::error(std::string("Screen: renderer: ") + SDL_GetError());
    return false;
  }
  _textures = std::make_unique<TextureCache>(_renderer, _options.assets_dir);
  _painter = std::make_unique<Painter>(_renderer, _fonts);
  _audio = std::make_unique<Audio>(_options.assets_dir);
  if (_options.audio)
    _audio->open();
  _root->enter_tree(this);
  return true;
}

Screen::~Screen() {
  // Leave the tree while the screen still exists, then drop what is queued.
  if (_root->is_inside_tree())
    _root->exit_tree();
  _current_scene.reset();
  _tweens.clear();
  _timers.clear();
  _deferred.clear();
  _waits.clear();
  Node::flush_queued_frees();
  _root.reset();
  _painter.reset();
  _textures.reset();
  _audio.reset();
  if (_renderer)
    SDL_DestroyRenderer(_renderer);
  if (_surface)
    SDL_FreeSurface(_surface);
  if (_window)
    SDL_DestroyWindow(_window);
}

Vector2 Screen::pixel_size() const {
  int w = _options.pixel_width, h = _options.pixel_height;
  if (_renderer)
    SDL_GetRendererOutputSize(_renderer, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

namespace {
Transform2 canvas_to_pixels(Vector2 canvas, Vector2 pixels) {
  float s = std::min(pixels.x / canvas.x, pixels.y / canvas.y);
  return {{(pixels.x - canvas.x * s) / 2, (pixels.y - canvas.y * s) / 2}, {s, s}};
}
} // namespace

void Screen::change_scene(std::shared_ptr<Node> scene) {
  if (_current_scene)
    _current_scene->queue_free();
  _current_scene = scene;
  if (scene)
    _root->add_child(std::move(scene));
}

std::vector<Node*> Screen::all_nodes() const {
  std::vector<Node*> out;
  collect(*_root, out);
  return out;
}

std::vector<Node*> Screen::nodes_in_group(std::string_view group) const {
  std::vector<Node*> out;
  for (Node* n : all_nodes()) {
    if (n->is_in_group(group) && !n->is_queued_for_deletion())
      out.push_back(n);
  }
  return out;
}

Node* Screen::first_in_group(std::string_view group) const {
  auto v = nodes_in_group(group);
  return v.empty() ? nullptr : v.front();
}

void Screen::forget(Node& node) {
  if (_focus == &node) {
    _focus = nullptr;
  }
  if (_hover == &node) {
    _hover = nullptr;
    _tooltip_text.clear();
  }
  if (_pointer_capture == &node)
    _pointer_capture = nullptr;
  std::erase_if(_modals, [&](const Modal& m) { return m.control == &node; });
}

// ---- frame ----

void Screen::step(double delta) {
  if (!std::isfinite(delta) || delta < 0)
    delta = 0;
  ++_frame;
  _time += delta;
  _recent_frames.push_back(_time);
  std::erase_if(_recent_frames, [&](double t) { return t <= _time - 1.0 + 1e-9; });
  layout();
  std::vector<std::shared_ptr<Node>> nodes;
  collect_shared(_root, nodes);
  _physics_owed += delta;
  int steps = 0;
  while (_physics_owed + 1e-9 >= FRAME_SECONDS && steps < MAX_PHYSICS_STEPS) {
    _physics_owed -= FRAME_SECONDS;
    ++steps;
    for (auto& n : nodes) {
      if (n->is_inside_tree() && !n->is_freed() && n->can_process()) {
        n->physics_process(FRAME_SECONDS);
      }
    }
  }
  if (steps == MAX_PHYSICS_STEPS)
    _physics_owed = 0; // drop a backlog rather than spiral
  for (auto& n : nodes) {
    if (n->is_inside_tree() && !n->is_freed() && n->can_process())
      n->process(delta);
  }
  run_timers(delta);
  run_tweens(delta);
  run_waits();
  update_tooltip(delta);
  run_deferred();
  Node::flush_queued_frees();
  layout();
}

void Screen::run_timers(double delta) {
  for (std::size_t i = 0; i < _timers.size(); ++i) {
    Timer& t = _timers[i];
    if (t.cancelled)
      continue;
    if (t.owner.expired()) {
      t.cancelled = true;
      continue;
    }
    if (_paused && !t.always)
      continue;
    t.remaining -= delta;
    if (t.remaining > 1e-9)
      continue;
    if (t.repeat) {
      t.remaining += t.interval;
      if (t.remaining <= 0)
        t.remaining = t.interval;
    } else {
      t.cancelled = true;
    }
    auto fn = t.fn; // the callback may add timers (and move this vector)
    fn();
  }
  std::erase_if(_timers, [](const Timer& t) { return t.cancelled; });
}

void Screen::run_tweens(double delta) {
  std::vector<std::shared_ptr<Tween>> running = _tweens;
  for (auto& tw : running) {
    if (_paused && !tw->process_always())
      continue;
    tw->advance(delta);
  }
  std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

void Screen::run_waits() {
  std::vector<Wait> due;
  for (auto& w : _waits) {
    if (--w.frames <= 0)
      due.push_back(w);
  }
  std::erase_if(_waits, [](const Wait& w) { return w.frames <= 0; });
  for (auto& w : due) {
    std::shared_ptr<Node> n = w.node.lock();
    if (n && !n->is_freed() && n->is_inside_tree())
      w.fn();
  }
}

void Screen::run_deferred() {
  for (int round = 0; round < MAX_DEFERRED_ROUNDS && !_deferred.empty(); ++round) {
    std::vector<Deferred> batch;
    batch.swap(_deferred);
    for (auto& d : batch) {
      if (!d.owner.expired())
        d.fn();
    }
  }
}

Screen::TimerId Screen::after(double seconds, LifetimeToken owner, std::function<void()> fn) {
  TimerId id = _next_timer++;
  _timers.push_back(
      {id, std::move(owner), std::max(0.0, seconds), 0, false, false, false, std::move(fn)});
  return id;
}

Screen::TimerId Screen::every(double seconds, LifetimeToken owner, std::function<void()> fn) {
  TimerId id = _next_timer++;
  double interval = std::max(seconds, 1e-3);
  _timers.push_back({id, std::move(owner), interval, interval, true, false, false, std::move(fn)});
  return id;
}

bool Screen::cancel_timer(TimerId id) {
  for (auto& t : _timers) {
    if (t.id == id && !t.cancelled) {
      t.cancelled = true;
      return true;
    }
  }
  return false;
}

void Screen::set_timer_process_always(TimerId id, bool on) {
  for (auto& t : _timers) {
    if (t.id == id)
      t.always = on;
  }
}

Tween& Screen::create_tween(LifetimeToken owner) {
  _tweens.push_back(std::make_shared<Tween>(std::move(owner)));
  return *_tweens.back();
}

void Screen::wait_frames(Node& node, int frames, std::function<void()> fn) {
  _waits.push_back({node.shared(), std::max(1, frames), std::move(fn)});
}

void Screen::call_deferred(LifetimeToken owner, std::function<void()> fn) {
  _deferred.push_back({std::move(owner), std::move(fn)});
}

int Screen::run() {
  FrameLimiter limiter(60);
  std::int64_t last = Clock::now_usec();
  while (!_quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      handle_sdl_event(e);
    std::int64_t now = Clock::now_usec();
    double delta = std::clamp(static_cast<double>(now - last) / 1e6, 0.0, 0.25);
    last = now;
    step(delta);
    draw();
    std::int64_t wait = limiter.wait_usec(Clock::now_usec());
    if (wait > 0)
      SDL_Delay(static_cast<Uint32>(wait / 1000));
  }
  return 0;
}

// ---- layout ----

void Screen::layout() {
  Rect2 canvas{0, 0, canvas_size().x, canvas_size().y};
  for (Node* n : all_nodes()) {
    auto* c = dynamic_cast<Control*>(n);
    if (!c || dynamic_cast<Control*>(c->parent()))
      continue;
    // Outermost controls of a layer, or right under the root, are laid out on the canvas.
    bool on_canvas = c->layer() != nullptr || c->parent() == _root.get();
    c->update_layout(on_canvas ? &canvas : nullptr);
  }
}

// ---- input ----

void Screen::handle_sdl_event(const SDL_Event& e) {
  Transform2 t = canvas_to_pixels(canvas_size(), pixel_size());
  auto from_window = [&](float x, float y) {
    float rx = 1, ry = 1;
    if (_window) {
      int ww = 1, wh = 1;
      SDL_GetWindowSize(_window, &ww, &wh);
      Vector2 px = pixel_size();
      rx = px.x / static_cast<float>(std::max(1, ww));
      ry = px.y / static_cast<float>(std::max(1, wh));
    }
    return t.inverse({x * rx, y * ry});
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
    Vector2 prev = from_window(static_cast<float>(e.motion.x - e.motion.xrel),
                               static_cast<float>(e.motion.y - e.motion.yrel));
    ev.relative = ev.position - prev;
    break;
  }
  case SDL_MOUSEWHEEL:
    ev.kind = InputEvent::Kind::MOUSE_WHEEL;
    ev.position = _pointer;
    ev.wheel = {e.wheel.preciseX, e.wheel.preciseY};
    break;
  case SDL_FINGERDOWN:
  case SDL_FINGERUP:
  case SDL_FINGERMOTION: {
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
  _input_map.update_from_event(e, _frame);
  layout();
  if (e.kind == InputEvent::Kind::MOUSE_MOTION)
    update_hover(e.position);

  std::vector<std::shared_ptr<Node>> nodes;
  collect_shared(_root, nodes);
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
    if ((*it)->is_inside_tree() && !(*it)->is_freed() && (*it)->can_process()) {
      (*it)->unhandled_input(e);
    }
  }
}

bool Screen::send_to_control(Control& c, InputEvent& event) {
  std::shared_ptr<Node> hold = c.shared();
  InputEvent local = event;
  Transform2 t = c.space_transform();
  local.position = t.inverse(event.position);
  local.relative = {event.relative.x / t.scale.x, event.relative.y / t.scale.y};
  local.handled = false;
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
      focus_next();
      e.handled = true;
    }
    return;
  }
  if (e.kind != InputEvent::Kind::MOUSE_BUTTON && e.kind != InputEvent::Kind::MOUSE_MOTION &&
      e.kind != InputEvent::Kind::MOUSE_WHEEL) {
    return;
  }
  // A control that took a press keeps the pointer until the release (drags).
  if (_pointer_capture && e.kind != InputEvent::Kind::MOUSE_WHEEL &&
      !(e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed)) {
    Control* c = _pointer_capture;
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && !e.pressed)
      _pointer_capture = nullptr;
    send_to_control(*c, e);
    e.handled = true;
    return;
  }
  Control* target = control_at(e.position);
  Control* modal = top_modal();
  if (modal && (!target || !inside(*modal, *target))) {
    if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed && _modals.back().close_on_outside) {
      Control* m = modal;
      pop_modal(*m);
      m->hide();
    }
    e.handled = true;
    return;
  }
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed) {
    if (target && target->focus_mode() == Control::FocusMode::CLICK) {
      set_focus(target);
    } else if (_focus && (!target || !inside(*_focus, *target))) {
      set_focus(nullptr);
    }
  }
  bool stopped = false;
  for (Control* c = target; c;) {
    bool consumed = send_to_control(*c, e);
    // The wheel goes up to whoever scrolls; other events stop at the first control that stops.
    bool stops = c->mouse_filter() == Control::MouseFilter::STOP;
    if (e.kind == InputEvent::Kind::MOUSE_WHEEL && !consumed) {
      stopped = stopped || stops;
      c = dynamic_cast<Control*>(c->parent());
      continue;
    }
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

Control* Screen::pick(Node& node, Vector2 at, bool inside_layer) {
  if (auto* v = dynamic_cast<Visual*>(&node); v && !v->visible())
    return nullptr;
  auto* c = dynamic_cast<Control*>(&node);
  if (c && c->clip_contents() && !c->has_point(c->space_transform().inverse(at)))
    return nullptr;
  const auto& kids = node.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (dynamic_cast<Layer*>(it->get()))
      continue;
    if (Control* r = pick(**it, at, inside_layer))
      return r;
  }
  if (c && c->mouse_filter() != Control::MouseFilter::IGNORE &&
      c->has_point(c->space_transform().inverse(at))) {
    return c;
  }
  return nullptr;
}

Control* Screen::control_at(Vector2 at) {
  if (Control* modal = top_modal())
    return pick(*modal, at, true);
  std::vector<Layer*> layers;
  for (Node* n : all_nodes()) {
    if (auto* l = dynamic_cast<Layer*>(n))
      layers.push_back(l);
  }
  std::stable_sort(layers.begin(), layers.end(),
                   [](Layer* a, Layer* b) { return a->number() > b->number(); });
  // Equal numbers: the one later in the tree is drawn on top, so it is asked first.
  for (std::size_t i = 0; i < layers.size();) {
    std::size_t j = i;
    while (j < layers.size() && layers[j]->number() == layers[i]->number())
      ++j;
    std::reverse(layers.begin() + static_cast<std::ptrdiff_t>(i),
                 layers.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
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
    _tooltip_text = _hover->tooltip_text();
    _tooltip_at = _pointer + Vector2{8, 8};
  }
}

void Screen::set_focus(Control* control) {
  if (control == _focus)
    return;
  Control* old = _focus;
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
  pop_modal(control);
  _modals.push_back({control.shared(), &control, close_on_outside_press});
  _pointer_capture = nullptr;
}

void Screen::pop_modal(Control& control) {
  std::erase_if(_modals, [&](const Modal& m) { return m.control == &control; });
}

bool Screen::is_mobile() {
  std::string platform = SDL_GetPlatform();
  return platform == "Android" || platform == "iOS";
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
  if (it == focusable.end() || ++it == focusable.end())
    it = focusable.begin();
  set_focus(*it);
}

Layer& Screen::popup_layer() {
  if (auto l = _popup_layer.lock(); l && l->is_inside_tree())
    return *l;
  auto l = std::make_shared<Layer>(POPUP_LAYER, "PopupLayer");
  _root->add_child(l);
  _popup_layer = l;
  return *l;
}

Control* Screen::top_modal() const {
  for (auto it = _modals.rbegin(); it != _modals.rend(); ++it) {
    if (!it->node.expired() && it->control->is_visible_in_tree())
      return it->control;
  }
  return nullptr;
}

void Screen::mouse_move(Vector2 to) {
  InputEvent e;
  e.kind = InputEvent::Kind::MOUSE_MOTION;
  e.position = to;
  e.relative = _pointer.x < 0 ? Vector2{0, 0} : to - _pointer;
  dispatch(e);
}

void Screen::mouse_button(Vector2 at, int button, bool pressed) {
  if (!(at == _pointer))
    mouse_move(at);
  InputEvent e;
  e.kind = InputEvent::Kind::MOUSE_BUTTON;
  e.pressed = pressed;
  e.button = button;
  e.position = at;
  dispatch(e);
}

void Screen::mouse_press(Vector2 at, int button) { mouse_button(at, button, true); }

void Screen::mouse_release(Vector2 at, int button) { mouse_button(at, button, false); }

void Screen::click(Vector2 at, int button) {
  mouse_press(at, button);
  mouse_release(at, button);
}

void Screen::drag(Vector2 from, Vector2 to, int steps, int button) {
  mouse_press(from, button);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    float k = static_cast<float>(i) / static_cast<float>(steps);
    mouse_move(from + (to - from) * k);
  }
  mouse_release(to, button);
}

void Screen::wheel(Vector2 at, float dy) {
  if (!(at == _pointer))
    mouse_move(at);
  InputEvent e;
  e.kind = InputEvent::Kind::MOUSE_WHEEL;
  e.position = at;
  e.wheel = {0, dy};
  dispatch(e);
}

void Screen::key_down(std::int32_t keycode, std::uint16_t modifiers, bool echo) {
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.pressed = true;
  e.echo = echo;
  e.keycode = keycode;
  e.scancode = SDL_GetScancodeFromKey(keycode);
  e.modifiers = modifiers;
  dispatch(e);
}

void Screen::key_up(std::int32_t keycode, std::uint16_t modifiers) {
  InputEvent e;
  e.kind = InputEvent::Kind::KEY;
  e.keycode = keycode;
  e.scancode = SDL_GetScancodeFromKey(keycode);
  e.modifiers = modifiers;
  dispatch(e);
}

void Screen::press_key(std::int32_t keycode, std::uint16_t modifiers) {
  key_down(keycode, modifiers);
  key_up(keycode, modifiers);
}

void Screen::type_text(const std::string& utf8) {
  InputEvent e;
  e.kind = InputEvent::Kind::TEXT;
  e.text = utf8;
  dispatch(e);
}

// ---- world and drawing ----

Camera* Screen::current_camera() const {
  for (Node* n : all_nodes()) {
    auto* c = dynamic_cast<Camera*>(n);
    if (c && c->current() && !c->layer())
      return c;
  }
  return nullptr;
}

namespace {
Transform2 camera_transform(const Camera* cam, Vector2 canvas) {
  if (!cam)
    return {};
  Vector2 p = cam->global_position();
  float z = cam->zoom();
  return {{canvas.x / 2 - p.x * z, canvas.y / 2 - p.y * z}, {z, z}};
}
} // namespace

Vector2 Screen::world_to_canvas(Vector2 world) const {
  return camera_transform(current_camera(), canvas_size()).apply(world);
}

Vector2 Screen::canvas_to_world(Vector2 canvas) const {
  return camera_transform(current_camera(), canvas_size()).inverse(canvas);
}

namespace {
struct WorldItem {
  int z;
  bool sorted;
  float sort_y;
  std::size_t seq;
  Visual* node;
  Transform2 transform;
  Color modulate;
};

void collect_world(Node& n, const Transform2& t, Color m, int z, bool sorted, float sort_y,
                   bool parent_sorts, std::vector<WorldItem>& out) {
  if (dynamic_cast<Layer*>(&n))
    return;
  Transform2 tt = t;
  Color mm = m;
  auto* v = dynamic_cast<Visual*>(&n);
  bool sorts_children = parent_sorts;
  if (v) {
    if (!v->visible())
      return;
    tt = t.then(v->position(), v->scale());
    mm = m * v->modulate();
    z += v->z_index();
    if (parent_sorts) {
      sorted = true;
      sort_y = tt.origin.y;
    }
    out.push_back({z, sorted, sort_y, out.size(), v, tt, mm});
    sorts_children = v->y_sort_enabled();
  }
  for (const auto& c : n.children())
    collect_world(*c, tt, mm, z, sorted, sort_y, sorts_children, out);
}
} // namespace

void Screen::draw_world() {
  Transform2 px = canvas_to_pixels(canvas_size(), pixel_size());
  Transform2 cam = camera_transform(current_camera(), canvas_size());
  Transform2 base{px.apply(cam.origin), {px.scale.x * cam.scale.x, px.scale.y * cam.scale.y}};
  std::vector<WorldItem> items;
  collect_world(*_root, base, Color{}, 0, false, 0, false, items);
  std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.z != b.z)
      return a.z < b.z;
    float ay = a.sorted ? a.sort_y : -std::numeric_limits<float>::infinity();
    float by = b.sorted ? b.sort_y : -std::numeric_limits<float>::infinity();
    if (ay != by)
      return ay < by;
    return a.seq < b.seq;
  });
  for (const WorldItem& it : items) {
    _painter->set_transform(it.transform);
    _painter->set_modulate(it.modulate * it.node->self_modulate());
    it.node->draw(*_painter);
  }
}

void Screen::draw_layer_subtree(Node& node, const Transform2& base, Color modulate) {
  Transform2 t = base;
  Color m = modulate;
  auto* c = dynamic_cast<Control*>(&node);
  bool clip = false;
  if (auto* v = dynamic_cast<Visual*>(&node)) {
    if (!v->visible())
      return;
    t = base.then(v->position(), v->scale());
    m = modulate * v->modulate();
    _painter->set_transform(t);
    _painter->set_modulate(m * v->self_modulate());
    v->draw(*_painter);
    if (c && c->clip_contents()) {
      _painter->set_transform(t);
      _painter->push_clip({0, 0, c->size().x, c->size().y});
      clip = true;
    }
  }
  for (const auto& child : node.children()) {
    if (dynamic_cast<Layer*>(child.get()))
      continue;
    draw_layer_subtree(*child, t, m);
  }
  if (clip)
    _painter->pop_clip();
}

void Screen::draw_tooltip() {
  if (_tooltip_text.empty())
    return;
  const Theme& theme = *Theme::default_theme();
  TextStyle style;
  style.size = theme.font_size;
  Vector2 size = _fonts.measure(style, _tooltip_text);
  StyleBox box = theme.box("tooltip");
  Rect2 r{_tooltip_at.x, _tooltip_at.y, size.x + box.margin_left + box.margin_right,
          size.y + box.margin_top + box.margin_bottom};
  r.x = std::clamp(r.x, 0.0f, std::max(0.0f, canvas_size().x - r.w));
  r.y = std::clamp(r.y, 0.0f, std::max(0.0f, canvas_size().y - r.h));
  _painter->set_transform(canvas_to_pixels(canvas_size(), pixel_size()));
  _painter->set_modulate({});
  box.draw(*_painter, r);
  _painter->text({r.x + box.margin_left, r.y + box.margin_top}, style, _tooltip_text,
                 theme.font_color);
}

void Screen::draw() {
  if (!_painter)
    return;
  layout();
  _painter->clear(clear_color);
  draw_world();
  std::vector<Layer*> layers;
  for (Node* n : all_nodes()) {
    if (auto* l = dynamic_cast<Layer*>(n))
      layers.push_back(l);
  }
  std::stable_sort(layers.begin(), layers.end(),
                   [](Layer* a, Layer* b) { return a->number() < b->number(); });
  Transform2 px = canvas_to_pixels(canvas_size(), pixel_size());
  for (Layer* l : layers) {
    if (!l->visible())
      continue;
    Transform2 base{px.apply(l->offset()), px.scale};
    for (const auto& c : l->children()) {
      if (!dynamic_cast<Layer*>(c.get()))
        draw_layer_subtree(*c, base, Color{});
    }
  }
  draw_tooltip();
  if (_window) {
    SDL_RenderPresent(_renderer);
  } else {
    SDL_RenderFlush(_renderer);
  }
}

Color Screen::pixel_at(int x, int y) const {
  if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h)
    return {0, 0, 0, 0};
  SDL_RenderFlush(_renderer);
  const auto* row = static_cast<const Uint8*>(_surface->pixels) + y * _surface->pitch;
  Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, _surface->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool Screen::save_screenshot(const std::filesystem::path& path) {
  draw();
  std::error_code ec;
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), ec);
  if (_surface)
    return IMG_SavePNG(_surface, path.c_str()) == 0;
  Vector2 px = pixel_size();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(px.x), static_cast<int>(px.y), 32, SDL_PIXELFORMAT_RGBA32);
  if (!shot)
    return false;
  bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                 shot->pitch) == 0 &&
            IMG_SavePNG(shot, path.c_str()) == 0;
  SDL_FreeSurface(shot);
  return ok;
}

} // namespace kasdor
