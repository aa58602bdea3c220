/*
 * Draws one cell of a sheet and, for animated sprites, picks that cell over time. process() adds
 * up the elapsed time, steps through the current clip's frame list and hands each cell number to
 * set_frame(), which draw() then reads. The texture is looked up through the screen at each use,
 * so outside a screen nothing is drawn.
 */
#include "engine/sprite.hpp"

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

Sprite::Sprite(std::string texture, std::string name)
    : Visual(std::move(name)), _texture(std::move(texture)) {}

void Sprite::set_sheet(int hframes, int vframes) {
  _hframes = hframes > 0 ? hframes : 1;
  _vframes = vframes > 0 ? vframes : 1;
}

const Texture* Sprite::texture() {
  if (_texture.empty() || !screen())
    return nullptr;
  return screen()->textures().get(_texture);
}

Vector2 Sprite::frame_size() {
  const Texture* t = texture();
  if (!t)
    return {0, 0};
  // Whole-number division: a 100 pixel wide sheet with 6 columns gives cells of 16, leaving 4
  // pixels unused at the right.
  return {static_cast<float>(t->width / _hframes), static_cast<float>(t->height / _vframes)};
}

void Sprite::draw(Painter& p) {
  const Texture* t = texture();
  if (!t)
    return;
  Vector2 fs = frame_size();
  int f = _frame % frame_count();
  // Cells count row by row: with 6 columns, frame 8 is column 2 of row 1.
  Rect2 src{static_cast<float>(f % _hframes) * fs.x, static_cast<float>(f / _hframes) * fs.y, fs.x,
            fs.y};
  Vector2 at = _centered ? Vector2{-fs.x / 2, -fs.y / 2} : Vector2{0, 0};
  at += _offset;
  p.texture(*t, src, {at.x, at.y, fs.x, fs.y}, {}, _flip_h, _flip_v, _rotation);
}

AnimatedSprite::AnimatedSprite(std::string texture, std::string name)
    : Sprite(std::move(texture), std::move(name)) {}

void AnimatedSprite::set_frames(const std::shared_ptr<const SpriteFrames>& frames) {
  _clips.clear();
  _playing = false;
  _paused = false;
  _clip.clear();
  _index = 0;
  _elapsed = 0;
  // Playback is reset before the null check, so a null resource also ends at frame 0, stopped.
  set_frame(0);
  if (!frames) {
    set_texture({});
    set_sheet(1, 1);
    return;
  }
  set_texture(frames->sheet);
  set_sheet(frames->hframes, frames->vframes);
  _clips = frames->clips;
}

std::size_t AnimatedSprite::clip_frame_count(const std::string& name) const {
  auto it = _clips.find(name);
  return it == _clips.end() ? 0 : it->second.frames.size();
}

void AnimatedSprite::pause() {
  if (_playing)
    _paused = true;
}

void AnimatedSprite::resume() { _paused = false; }

bool AnimatedSprite::play(const std::string& name) {
  auto it = _clips.find(name);
  if (it == _clips.end() || it->second.frames.empty())
    return false;
  if (_playing && _clip == name) {
    _paused = false;
    return true;
  }
  _paused = false;
  _clip = name;
  _playing = true;
  _index = 0;
  _elapsed = 0;
  set_frame(it->second.frames[0]);
  return true;
}

void AnimatedSprite::process(double delta) {
  if (!_playing || _paused)
    return;
  auto it = _clips.find(_clip);
  if (it == _clips.end())
    return;
  const Clip& c = it->second;
  if (c.fps <= 0)
    return;
  _elapsed += delta;
  double per = 1.0 / c.fps;
  // A long delta can pass several frames: at 10 fps, 0.25 s advances two and carries 0.05 s over.
  while (_elapsed >= per && _playing) {
    _elapsed -= per;
    if (_index + 1 < c.frames.size()) {
      ++_index;
    } else if (c.loop) {
      _index = 0;
    } else {
      _playing = false;
      // Listeners get a copy because they may start another clip, which changes _clip. The return
      // follows at once, since a listener may also replace the clips that c refers to.
      std::string finished = _clip;
      animation_finished.emit(finished);
      return;
    }
    set_frame(c.frames[_index]);
  }
}

} // namespace kasdor
