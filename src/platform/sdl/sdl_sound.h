#pragma once
// One-shot cues through our mixer; each is synthesised the first time it plays.
#include <map>
#include <string>

#include "platform/sdl/audio_device.h"
#include "platform/services.h"

namespace tolvar {

class SdlSound : public SoundPlayer {
 public:
  explicit SdlSound(AudioDevice& device) : device_(device) {}
  void PlayOneShot(const std::string& cue) override;

 private:
  AudioDevice& device_;
  std::map<std::string, Mixer::Samples> cues_;  // unknown cue names share the entry ""
};

}  // namespace tolvar
