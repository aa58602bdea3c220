#pragma once

#include <vector>

#include "engine/visual.hpp"

namespace kasdor {

// A stain of two to four dark blobs under a hurt player: it fades in, stays a while, fades out
// and removes itself. The blobs are drawn when it enters the scene.
class BloodSplat : public Visual {
public:
  static constexpr Color COLOR{0.35f, 0.02f, 0.02f, 0.35f};
  static constexpr double FADE_IN_TIME = 0.2;
  static constexpr double LIFETIME = 20.0;
  static constexpr double FADE_OUT_TIME = 1.0;

  struct Blob {
    Vector2 offset;
    float radius = 0;
  };

  BloodSplat() : Visual("BloodSplat") {}
  const std::vector<Blob>& blobs() const { return _blobs; }
  void draw(Painter& p) override;

protected:
  void on_enter_tree() override;

private:
  std::vector<Blob> _blobs;
  bool _started = false;
};

} // namespace kasdor
