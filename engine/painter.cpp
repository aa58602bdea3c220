/*
 * Turns drawing calls in local coordinates into SDL renderer calls: shapes become filled
 * rectangles or triangles, images and text become texture copies. Points pass through the current
 * transform to pixels, and the current modulate multiplies the colour just before it reaches SDL.
 * Three bounded caches keep textures between frames: rendered texts, image cells already scaled or
 * mirrored, and whole lines of text painted over their backdrop. Making a cell or a strip switches
 * the render target for a moment, so the target and the clip are put back before normal drawing
 * goes on. The transform, the modulate and the clip stack are shared state that must be set before
 * the draws they are meant for.
 */
#include "engine/painter.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/texture_cache.hpp"

namespace kasdor {

namespace {
constexpr std::size_t TEXT_CACHE_LIMIT = 512;
// Scaled cells kept: a crowd of puppets and effects needs a few hundred of a few kilobytes.
constexpr std::size_t SCALED_CELL_LIMIT = 2048;
// Counted in pixels, not bytes: 16,777,216 of them, which is sixteen cells of the largest side
// allowed below, or 64 MiB at four bytes a pixel.
constexpr std::size_t SCALED_PIXEL_LIMIT = 16u << 20;
constexpr int SCALED_CELL_MAX_SIDE = 1024;
// A size asked this often is lasting, not a passing step of a scale animation.
constexpr int SCALED_CELL_AFTER = 3;
// Strips kept: the lines in view of a few logs, and those just scrolled past (a line of the chat
// at 1280 by 720 is about 40,000 pixels).
constexpr std::size_t STRIP_LIMIT = 96;
// 96 strips of 40,000 pixels come to 3,840,000, which fits in these 4,194,304, so lines of that
// size reach the count limit first.
constexpr std::size_t STRIP_PIXEL_LIMIT = 4u << 20;

// Values outside 0 to 1 are clamped before the conversion, as a modulated colour could otherwise
// wrap around in eight bits. Halves round up: 0.5 gives 127.5 and so 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color to_sdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// A rounded rectangle in pixels, its corners ellipses of radii rx, ry.
struct RoundedShape {
  // x1 and y1 are the far edges, not a width and height.
  float x0, y0, x1, y1, rx, ry;
  // The part of the pixel row whose centre is at y that lies inside, in whole pixels.
  bool span(float y, int& left, int& right) const {
    // The top edge is inside and the bottom edge outside, so two shapes that meet at one y never
    // both claim a row.
    if (y < y0 || y >= y1)
      return false;
    // dy is how far the row's centre has gone into a corner zone, measured from the ellipse's
    // centre line; it stays 0 for rows between the corners, which then keep the full width.
    float dy = 0;
    if (y < y0 + ry)
      dy = y0 + ry - y;
    else if (y > y1 - ry)
      dy = y - (y1 - ry);
    float dx = 0;
    // The ellipse equation gives the inset at this depth. With both radii 4 and the top at 0, the
    // first row's centre is 0.5, so dy is 3.5, k is 0.875 and dx about 2.06: the row starts 2
    // pixels in. The next row gives about 0.88, so 1 pixel, and the two after it 0. The clamp on k
    // keeps the square root's argument from going negative.
    if (dy > 0 && rx > 0 && ry > 0) {
      float k = std::min(1.0f, dy / ry);
      dx = rx * (1 - std::sqrt(1 - k * k));
    }
    left = static_cast<int>(std::lround(x0 + dx));
    right = static_cast<int>(std::lround(x1 - dx));
    return right > left;
  }
};

void put_bytes(std::string& key, const void* data, std::size_t n) {
  key.append(static_cast<const char*>(data), n);
}
} // namespace

// The renderer may be null: the public drawing calls then return without touching SDL. Blending is
// the resting draw mode. Code that switches it off for an opaque fill must switch it on again,
// since translucent fills don't set it themselves.
Painter::Painter(SDL_Renderer* renderer, Fonts& fonts) : _renderer(renderer), _fonts(fonts) {
  if (_renderer)
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

// The three caches own their textures. The renderer has to outlive the painter, because SDL frees
// a renderer's textures along with it.
Painter::~Painter() {
  for (auto& [key, t] : _text_cache) {
    if (t.texture)
      SDL_DestroyTexture(t.texture);
  }
  for (auto& [key, c] : _scaled) {
    if (c.texture)
      SDL_DestroyTexture(c.texture);
  }
  for (auto& [key, strip] : _strips) {
    if (strip.texture)
      SDL_DestroyTexture(strip.texture);
  }
}

// Looks the cell up by image, source rectangle, target size and mirroring, and counts the
// requests. The first two return null, so the caller draws the slow way; the third makes the
// texture, and later ones get it back at once. The tint is left out of the key because the caller
// applies it to the result.
SDL_Texture* Painter::scaled_cell(const Texture& tex, int sx, int sy, int sw, int sh, int dw,
                                  int dh, bool flip_h) {
  // Id 0 can't serve as a cache key, and very large targets would use up the pixel budget after a
  // few cells.
  if (tex.id == 0 || dw <= 0 || dh <= 0 || dw > SCALED_CELL_MAX_SIDE || dh > SCALED_CELL_MAX_SIDE)
    return nullptr;
  CellKey key{tex.id, sx, sy, sw, sh, dw, dh, flip_h};
  auto it = _scaled.find(key);
  if (it == _scaled.end()) {
    // Room is made before the new entry goes in, so it can't evict itself. The entry at the back
    // is the one drawn longest ago. Pixels are counted only when a texture is made, so the total
    // may pass the limit by one cell until the next unknown key arrives.
    while (_scaled.size() >= SCALED_CELL_LIMIT || _scaled_pixels > SCALED_PIXEL_LIMIT) {
      auto old = _scaled.find(_scaled_order.back());
      if (old->second.texture) {
        SDL_DestroyTexture(old->second.texture);
        // Elements 5 and 6 of the key are the target width and height, the same product that was
        // added when the texture was made.
        _scaled_pixels -= static_cast<std::size_t>(std::get<5>(old->first)) *
                          static_cast<std::size_t>(std::get<6>(old->first));
      }
      _scaled.erase(old);
      _scaled_order.pop_back();
    }
    _scaled_order.push_front(key);
    // The entry keeps its place in the order list, so a later hit can move it to the front without
    // searching.
    it = _scaled.emplace(key, ScaledCell{nullptr, 0, _scaled_order.begin()}).first;
  } else {
    // splice moves the node itself, so the stored iterator stays valid.
    _scaled_order.splice(_scaled_order.begin(), _scaled_order, it->second.order);
  }
  ScaledCell& cell = it->second;
  if (cell.texture || ++cell.asked < SCALED_CELL_AFTER)
    return cell.texture;
  SDL_Texture* made =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh);
  if (!made) {
    cell.asked = -1000000; // this renderer cannot: stop trying for this cell
    return nullptr;
  }
  // The source texture's blend mode and tint and the current render target are read first and
  // restored afterwards. The caller has already set its tint on this texture and falls back to
  // drawing it directly if the copy fails.
  SDL_Texture* target = SDL_GetRenderTarget(_renderer);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex.handle, &mode);
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(tex.handle, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex.handle, &a);
  bool ok = SDL_SetRenderTarget(_renderer, made) == 0;
  if (ok) {
    // The cell's own pixels, alpha included: no blending and no tint while copying.
    SDL_SetTextureBlendMode(tex.handle, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex.handle, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex.handle, 255);
    SDL_Rect sr{sx, sy, sw, sh};
    SDL_Rect dr{0, 0, dw, dh};
    ok = SDL_RenderCopyEx(_renderer, tex.handle, &sr, &dr, 0, nullptr,
                          flip_h ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE) == 0;
    SDL_RenderFlush(_renderer);
    SDL_SetRenderTarget(_renderer, target);
    SDL_SetTextureBlendMode(tex.handle, mode);
    SDL_SetTextureColorMod(tex.handle, r, g, b);
    SDL_SetTextureAlphaMod(tex.handle, a);
    apply_clip();
  }
  if (!ok) {
    SDL_DestroyTexture(made);
    cell.asked = -1000000; // this renderer cannot: stop trying for this cell
    return nullptr;
  }
  // The copy kept the source's alpha, so it has to blend when drawn, or its transparent pixels
  // would overwrite what lies beneath.
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  cell.texture = made;
  _scaled_pixels += static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh);
  return made;
}

// Also drops clips still pushed, so drawing starts unclipped whatever came before. The colour is
// used as given, without the modulate.
void Painter::clear(Color c) {
  if (!_renderer)
    return;
  SDL_RenderSetClipRect(_renderer, nullptr);
  _clips.clear();
  SDL_Color s = to_sdl(c);
  SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, s.a);
  SDL_RenderClear(_renderer);
}

// The clip is stored in pixels, already cut by the one below it. The top entry alone is therefore
// the whole effective clip, and a later change of transform doesn't move it.
void Painter::push_clip(const Rect2& local) {
  Rect2 px = _transform.apply(local);
  if (!_clips.empty())
    px = px.intersection(_clips.back());
  _clips.push_back(px);
  apply_clip();
}

// With nothing pushed this does no harm: the clip simply stays off.
void Painter::pop_clip() {
  if (!_clips.empty())
    _clips.pop_back();
  apply_clip();
}

// Sends the top of the stack to SDL. It runs after pushes and pops, and also after a detour to
// another render target.
void Painter::apply_clip() {
  if (!_renderer)
    return;
  if (_clips.empty()) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    return;
  }
  const Rect2& c = _clips.back();
  SDL_Rect r{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
             static_cast<int>(std::ceil(c.w)), static_cast<int>(std::ceil(c.h))};
  // An empty SDL clip rectangle would mean "no clip": keep one pixel off-screen instead.
  if (r.w <= 0 || r.h <= 0)
    r = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(_renderer, &r);
}

void Painter::fill_rect(const Rect2& r, Color c) {
  if (!_renderer)
    return;
  Rect2 px = _transform.apply(r);
  SDL_Color s = to_sdl(c * _modulate);
  if (s.a == 0)
    return;
  SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, s.a);
  SDL_FRect f{px.x, px.y, px.w, px.h};
  // An opaque fill gives the same pixels without blending, and the software renderer's plain
  // fill is several times faster than its blended one (large panels are drawn every frame).
  if (s.a == 255) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(_renderer, &f);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_RenderFillRectF(_renderer, &f);
}

// Takes whole pixels, with no transform, but still applies the modulate. Empty sizes are skipped,
// which lets rounded_rect pass unused spans. The renderer isn't checked here, so the caller must
// have done it.
void Painter::fill_pixels(int x, int y, int w, int h, Color c) {
  if (w <= 0 || h <= 0)
    return;
  SDL_Color s = to_sdl(c * _modulate);
  if (s.a == 0)
    return;
  SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, s.a);
  SDL_Rect r{x, y, w, h};
  if (s.a == 255) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(_renderer, &r);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_RenderFillRect(_renderer, &r);
}

// Works out, for each pixel row, which columns are filled, then merges equal neighbouring rows
// into one rectangle. The straight middle of a panel thus costs a single fill, and only the corner
// rows need their own.
void Painter::rounded_rect(const Rect2& r, float radius, Color c, const Rect2* hole) {
  if (!_renderer || r.w <= 0 || r.h <= 0)
    return;
  // A radius above half the shorter side would make opposite corners overlap; for 40 by 10 it is
  // cut to 5.
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
  const Rect2 o = _transform.apply(r);
  const float sx = _transform.scale.x, sy = _transform.scale.y;
  const RoundedShape outer{o.x, o.y, o.x + o.w, o.y + o.h, radius * sx, radius * sy};
  RoundedShape inner{};
  const bool has_hole = hole && hole->w > 0 && hole->h > 0;
  if (has_hole) {
    const Rect2 i = _transform.apply(*hole);
    // The hole's radii shrink by the band's left and top widths, so both curves share a centre. A
    // radius of 6 with a band of 2 leaves 4; a band wider than the radius leaves square corners.
    inner = {i.x,
             i.y,
             i.x + i.w,
             i.y + i.h,
             std::max(0.0f, radius - (hole->x - r.x)) * sx,
             std::max(0.0f, radius - (hole->y - r.y)) * sy};
  }
  // Rows whose spans are alike are filled as one rectangle.
  struct Spans {
    // Half-open column ranges: a is the whole row, or the part left of the hole; b is the part
    // right of it, empty when the row misses the hole.
    int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    bool operator==(const Spans&) const = default;
  };
  auto spans_of = [&](int row) {
    Spans s;
    const float y = static_cast<float>(row) + 0.5f;
    if (!outer.span(y, s.a0, s.a1))
      return s;
    int h0 = 0, h1 = 0;
    if (has_hole && inner.span(y, h0, h1)) {
      // Keeps the hole within the outer span, so neither part can reach outside the shape.
      h0 = std::clamp(h0, s.a0, s.a1);
      h1 = std::clamp(h1, h0, s.a1);
      // b must take the outer right edge before a is shortened. A row from 0 to 20 with a hole
      // from 3 to 17 becomes 0 to 3 and 17 to 20.
      s.b0 = h1;
      s.b1 = s.a1;
      s.a1 = h0;
    }
    return s;
  };
  const int first = static_cast<int>(std::lround(o.y));
  const int last = static_cast<int>(std::lround(o.y + o.h));
  int run_start = first;
  Spans run = spans_of(first);
  // Runs one step past the last row, where nothing is compared, so that the final run is filled
  // too.
  for (int row = first + 1; row <= last; ++row) {
    Spans now = row < last ? spans_of(row) : Spans{};
    if (row < last && now == run)
      continue;
    const int h = row - run_start;
    fill_pixels(run.a0, run_start, run.a1 - run.a0, h, c);
    fill_pixels(run.b0, run_start, run.b1 - run.b0, h, c);
    run_start = row;
    run = now;
  }
}

// The side bars start below the top bar and end above the bottom one, so a translucent colour
// isn't blended twice in the corners. A 10 by 6 rectangle of width 1 gets two bars 10 wide and two
// 4 high.
void Painter::rect_outline(const Rect2& r, Color c, float width) {
  fill_rect({r.x, r.y, r.w, width}, c);
  fill_rect({r.x, r.y + r.h - width, r.w, width}, c);
  fill_rect({r.x, r.y + width, width, r.h - 2 * width}, c);
  fill_rect({r.x + r.w - width, r.y + width, width, r.h - 2 * width}, c);
}

// Points are already in pixels, three to a triangle, and don't go through the transform again;
// callers must apply it first.
void Painter::triangles(const std::vector<Vector2>& pts, Color c) {
  if (!_renderer || pts.size() < 3)
    return;
  SDL_Color s = to_sdl(c * _modulate);
  if (s.a == 0)
    return;
  std::vector<SDL_Vertex> v;
  v.reserve(pts.size());
  for (Vector2 p : pts)
    v.push_back({{p.x, p.y}, s, {0, 0}});
  SDL_RenderGeometry(_renderer, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

// Draws a quad of two triangles around the segment. From (0, 0) to (10, 0) with width 2 at scale
// 1, n is (0, 1), so the corners lie at y 1 and -1.
void Painter::line(Vector2 a, Vector2 b, Color c, float width) {
  Vector2 pa = _transform.apply(a), pb = _transform.apply(b);
  Vector2 d = pb - pa;
  float len = length(d);
  // A segment without length has no direction, and the division below would be by zero.
  if (len <= 0.0f)
    return;
  // At least half a pixel to each side, so a thin line stays one pixel wide when scaled down.
  // Thickness follows the vertical scale.
  float half = std::max(0.5f, width * _transform.scale.y * 0.5f);
  Vector2 n{-d.y / len * half, d.x / len * half};
  triangles({pa + n, pb + n, pb - n, pa + n, pb - n, pa - n}, c);
}

void Painter::polyline(const std::vector<Vector2>& points, Color c, float width) {
  for (std::size_t i = 1; i < points.size(); ++i)
    line(points[i - 1], points[i], c, width);
}

// The rim is computed in local units and then transformed, so unequal scales give an ellipse.
void Painter::circle(Vector2 centre, float radius, Color c, int segments) {
  segments = std::max(3, segments);
  std::vector<Vector2> tri;
  Vector2 pc = _transform.apply(centre);
  for (int i = 0; i < segments; ++i) {
    double a0 = 2 * std::numbers::pi * i / segments, a1 = 2 * std::numbers::pi * (i + 1) / segments;
    tri.push_back(pc);
    tri.push_back(_transform.apply(Vector2{centre.x + radius * static_cast<float>(std::cos(a0)),
                                           centre.y + radius * static_cast<float>(std::sin(a0))}));
    tri.push_back(_transform.apply(Vector2{centre.x + radius * static_cast<float>(std::cos(a1)),
                                           centre.y + radius * static_cast<float>(std::sin(a1))}));
  }
  triangles(tri, c);
}

// The width straddles the radius: radius 10 and width 4 fill from 8 to 12. When the inner edge
// would drop below 0 it stops there, and the ring becomes a disc.
void Painter::ring(Vector2 centre, float radius, Color c, float width, int segments) {
  segments = std::max(3, segments);
  float inner = std::max(0.0f, radius - width * 0.5f), outer = radius + width * 0.5f;
  std::vector<Vector2> tri;
  auto at = [&](double a, float r) {
    return _transform.apply(Vector2{centre.x + r * static_cast<float>(std::cos(a)),
                                    centre.y + r * static_cast<float>(std::sin(a))});
  };
  for (int i = 0; i < segments; ++i) {
    double a0 = 2 * std::numbers::pi * i / segments, a1 = 2 * std::numbers::pi * (i + 1) / segments;
    Vector2 i0 = at(a0, inner), i1 = at(a1, inner), o0 = at(a0, outer), o1 = at(a1, outer);
    tri.insert(tri.end(), {i0, o0, o1, i0, o1, i1});
  }
  triangles(tri, c);
}

// Five points give the triangles 0-1-2, 0-2-3 and 0-3-4. The fan fills correctly only for convex
// outlines.
void Painter::polygon(const std::vector<Vector2>& points, Color c) {
  if (points.size() < 3)
    return;
  std::vector<Vector2> tri;
  Vector2 p0 = _transform.apply(points[0]);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    tri.push_back(p0);
    tri.push_back(_transform.apply(points[i]));
    tri.push_back(_transform.apply(points[i + 1]));
  }
  triangles(tri, c);
}

// Tries the cached scaled cell first, then a plain copy, and takes the rotating and flipping copy
// only when neither will do.
void Painter::texture(const Texture& tex, Rect2 src, const Rect2& dst, Color tint, bool flip_h,
                      bool flip_v, float rotation) {
  if (!_renderer || !tex.handle)
    return;
  if (src.w <= 0 || src.h <= 0)
    src = {0, 0, static_cast<float>(tex.width), static_cast<float>(tex.height)};
  SDL_Color s = to_sdl(tint * _modulate);
  if (s.a == 0)
    return;
  // Colour and alpha mods stay on the shared texture after the call, so they are set anew before
  // each copy.
  SDL_SetTextureColorMod(tex.handle, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(tex.handle, s.a);
  Rect2 px = _transform.apply(dst);
  SDL_Rect sr{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
              static_cast<int>(src.h)};
  SDL_FRect dr{px.x, px.y, px.w, px.h};
  // A scaled or mirrored cell drawn often is copied once at its size and then drawn plainly.
  if (rotation == 0.0f && !flip_v) {
    const int dw = static_cast<int>(std::lround(dr.w));
    const int dh = static_cast<int>(std::lround(dr.h));
    // A 16 by 16 cell drawn unmirrored at 16 by 16 gains nothing from a cached copy and goes
    // straight to the plain one; at 32 by 32 or mirrored it is looked up.
    if ((flip_h || dw != sr.w || dh != sr.h) && std::isfinite(dr.x) && std::isfinite(dr.y)) {
      if (SDL_Texture* cell = scaled_cell(tex, sr.x, sr.y, sr.w, sr.h, dw, dh, flip_h)) {
        SDL_SetTextureColorMod(cell, s.r, s.g, s.b);
        SDL_SetTextureAlphaMod(cell, s.a);
        // The whole-pixel size matches the cached texture, so SDL needn't scale it again.
        SDL_FRect at{dr.x, dr.y, static_cast<float>(dw), static_cast<float>(dh)};
        SDL_RenderCopyF(_renderer, cell, nullptr, &at);
        return;
      }
    }
  }
  // The plain copy: the software renderer turns every rotated-or-flipped copy into a
  // temporary surface, which a floor of tiles cannot afford.
  if (rotation == 0.0f && !flip_h && !flip_v) {
    SDL_RenderCopyF(_renderer, tex.handle, &sr, &dr);
    return;
  }
  int flip = (flip_h ? SDL_FLIP_HORIZONTAL : 0) | (flip_v ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(_renderer, tex.handle, &sr, &dr, rotation, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

void Painter::texture_opaque(const Texture& tex, Rect2 src, const Rect2& dst) {
  if (!_renderer || !tex.handle)
    return;
  if (src.w <= 0 || src.h <= 0)
    src = {0, 0, static_cast<float>(tex.width), static_cast<float>(tex.height)};
  SDL_Color s = to_sdl(_modulate);
  if (s.a < 255) {
    texture(tex, src, dst); // a fading floor still blends
    return;
  }
  // Blending is switched off for this copy only: the same texture may be drawn elsewhere with its
  // transparency.
  SDL_BlendMode before = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex.handle, &before);
  SDL_SetTextureBlendMode(tex.handle, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex.handle, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(tex.handle, 255);
  Rect2 px = _transform.apply(dst);
  SDL_Rect sr{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
              static_cast<int>(src.h)};
  SDL_FRect dr{px.x, px.y, px.w, px.h};
  SDL_RenderCopyF(_renderer, tex.handle, &sr, &dr);
  SDL_SetTextureBlendMode(tex.handle, before);
}

// Texts are rendered in white and coloured by the texture's colour mod, so one entry serves all
// colours. A failed rendering is kept with a null texture and not tried again while it stays
// cached; a missing font isn't remembered.
const Painter::CachedText* Painter::text_texture(const std::string& font, int px, int outline_px,
                                                 std::string_view text) {
  TextKey key{font, px, outline_px, std::string(text)};
  auto it = _text_cache.find(key);
  if (it != _text_cache.end())
    return &it->second;
  TTF_Font* f = _fonts.get(font, px, outline_px);
  if (!f)
    return nullptr;
  CachedText entry;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(f, std::get<3>(key).c_str(), {255, 255, 255, 255});
  if (surface) {
    entry.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    entry.w = surface->w;
    entry.h = surface->h;
    entry.ink_w = entry.w;
    std::string_view shown = std::get<3>(key);
    // ink_w leaves out trailing spaces. For "ab  " only "ab" is measured, for blanks alone it is
    // 0, and if measuring fails the full width stands.
    const std::size_t last = shown.find_last_not_of(' ');
    if (last == std::string_view::npos) {
      entry.ink_w = 0;
    } else if (last + 1 < shown.size()) {
      int tw = 0, th = 0;
      if (TTF_SizeUTF8(f, std::string(shown.substr(0, last + 1)).c_str(), &tw, &th) == 0)
        entry.ink_w = std::min(entry.w, tw);
    }
    SDL_FreeSurface(surface);
    if (entry.texture)
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  }
  // Evicts the entry made longest ago; a hit doesn't renew an entry. This happens before the
  // insertion, so the pointer returned is good until a later call evicts it.
  if (_text_cache.size() >= TEXT_CACHE_LIMIT) {
    const TextKey& oldest = _text_order.front();
    auto old = _text_cache.find(oldest);
    if (old != _text_cache.end()) {
      if (old->second.texture)
        SDL_DestroyTexture(old->second.texture);
      _text_cache.erase(old);
    }
    _text_order.pop_front();
  }
  // The order list needs its own copy before the key is moved into the map.
  _text_order.push_back(key);
  return &_text_cache.emplace(std::move(key), entry).first->second;
}

// Both sizes follow the vertical scale and are at least one pixel, so small text doesn't vanish
// and a wanted outline isn't rounded away. A size of 16 at scale 1.5 gives 24.
std::pair<int, int> Painter::text_pixels(const TextStyle& style) const {
  const float scale = _transform.scale.y;
  const int px = std::max(1, static_cast<int>(std::lround(style.size * scale)));
  const int outline_px =
      style.outline > 0 ? std::max(1, static_cast<int>(std::lround(style.outline_reach() * scale)))
                        : 0;
  return {px, outline_px};
}

// Positions are rounded to whole pixels, so glyphs aren't resampled. text and make_strip share
// this path, which keeps a strip's placement equal to direct drawing.
template <class F>
void Painter::each_text_blit(Vector2 pos, const TextStyle& style, std::string_view text,
                             Color color, F&& f) {
  if (!_renderer || text.empty())
    return;
  const auto [px, outline_px] = text_pixels(style);
  std::string font = Fonts::resolve(style);
  Vector2 p = _transform.apply(pos);
  auto one = [&](int outline, Vector2 at, Color c) {
    const CachedText* t = text_texture(font, px, outline, text);
    if (!t || !t->texture)
      return;
    f(TextBlit{
        t,
        {std::round(at.x), std::round(at.y), static_cast<float>(t->w), static_cast<float>(t->h)},
        c});
  };
  // The outline goes first, so the fill lies on top. Its texture reaches outline_px further on
  // each side, hence the shift: with 2 pixels, an outline at (10, 10) gets its fill at (12, 12),
  // and `pos` is the outline's corner.
  if (outline_px > 0) {
    one(outline_px, p, style.outline_color);
    one(0, {p.x + static_cast<float>(outline_px), p.y + static_cast<float>(outline_px)}, color);
  } else {
    one(0, p, color);
  }
}

// `shift` is the pixel origin of the target: zero for the frame, the strip's corner when painting
// a strip.
void Painter::blit(const TextBlit& b, Vector2 shift) {
  SDL_Color s = to_sdl(b.color * _modulate);
  if (s.a == 0)
    return;
  SDL_SetTextureColorMod(b.text->texture, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(b.text->texture, s.a);
  SDL_FRect dr{b.at.x - shift.x, b.at.y - shift.y, b.at.w, b.at.h};
  SDL_RenderCopyF(_renderer, b.text->texture, nullptr, &dr);
}

void Painter::text(Vector2 pos, const TextStyle& style, std::string_view text, Color color) {
  each_text_blit(pos, style, text, color, [&](const TextBlit& b) { blit(b, {0, 0}); });
}

// Finds the line's strip or paints it now, then copies it. On false nothing has been drawn.
bool Painter::text_strip(const std::vector<TextPiece>& pieces, const Rect2& band, Color backdrop) {
  // The modulate isn't part of the key and the backdrop is painted without it, so only a neutral
  // one will do.
  if (!_renderer || pieces.empty() || backdrop.a < 1 || !(_modulate == Color{1, 1, 1, 1}))
    return false;
  const Rect2 px = _transform.apply(band);
  const Vector2 origin{std::floor(px.x), std::floor(px.y)};
  // What decides every pixel of the strip: where the band falls within a pixel, the scale, the
  // backdrop and each piece as placed within the band.
  std::string key;
  key.reserve(64 + pieces.size() * 48);
  // Only the fraction of the band's position goes in, and pieces count from the band, so a line
  // scrolled by whole pixels finds its strip again.
  const float head[] = {px.x - origin.x,    px.y - origin.y,    px.w,       px.h,
                        _transform.scale.x, _transform.scale.y, backdrop.r, backdrop.g,
                        backdrop.b};
  put_bytes(key, head, sizeof head);
  for (const TextPiece& t : pieces) {
    const TextStyle& st = *t.style;
    const float f[] = {t.at.x - band.x,    t.at.y - band.y,    t.color.r,
                       t.color.g,          t.color.b,          t.color.a,
                       st.outline_color.r, st.outline_color.g, st.outline_color.b,
                       st.outline_color.a};
    // The two lengths keep the joined strings apart: font "ab" with text "c" would otherwise look
    // like font "a" with text "bc".
    const int n[] = {st.size, st.bold ? 1 : 0, st.outline, static_cast<int>(st.font.size()),
                     static_cast<int>(t.text.size())};
    put_bytes(key, f, sizeof f);
    put_bytes(key, n, sizeof n);
    key += st.font;
    key += t.text;
  }
  auto it = _strips.find(key);
  if (it == _strips.end()) {
    while (!_strip_order.empty() &&
           (_strips.size() >= STRIP_LIMIT || _strip_pixels > STRIP_PIXEL_LIMIT)) {
      auto old = _strips.find(_strip_order.back());
      if (old->second.texture) {
        SDL_DestroyTexture(old->second.texture);
        _strip_pixels -=
            static_cast<std::size_t>(old->second.w) * static_cast<std::size_t>(old->second.h);
      }
      _strips.erase(old);
      _strip_order.pop_back();
    }
    _strip_order.push_front(key);
    it = _strips.emplace(std::move(key), Strip{}).first;
    it->second.order = _strip_order.begin();
    // The entry exists before the strip is painted. If painting isn't possible it stays with a
    // null texture, and the same line returns false next time without another try.
    make_strip(pieces, band, origin, backdrop, it->second);
  } else {
    _strip_order.splice(_strip_order.begin(), _strip_order, it->second.order);
  }
  const Strip& strip = it->second;
  if (!strip.texture)
    return false;
  SDL_Rect dst{static_cast<int>(origin.x) + strip.x, static_cast<int>(origin.y) + strip.y, strip.w,
               strip.h};
  SDL_RenderCopy(_renderer, strip.texture, nullptr, &dst);
  return true;
}

bool Painter::text_fits_rows(const TextStyle& style, float height) {
  const auto [px, outline_px] = text_pixels(style);
  TTF_Font* f = _fonts.get(Fonts::resolve(style), px, outline_px);
  if (!f)
    return false;
  // Rounding down allows for a band that starts inside a pixel: 9 units at scale 1.5 are 13.5
  // pixels, of which 13 rows count.
  return static_cast<float>(TTF_FontHeight(f) + 2 * outline_px) <=
         std::floor(height * _transform.scale.y);
}

std::size_t Painter::text_strips() const {
  std::size_t n = 0;
  for (const auto& [key, strip] : _strips)
    n += strip.texture ? 1 : 0;
  return n;
}

// Runs over the pieces twice, first to find the inked area, then to paint it. The strip's fields
// are written only once all has succeeded, so an early return leaves it marked as not drawable.
void Painter::make_strip(const std::vector<TextPiece>& pieces, const Rect2& band, Vector2 origin,
                         Color backdrop, Strip& strip) {
  const Rect2 px = _transform.apply(band);
  const Transform2 saved = _transform;
  // The pieces placed from the band's pixel origin, as the frame would place them.
  const Transform2 local{{px.x - origin.x, px.y - origin.y}, saved.scale};
  // Swaps the transform only while the pieces are placed and then restores it. The second pass
  // looks the texts up again, since the first may have pushed some out of the text cache.
  auto each_blit = [&](auto&& f) {
    _transform = local;
    for (const TextPiece& t : pieces)
      each_text_blit(t.at - Vector2{band.x, band.y}, *t.style, t.text, t.color, f);
    _transform = saved;
  };
  // The strip covers what the pieces can ink: trailing blanks draw nothing and may stick out.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  each_blit([&](const TextBlit& b) {
    const int w = b.text->ink_w, h = static_cast<int>(b.at.h);
    if (w <= 0 || h <= 0)
      return;
    const int bx = static_cast<int>(b.at.x), by = static_cast<int>(b.at.y);
    if (!any) {
      x0 = bx, y0 = by, x1 = bx + w, y1 = by + h;
      any = true;
      return;
    }
    x0 = std::min(x0, bx), y0 = std::min(y0, by);
    x1 = std::max(x1, bx + w), y1 = std::max(y1, by + h);
  });
  // Beyond its band the strip would cover a neighbour (another line, a scroll bar).
  const int band_x0 = static_cast<int>(std::lround(px.x - origin.x));
  const int band_y0 = static_cast<int>(std::lround(px.y - origin.y));
  const int band_x1 = static_cast<int>(std::lround(px.x + px.w - origin.x));
  const int band_y1 = static_cast<int>(std::lround(px.y + px.h - origin.y));
  // Nothing inked, or ink outside the band: a 22 pixel text in a band of 20 is left to the caller.
  if (!any || x0 < band_x0 || y0 < band_y0 || x1 > band_x1 || y1 > band_y1)
    return;
  const int w = x1 - x0, h = y1 - y0;
  SDL_Texture* made = SDL_CreateTexture(
      _renderer,
      _frame_format != 0 ? _frame_format : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888),
      SDL_TEXTUREACCESS_TARGET, w, h);
  if (!made)
    return;
  SDL_Texture* target = SDL_GetRenderTarget(_renderer);
  bool ok = SDL_SetRenderTarget(_renderer, made) == 0;
  if (ok) {
    // The frame's clip has no meaning inside the strip and would cut the picture that is kept;
    // apply_clip brings it back below.
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_Color s = to_sdl(backdrop);
    SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, 255);
    // Overwrites the new texture's undefined contents completely, so the text has an opaque ground
    // to blend with.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    const Vector2 shift{static_cast<float>(x0), static_cast<float>(y0)};
    each_blit([&](const TextBlit& b) { blit(b, shift); });
    SDL_RenderFlush(_renderer);
    SDL_SetRenderTarget(_renderer, target);
    apply_clip();
  }
  if (!ok) {
    SDL_DestroyTexture(made);
    return;
  }
  // The backdrop is already in the picture, so the strip can be copied without blending.
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
  strip.texture = made;
  strip.x = x0;
  strip.y = y0;
  strip.w = w;
  strip.h = h;
  _strip_pixels += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

} // namespace kasdor
