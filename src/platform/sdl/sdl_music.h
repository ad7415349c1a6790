#pragma once
// Looping music through the mixer; each tune is synthesised the first time it is asked for.
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/audio_device.h"
#include "platform/services.h"

typedef struct _Mix_Music Mix_Music;

namespace tolvar {

class SdlMusic : public MusicPlayer {
 public:
  explicit SdlMusic(const AudioDevice& device) : device_(device) {}
  ~SdlMusic() override;
  SdlMusic(const SdlMusic&) = delete;
  SdlMusic& operator=(const SdlMusic&) = delete;

  void Play(const std::string& track) override;
  const std::string& track() const override { return track_; }
  // Follows the mute flag, which the game may change at any time; called every frame.
  void ApplyMute();

 private:
  struct Tune {
    std::vector<uint8_t> wave;  // the music streams from these bytes
    Mix_Music* music = nullptr;
  };
  const AudioDevice& device_;
  std::string track_;
  std::map<std::string, Tune> tunes_;
  bool appliedMute_ = false;
};

}  // namespace tolvar
