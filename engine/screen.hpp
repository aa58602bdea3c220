#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fonts.hpp"
#include "engine/frame_callbacks.hpp"
#include "engine/input_map.hpp"
#include "engine/node.hpp"

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Surface SDL_Surface;
union SDL_Event;

namespace kasdor {

class Audio;
class Camera;
class Control;
class Layer;
class Painter;
class TextureCache;
class Tween;
class Visual;
struct Transform2;

// The running scene tree, its frame and its output. A screen draws the interface on a logical
// canvas scaled to its pixels; headless screens draw into memory (no window, no display), so
// tests can click by position, type, step frames and save what they see.
//
// One frame (step): fixed-rate callbacks at 60 Hz for the time owed, per-frame callbacks,
// timers, tweens, frame waits, deferred calls, then the nodes queued for freeing, then drawing.
class Screen {
public:
  static constexpr double FRAME_SECONDS = 1.0 / 60.0;

  struct Options {
    int canvas_width = 320;
    int canvas_height = 180;
    // Pixels of the window or of the headless image.
    int pixel_width = 960;
    int pixel_height = 540;
    bool headless = true;
    bool audio = false;
    std::string title;
    std::string assets_dir; // empty: "assets" in the working folder
  };

  // nullptr when SDL cannot give what was asked (no window under the driver, and so on).
  static std::unique_ptr<Screen> create(const Options& options);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Node& root() { return *_root; }
  // The shown scene, a child of the root; replacing it frees the old one at the end of the frame.
  Node* current_scene() const { return _current_scene.get(); }
  void change_scene(std::shared_ptr<Node> scene);
  // Makes `scene` the shown scene (added under the root if it is not there) and leaves the former
  // one where it is: for swaps that free the old scene themselves, or let it leave on its own.
  // nullptr only forgets the reference.
  void set_current_scene(std::shared_ptr<Node> scene);

  Vector2 canvas_size() const {
    return {static_cast<float>(_options.canvas_width), static_cast<float>(_options.canvas_height)};
  }
  Vector2 pixel_size() const;
  // Where a canvas point lies in the window's own coordinates (its pixels for a headless
  // screen): what the system reports for a pointer there.
  Vector2 canvas_to_window(Vector2 canvas) const;
  // Gives the window that size in its own coordinates; false without a window.
  bool resize_window(int width, int height);
  InputMap& input_map() { return _input_map; }
  Fonts& fonts() { return _fonts; }
  TextureCache& textures() { return *_textures; }
  Audio& audio() { return *_audio; }
  Painter* painter() { return _painter.get(); }

  bool paused() const { return _paused; }
  void set_paused(bool p) { _paused = p; }
  std::uint64_t frame() const { return _frame; }
  // Frames stepped during the last second of frame time.
  int frames_per_second() const { return static_cast<int>(_recent_frames.size()); }
  // A phone or tablet system (touch first), as opposed to a desktop.
  static bool is_mobile();
  double time() const { return _time; }

  // One frame of `delta` seconds; frames are stepped, never slept, here.
  void step(double delta = FRAME_SECONDS);
  void step_frames(int count) {
    for (int i = 0; i < count; ++i)
      step();
  }
  // Runs the window's loop at no more than 60 frames a second until quit() or the window closes.
  int run();
  void quit() { _quit = true; }

  // Input: raw events from SDL, or events made by tests and by code.
  void handle_sdl_event(const SDL_Event& e);
  void dispatch(InputEvent event);
  bool is_action_pressed(std::string_view action) const {
    return _input_map.is_action_pressed(action);
  }
  bool is_action_just_pressed(std::string_view action) const {
    return _input_map.is_action_just_pressed(action, _frame);
  }

  // Test helpers: pointer positions are canvas coordinates.
  void mouse_move(Vector2 to);
  void mouse_press(Vector2 at, int button = 1);
  void mouse_release(Vector2 at, int button = 1);
  void mouse_button(Vector2 at, int button, bool pressed);
  void click(Vector2 at, int button = 1);
  // Press at `from`, move in `steps` equal motions, release at `to`.
  void drag(Vector2 from, Vector2 to, int steps = 4, int button = 1);
  void wheel(Vector2 at, float dy);
  void press_key(std::int32_t keycode, std::uint16_t modifiers = 0);
  void key_down(std::int32_t keycode, std::uint16_t modifiers = 0, bool echo = false);
  void key_up(std::int32_t keycode, std::uint16_t modifiers = 0);
  void type_text(const std::string& utf8);
  Vector2 pointer_position() const { return _pointer; }

  // Groups, in tree order.
  std::vector<Node*> nodes_in_group(std::string_view group) const;
  Node* first_in_group(std::string_view group) const;
  // Every node of the tree in tree order (the root first).
  std::vector<Node*> all_nodes() const;

  // Timers on frame time. The callback is dropped when `owner` is freed first.
  using TimerId = FrameCallbacks::TimerId;
  TimerId after(double seconds, LifetimeToken owner, std::function<void()> fn);
  TimerId after_ms(std::int64_t ms, LifetimeToken owner, std::function<void()> fn) {
    return after(static_cast<double>(ms) / 1000.0, std::move(owner), std::move(fn));
  }
  TimerId every(double seconds, LifetimeToken owner, std::function<void()> fn);
  TimerId every_ms(std::int64_t ms, LifetimeToken owner, std::function<void()> fn) {
    return every(static_cast<double>(ms) / 1000.0, std::move(owner), std::move(fn));
  }
  bool cancel_timer(TimerId id);
  // Also keeps running while paused.
  void set_timer_process_always(TimerId id, bool on);

  // A tween bound to `owner` (it stops when the owner is freed).
  Tween& create_tween(LifetimeToken owner);
  // Calls `fn` after `frames` frames, unless the node was freed or left the tree meanwhile.
  void wait_frames(Node& node, int frames, std::function<void()> fn);
  // Runs at the end of the current frame unless `owner` was freed.
  void call_deferred(LifetimeToken owner, std::function<void()> fn);

  // Focus, hover and modal controls (the interface).
  Control* focus_owner() const { return _focus; }
  void set_focus(Control* control);
  Control* hovered_control() const { return _hover; }
  // While a modal control is open, every pointer event goes to it and its subtree; a press
  // outside closes it when `close_on_outside_press` (pop-ups) and is swallowed either way.
  void push_modal(Control& control, bool close_on_outside_press);
  void pop_modal(Control& control);
  Control* top_modal() const;
  // Moves the focus to the next focusable visible control in tree order (Tab in forms).
  void focus_next();
  // A layer above everything else for pop-up lists and pickers (made on first use).
  static constexpr int POPUP_LAYER = 1000;
  Layer& popup_layer();
  // The topmost control that would receive a pointer event at `at`.
  Control* control_at(Vector2 at);

  // World: the canvas position of a world point through the current camera, and back.
  Camera* current_camera() const;
  Vector2 world_to_canvas(Vector2 world) const;
  Vector2 canvas_to_world(Vector2 canvas) const;
  // The visible world nodes in the order they are drawn (back to front).
  std::vector<Visual*> world_draw_order() const;
  // Every layer in the order drawn, back to front: by number, equal numbers in tree order.
  std::vector<Layer*> layers_back_to_front() const;

  // Draws the current frame and writes it as PNG.
  bool save_screenshot(const std::filesystem::path& path);
  // The colour of one pixel of the last drawn frame (headless screens; transparent otherwise).
  Color pixel_at(int x, int y) const;
  void draw();
  Color clear_color = {0.05f, 0.05f, 0.07f, 1};

  // Seconds of hovering before a tooltip shows.
  double tooltip_delay = 0.5;
  const std::string& shown_tooltip() const { return _tooltip_text; }
  // Where the shown tooltip is drawn on the canvas (TooltipPlacement); empty when none shows.
  Rect2 tooltip_rect();

private:
  friend class Node;
  explicit Screen(const Options& options);
  bool init();
  void forget(Node& node); // a node left the tree
  void layout();
  // Canvas to pixels: the canvas scaled to fit, centred.
  Transform2 canvas_transform() const;
  // Pixels per unit of the window's own coordinates (where the system reports the pointer), across
  // and down; 1 without a window, whose pointer comes in pixels.
  Vector2 pixels_per_window_unit() const;
  // The tree as it stands, so that nodes freed or added while it is walked are safe.
  std::vector<std::shared_ptr<Node>> tree_snapshot() const;
  void update_hover(Vector2 at);
  void update_tooltip(double delta);
  void deliver_gui(InputEvent& event);
  bool send_to_control(Control& c, InputEvent& event);
  Control* pick(Node& node, Vector2 at, bool inside_layer);
  void draw_world();
  // A press nothing else took goes to the topmost pickable click area under the pointer.
  void deliver_to_click_area(InputEvent& event);
  void draw_layer_subtree(Node& node, const Transform2& base, Color modulate);
  void draw_tooltip();

  struct Modal {
    std::weak_ptr<Node> node;
    Control* control;
    bool close_on_outside;
  };

  Options _options;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  SDL_Surface* _surface = nullptr; // headless target
  Fonts _fonts;
  std::unique_ptr<TextureCache> _textures;
  std::unique_ptr<Painter> _painter;
  std::unique_ptr<Audio> _audio;
  InputMap _input_map;
  std::shared_ptr<Node> _root;
  std::shared_ptr<Node> _current_scene;

  bool _paused = false;
  bool _quit = false;
  std::uint64_t _frame = 0;
  double _time = 0;
  double _physics_owed = 0;
  std::vector<double> _recent_frames; // frame times within the last second

  FrameCallbacks _callbacks;

  Control* _focus = nullptr;
  Control* _hover = nullptr;
  Control* _pointer_capture = nullptr;
  std::vector<Modal> _modals;
  std::weak_ptr<Layer> _popup_layer;
  Vector2 _pointer{-1, -1};
  double _hover_seconds = 0;
  std::string _tooltip_text;
  Vector2 _tooltip_at;    // the pointer when it showed
  Rect2 _tooltip_control; // the control it explains
};

} // namespace kasdor
