/*
 * Picks one cell of a sprite sheet and paints it scaled and centred in a box. show_first_frame()
 * stores only the frame number; the texture is fetched from the screen when drawing, so a clip may
 * be chosen before the control has a screen.
 */
#include "client/ui/settings/frame_picture.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

FramePicture::FramePicture(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

void FramePicture::show_first_frame(const std::string& frames_name, const std::string& clip) {
  _frames_name = frames_name;
  _frames = SpriteFrames::load(frames_name);
  // Reset first, so a missing resource or an absent or empty clip clears the earlier picture.
  _frame = -1;
  if (_frames && _frames->has_clip(clip) && !_frames->clips.at(clip).frames.empty())
    _frame = _frames->clips.at(clip).frames.front();
}

Rect2 FramePicture::source_rect() const {
  if (!_frames || _frame < 0 || !screen())
    return {0, 0, 0, 0};
  const Texture* t = screen()->textures().get(_frames->sheet);
  if (!t || _frames->hframes <= 0 || _frames->vframes <= 0)
    return {0, 0, 0, 0};
  float w = static_cast<float>(t->width) / static_cast<float>(_frames->hframes);
  float h = static_cast<float>(t->height) / static_cast<float>(_frames->vframes);
  // Cells count row by row: with hframes 4, frame 6 is column 2, row 1.
  return {static_cast<float>(_frame % _frames->hframes) * w,
          static_cast<float>(_frame / _frames->hframes) * h, w, h};
}

Rect2 FramePicture::fitted(const Rect2& box) const {
  Rect2 src = source_rect();
  if (src.w <= 0 || src.h <= 0)
    return {box.x, box.y, 0, 0};
  // The smaller ratio wins: a 32x64 cell in a 48x48 box gets 0.75, so 24x48, moved 12 right.
  float k = std::min(box.w / src.w, box.h / src.h);
  float w = src.w * k, h = src.h * k;
  return {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
}

void FramePicture::draw_into(Painter& p, const Rect2& box) const {
  Rect2 src = source_rect();
  if (src.w <= 0 || !screen())
    return;
  const Texture* t = screen()->textures().get(_frames->sheet);
  if (t)
    p.texture(*t, src, fitted(box));
}

void FramePicture::draw(Painter& p) {
  if (visible())
    draw_into(p, {0, 0, size().x, size().y});
}

} // namespace kasdor
