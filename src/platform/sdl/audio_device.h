#pragma once
// The speaker, when there is one: SDL's audio device fed from our mixer. Without a device
// (no sound card, the dummy driver) the game runs silent and nothing reports an error.
#include <SDL.h>

#include "platform/audio/audio_output.h"

namespace tolvar {

class AudioDevice : public AudioOutput {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool Open();  // false: silent
  bool isOpen() const override { return device_ != 0; }
  int sampleRate() const override { return SAMPLE_RATE; }

  // What the mixer does, under the device's lock; nothing while closed.
  void PlayCue(Mixer::Samples samples) override;
  void Loop(Mixer::Samples tune, float volume) override;
  void SetLoopVolume(float volume) override;

 private:
  static constexpr int SAMPLE_RATE = 22050;
  static void Fill(void* self, Uint8* stream, int bytes);
  template <class Change>
  void Locked(Change change);

  SDL_AudioDeviceID device_ = 0;
  Mixer mixer_;
};

}  // namespace tolvar
