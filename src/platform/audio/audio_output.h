#pragma once
// Where the mixer's sound goes: SDL's audio device on the desktop, Web Audio in a page.
// Closed (no speaker, or not yet allowed to play), it takes every call and plays nothing.
#include "platform/audio/mixer.h"

namespace tolvar {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual bool isOpen() const = 0;
  virtual int sampleRate() const = 0;
  virtual void PlayCue(Mixer::Samples samples) = 0;
  virtual void Loop(Mixer::Samples tune, float volume) = 0;
  virtual void SetLoopVolume(float volume) = 0;
};

}  // namespace tolvar
