#pragma once

#include <vector>

#include "engine/visual.hpp"

namespace kasdor {

// A burst of small squares thrown out from the node's origin that slow, fall and fade (level-up
// sparkles, hit sparks). One-shot bursts free themselves once every particle has died.
class Particles : public Visual {
public:
  struct Settings {
    int amount = 24;
    double lifetime = 0.8;                // seconds
    float speed_min = 20, speed_max = 60; // units per second
    float spread_degrees = 360;           // around `direction`
    Vector2 direction{0, -1};
    Vector2 gravity{0, 40};
    float size = 2;
    Color color{1.0f, 0.85f, 0.2f, 1};
    bool one_shot = true;
  };

  Particles() : Particles(Settings()) {}
  explicit Particles(Settings settings, std::string name = "Particles");

  void emit_burst();
  int alive() const { return static_cast<int>(_particles.size()); }
  const Settings& settings() const { return _settings; }

  Signal<> finished;

  void draw(Painter& p) override;

protected:
  void on_ready() override { emit_burst(); }
  void process(double delta) override;

private:
  struct Particle {
    Vector2 pos, vel;
    double age = 0;
  };
  Settings _settings;
  std::vector<Particle> _particles;
  bool _emitted = false;
};

} // namespace kasdor
