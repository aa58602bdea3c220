/*
 * Starts and stops one sound through the screen's audio, keeping its channel between calls; -1
 * means none, and play() stops the former sound first.
 */
#include "engine/sound_player.hpp"

#include "engine/audio.hpp"
#include "engine/screen.hpp"

namespace kasdor {

bool SoundPlayer::play() {
  if (!screen())
    return false;
  stop();
  _channel = screen()->audio().play(_path, _volume, _loop ? -1 : 0);
  return _channel >= 0;
}

void SoundPlayer::stop() {
  if (_channel >= 0 && screen())
    screen()->audio().stop(_channel);
  _channel = -1;
}

bool SoundPlayer::is_playing() const {
  return _channel >= 0 && screen() && screen()->audio().is_playing(_channel);
}

} // namespace kasdor
