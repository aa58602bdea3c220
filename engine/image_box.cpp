/*
 * Draws a texture, looked up by path in the screen's cache at each draw, into the control's box.
 * image_rect alone decides where the picture lands, from the box and image sizes.
 */
#include "engine/image_box.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

ImageBox::ImageBox(std::string texture, std::string name)
    : Control(std::move(name)), _texture(std::move(texture)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

Rect2 ImageBox::image_rect(Vector2 image) const {
  Vector2 box = size();
  // Guards the divisions by the image's size below.
  if (image.x <= 0 || image.y <= 0)
    return {0, 0, 0, 0};
  switch (_stretch) {
  case Stretch::SCALE:
    return {0, 0, box.x, box.y};
  case Stretch::CENTERED:
    return {(box.x - image.x) / 2, (box.y - image.y) / 2, image.x, image.y};
  case Stretch::KEEP_ASPECT:
  case Stretch::KEEP_ASPECT_COVERED: {
    // An image of 100x50 in a 60x60 box gives 0.6 and 1.2. Fitting takes 0.6 for 60x30 at y 15;
    // covering takes 1.2 for 120x60 at x -30, and draw clips the overhang.
    float kx = box.x / image.x, ky = box.y / image.y;
    float k = _stretch == Stretch::KEEP_ASPECT ? std::min(kx, ky) : std::max(kx, ky);
    float w = image.x * k, h = image.y * k;
    return {(box.x - w) / 2, (box.y - h) / 2, w, h};
  }
  }
  return {0, 0, box.x, box.y};
}

void ImageBox::draw(Painter& p) {
  if (_texture.empty() || !screen())
    return;
  const Texture* t = screen()->textures().get(_texture);
  if (!t)
    return;
  Rect2 r = image_rect({static_cast<float>(t->width), static_cast<float>(t->height)});
  bool covers = _stretch == Stretch::KEEP_ASPECT_COVERED;
  if (covers)
    p.push_clip({0, 0, size().x, size().y});
  p.texture(*t, {}, r, {}, _flip_h);
  if (covers)
    p.pop_clip();
}

} // namespace kasdor
