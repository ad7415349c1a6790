/*
 * Plays the mixer's output through an SDL audio device. Once Open succeeds, SDL calls Fill on its
 * own thread to pull samples, while the game changes the mixer through Locked. Both sides share
 * mixer_, so every change has to hold the device lock.
 */
#include "platform/sdl/audio_device.h"

#include <string>

namespace tolvar {

AudioDevice::~AudioDevice() {
  // Closing stops the callback before mixer_ is destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool AudioDevice::Open() {
  if (device_ != 0) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::string(driver) == "dummy") return false;  // nothing would be heard
  SDL_AudioSpec wanted{};
  wanted.freq = SAMPLE_RATE;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = &AudioDevice::Fill;
  wanted.userdata = this;
  // No changes allowed: SDL converts our 16-bit mono to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) return false;
  // SDL opens a device paused; Fill is not called until this.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Fill(void* self, Uint8* stream, int bytes) {
  // SDL counts bytes, the mixer samples: 1024 bytes are 512 samples.
  static_cast<AudioDevice*>(self)->mixer_.Fill(reinterpret_cast<int16_t*>(stream),
                                               static_cast<std::size_t>(bytes) / sizeof(int16_t));
}

template <class Change>
void AudioDevice::Locked(Change change) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  change();
  SDL_UnlockAudioDevice(device_);
}

void AudioDevice::PlayCue(Mixer::Samples samples) {
  Locked([&] { mixer_.PlayCue(std::move(samples)); });
}

void AudioDevice::Loop(Mixer::Samples tune, float volume) {
  Locked([&] { mixer_.Loop(std::move(tune), volume); });
}

void AudioDevice::SetLoopVolume(float volume) {
  Locked([&] { mixer_.SetLoopVolume(volume); });
}

}  // namespace tolvar
