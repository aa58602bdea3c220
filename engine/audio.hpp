#pragma once

#include <map>
#include <string>

typedef struct Mix_Chunk Mix_Chunk;

namespace kasdor {

// Sound effects and loops. When no audio device opens, everything here does nothing and the
// client runs on in silence.
class Audio {
public:
  explicit Audio(std::string assets_dir);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool open();
  bool available() const { return _open; }
  // The channel playing, or -1 (no device, missing file). `loops` -1 repeats until stopped.
  int play(const std::string& path, float volume = 1.0f, int loops = 0);
  void stop(int channel);
  bool is_playing(int channel) const;

private:
  Mix_Chunk* chunk(const std::string& path);

  std::string _assets_dir;
  bool _open = false;
  std::map<std::string, Mix_Chunk*> _chunks;
};

} // namespace kasdor
