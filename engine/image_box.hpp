#pragma once

#include <string>

#include "engine/control.hpp"

namespace kasdor {

struct Texture;

// An image in an interface box (item icons, cover pictures), stretched, fitted inside or
// covering the box while keeping its aspect, or centred at its own size.
class ImageBox : public Control {
public:
  enum class Stretch { SCALE, KEEP_ASPECT, KEEP_ASPECT_COVERED, CENTERED };

  explicit ImageBox(std::string texture = {}, std::string name = "ImageBox");

  const std::string& texture_path() const { return _texture; }
  void set_texture(std::string path) { _texture = std::move(path); }
  void set_stretch(Stretch s) { _stretch = s; }
  void set_flip_h(bool f) { _flip_h = f; }
  // Where the image lands in local coordinates for an image of `image` size.
  Rect2 image_rect(Vector2 image) const;

  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override { return {0, 0}; }

private:
  std::string _texture;
  Stretch _stretch = Stretch::KEEP_ASPECT;
  bool _flip_h = false;
};

} // namespace kasdor
