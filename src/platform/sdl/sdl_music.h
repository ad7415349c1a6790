#pragma once
// Looping music through our mixer; each tune is synthesised the first time it is asked for.
#include <map>
#include <string>

#include "platform/sdl/audio_device.h"
#include "platform/services.h"

namespace tolvar {

class SdlMusic : public MusicPlayer {
 public:
  explicit SdlMusic(AudioDevice& device) : device_(device) {}
  ~SdlMusic() override;
  SdlMusic(const SdlMusic&) = delete;
  SdlMusic& operator=(const SdlMusic&) = delete;

  void Play(const std::string& track) override;
  const std::string& track() const override { return track_; }
  // Follows the mute flag, which the game may change at any time; called every frame.
  void ApplyMute();

 private:
  AudioDevice& device_;
  std::string track_;
  std::map<std::string, Mixer::Samples> tunes_;
  bool appliedMute_ = false;
};

}  // namespace tolvar
