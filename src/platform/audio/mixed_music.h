#pragma once
// Looping music through our mixer; each tune is synthesised the first time it is asked for.
#include <map>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/services.h"

namespace tolvar {

class MixedMusic : public MusicPlayer {
 public:
  explicit MixedMusic(AudioOutput& device) : device_(device) {}
  ~MixedMusic() override;
  MixedMusic(const MixedMusic&) = delete;
  MixedMusic& operator=(const MixedMusic&) = delete;

  void Play(const std::string& track) override;
  const std::string& track() const override { return track_; }
  // Follows the mute flag, which the game may change at any time; called every frame.
  void ApplyMute();

 private:
  AudioOutput& device_;
  std::string track_;
  std::map<std::string, Mixer::Samples> tunes_;
  bool appliedMute_ = false;
};

}  // namespace tolvar
