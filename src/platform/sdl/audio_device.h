#pragma once
// The mixer's output, when there is one. Without a device (no sound card, the dummy
// driver) the game runs silent and nothing reports an error.
#include <cstdint>
#include <vector>

namespace tolvar {

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool Open();  // false: silent
  bool isOpen() const { return open_; }
  int sampleRate() const { return rate_; }
  // Mono samples in -1..1 as bytes in the device's own format, ready for a chunk.
  std::vector<uint8_t> ToDeviceFormat(const std::vector<float>& mono) const;

 private:
  bool open_ = false;
  int rate_ = 22050;
  uint16_t format_ = 0;
  int channels_ = 1;
};

// A WAV file image of 16-bit mono samples (music loads from memory through it).
std::vector<uint8_t> WaveFile(const std::vector<float>& mono, int sampleRate);

}  // namespace tolvar
