#pragma once

#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/fonts.hpp"
#include "engine/geometry.hpp"

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;

namespace kasdor {

struct Texture;

// Immediate drawing on the renderer for one frame. Coordinates are local to the node being
// drawn: the current transform maps them to pixels; the current modulate tints every colour.
class Painter {
public:
  Painter(SDL_Renderer* renderer, Fonts& fonts);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* renderer() const { return _renderer; }
  Fonts& fonts() { return _fonts; }

  void clear(Color c);
  void set_transform(const Transform2& t) { _transform = t; }
  const Transform2& transform() const { return _transform; }
  void set_modulate(Color c) { _modulate = c; }
  Color modulate() const { return _modulate; }
  // Clips to a local rectangle (within any clip already set).
  void push_clip(const Rect2& local);
  void pop_clip();

  void fill_rect(const Rect2& r, Color c);
  void rect_outline(const Rect2& r, Color c, float width = 1.0f);
  void line(Vector2 a, Vector2 b, Color c, float width = 1.0f);
  void polyline(const std::vector<Vector2>& points, Color c, float width = 1.0f);
  void circle(Vector2 centre, float radius, Color c, int segments = 24);
  void ring(Vector2 centre, float radius, Color c, float width = 1.0f, int segments = 24);
  // A convex polygon (drawn as a fan from the first point).
  void polygon(const std::vector<Vector2>& points, Color c);
  // `src` in texture pixels (zero size: the whole texture); rotation in degrees around the
  // destination's centre.
  void texture(const Texture& tex, Rect2 src, const Rect2& dst, Color tint = {},
               bool flip_h = false, bool flip_v = false, float rotation = 0.0f);
  // Copies without blending, for art known to be opaque (the ground of a floor): much cheaper
  // on the software renderer. The tint still applies.
  void texture_opaque(const Texture& tex, Rect2 src, const Rect2& dst);
  // Text with its top-left corner at `pos`, outlined when the style says so.
  void text(Vector2 pos, const TextStyle& style, std::string_view text, Color color);

private:
  struct CachedText {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  const CachedText* text_texture(const std::string& font, int px, int outline_px,
                                 std::string_view text);
  void apply_clip();
  void triangles(const std::vector<Vector2>& pixel_points, Color c);

  SDL_Renderer* _renderer;
  Fonts& _fonts;
  Transform2 _transform;
  Color _modulate;
  std::vector<Rect2> _clips; // in pixels
  using TextKey = std::tuple<std::string, int, int, std::string>;
  std::map<TextKey, CachedText> _text_cache;
  std::list<TextKey> _text_order;
};

} // namespace kasdor
