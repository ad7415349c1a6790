#pragma once
// What the speaker plays: one-shot cues over one looping tune, summed as 16-bit mono
// samples. It knows no device: an audio output fills its buffers from it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tolvar {

class Mixer {
 public:
  using Samples = std::shared_ptr<const std::vector<int16_t>>;
  static constexpr std::size_t MAX_CUES = 16;  // a cue asked for while all play is not heard

  void PlayCue(Samples samples);
  // Replaces the tune; nothing stops it. `volume` 0..1 scales it under the cues.
  void Loop(Samples tune, float volume);
  void SetLoopVolume(float volume) { loopVolume_ = volume; }
  // The next `count` samples; cues that have ended make room for new ones.
  void Fill(int16_t* out, std::size_t count);

 private:
  struct Voice {
    Samples samples;
    std::size_t next = 0;
  };
  std::vector<Voice> cues_;
  Voice loop_;
  float loopVolume_ = 1;
  std::vector<int32_t> sum_;
};

// Samples in -1..1 as 16-bit ones, for the mixer.
Mixer::Samples ToSamples(const std::vector<float>& mono);

}  // namespace tolvar
