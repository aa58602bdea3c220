#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "client/entities/remote_entity.hpp"

namespace kasdor {

class Label;
class Sprite;

// The puppet of an NPC: its image (or a blue square), its name in green and a click area. It
// never moves or takes damage; it goes only by despawn.
class RemoteNpc : public RemoteEntity {
public:
  static constexpr Color SQUARE_COLOR{0.3f, 0.5f, 0.9f, 1};
  static constexpr float SQUARE_SIZE = 16.0f;

  RemoteNpc();
  void setup(const Dictionary& payload) override;

  std::int64_t npc_type = -1;

  // The image file a server's sprite path names: only a resource path under the resource root
  // (no absolute path, no "..") ending in an image extension, and only when the file is there.
  static std::optional<std::filesystem::path> image_file(const std::string& sprite_path);
  // True while the blue square stands in for the image.
  bool shows_square() const { return _square; }
  Label& name_label() const { return *_name; }
  Sprite* image() const { return _image; }

  void draw(Painter& p) override;

protected:
  // The image is known to load or not once the sprite is in the scene.
  void on_ready() override;

private:
  void use_square();

  Sprite* _image = nullptr;
  Label* _name = nullptr;
  bool _square = true;
};

} // namespace kasdor
