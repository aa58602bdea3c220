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
constexpr std::size_t SCALED_PIXEL_LIMIT = 16u << 20;
constexpr int SCALED_CELL_MAX_SIDE = 1024;
// A size asked this often is lasting, not a passing step of a scale animation.
constexpr int SCALED_CELL_AFTER = 3;

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color to_sdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }
} // namespace

Painter::Painter(SDL_Renderer* renderer, Fonts& fonts) : _renderer(renderer), _fonts(fonts) {
  if (_renderer)
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  for (auto& [key, t] : _text_cache) {
    if (t.texture)
      SDL_DestroyTexture(t.texture);
  }
  for (auto& [key, c] : _scaled) {
    if (c.texture)
      SDL_DestroyTexture(c.texture);
  }
}

SDL_Texture* Painter::scaled_cell(const Texture& tex, int sx, int sy, int sw, int sh, int dw,
                                  int dh, bool flip_h) {
  if (tex.id == 0 || dw <= 0 || dh <= 0 || dw > SCALED_CELL_MAX_SIDE || dh > SCALED_CELL_MAX_SIDE)
    return nullptr;
  CellKey key{tex.id, sx, sy, sw, sh, dw, dh, flip_h};
  auto it = _scaled.find(key);
  if (it == _scaled.end()) {
    while (_scaled.size() >= SCALED_CELL_LIMIT || _scaled_pixels > SCALED_PIXEL_LIMIT) {
      auto old = _scaled.find(_scaled_order.back());
      if (old->second.texture) {
        SDL_DestroyTexture(old->second.texture);
        _scaled_pixels -= static_cast<std::size_t>(std::get<5>(old->first)) *
                          static_cast<std::size_t>(std::get<6>(old->first));
      }
      _scaled.erase(old);
      _scaled_order.pop_back();
    }
    _scaled_order.push_front(key);
    it = _scaled.emplace(key, ScaledCell{nullptr, 0, _scaled_order.begin()}).first;
  } else {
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
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  cell.texture = made;
  _scaled_pixels += static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh);
  return made;
}

void Painter::clear(Color c) {
  if (!_renderer)
    return;
  SDL_RenderSetClipRect(_renderer, nullptr);
  _clips.clear();
  SDL_Color s = to_sdl(c);
  SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, s.a);
  SDL_RenderClear(_renderer);
}

void Painter::push_clip(const Rect2& local) {
  Rect2 px = _transform.apply(local);
  if (!_clips.empty())
    px = px.intersection(_clips.back());
  _clips.push_back(px);
  apply_clip();
}

void Painter::pop_clip() {
  if (!_clips.empty())
    _clips.pop_back();
  apply_clip();
}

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

void Painter::rect_outline(const Rect2& r, Color c, float width) {
  fill_rect({r.x, r.y, r.w, width}, c);
  fill_rect({r.x, r.y + r.h - width, r.w, width}, c);
  fill_rect({r.x, r.y + width, width, r.h - 2 * width}, c);
  fill_rect({r.x + r.w - width, r.y + width, width, r.h - 2 * width}, c);
}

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

void Painter::line(Vector2 a, Vector2 b, Color c, float width) {
  Vector2 pa = _transform.apply(a), pb = _transform.apply(b);
  Vector2 d = pb - pa;
  float len = length(d);
  if (len <= 0.0f)
    return;
  float half = std::max(0.5f, width * _transform.scale.y * 0.5f);
  Vector2 n{-d.y / len * half, d.x / len * half};
  triangles({pa + n, pb + n, pb - n, pa + n, pb - n, pa - n}, c);
}

void Painter::polyline(const std::vector<Vector2>& points, Color c, float width) {
  for (std::size_t i = 1; i < points.size(); ++i)
    line(points[i - 1], points[i], c, width);
}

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

void Painter::texture(const Texture& tex, Rect2 src, const Rect2& dst, Color tint, bool flip_h,
                      bool flip_v, float rotation) {
  if (!_renderer || !tex.handle)
    return;
  if (src.w <= 0 || src.h <= 0)
    src = {0, 0, static_cast<float>(tex.width), static_cast<float>(tex.height)};
  SDL_Color s = to_sdl(tint * _modulate);
  if (s.a == 0)
    return;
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
    if ((flip_h || dw != sr.w || dh != sr.h) && std::isfinite(dr.x) && std::isfinite(dr.y)) {
      if (SDL_Texture* cell = scaled_cell(tex, sr.x, sr.y, sr.w, sr.h, dw, dh, flip_h)) {
        SDL_SetTextureColorMod(cell, s.r, s.g, s.b);
        SDL_SetTextureAlphaMod(cell, s.a);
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
    SDL_FreeSurface(surface);
    if (entry.texture)
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  }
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
  _text_order.push_back(key);
  return &_text_cache.emplace(std::move(key), entry).first->second;
}

void Painter::text(Vector2 pos, const TextStyle& style, std::string_view text, Color color) {
  if (!_renderer || text.empty())
    return;
  float scale = _transform.scale.y;
  int px = std::max(1, static_cast<int>(std::lround(style.size * scale)));
  int outline_px = style.outline > 0
                       ? std::max(1, static_cast<int>(std::lround(style.outline_reach() * scale)))
                       : 0;
  std::string font = Fonts::resolve(style);
  Vector2 p = _transform.apply(pos);
  auto draw = [&](const CachedText* t, Vector2 at, Color c) {
    if (!t || !t->texture)
      return;
    SDL_Color s = to_sdl(c * _modulate);
    if (s.a == 0)
      return;
    SDL_SetTextureColorMod(t->texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(t->texture, s.a);
    SDL_FRect dr{std::round(at.x), std::round(at.y), static_cast<float>(t->w),
                 static_cast<float>(t->h)};
    SDL_RenderCopyF(_renderer, t->texture, nullptr, &dr);
  };
  if (outline_px > 0) {
    draw(text_texture(font, px, outline_px, text), p, style.outline_color);
    draw(text_texture(font, px, 0, text),
         {p.x + static_cast<float>(outline_px), p.y + static_cast<float>(outline_px)}, color);
  } else {
    draw(text_texture(font, px, 0, text), p, color);
  }
}

} // namespace kasdor
