/*
 * Plays sound files on mixer channels, loading each file when it is first asked for and holding
 * the chunk until the object is destroyed. Playback depends on an earlier successful open; without
 * it, play returns -1 before touching the disk.
 */
#include "engine/audio.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"

namespace kasdor {

Audio::Audio(std::string assets_dir) : _assets_dir(std::move(assets_dir)) {}

Audio::~Audio() {
  // Channels are halted before the chunks they read are freed, and the chunks go before the mixer
  // is closed.
  if (_open)
    Mix_HaltChannel(-1);
  for (auto& [path, c] : _chunks) {
    if (c)
      Mix_FreeChunk(c);
  }
  if (_open) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool Audio::open() {
  if (_open)
    return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::warn(std::string("Audio: no sound device: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::warn(std::string("Audio: no sound device: ") + Mix_GetError());
    // Undoes the subsystem start above, so a failed open leaves nothing for the destructor to shut
    // down.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(32);
  _open = true;
  return true;
}

Mix_Chunk* Audio::chunk(const std::string& path) {
  auto it = _chunks.find(path);
  if (it != _chunks.end())
    return it->second;
  std::string full = !path.empty() && path.front() == '/' ? path : _assets_dir + "/" + path;
  Mix_Chunk* c = Mix_LoadWAV(full.c_str());
  if (!c)
    Log::warn("Audio: cannot load " + path);
  // A failed load is stored as null too, so a missing file is tried and logged once.
  _chunks.emplace(path, c);
  return c;
}

int Audio::play(const std::string& path, float volume, int loops) {
  if (!_open)
    return -1;
  Mix_Chunk* c = chunk(path);
  if (!c)
    return -1;
  int channel = Mix_PlayChannel(-1, c, loops);
  if (channel >= 0) {
    // NaN or infinity becomes full volume before the cast to int; 0.5 gives 64 of the mixer's 128.
    float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    Mix_Volume(channel, static_cast<int>(v * MIX_MAX_VOLUME));
  }
  return channel;
}

void Audio::stop(int channel) {
  if (_open && channel >= 0)
    Mix_HaltChannel(channel);
}

bool Audio::is_playing(int channel) const {
  return _open && channel >= 0 && Mix_Playing(channel) != 0;
}

} // namespace kasdor
