#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kasdor {

// A sprite-frame resource: one sheet of equal cells and the named clips cut from it, each with
// its frame rate and whether it loops. Stored as JSON beside the sheet:
//   {"sheet": "entities/slime.png", "hframes": 6, "vframes": 6,
//    "clips": {"idle": {"frames": [0, 1, 2], "fps": 6, "loop": true}, ...}}
// Resources are named by their path under the assets folder without ".json".
struct SpriteFrames {
  struct Clip {
    std::vector<int> frames;
    double fps = 8;
    bool loop = true;
  };

  std::string sheet; // image path under the assets folder
  int hframes = 1;
  int vframes = 1;
  std::map<std::string, Clip> clips;

  bool has_clip(const std::string& name) const { return clips.count(name) > 0; }
  // Parses the JSON text; nothing when it is not a resource (no sheet, a clip without frames,
  // a frame outside the sheet).
  static std::shared_ptr<const SpriteFrames> parse(const std::string& json_text);
  // Loaded once per name for the whole run and shared; nothing when missing or unreadable
  // (logged once). Names with "..", absolute names and names outside the assets are refused.
  static std::shared_ptr<const SpriteFrames> load(const std::string& name);
  // The folder `load` reads from (the screen sets it from its options).
  static void set_assets_dir(std::string dir);
  static const std::string& assets_dir();
};

} // namespace kasdor
