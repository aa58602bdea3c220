/*
 * Simulates and draws a burst of squares around the node's origin. emit_burst() fills the list,
 * process() moves and ages the particles and reports the end once the list is empty, and draw()
 * derives the fade from the age.
 */
#include "engine/particles.hpp"

#include <cmath>
#include <numbers>

#include "engine/painter.hpp"
#include "platform/rng.hpp"

namespace kasdor {

Particles::Particles(Settings settings, std::string name)
    : Visual(std::move(name)), _settings(settings) {}

void Particles::emit_burst() {
  _emitted = true;
  double base = std::atan2(_settings.direction.y, _settings.direction.x);
  // Half the spread in radians, hence 360 and not 180: a spread of 90 degrees gives a quarter of
  // pi to either side.
  double half = _settings.spread_degrees * std::numbers::pi / 360.0;
  for (int i = 0; i < _settings.amount; ++i) {
    double a = base + Rng::randf_range(-half, half);
    float v = static_cast<float>(Rng::randf_range(_settings.speed_min, _settings.speed_max));
    _particles.push_back(
        {{0, 0}, {static_cast<float>(std::cos(a)) * v, static_cast<float>(std::sin(a)) * v}, 0});
  }
}

void Particles::process(double delta) {
  float dt = static_cast<float>(delta);
  for (Particle& p : _particles) {
    p.age += delta;
    p.vel += _settings.gravity * dt;
    p.pos += p.vel * dt;
  }
  std::erase_if(_particles, [&](const Particle& p) { return p.age >= _settings.lifetime; });
  // _emitted makes the end count once per burst, even for an amount of 0. It is cleared before the
  // signal so that a handler calling emit_burst() can set it again.
  if (_emitted && _particles.empty()) {
    _emitted = false;
    finished.emit();
    if (_settings.one_shot)
      queue_free();
  }
}

void Particles::draw(Painter& painter) {
  float s = _settings.size;
  for (const Particle& p : _particles) {
    float life = 1.0f - static_cast<float>(p.age / _settings.lifetime);
    painter.fill_rect({p.pos.x - s / 2, p.pos.y - s / 2, s, s},
                      with_alpha(_settings.color, _settings.color.a * life));
  }
}

} // namespace kasdor
