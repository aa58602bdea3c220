/*
 * Loads each image on first request and keeps the result, failures included, under the path as
 * given, so returned pointers stay valid for the cache's life. The destructor destroys the
 * textures, so the cache has to go before its renderer.
 */
#include "engine/texture_cache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/log.hpp"

namespace kasdor {

TextureCache::TextureCache(SDL_Renderer* renderer, std::string assets_dir)
    : _renderer(renderer), _assets_dir(std::move(assets_dir)) {}

TextureCache::~TextureCache() {
  for (auto& [path, tex] : _textures) {
    if (tex && tex->handle)
      SDL_DestroyTexture(tex->handle);
  }
}

std::string TextureCache::resolve(const std::string& path) const {
  if (!path.empty() && path.front() == '/')
    return path;
  return _assets_dir + "/" + path;
}

const Texture* TextureCache::get(const std::string& path) {
  auto it = _textures.find(path);
  if (it != _textures.end())
    return it->second.get();
  std::unique_ptr<Texture> tex;
  // Without a renderer null is stored too, but with no warning.
  if (_renderer) {
    SDL_Surface* surface = IMG_Load(resolve(path).c_str());
    if (surface) {
      SDL_Texture* handle = SDL_CreateTextureFromSurface(_renderer, surface);
      if (handle) {
        // Counts up before use, so the first id is 1 and 0 stays free to mean none.
        static std::uint64_t next_id = 0;
        tex = std::make_unique<Texture>(Texture{handle, surface->w, surface->h, ++next_id});
        SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
      }
      SDL_FreeSurface(surface);
    }
    if (!tex)
      Log::warn("Textures: cannot load " + path);
  }
  const Texture* out = tex.get();
  _textures.emplace(path, std::move(tex));
  return out;
}

} // namespace kasdor
