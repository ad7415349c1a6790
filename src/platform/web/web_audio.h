#pragma once
// The game's mixer played through the page's Web Audio: each frame hands over what keeps
// the sound a little ahead of the speaker. Until the page may play (its first touch) the
// mixer still runs at the speaker's pace, unheard, so a tune goes on and old cues end.
#include <vector>

#include "platform/audio/audio_output.h"

namespace tolvar {

class WebAudio : public AudioOutput {
 public:
  static constexpr int SAMPLE_RATE = 22050;

  bool isOpen() const override { return true; }
  int sampleRate() const override { return SAMPLE_RATE; }
  void PlayCue(Mixer::Samples samples) override { mixer_.PlayCue(std::move(samples)); }
  void Loop(Mixer::Samples tune, float volume) override { mixer_.Loop(std::move(tune), volume); }
  void SetLoopVolume(float volume) override { mixer_.SetLoopVolume(volume); }

  // Once a frame; `seconds` since the previous one.
  void Pump(float seconds);

 private:
  Mixer mixer_;
  std::vector<int16_t> chunk_;
  double unheard_ = 0;  // samples due while the page may not play, not yet mixed
};

}  // namespace tolvar
