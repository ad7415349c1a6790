#pragma once
// One-shot cues through the mixer; each is synthesised the first time it plays.
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/audio_device.h"
#include "platform/services.h"

struct Mix_Chunk;

namespace tolvar {

class SdlSound : public SoundPlayer {
 public:
  explicit SdlSound(const AudioDevice& device) : device_(device) {}
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;
  void PlayOneShot(const std::string& cue) override;

 private:
  struct Cue {
    std::vector<uint8_t> bytes;  // the chunk plays from these
    Mix_Chunk* chunk = nullptr;
  };
  const AudioDevice& device_;
  std::map<std::string, Cue> cues_;  // unknown cue names share the entry ""
};

}  // namespace tolvar
