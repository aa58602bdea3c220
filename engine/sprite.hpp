#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/sprite_frames.hpp"
#include "engine/visual.hpp"

namespace kasdor {

struct Texture;

// An image, or one frame of a sheet cut into equal cells, drawn centred on the node's position
// (or from its top-left corner), optionally mirrored.
class Sprite : public Visual {
public:
  explicit Sprite(std::string texture = {}, std::string name = "Sprite");

  const std::string& texture_path() const { return _texture; }
  void set_texture(std::string path) { _texture = std::move(path); }
  // Cells of the sheet across and down.
  void set_sheet(int hframes, int vframes);
  int frame() const { return _frame; }
  void set_frame(int f) { _frame = f < 0 ? 0 : f; }
  int frame_count() const { return _hframes * _vframes; }
  void set_flip_h(bool f) { _flip_h = f; }
  bool flip_h() const { return _flip_h; }
  void set_flip_v(bool f) { _flip_v = f; }
  void set_centered(bool c) { _centered = c; }
  void set_offset(Vector2 o) { _offset = o; }
  void set_rotation_degrees(float r) { _rotation = r; }
  // The size of one frame in pixels of the image (0 when the image is not loaded).
  Vector2 frame_size();

  void draw(Painter& p) override;

protected:
  const Texture* texture();

private:
  std::string _texture;
  int _hframes = 1, _vframes = 1, _frame = 0;
  bool _flip_h = false, _flip_v = false, _centered = true;
  Vector2 _offset{0, 0};
  float _rotation = 0;
};

// A sprite that plays named clips of sheet frames at a frame rate, looping or once.
class AnimatedSprite : public Sprite {
public:
  using Clip = SpriteFrames::Clip;

  explicit AnimatedSprite(std::string texture = {}, std::string name = "AnimatedSprite");

  void add_clip(std::string name, Clip clip) { _clips[std::move(name)] = std::move(clip); }
  bool has_clip(const std::string& name) const { return _clips.count(name) > 0; }
  // Takes the sheet and the clips of a resource (replacing the former ones) and stops; the
  // mirroring stays. A null resource leaves no clips and no image.
  void set_frames(const std::shared_ptr<const SpriteFrames>& frames);
  // Starts a clip from its first frame (a clip already playing keeps going; a paused one
  // resumes where it stood).
  bool play(const std::string& name);
  void stop() {
    _playing = false;
    _paused = false;
  }
  // Holds the current frame of the current clip; resume() goes on from there.
  void pause();
  void resume();
  bool is_paused() const { return _paused; }
  bool is_playing() const { return _playing && !_paused; }
  const std::string& clip() const { return _clip; }
  // Frames of the named clip (0 when there is none).
  std::size_t clip_frame_count(const std::string& name) const;

  Signal<const std::string&> animation_finished;

protected:
  void process(double delta) override;

private:
  std::map<std::string, Clip> _clips;
  std::string _clip;
  bool _playing = false;
  bool _paused = false;
  std::size_t _index = 0;
  double _elapsed = 0;
};

} // namespace kasdor
