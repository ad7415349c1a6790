/*
 * Synthesises a tune on its first request, keeps it by name and loops it through SDL_mixer.
 */
#include "platform/sdl/sdl_music.h"

#include <SDL_mixer.h>

#include "platform/sdl/synth.h"

namespace tolvar {

namespace {
constexpr int kVolume = MIX_MAX_VOLUME * 3 / 5;  // under the cues
}

SdlMusic::~SdlMusic() {
  if (device_.isOpen()) Mix_HaltMusic();
  for (auto& [name, tune] : tunes_)
    if (tune.music) Mix_FreeMusic(tune.music);
}

void SdlMusic::Play(const std::string& track) {
  if (track == track_) return;  // the tune already loops
  track_ = track;
  if (!device_.isOpen()) return;
  auto [it, added] = tunes_.try_emplace(track);
  Tune& tune = it->second;
  if (added) {
    const std::vector<float> samples = SynthesiseTrack(track, device_.sampleRate());
    if (!samples.empty()) {
      // The music reads directly from these bytes, so they must live as long as it does; map
      // entries do not move. The final 1 makes the mixer free the stream with the music.
      tune.wave = WaveFile(samples, device_.sampleRate());
      tune.music = Mix_LoadMUS_RW(SDL_RWFromConstMem(tune.wave.data(), int(tune.wave.size())), 1);
    }
  }
  // A track without music silences the previous tune.
  if (!tune.music) {
    Mix_HaltMusic();
    return;
  }
  Mix_VolumeMusic(mute ? 0 : kVolume);
  appliedMute_ = mute;
  Mix_PlayMusic(tune.music, -1);
}

void SdlMusic::ApplyMute() {
  if (!device_.isOpen() || mute == appliedMute_) return;
  appliedMute_ = mute;
  Mix_VolumeMusic(mute ? 0 : kVolume);
}

}  // namespace tolvar
