#pragma once

#include <cstddef>
#include <string>

#include "engine/node.hpp"

namespace kasdor {

class SoundPlayer;

// The player scene's sound player: clicks, attacks, spells, potions, failures and the footstep
// loop. Every one-shot gets a fresh player of its own that frees itself when the sound ends, so
// two quick potions are heard twice, overlapping. Silent (and harmless) without an audio device.
class AudioManager : public Node {
public:
  // Paths under the assets folder; an empty one is an absent sound and plays nothing.
  struct Sounds {
    std::string sfx_ui_click;
    std::string sfx_attack;
    std::string sfx_spell;
    std::string sfx_potion;
    std::string sfx_fail;
    std::string sfx_footstep;
  };
  // The six sounds shipped in assets/sounds/.
  static Sounds default_sounds();

  // Makes the footstep player ("FootstepPlayer") when a footstep sound is set; otherwise warns
  // once and makes none.
  explicit AudioManager(Sounds sounds = default_sounds(), std::string name = "AudioManager");

  const Sounds& sounds() const { return _sounds; }

  void play_ui_click();
  void play_attack();
  void play_spell();
  void play_potion();
  void play_fail();
  // Starting while the loop plays does not restart it. Both do nothing without a footstep player.
  void start_footsteps();
  void stop_footsteps();

  // For tests and the frame bench: the footstep player (nullptr when none), whether it plays, and
  // how many one-shot players are alive now.
  SoundPlayer* footstep_player() const { return _footsteps; }
  bool footsteps_playing() const;
  std::size_t one_shots_alive() const;

private:
  void play_once(const std::string& path);

  Sounds _sounds;
  SoundPlayer* _footsteps = nullptr;
};

} // namespace kasdor
