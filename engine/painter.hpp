#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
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

  // A rectangle with rounded corners of `radius` (local units), filled row by row so that no
  // pixel is blended twice. With `hole`, only the band between the two shapes is filled (the
  // hole's corners are rounded by `radius` less the band's width on each side).
  void rounded_rect(const Rect2& r, float radius, Color c, const Rect2* hole = nullptr);

  // One line of text pieces lying on an opaque `backdrop`: drawn once into a strip (the backdrop
  // and the pieces, with the same pixels as drawing them here) and from then on copied as it is,
  // until a piece, the size or the place within a pixel changes. `band` is the line's own
  // rectangle: a strip that would reach outside it, or a tinted modulate, gives false and the
  // caller draws the pieces itself.
  struct TextPiece {
    std::string_view text;
    Vector2 at;
    const TextStyle* style;
    Color color;
  };
  bool text_strip(const std::vector<TextPiece>& pieces, const Rect2& band, Color backdrop);
  // Whether text of this style, drawn here, stays within `height` local units of pixel rows
  // wherever it falls within a pixel: then lines that far apart never ink each other's rows,
  // and each may be a strip.
  bool text_fits_rows(const TextStyle& style, float height);
  // Strips kept with a picture (a line that cannot be one is remembered without).
  std::size_t text_strips() const;
  // The pixel format strips are made in: the frame's own, so drawing into them blends alike.
  void set_frame_format(std::uint32_t format) { _frame_format = format; }

private:
  struct CachedText {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int ink_w = 0; // without the trailing blanks, which draw nothing
  };
  // One copy of a cached text to the pixels (a text is one, or two with its outline).
  struct TextBlit {
    const CachedText* text;
    Rect2 at; // in pixels, whole
    Color color;
  };
  // Calls `f` with each copy in turn, each made just before (a later one may push an earlier
  // one out of the cache).
  template <class F>
  void each_text_blit(Vector2 pos, const TextStyle& style, std::string_view text, Color color,
                      F&& f);
  void blit(const TextBlit& b, Vector2 shift);
  // The font's pixel size and its outline's at the current scale, as every text draw uses them.
  std::pair<int, int> text_pixels(const TextStyle& style) const;
  const CachedText* text_texture(const std::string& font, int px, int outline_px,
                                 std::string_view text);
  void apply_clip();
  void fill_pixels(int x, int y, int w, int h, Color c);
  struct Strip {
    SDL_Texture* texture = nullptr; // null: this line cannot be drawn as a strip
    int x = 0, y = 0, w = 0, h = 0; // from the band's pixel origin
    std::list<std::string>::iterator order;
  };
  void make_strip(const std::vector<TextPiece>& pieces, const Rect2& band, Vector2 origin,
                  Color backdrop, Strip& strip);
  void triangles(const std::vector<Vector2>& pixel_points, Color c);
  // A copy of one cell of a lasting image already scaled (and mirrored) to a size, so drawing it
  // is a plain copy: the software renderer's scaled copies are several times slower. nullptr
  // until the same cell has been asked at that size a few times, or when it cannot be made.
  SDL_Texture* scaled_cell(const Texture& tex, int sx, int sy, int sw, int sh, int dw, int dh,
                           bool flip_h);

  SDL_Renderer* _renderer;
  Fonts& _fonts;
  Transform2 _transform;
  Color _modulate;
  std::vector<Rect2> _clips; // in pixels
  using TextKey = std::tuple<std::string, int, int, std::string>;
  std::map<TextKey, CachedText> _text_cache;
  std::list<TextKey> _text_order;
  using CellKey = std::tuple<std::uint64_t, int, int, int, int, int, int, bool>;
  struct ScaledCell {
    SDL_Texture* texture = nullptr;
    int asked = 0;
    std::list<CellKey>::iterator order;
  };
  std::map<CellKey, ScaledCell> _scaled;
  std::list<CellKey> _scaled_order; // most recently drawn first
  std::size_t _scaled_pixels = 0;
  std::map<std::string, Strip> _strips;
  std::list<std::string> _strip_order; // most recently drawn first
  std::size_t _strip_pixels = 0;
  std::uint32_t _frame_format = 0;
};

} // namespace kasdor
