#pragma once
// One-shot cues through our mixer; each is synthesised the first time it plays.
#include <map>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/services.h"

namespace tolvar {

class MixedSound : public SoundPlayer {
 public:
  explicit MixedSound(AudioOutput& device) : device_(device) {}
  void PlayOneShot(const std::string& cue) override;

 private:
  AudioOutput& device_;
  std::map<std::string, Mixer::Samples> cues_;  // unknown cue names share the entry ""
};

}  // namespace tolvar
