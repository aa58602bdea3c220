/*
 * Rolls its blobs on first entering the tree, then leaves fading and removal to one chain of
 * tweens.
 */
#include "client/effects/blood_splat.hpp"

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/tween.hpp"
#include "platform/rng.hpp"

namespace kasdor {

void BloodSplat::on_enter_tree() {
  // Entering the tree again must not add more blobs or start a second fade.
  if (_started)
    return;
  _started = true;
  std::int64_t count = Rng::randi_range(2, 4);
  for (std::int64_t i = 0; i < count; ++i) {
    Blob b;
    b.offset = {static_cast<float>(Rng::randf_range(-6, 6)),
                static_cast<float>(Rng::randf_range(-4, 4))};
    b.radius = static_cast<float>(Rng::randf_range(1.5, 3.5));
    _blobs.push_back(b);
  }
  auto alpha = [this](float a) {
    Color m = modulate();
    m.a = a;
    set_modulate(m);
  };
  alpha(0);
  Tween& t = screen()->create_tween(lifetime());
  t.tween_float(0, 1, FADE_IN_TIME, alpha);
  // The stay is the delay before this fade, so the stain is gone after 0.2 + 20 + 1 = 21.2 s.
  t.chain().tween_float(1, 0, FADE_OUT_TIME, alpha, Ease::LINEAR, LIFETIME);
  t.chain().callback([this] { queue_free(); });
}

void BloodSplat::draw(Painter& p) {
  for (const Blob& b : _blobs)
    p.circle(b.offset, b.radius, COLOR);
}

} // namespace kasdor
