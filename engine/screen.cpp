// The screen itself: its window or memory image, the tree, the main loop and screenshots.
#include "engine/screen.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "engine/audio.hpp"
#include "engine/control.hpp"
#include "engine/frame_limiter.hpp"
#include "engine/painter.hpp"
#include "engine/sprite_frames.hpp"
#include "engine/texture_cache.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace kasdor {

namespace {
// Lists a node before its children, depth first. The pointers do not own the nodes, so the list is
// good only while the tree is unchanged.
void collect(Node& n, std::vector<Node*>& out) {
  out.push_back(&n);
  for (const auto& c : n.children())
    collect(*c, out);
}

// The same order as collect(), but each entry shares ownership, so the nodes outlive their removal
// from the tree while the list is held.
void collect_shared(const std::shared_ptr<Node>& n, std::vector<std::shared_ptr<Node>>& out) {
  out.push_back(n);
  for (const auto& c : n->children())
    collect_shared(c, out);
}
} // namespace

class ScreenRoot : public Node {
public:
  ScreenRoot() : Node("root") {}
};

Screen::Screen(const Options& options) : _options(options), _root(std::make_shared<ScreenRoot>()) {}

// Returns null when init() fails. The half-built screen is then destroyed, which is why the
// destructor tests each SDL handle and whether the root ever entered the tree.
std::unique_ptr<Screen> Screen::create(const Options& options) {
  std::unique_ptr<Screen> s(new Screen(options));
  if (!s->init())
    return nullptr;
  return s;
}

bool Screen::init() {
  // Sizes of at least 1 keep the surface valid and the canvas scale from dividing by zero.
  _options.canvas_width = std::max(1, _options.canvas_width);
  _options.canvas_height = std::max(1, _options.canvas_height);
  _options.pixel_width = std::max(1, _options.pixel_width);
  _options.pixel_height = std::max(1, _options.pixel_height);
  if (_options.assets_dir.empty())
    _options.assets_dir = "assets";
  SpriteFrames::set_assets_dir(_options.assets_dir);
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::error(std::string("Screen: TTF_Init failed: ") + TTF_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  // Headless mode renders in software into a memory surface, so it needs neither a window nor
  // SDL's video subsystem. pixel_at() reads from that surface.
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
    // Falls back to software rendering where no accelerated renderer can be made.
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
  // Comes last, so nodes entering the tree find the textures, painter and audio in place.
  _root->enter_tree(this);
  return true;
}

Screen::~Screen() {
  // Leave the tree while the screen still exists, then drop what is queued.
  if (_root->is_inside_tree())
    _root->exit_tree();
  _current_scene.reset();
  _callbacks.clear();
  Node::flush_queued_frees();
  _root.reset();
  // The painter and the textures go before the renderer they use, and the renderer before the
  // surface or window it draws to.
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

// Asks the renderer, because on a high-DPI display the output has more pixels than the window has
// units. The configured size serves when there is no renderer.
Vector2 Screen::pixel_size() const {
  int w = _options.pixel_width, h = _options.pixel_height;
  if (_renderer)
    SDL_GetRendererOutputSize(_renderer, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// A window 800 units wide with 1600 pixels of output gives 2. Without a window, one unit is one
// pixel.
Vector2 Screen::pixels_per_window_unit() const {
  if (!_window)
    return {1, 1};
  int ww = 1, wh = 1;
  SDL_GetWindowSize(_window, &ww, &wh);
  const Vector2 pixels = pixel_size();
  return {pixels.x / static_cast<float>(std::max(1, ww)),
          pixels.y / static_cast<float>(std::max(1, wh))};
}

Vector2 Screen::canvas_to_window(Vector2 canvas) const {
  const Vector2 px = canvas_transform().apply(canvas);
  if (!_window)
    return px;
  const Vector2 ratio = pixels_per_window_unit();
  return {px.x / ratio.x, px.y / ratio.y};
}

bool Screen::resize_window(int width, int height) {
  if (!_window || width < 1 || height < 1)
    return false;
  SDL_SetWindowSize(_window, width, height);
  // The renderer learns the new size from the window's event.
  SDL_PumpEvents();
  return true;
}

// Scales the canvas evenly to fit and centres it. A 400x300 canvas on 1000x600 pixels gets
// min(2.5, 2) = 2, fills 800x600 and leaves 100 pixels free on the left and right.
Transform2 Screen::canvas_transform() const {
  Vector2 canvas = canvas_size(), pixels = pixel_size();
  float s = std::min(pixels.x / canvas.x, pixels.y / canvas.y);
  return {{(pixels.x - canvas.x * s) / 2, (pixels.y - canvas.y * s) / 2}, {s, s}};
}

std::vector<std::shared_ptr<Node>> Screen::tree_snapshot() const {
  std::vector<std::shared_ptr<Node>> out;
  collect_shared(_root, out);
  return out;
}

// The old scene is only queued for freeing, so code running inside it can finish after this call.
// A null scene leaves none current.
void Screen::change_scene(std::shared_ptr<Node> scene) {
  if (_current_scene)
    _current_scene->queue_free();
  _current_scene = scene;
  if (scene)
    _root->add_child(std::move(scene));
}

// Unlike change_scene(), this does not free the previous scene, and it adds the new one only if it
// is not already directly under the root.
void Screen::set_current_scene(std::shared_ptr<Node> scene) {
  _current_scene = std::move(scene);
  if (_current_scene && _current_scene->parent() != _root.get())
    _root->add_child(_current_scene);
}

std::vector<Node*> Screen::all_nodes() const {
  std::vector<Node*> out;
  collect(*_root, out);
  return out;
}

std::vector<Node*> Screen::nodes_in_group(std::string_view group) const {
  std::vector<Node*> out;
  for (Node* n : all_nodes()) {
    // A node queued for deletion can still be in the tree, so it is filtered out here.
    if (n->is_in_group(group) && !n->is_queued_for_deletion())
      out.push_back(n);
  }
  return out;
}

Node* Screen::first_in_group(std::string_view group) const {
  auto v = nodes_in_group(group);
  return v.empty() ? nullptr : v.front();
}

// Drops each plain pointer the screen keeps to this node: focus, hover with its tooltip, pointer
// capture and modal entries. It has to happen before the node is destroyed, or later input would
// follow a dangling pointer.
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

int Screen::run() {
  FrameLimiter limiter(60);
  std::int64_t last = Clock::now_usec();
  while (!_quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      handle_sdl_event(e);
    std::int64_t now = Clock::now_usec();
    // Limits a frame to a quarter of a second: after a 2 second stall the game advances by 0.25 s,
    // not in one big jump. A clock that runs backwards gives 0.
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

bool Screen::is_mobile() {
  std::string platform = SDL_GetPlatform();
  return platform == "Android" || platform == "iOS";
}

// Works only in headless mode; with a window, or outside the image, the result is transparent
// black.
Color Screen::pixel_at(int x, int y) const {
  if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h)
    return {0, 0, 0, 0};
  // SDL batches drawing commands, so without the flush the surface could lack the latest ones.
  SDL_RenderFlush(_renderer);
  // `pitch` is the length of a row in bytes and may include padding, so the row is found in bytes
  // before it is read as 32-bit pixels.
  const auto* row = static_cast<const Uint8*>(_surface->pixels) + y * _surface->pitch;
  Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, _surface->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Draws a fresh frame first, so the picture shows the present state. An error from creating the
// folder is not reported by itself; saving then fails and gives false.
bool Screen::save_screenshot(const std::filesystem::path& path) {
  draw();
  std::error_code ec;
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), ec);
  if (_surface)
    return IMG_SavePNG(_surface, path.c_str()) == 0;
  Vector2 px = pixel_size();
  // With a window there is no surface to save, so the pixels are read back from the renderer into
  // a temporary one at full output size.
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
