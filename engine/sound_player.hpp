#pragma once

#include <string>

#include "engine/node.hpp"

namespace kasdor {

// Plays one sound from the assets folder, once or looping, through the screen's audio. Silent
// (and harmless) without an audio device.
class SoundPlayer : public Node {
public:
  explicit SoundPlayer(std::string path = {}, std::string name = "SoundPlayer")
      : Node(std::move(name)), _path(std::move(path)) {}
  void set_path(std::string p) { _path = std::move(p); }
  void set_loop(bool l) { _loop = l; }
  void set_volume(float v) { _volume = v; }
  // False when nothing plays (no device, no file, not in a screen).
  bool play();
  void stop();
  bool is_playing() const;

protected:
  void on_exit_tree() override { stop(); }

private:
  std::string _path;
  bool _loop = false;
  float _volume = 1.0f;
  int _channel = -1;
};

} // namespace kasdor
