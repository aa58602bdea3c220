/*
 * Reads sprite-frame resources from JSON and shares them by name. load() looks in the cache first,
 * then checks the name, reads the file and passes its text to parse(), which yields either a
 * complete resource or null. The folder and the cache are shared by the whole program, and
 * changing the folder empties the cache.
 */
#include "engine/sprite_frames.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.hpp"

namespace kasdor {

namespace {
std::string& dir_storage() {
  static std::string dir = "assets";
  return dir;
}

using Cache = std::map<std::string, std::shared_ptr<const SpriteFrames>>;
Cache& cache() {
  static Cache c;
  return c;
}

bool safe_name(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
    return false;
  std::size_t start = 0;
  // The <= lets a trailing slash be seen: for "a/" the second pass starts at 2, the length, and
  // finds an empty part, so the name is refused.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos)
      end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  return true;
}

int int_field(const nlohmann::json& j, const char* key, int fallback) {
  auto it = j.find(key);
  // A missing key and a value that is not an integer, such as 2.5 or "6", both give the fallback.
  return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}
} // namespace

std::shared_ptr<const SpriteFrames> SpriteFrames::parse(const std::string& json_text) {
  // With exceptions turned off, malformed text comes back as a discarded value, tested next.
  nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return nullptr;
  auto out = std::make_shared<SpriteFrames>();
  auto sheet = j.find("sheet");
  if (sheet == j.end() || !sheet->is_string() || !safe_name(sheet->get<std::string>()))
    return nullptr;
  out->sheet = sheet->get<std::string>();
  out->hframes = int_field(j, "hframes", 1);
  out->vframes = int_field(j, "vframes", 1);
  if (out->hframes < 1 || out->vframes < 1)
    return nullptr;
  int cells = out->hframes * out->vframes;
  auto clips = j.find("clips");
  if (clips == j.end() || !clips->is_object())
    return nullptr;
  for (auto it = clips->begin(); it != clips->end(); ++it) {
    const nlohmann::json& c = it.value();
    auto frames = c.find("frames");
    if (!c.is_object() || frames == c.end() || !frames->is_array() || frames->empty())
      return nullptr;
    Clip clip;
    for (const auto& f : *frames) {
      // Cells are numbered from 0, so a 6 by 6 sheet accepts 0 to 35. One bad frame rejects the
      // whole resource, not just its clip.
      if (!f.is_number_integer() || f.get<int>() < 0 || f.get<int>() >= cells)
        return nullptr;
      clip.frames.push_back(f.get<int>());
    }
    auto fps = c.find("fps");
    if (fps != c.end() && fps->is_number())
      clip.fps = fps->get<double>();
    auto loop = c.find("loop");
    if (loop != c.end() && loop->is_boolean())
      clip.loop = loop->get<bool>();
    out->clips[it.key()] = std::move(clip);
  }
  return out;
}

std::shared_ptr<const SpriteFrames> SpriteFrames::load(const std::string& name) {
  auto it = cache().find(name);
  // A cached null is returned as well, so a name that failed is neither read nor logged again
  // until the folder changes.
  if (it != cache().end())
    return it->second;
  std::shared_ptr<const SpriteFrames> frames;
  if (safe_name(name)) {
    std::ifstream in(dir_storage() + "/" + name + ".json", std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      frames = parse(text.str());
    }
  }
  if (!frames)
    Log::warn("SpriteFrames: cannot load " + name);
  cache().emplace(name, frames);
  return frames;
}

void SpriteFrames::set_assets_dir(std::string dir) {
  // Names are relative to the folder, so entries from the old one would be wrong. Holders of a
  // loaded resource keep it through their shared pointer.
  if (dir != dir_storage())
    cache().clear();
  dir_storage() = std::move(dir);
}

const std::string& SpriteFrames::assets_dir() { return dir_storage(); }

} // namespace kasdor
