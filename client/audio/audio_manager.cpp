/*
 * Plays sounds through child nodes. A one-shot becomes a new child that queues its own deletion
 * once it stops, while the footstep loop has a single player, made in the constructor and kept.
 * The pointer to that player is null when no footstep sound was set, so the footstep methods test
 * it first.
 */
#include "client/audio/audio_manager.hpp"

#include <memory>

#include "engine/sound_player.hpp"
#include "platform/log.hpp"

namespace kasdor {
namespace {

// A player for one sound that frees itself once the sound is over (or could not start).
class OneShotSound : public SoundPlayer {
public:
  explicit OneShotSound(std::string path) : SoundPlayer(std::move(path), "OneShotSound") {}
  void start() {
    // Freed here and not at the next process call, so a sound that failed to start is not counted
    // as alive in between.
    if (!play())
      queue_free();
  }

protected:
  void process(double /*delta*/) override {
    if (!is_queued_for_deletion() && !is_playing())
      queue_free();
  }
};

} // namespace

// The paths fill the struct by position, so their order must follow its fields; two swapped paths
// still compile.
AudioManager::Sounds AudioManager::default_sounds() {
  return {"sounds/ui_click.wav", "sounds/attack.wav", "sounds/spell.wav",
          "sounds/potion.wav",   "sounds/fail.wav",   "sounds/footstep.wav"};
}

AudioManager::AudioManager(Sounds sounds, std::string name)
    : Node(std::move(name)), _sounds(std::move(sounds)) {
  if (_sounds.sfx_footstep.empty()) {
    Log::warn("AudioManager: Áudio de passos (sfx_footstep) não configurado.");
    return;
  }
  auto& f = add<SoundPlayer>(_sounds.sfx_footstep, "FootstepPlayer");
  f.set_loop(true);
  _footsteps = &f;
}

void AudioManager::play_once(const std::string& path) {
  if (path.empty())
    return;
  // The tree holds the player from here on and it may free itself, so this reference must not
  // outlive the call.
  auto& s = add<OneShotSound>(path);
  s.start();
}

void AudioManager::play_ui_click() { play_once(_sounds.sfx_ui_click); }
void AudioManager::play_attack() { play_once(_sounds.sfx_attack); }
void AudioManager::play_spell() { play_once(_sounds.sfx_spell); }
void AudioManager::play_potion() { play_once(_sounds.sfx_potion); }
void AudioManager::play_fail() { play_once(_sounds.sfx_fail); }

void AudioManager::start_footsteps() {
  if (_footsteps && !_footsteps->is_playing())
    _footsteps->play();
}

void AudioManager::stop_footsteps() {
  if (_footsteps)
    _footsteps->stop();
}

bool AudioManager::footsteps_playing() const { return _footsteps && _footsteps->is_playing(); }

std::size_t AudioManager::one_shots_alive() const {
  std::size_t n = 0;
  // Counts every child but the footstep player, so a child of another kind would count as well.
  // With two potions playing and a third ended and queued, the result is 2.
  for (const auto& c : children()) {
    if (c.get() != _footsteps && !c->is_queued_for_deletion())
      ++n;
  }
  return n;
}

} // namespace kasdor
