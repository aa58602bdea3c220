#pragma once

#include <memory>
#include <string>

#include "engine/control.hpp"
#include "engine/sprite_frames.hpp"

namespace kasdor {

// One frame of a sprite-frame resource, scaled to fit the box with its aspect kept, centred.
class FramePicture : public Control {
public:
  explicit FramePicture(std::string name = "FramePicture");

  // Shows the first frame of `clip` of the resource `frames_name`; nothing when either is missing.
  void show_first_frame(const std::string& frames_name, const std::string& clip);
  const std::string& frames_name() const { return _frames_name; }
  // The sheet's cell in texture pixels (zero size when nothing is shown).
  Rect2 source_rect() const;
  // Where the frame lands inside `box` (local coordinates).
  Rect2 fitted(const Rect2& box) const;

  void draw(Painter& p) override;
  // Draws the frame fitted into `box`.
  void draw_into(Painter& p, const Rect2& box) const;

private:
  std::string _frames_name;
  std::shared_ptr<const SpriteFrames> _frames;
  int _frame = -1;
};

} // namespace kasdor
