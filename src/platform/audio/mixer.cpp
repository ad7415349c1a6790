/*
 * Mixes one-shot cues over a looping tune into 16-bit output. PlayCue and Loop only store shared
 * samples with a read position, and Fill moves those positions on, so sound continues from one
 * device buffer into the next. Nothing here locks, so callers have to keep these calls from
 * overlapping.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace tolvar {

void Mixer::PlayCue(Samples samples) {
  if (!samples || samples->empty() || cues_.size() >= MAX_CUES) return;
  cues_.push_back({std::move(samples), 0});
}

void Mixer::Loop(Samples tune, float volume) {
  // An empty tune becomes null, since Fill reads a sample before it checks for the end.
  loop_ = {tune && !tune->empty() ? std::move(tune) : nullptr, 0};
  loopVolume_ = volume;
}

void Mixer::Fill(int16_t* out, std::size_t count) {
  // Grown once to the device's buffer size, so the audio thread does not allocate.
  if (sum_.size() < count) sum_.resize(count);
  std::fill_n(sum_.begin(), count, 0);
  int32_t* sum = sum_.data();
  if (loop_.samples) {
    const std::vector<int16_t>& tune = *loop_.samples;
    for (std::size_t i = 0; i < count; ++i) {
      sum[i] = static_cast<int32_t>(std::lround(tune[loop_.next] * loopVolume_));
      if (++loop_.next == tune.size()) loop_.next = 0;
    }
  }
  for (Voice& cue : cues_) {
    const std::vector<int16_t>& samples = *cue.samples;
    // A cue with 100 samples left adds just those to a 512-sample buffer, then is erased below.
    const std::size_t n = std::min(count, samples.size() - cue.next);
    for (std::size_t i = 0; i < n; ++i) sum[i] += samples[cue.next + i];
    cue.next += n;
  }
  std::erase_if(cues_, [](const Voice& cue) { return cue.next == cue.samples->size(); });
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
}

Mixer::Samples ToSamples(const std::vector<float>& mono) {
  auto out = std::make_shared<std::vector<int16_t>>(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    (*out)[i] = static_cast<int16_t>(std::lround(std::clamp(mono[i], -1.f, 1.f) * 32767));
  }
  return out;
}

}  // namespace tolvar
