#include "platform/audio/mixed_music.h"

#include "platform/audio/synth.h"

namespace tolvar {

namespace {
constexpr float VOLUME = 0.6f;  // under the cues
}

MixedMusic::~MixedMusic() { device_.Loop(nullptr, 0); }

void MixedMusic::Play(const std::string& track) {
  if (track == track_) return;  // the tune already loops
  track_ = track;
  if (!device_.isOpen()) return;
  auto [it, added] = tunes_.try_emplace(track);
  if (added) it->second = ToSamples(SynthesiseTrack(track, device_.sampleRate()));
  appliedMute_ = mute;
  device_.Loop(it->second, mute ? 0 : VOLUME);  // a track without a tune stops the music
}

void MixedMusic::ApplyMute() {
  if (!device_.isOpen() || mute == appliedMute_) return;
  appliedMute_ = mute;
  device_.SetLoopVolume(mute ? 0 : VOLUME);
}

}  // namespace tolvar
