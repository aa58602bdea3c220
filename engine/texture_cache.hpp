#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;

namespace kasdor {

struct Texture {
  SDL_Texture* handle = nullptr;
  int width = 0;
  int height = 0;
  // Unique for the run and never reused (0: none). The painter keys its scaled copies on it, so
  // only images that live as long as the painter (the cache's) carry one.
  std::uint64_t id = 0;
};

// Images loaded once per path. Paths are relative to the assets folder unless absolute.
class TextureCache {
public:
  TextureCache(SDL_Renderer* renderer, std::string assets_dir);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // nullptr when the image is missing or unreadable (logged once per path).
  const Texture* get(const std::string& path);
  const std::string& assets_dir() const { return _assets_dir; }
  std::string resolve(const std::string& path) const;

private:
  SDL_Renderer* _renderer;
  std::string _assets_dir;
  std::map<std::string, std::unique_ptr<Texture>> _textures;
};

} // namespace kasdor
