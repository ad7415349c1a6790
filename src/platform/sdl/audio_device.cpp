#include "platform/sdl/audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

namespace tolvar {

namespace {
std::vector<int16_t> ToS16(const std::vector<float>& mono) {
  std::vector<int16_t> out(mono.size());
  for (size_t i = 0; i < mono.size(); ++i) out[i] = int16_t(std::lround(std::clamp(mono[i], -1.f, 1.f) * 32767));
  return out;
}
}  // namespace

AudioDevice::~AudioDevice() {
  if (open_) Mix_CloseAudio();
}

bool AudioDevice::Open() {
  if (open_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::string(driver) == "dummy") return false;  // nothing would be heard
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512) != 0) return false;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  rate_ = frequency, format_ = format, channels_ = channels;
  Mix_AllocateChannels(16);
  open_ = true;
  return true;
}

std::vector<uint8_t> AudioDevice::ToDeviceFormat(const std::vector<float>& mono) const {
  const std::vector<int16_t> s16 = ToS16(mono);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate_, format_, Uint8(channels_), rate_) < 0) return {};
  cvt.len = int(s16.size() * sizeof(int16_t));
  std::vector<uint8_t> buffer(size_t(cvt.len) * size_t(std::max(1, cvt.len_mult)));
  std::memcpy(buffer.data(), s16.data(), size_t(cvt.len));
  if (cvt.needed) {
    cvt.buf = buffer.data();
    if (SDL_ConvertAudio(&cvt) != 0) return {};
    buffer.resize(size_t(cvt.len_cvt));
  }
  return buffer;
}

std::vector<uint8_t> WaveFile(const std::vector<float>& mono, int sampleRate) {
  const std::vector<int16_t> s16 = ToS16(mono);
  const uint32_t dataBytes = uint32_t(s16.size() * 2);
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF"), u32(36 + dataBytes), tag("WAVE");
  tag("fmt "), u32(16), u16(1), u16(1), u32(uint32_t(sampleRate)), u32(uint32_t(sampleRate) * 2), u16(2), u16(16);
  tag("data"), u32(dataBytes);
  for (int16_t s : s16) u16(uint16_t(s));
  return out;
}

}  // namespace tolvar
